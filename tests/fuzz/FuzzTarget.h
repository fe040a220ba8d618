#pragma once

#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: run them under libFuzzer, or replay a corpus with ReplayMain.cpp.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

#include <functional>

namespace FuzzSupport
{
// Points HOME and XDG_DATA_HOME at a temporary folder and starts the framework once per process.
void initialiseOnce();

// Objects a target keeps for the whole run are deleted at exit, before the framework shuts down.
// Call armCleanupAtExit() after the first input: the framework's singletons used by then are torn
// down after the cleanup, as they must be.
void deleteAtExit (std::function<void()> cleanup);
void armCleanupAtExit();
} // namespace FuzzSupport
