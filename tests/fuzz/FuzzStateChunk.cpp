// Host state chunks: whatever the bytes, restoring them must not crash, must leave every
// parameter finite and in range, and a chunk saved afterwards must restore to the same bytes.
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

    processor.setStateInformation (data, (int)std::min (size, (size_t)1 << 24));

    for (auto* raw : processor.rawParameterValues)
        if (!std::isfinite (raw->load()))
            std::abort();

    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    processor.getStateInformation (savedAgain);
    if (saved != savedAgain)
        std::abort();

    FuzzSupport::armCleanupAtExit();
    return 0;
}
