#pragma once

#include "support/HeadlessWindow.h"

#include "plugin/MoxduovexAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

// Helpers for the headless tests of the panels.
namespace PanelTest
{
inline void setParameter (MoxduovexAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float parameterValue (MoxduovexAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Feeds a prepared processor a stereo signal in blocks, continuing where the last call ended.
struct SignalPlayer
{
    using Signal = std::function<std::pair<float, float> (int sampleIndex)>;

    SignalPlayer (MoxduovexAudioProcessor& processorToUse, Signal signalToPlay) :
        processor (processorToUse), signal (std::move (signalToPlay))
    {
    }

    void play (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, numSamples - done);
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                const auto [left, right] = signal (sampleIndex++);
                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }

            processor.processBlock (buffer, midi);
        }
    }

    static constexpr int blockSize = 512;
    // One 34 ms timer interval at 44.1 kHz.
    static constexpr int samplesPerTick = 1499;

    MoxduovexAudioProcessor& processor;
    Signal signal;
    int sampleIndex = 0;
};

// A stereo test signal: two sines a fifth apart, the right channel quieter and shifted, so that
// mid, side, left and right all differ and the goniometer draws a wide shape.
inline std::pair<float, float> testSignal (int sampleIndex)
{
    const auto t = (double)sampleIndex / 44100.0;
    const auto left = 0.7 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);
    const auto right = 0.45 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t + 0.8);
    return { (float)left, (float)right };
}

using CountingWindow = ::HeadlessWindow;
} // namespace PanelTest
