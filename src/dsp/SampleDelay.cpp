/*
 * A whole-sample delay kept as one ring buffer per channel. Each block is first written at
 * writePosition, then read back from delay samples behind where it began, so a delay shorter than
 * the block returns part of that same block. prepare sizes the rings and must run before process.
 */
#include "dsp/SampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

void SampleDelay::prepare (int numChannels, int newMaximumDelay, int maximumBlockSize)
{
    maximumDelay = juce::jmax (0, newMaximumDelay);
    // The ring holds the longest delay plus one block. With a maximum delay of 100 and blocks of
    // 512 that is 612, so the samples being read are never overwritten by the block going in.
    size = maximumDelay + juce::jmax (1, maximumBlockSize);
    history.assign ((size_t)juce::jmax (0, numChannels), std::vector<float> ((size_t)size, 0.0f));
    writePosition = 0;
    // Keeps an earlier delay valid under a smaller new maximum.
    delay = juce::jlimit (0, maximumDelay, delay);
}

void SampleDelay::reset() noexcept
{
    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

void SampleDelay::setDelay (int newDelayInSamples) noexcept
{
    delay = juce::jlimit (0, maximumDelay, newDelayInSamples);
}

void SampleDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (size <= 0 || numSamples <= 0)
        return;

    jassert (numSamples <= size - maximumDelay);
    // Longer blocks are cut to what the ring can hold, so copies never run past its end.
    numSamples = juce::jmin (numSamples, size - maximumDelay);
    numChannels = juce::jmin (numChannels, (int)history.size());

    // The block goes in first, so a delay shorter than the block reads part of it back out.
    const auto readPosition = (writePosition - delay + size) % size;
    // Each copy is split at the ring's end. With size 612, writePosition 600 and 512 samples, 12
    // go at the end and 500 wrap to the start.
    const auto firstWrite = juce::jmin (numSamples, size - writePosition);
    const auto firstRead = juce::jmin (numSamples, size - readPosition);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* ring = history[(size_t)c].data();
        auto* samples = channels[c];

        juce::FloatVectorOperations::copy (ring + writePosition, samples, firstWrite);
        juce::FloatVectorOperations::copy (ring, samples + firstWrite, numSamples - firstWrite);

        juce::FloatVectorOperations::copy (samples, ring + readPosition, firstRead);
        juce::FloatVectorOperations::copy (samples + firstRead, ring, numSamples - firstRead);
    }

    writePosition = (writePosition + numSamples) % size;
}
