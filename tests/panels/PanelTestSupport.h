#pragma once

#include "look/LookAndFeelCustom.h"
#include "processor/MoxduovexAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

// Helpers for the headless tests of the panels.
namespace PanelTest
{
// LookAndFeelCustom as the default look-and-feel for a scope, as the editor installs it, so text
// is drawn with the embedded fonts.
struct ScopedDefaultLook
{
    ScopedDefaultLook() { LookAndFeelCustom::installAsDefault (&look); }
    ~ScopedDefaultLook() { LookAndFeelCustom::installAsDefault (nullptr); }

    LookAndFeelCustom look;
};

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

// A top-level component that counts as on screen without a display, and counts the repaints that
// reach its window: the work a real window would do.
class CountingWindow : public juce::Component
{
public:
    explicit CountingWindow (juce::Rectangle<int> bounds)
    {
        setBounds (bounds);
        setVisible (true);
        addToDesktop (0);
    }

    ~CountingWindow() override { removeFromDesktop(); }

    int repaints = 0;

    juce::ComponentPeer* createNewPeer (int windowStyleFlags, void*) override
    {
        return new CountingPeer (*this, windowStyleFlags);
    }

private:
    struct CountingPeer : juce::ComponentPeer
    {
        CountingPeer (CountingWindow& owner, int windowStyleFlags) :
            juce::ComponentPeer (owner, windowStyleFlags), window (owner)
        {
        }

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>&) override { ++window.repaints; }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        CountingWindow& window;
        juce::Rectangle<int> bounds;
    };
};
} // namespace PanelTest
