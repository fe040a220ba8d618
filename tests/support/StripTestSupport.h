#pragma once

#include "dsp/drive/Saturator.h"
#include "dsp/strip/StereoStrip.h"
#include "support/SignalMeasures.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// What tests look at inside a strip: the design a band's audio runs with, the smoothed value of a
// gliding setting, a saturator's state.
struct StereoStripInternals
{
    static BiquadDesign bandDesign (const StereoStrip& strip, int channel, int band)
    {
        return strip.eq.getCoefficients (channel, band);
    }
    static float glidingInputGainDb (const StereoStrip& strip, int channel)
    {
        return strip.grid.getInputGainDb (channel);
    }
    static const Saturator& saturator (const StereoStrip& strip, int channel)
    {
        return strip.saturators[(size_t)channel];
    }
};

// Helpers for tests of the signal chain, on the strip alone or through the processor: test
// signals, views, comparisons and the drive stage on its own as a reference.
namespace ChainTest
{
// A buffer that refers to numSamples samples of another one from start on, without copying.
inline juce::AudioBuffer<float> view (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    return { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, numSamples };
}

// Deterministic noise plus two sines per channel, the channels unrelated, peaks about amplitude.
inline juce::AudioBuffer<float> programme (int numChannels, int numSamples, float amplitude = 0.5f, int seed = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double)i;
            const auto tonal = 0.45 * std::sin (0.031 * t * (c + 1)) + 0.2 * std::sin (0.47 * t + c);
            buffer.setSample (c, i, amplitude * (float)(tonal + 0.35 * (random.nextFloat() * 2.0f - 1.0f)));
        }

    return buffer;
}

inline juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency, double rate,
                                      float amplitude = 0.25f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i,
                              amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

    return buffer;
}

// A drive a hair above the minimum: the drive stage never takes its linear stand-in for it, and
// sounds as at the minimum to within 1e-7 of full scale.
inline constexpr float wholeWayDrive = Saturator::minimumDrive * 1.0001f;

// The drive stage of both channels on its own, always the whole way (emphasis pair, shaper, low
// shelf) at the minimum drive. What a neutral strip must reproduce (within
// Saturator::linearTolerance where it takes the linear stand-in).
struct DriveStageReference
{
    DriveStageReference (double rate, int maximumBlock, int factor) : maximumBlockSize (maximumBlock)
    {
        mid.prepare (maximumBlock, factor, rate, wholeWayDrive);
        side.prepare (maximumBlock, factor, rate, wholeWayDrive);
    }

    void process (juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            if (buffer.getNumChannels() > 1)
                Saturator::processPair (mid, buffer.getWritePointer (0, start), side, buffer.getWritePointer (1, start),
                                        nullptr, 0, n);
            else
                mid.processMono (buffer.getWritePointer (0, start), n);
        }
    }

    int maximumBlockSize;
    Saturator mid, side;
};

inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel,
                            int start = 0, int end = -1)
{
    if (end < 0)
        end = a.getNumSamples();

    float largest = 0.0f;
    for (int i = start; i < end; ++i)
        largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

// First sample at or after start where the two channels differ bit-wise, or -1.
inline int firstMismatch (const float* a, const float* b, int start, int end)
{
    for (int i = start; i < end; ++i)
        if (a[i] != b[i])
            return i;
    return -1;
}

using TestSupport::amplitudeAt;

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
inline void encodeMidSide (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto left = buffer.getSample (0, i);
        const auto right = buffer.getSample (1, i);
        buffer.setSample (0, i, 0.5f * (left + right));
        buffer.setSample (1, i, 0.5f * (left - right));
    }
}

inline void decodeMidSide (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto mid = buffer.getSample (0, i);
        const auto side = buffer.getSample (1, i);
        buffer.setSample (0, i, mid + side);
        buffer.setSample (1, i, mid - side);
    }
}
} // namespace ChainTest
