// Preset files: any file content either loads as a preset or changes nothing.
#include "FuzzTarget.h"

#include "plugin/MoxduovexAudioProcessor.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::initialiseOnce();
    static auto& processor = []() -> MoxduovexAudioProcessor&
    {
        auto* created = new MoxduovexAudioProcessor();
        FuzzSupport::deleteAtExit ([created] { delete created; });
        return *created;
    }();
    static const juce::File file = juce::File (processor.presetsFolder).getChildFile ("Fuzz.moxp");

    file.replaceWithData (data, size);
    const auto before = processor.parameters.copyState().toXmlString();

    if (!processor.loadPreset (file.getFullPathName()))
        if (processor.parameters.copyState().toXmlString() != before)
            std::abort();

    if (!processor.parameters.state.getType().toString().equalsIgnoreCase ("MoxDuovex"))
        std::abort();

    for (auto* raw : processor.rawParameterValues)
        if (!std::isfinite (raw->load()))
            std::abort();

    FuzzSupport::armCleanupAtExit();
    return 0;
}
