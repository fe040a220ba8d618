#pragma once

#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: run them under libFuzzer, or replay a corpus with ReplayMain.cpp.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace FuzzSupport
{
// Points HOME and XDG_DATA_HOME at a temporary folder and starts the framework once per process.
void initialiseOnce();
} // namespace FuzzSupport
