/*
 * Measures a reader's whole audio with libebur128 (sample peak, true peak and integrated loudness)
 * and formats such values as text. measure reads the file in blocks of 16384 frames, interleaves
 * each block for the library's float input, and reports the largest peak of any channel.
 */
#include "Levels.h"

#include <ebur128.h>

#include <cmath>
#include <memory>

namespace Levels
{
namespace
{
    struct StateDeleter
    {
        // ebur128_destroy takes the pointer's address, so the deleter hands it a local copy; the
        // unique_ptr frees the state on every return, the failures included.
        void operator() (ebur128_state* state) const { ebur128_destroy (&state); }
    };
} // namespace

juce::Result measure (juce::AudioFormatReader& reader, Measurement& result)
{
    const auto numChannels = (int)reader.numChannels;
    std::unique_ptr<ebur128_state, StateDeleter> state (
        ebur128_init ((unsigned int)numChannels, (unsigned long)std::lround (reader.sampleRate),
                      EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK));
    // ebur128_init returns null when it cannot set up this channel count or rate.
    if (state == nullptr)
        return juce::Result::fail ("cannot measure " + juce::String (numChannels) + " channels at " +
                                   juce::String (reader.sampleRate, 0) + " Hz");

    constexpr int blockSize = 16384;
    juce::AudioBuffer<float> block (numChannels, blockSize);
    std::vector<float> interleaved ((size_t)(numChannels * blockSize));

    for (juce::int64 position = 0; position < reader.lengthInSamples; position += blockSize)
    {
        // The last block is shorter: 100000 samples give six full blocks of 16384 and a last one
        // of 1696.
        const auto count = (int)juce::jmin ((juce::int64)blockSize, reader.lengthInSamples - position);
        if (!reader.read (&block, 0, count, position, true, true))
            return juce::Result::fail ("reading failed after " + juce::String (position) + " samples");

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* source = block.getReadPointer (channel);
            for (int i = 0; i < count; ++i)
                interleaved[(size_t)(i * numChannels + channel)] = source[i];
        }

        if (ebur128_add_frames_float (state.get(), interleaved.data(), (size_t)count) != EBUR128_SUCCESS)
            return juce::Result::fail ("the loudness measurement failed");
    }

    // result is changed only here, after all reading succeeded, so a failed measure leaves the
    // caller's values as they were.
    result = {};
    for (int channel = 0; channel < numChannels; ++channel)
    {
        double samplePeak = 0.0, truePeak = 0.0;
        ebur128_sample_peak (state.get(), (unsigned int)channel, &samplePeak);
        ebur128_true_peak (state.get(), (unsigned int)channel, &truePeak);
        result.samplePeak = juce::jmax (result.samplePeak, samplePeak);
        result.truePeak = juce::jmax (result.truePeak, truePeak);
    }

    // Silence and audio shorter than one 400 ms gating block have no integrated loudness.
    if (ebur128_loudness_global (state.get(), &result.loudness) != EBUR128_SUCCESS || !std::isfinite (result.loudness))
        result.loudness = -HUGE_VAL;

    return juce::Result::ok();
}

juce::String decibelText (double linear, bool withSign)
{
    if (linear <= 0.0)
        return "-inf";
    const auto text = juce::String (20.0 * std::log10 (linear), 1);
    // A plus is added only on request, and not to "0.0": 1.0 gives "0.0", 2.0 gives "+6.0" and 0.5
    // gives "-6.0".
    return withSign && !text.startsWith ("-") && text != "0.0" ? "+" + text : text;
}

juce::String loudnessText (double lufs)
{
    // The -HUGE_VAL that measure stores for missing loudness prints as "-inf".
    return std::isfinite (lufs) ? juce::String (lufs, 1) : juce::String ("-inf");
}
} // namespace Levels
