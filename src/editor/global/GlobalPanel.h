#pragma once

#include "editor/controls/PanelKnobs.h"
#include "editor/controls/SliderMox.h"
#include "editor/look/LookAndFeelCustom.h"
#include "editor/look/LookAndFeelVariants.h"
#include "history/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class MoxduovexAudioProcessor;

// The always-visible panel at the lower right: input gain, saturation, pan and output gain of both
// channels (channel 0 the upper row, channel 1 the lower), and a solo and a bypass button per
// channel. Of the four pan knobs only the pair of the current mode is shown.
class GlobalPanel : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    explicit GlobalPanel (MoxduovexAudioProcessor& processorToUse);
    ~GlobalPanel() override;

    // Words for the two channels in the knob names: "Mid"/"Side" or "Left"/"Right".
    juce::String midWord{ "Mid" }, sideWord{ "Side" };

    // Renames the knobs from the parameter names with the current midWord and sideWord.
    void updateModeTexts();

    // Shows the pan knobs of a mode and hides the other pair: "paramMidPan" and "paramSidePan" in
    // M-S mode (true), "paramLeftPan" and "paramRightPan" in L-R mode.
    void showPanKnobsFor (bool msMode);

    // The knob of a parameter identifier, or nullptr.
    SliderMox* findKnob (const juce::String& parameterId) const;

    // Channel 0 or 1.
    juce::TextButton& getSoloButton (int channel) noexcept;
    juce::TextButton& getBypassButton (int channel) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    void createKnob (const juce::String& parameterId);
    void createButton (juce::TextButton& button, const char* parameterId);
    static bool isGainParameter (const juce::String& parameterId);

    MoxduovexAudioProcessor& processor;

    LookAndFeelCustom centredKnobLook;
    juce::StringArray knobParameterIds;
    LookAndFeelTextOnlyButtonCentered buttonLook;

    juce::OwnedArray<SliderMox> knobs;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> knobAttachments;

    juce::TextButton midBypassButton{ "B" }, sideBypassButton{ "B" };
    // Tells a click by the user (mouse, keyboard, accessibility) from the toggle its attachment
    // sets when the host, a restored state or a preset changes the parameter: only the former may
    // switch the other solo off, or restoring a project saved with both solos on would change it.
    // The click and the other solo it switches off are one step of the edit history, named after
    // the button's own parameter.
    class SoloButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        bool isBeingClickedByUser() const noexcept { return clickedByUser; }

        void recordInto (EditHistory& historyToUse, int ownParameterIndex)
        {
            history = &historyToUse;
            parameterIndex = ownParameterIndex;
        }

    protected:
        void internalClickCallback (const juce::ModifierKeys& modifiers) override
        {
            const juce::ScopedValueSetter<bool> userClick (clickedByUser, true);
            std::optional<EditHistory::ScopedAction> action;

            if (history != nullptr)
            {
                action.emplace (*history);
                history->touch (parameterIndex);
            }

            juce::TextButton::internalClickCallback (modifiers);
        }

    private:
        bool clickedByUser = false;
        EditHistory* history = nullptr;
        int parameterIndex = -1;
    };

    SoloButton midSoloButton{ "S" }, sideSoloButton{ "S" };
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;

    PanelKnobs::Link link{ processor };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPanel)
};
