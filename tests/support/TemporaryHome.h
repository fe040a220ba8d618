#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Points HOME and XDG_DATA_HOME into a fresh temporary folder for as long as it exists, and removes
// the folder afterwards. A processor creates its preset folder and reads the settings file there
// when it is constructed, so every program that constructs processors outside a host (the tests,
// fuzz targets, benchmarks, the stress harness, the gallery and the snapshot tool) creates one of
// these first and never touches the user's own presets and settings.
class TemporaryHome
{
public:
    // name goes into the folder's name, so a folder left by a crashed run says whose it was.
    explicit TemporaryHome (const std::string& name)
    {
        std::string pattern = "/tmp/moxduovex-" + name + "-XXXXXX";

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("cannot create a temporary home folder");
            std::abort();
        }

        folder = pattern;

        // The X server's authority file is looked up under HOME unless XAUTHORITY names it; keep
        // finding the real one, so programs that open windows still reach the display.
        if (const char* home = std::getenv ("HOME"); home != nullptr && std::getenv ("XAUTHORITY") == nullptr)
            setenv ("XAUTHORITY", (std::string (home) + "/.Xauthority").c_str(), 1);

        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_DATA_HOME", (folder + "/share").c_str(), 1);
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    const std::string& getPath() const noexcept { return folder; }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    std::string folder;
};
