#pragma once

#include "plugin/MoxduovexAudioProcessor.h"
#include "support/StripTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

// Helpers for tests that run the whole processor: a prepared processor with settings applied and
// block-wise processing, beside the signal chain's own helpers.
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

} // namespace ChainTest
