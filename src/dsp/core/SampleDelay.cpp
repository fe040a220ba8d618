/*
 * Keeps each channel's past samples in a ring and plays back the last pushed block shifted back by
 * the delay. push copies a block in, wrapping at the end, and remembers where it landed. read
 * copies the same span moved back by the delay. prepare must come first, and read repeats the same
 * block until the next push.
 */
#include "dsp/core/SampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

void SampleDelay::prepare (int numChannels, int newMaximumDelay, int maximumBlockSize)
{
    maximumDelay = juce::jmax (0, newMaximumDelay);
    // The ring holds one block past the maximum delay, so a block never overwrites what any
    // allowed delay reaches: a maximum of 100 and blocks of 512 give 612.
    size = maximumDelay + juce::jmax (1, maximumBlockSize);
    history.assign ((size_t)juce::jmax (0, numChannels), std::vector<float> ((size_t)size, 0.0f));
    writePosition = lastBlockStart = lastBlockLength = 0;
    // A delay set before prepare is kept, limited to the new maximum.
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

void SampleDelay::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (size <= 0 || numSamples <= 0)
        return;

    jassert (numSamples <= size - maximumDelay);
    // Limiting the length keeps the same guarantee in builds without assertions.
    numSamples = juce::jmin (numSamples, size - maximumDelay);
    const auto first = juce::jmin (numSamples, size - writePosition);

    // Channels beyond those prepared are ignored, here and in read.
    for (int c = 0; c < juce::jmin (numChannels, (int)history.size()); ++c)
    {
        auto* ring = history[(size_t)c].data();
        juce::FloatVectorOperations::copy (ring + writePosition, channels[c], first);
        juce::FloatVectorOperations::copy (ring, channels[c] + first, numSamples - first);
    }

    lastBlockStart = writePosition;
    lastBlockLength = numSamples;
    writePosition = (writePosition + numSamples) % size;
}

void SampleDelay::read (float* const* destinations, int numChannels) const noexcept
{
    if (size <= 0 || lastBlockLength <= 0)
        return;

    // The block went in first, so a delay shorter than the block reads part of it back out.
    const auto readPosition = (lastBlockStart - delay + size) % size;
    // With lastBlockStart 10, delay 30 and size 612, reading starts at 592: 20 samples come from
    // the end of the ring and the rest from its start.
    const auto first = juce::jmin (lastBlockLength, size - readPosition);

    for (int c = 0; c < juce::jmin (numChannels, (int)history.size()); ++c)
    {
        const auto* ring = history[(size_t)c].data();
        juce::FloatVectorOperations::copy (destinations[c], ring + readPosition, first);
        juce::FloatVectorOperations::copy (destinations[c] + first, ring, lastBlockLength - first);
    }
}

void SampleDelay::replaceNonFinite() noexcept
{
    for (auto& channel : history)
        for (auto& sample : channel)
            if (!std::isfinite (sample))
                sample = 0.0f;
}
