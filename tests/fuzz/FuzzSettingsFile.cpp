// The settings file: any content leaves exactly the two known settings.
#include "FuzzTarget.h"

#include "state/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::initialiseOnce();
    static const juce::File file = juce::File::createTempFile ("settings.xml");

    file.replaceWithData (data, size);
    auto settings = SettingsFile::makeDefaults();
    SettingsFile::mergeFromFile (settings, file);

    if (settings.getNumChildren() != 2 || !settings.getChild (0).hasType (SettingsFile::scale) ||
        !settings.getChild (1).hasType (SettingsFile::useOpenGL))
        std::abort();

    FuzzSupport::armCleanupAtExit();
    return 0;
}
