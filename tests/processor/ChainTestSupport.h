#pragma once

#include "dsp/Saturator.h"
#include "processor/MoxduovexAudioProcessor.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

// Helpers for tests that run the whole processor: a prepared processor with settings applied, test
// signals, block-wise processing and the drive stage on its own as a reference.
namespace ChainTest
{
using Settings = std::initializer_list<std::pair<const char*, float>>;

// Sets a parameter to a raw value the way a host or a control does, so the change goes through
// the parameter listener on this thread.
inline void setRaw (MoxduovexAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        return;
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (MoxduovexAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline int indexOf (MoxduovexAudioProcessor& processor, const juce::String& id)
{
    return processor.parameterIds.indexOf (id);
}

// A buffer that refers to numSamples samples of another one from start on, without copying.
inline juce::AudioBuffer<float> view (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    return { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, numSamples };
}

// Runs samples start to end - 1 of the buffer through the processor in place, in blocks of
// blockSize samples; end -1 means the whole rest of the buffer.
inline void processInBlocks (MoxduovexAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize,
                             int start = 0, int end = -1)
{
    juce::MidiBuffer midi;
    if (end < 0)
        end = buffer.getNumSamples();

    for (; start < end; start += blockSize)
    {
        auto block = view (buffer, start, juce::jmin (blockSize, end - start));
        processor.processBlock (block, midi);
    }
}

// A processor prepared at the given rate and maximum block size, with the settings applied before
// preparation so that they start without gliding.
struct PreparedChain
{
    explicit PreparedChain (double rate = 48000.0, int maximumBlock = 512, Settings settings = {}, bool mono = false) :
        sampleRate (rate), maximumBlockSize (maximumBlock)
    {
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (layout));
        }

        for (const auto& [id, value] : settings)
            set (id, value);

        processor.prepareToPlay (sampleRate, maximumBlockSize);
    }

    void set (const juce::String& id, float value) { setRaw (processor, id, value); }
    void process (juce::AudioBuffer<float>& buffer, int blockSize, int start = 0, int end = -1)
    {
        processInBlocks (processor, buffer, blockSize, start, end);
    }
    void process (juce::AudioBuffer<float>& buffer) { process (buffer, maximumBlockSize); }

    int rampSamples() const { return (int)std::floor (0.025 * sampleRate); }
    int samplesFor (double seconds) const { return (int)std::ceil (seconds * sampleRate); }

    double sampleRate;
    int maximumBlockSize;
    MoxduovexAudioProcessor processor;
};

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

// The drive stage of both channels on its own, through the saturators' full path: the two at
// minimum drive, one after the other on the whole block, each by Saturator::process. What a neutral
// strip must reproduce (within Saturator::linearTolerance where it takes the linear stand-in).
struct DriveStageReference
{
    DriveStageReference (double rate, int maximumBlock, int factor) : maximumBlockSize (maximumBlock)
    {
        mid.prepare (maximumBlock, factor, rate, 0.0f);
        side.prepare (maximumBlock, factor, rate, 0.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            auto block = view (buffer, start, n);
            mid.process (block, 0);
            if (buffer.getNumChannels() > 1)
                side.process (block, 1);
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
// Enough going on in both channels that a processed sample never equals its input by chance.
inline const Settings busyStrip = {
    { "paramMidInGain", 6.0f },
    { "paramSideInGain", -4.0f },
    { "paramMidEQBand2Gain", 9.0f },
    { "paramSideEQBand3Gain", -7.0f },
    { "paramMidCompressorThreshold", 20.0f },
    { "paramMidCompressorRatio", 4.0f },
    { "paramSideCompressorThreshold", 12.0f },
    { "paramSideCompressorRatio", 3.0f },
    { "paramMidDrive", 6.0f },
    { "paramSideDrive", 3.0f },
    { "paramMidOutGain", -3.0f },
};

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
