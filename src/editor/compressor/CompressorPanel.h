#pragma once

#include "editor/compressor/CompressorGraph.h"
#include "editor/controls/PanelKnobs.h"
#include "editor/controls/SliderMox.h"
#include "editor/look/LookAndFeelVariants.h"
#include "editor/meters/LevelMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

class MoxduovexAudioProcessor;

// The "COMPRESSORS" page: channel 0's compressor on the left, channel 1's on the right, each with
// its transfer-curve graph, gain-reduction meter, bypass button and eight knobs (the seven of the
// compressor's parameters and the high pass on what its detector hears).
//
// The graphs follow the processor's compressor broadcasts; a 34 ms timer feeds the meters and the
// graphs' level shading from the compressors and repaints only what moved (nothing while the page
// is hidden). While the knobs are linked, dragging one moves the same knob of the other channel by
// the same offset.
class CompressorPanel : public juce::Component,
                        public juce::Slider::Listener,
                        public juce::ActionListener,
                        public juce::Timer
{
public:
    explicit CompressorPanel (MoxduovexAudioProcessor& processorToUse);
    ~CompressorPanel() override;

    // Titles and channel letters for M-S (true) or L-R (false).
    void updateModeTexts (bool msMode);

    // The knob of a parameter identifier, or nullptr.
    SliderMox* findKnob (const juce::String& parameterId) const;

    // Channel 0 or 1.
    const LevelMeter& getReductionMeter (int channel) const noexcept;
    const CompressorGraph& getGraph (int channel) const noexcept;
    juce::DrawableButton& getBypassButton (int channel) noexcept;
    const juce::String& getTitle (int channel) const noexcept;
    const juce::String& getLetter (int channel) const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    static constexpr int timerIntervalMs = 34;
    static constexpr int knobsPerChannel = 8;

    // The level the graphs are given for a bypassed compressor: nothing shaded.
    static constexpr float bypassedLevelDb = -96.0f;
    // Per tick, the shading keeps this part of its distance above a lower level: it falls back
    // slowly and rises at once.
    static constexpr float shadingFallFactor = 0.8f;

private:
    void createKnob (const juce::String& parameterId);
    void createBypassButton (juce::DrawableButton& button, const juce::String& parameterId,
                             std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment);
    void updateGraphCurve (int channel);
    void updateChannelMeters (int channel);

    MoxduovexAudioProcessor& processor;

    LookAndFeelRotaryBlue midKnobLook, midMakeupLook;
    LookAndFeelRotaryGreen sideKnobLook, sideMakeupLook;

    LevelMeter midReductionMeter, sideReductionMeter;
    CompressorGraph midGraph, sideGraph;

    juce::OwnedArray<SliderMox> knobs;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> knobAttachments;
    juce::StringArray knobParameterIds;

    static constexpr int numScaleValues = 7;
    std::array<int, numScaleValues> scaleValues{ 0, 6, 12, 24, 36, 48, 60 };
    std::array<int, numScaleValues> scalePositions{};
    bool laidOut = false;

    juce::DrawableButton midBypassButton{ "BypassButtonMid", juce::DrawableButton::ImageFitted };
    juce::DrawableButton sideBypassButton{ "BypassButtonSide", juce::DrawableButton::ImageFitted };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> midBypassAttachment, sideBypassAttachment;
    std::unique_ptr<juce::Drawable> powerIconOn, powerIconOff;

    juce::String midTitle{ "MID COMPRESSOR" }, sideTitle{ "SIDE COMPRESSOR" };
    juce::String midLetter{ "M" }, sideLetter{ "S" };

    PanelKnobs::Link link{ processor };

    // Raw parameter values of each channel, looked up once.
    struct ChannelValues
    {
        std::atomic<float>* threshold = nullptr;
        std::atomic<float>* ratio = nullptr;
        std::atomic<float>* knee = nullptr;
        std::atomic<float>* compressorBypass = nullptr;
        std::atomic<float>* channelBypass = nullptr;
    };
    std::array<ChannelValues, 2> channelValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorPanel)
};
