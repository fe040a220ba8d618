#pragma once

#include "editor/controls/PanelKnobs.h"
#include "editor/controls/SliderMox.h"
#include "editor/eq/FilterTypeButton.h"
#include "editor/eq/FilterTypePopup.h"
#include "editor/eq/FilterVis.h"
#include "editor/look/LookAndFeelVariants.h"
#include "history/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

class MoxduovexAudioProcessor;
class MoxduovexAudioProcessorEditor;

// One channel's four-band equaliser: the response display on top and, per band, a type button, a
// bypass button and frequency, Q and gain knobs. It keeps the display in step with the band
// parameters and, while the knobs are linked, applies every change made here to the other
// channel's band as the same offset.
class EQPanel : public juce::Component,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::ComboBox::Listener,
                public FilterVis::Listener,
                public juce::ActionListener
{
public:
    EQPanel (MoxduovexAudioProcessor&, MoxduovexAudioProcessorEditor&);
    ~EQPanel() override;

    void visibilityChanged() override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void dotDragStarted (int band, float frequency, float gain) override;
    void dotDragEnded (int band) override;
    void qDragStarted (int band, float q) override;
    void qDragEnded (int band) override;
    void dotMoved (int band, float frequency, float gain) override;
    void qChanged (int band, float q, float wheelDelta) override;
    void dotDoubleClicked (int band) override;

    // "Mid" or "Side": which channel's parameters the panel serves.
    void setChannel (const juce::String& name);
    // Creates the band controls; after setChannel.
    void buildControls();
    // The other channel's panel: the target of linked changes, and its display is the ghost here.
    void setOtherPanel (EQPanel& other);
    // Copies every band's values and the processor's display coefficients into the display.
    void refreshBands();
    // Whether the state says the knobs are linked; read afresh at every use.
    bool isLinked() const;

    // The popup of a band's type button, sized for the editor's current scale.
    std::unique_ptr<FilterTypePopup> createTypePopup (int band);

    // Normalised EQ frequency of a frequency in Hz, 0 at 20 Hz and below, 1 at 20 kHz and above.
    static double normaliseFrequency (double frequency);

    static constexpr int numBands = 4;
    static constexpr int knobsPerBand = 3;
    static constexpr int displayTop = 254;

    MoxduovexAudioProcessor& processor;
    MoxduovexAudioProcessorEditor& editor;

    // Per band a pair: frequency and Q knobs, then the gain knob with its arc from the centre.
    LookAndFeelRotaryRed band1Look, band1GainLook;
    LookAndFeelRotaryPurple band2Look, band2GainLook;
    LookAndFeelRotaryBlue band3Look, band3GainLook;
    LookAndFeelRotaryGreen band4Look, band4GainLook;
    const std::array<LookAndFeelCustom*, numBands * 2> knobLookAndFeels{ &band1Look,     &band1GainLook, &band2Look,
                                                                         &band2GainLook, &band3Look,     &band3GainLook,
                                                                         &band4Look,     &band4GainLook };

    juce::String channelName{ "Mid" };
    juce::String otherChannelName{ "Side" };

    juce::OwnedArray<SliderMox> knobs;
    juce::OwnedArray<juce::ComboBox> typeSelectors;
    juce::OwnedArray<FilterTypeButton> filterTypeButtons;
    std::array<std::unique_ptr<juce::DrawableButton>, numBands> bandBypassButtons;
    // After the controls they serve, so they are destroyed first.
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    juce::StringArray knobIDs;
    std::unique_ptr<juce::Drawable> powerIconLight, powerIconGrey;

    // A knob dragged while linked moves the same knob of the other panel.
    PanelKnobs::Link link{ processor };
    bool dotDragging = false, qDragging = false;
    double freqAtDragStart = 0.0, gainAtDragStart = 0.0;
    float qAtDragStart = 0.0f;
    double otherFreqAtDragStart = 0.0, otherGainAtDragStart = 0.0;
    float otherQAtDragStart = 0.0f;
    // A dot or Q-handle drag in progress: one action of the edit history from press to release.
    std::optional<EditHistory::ScopedAction> displayDrag;

    FilterVis filterVis;
    bool displayInitialised = false;
    EQPanel* otherPanel = nullptr;
    // The type popup last opened: a desktop-level box the host may leave open when it closes the
    // editor, so the panel dismisses it on the way out.
    juce::Component::SafePointer<FilterTypePopup> openedTypePopup;

private:
    // The five parameters of a band, looked up once by buildControls.
    struct BandParameters
    {
        juce::RangedAudioParameter* type = nullptr;
        juce::RangedAudioParameter* freq = nullptr;
        juce::RangedAudioParameter* q = nullptr;
        juce::RangedAudioParameter* gain = nullptr;
        juce::RangedAudioParameter* bypass = nullptr;
    };

    BandParameters findBandParameters (const juce::String& channel, int band) const;
    juce::String bandParameterID (const juce::String& channel, int band, int field) const;
    // "MidEQParameterChanged" or "SideEQParameterChanged": the broadcast of this panel's bands.
    const char* ownEQMessage() const;
    // The processor's band index (0..7) of this panel's band 0..3.
    int processorBand (int band) const;
    void refreshBand (int band);
    void openTypePopup (int band);

    // Editor-side writes: the normalised value, limited to the parameter's range, and the host told.
    void writeNormalised (juce::RangedAudioParameter* parameter, double normalisedValue);
    // "Mid EQ Band 2": what the edit history calls a band's dot.
    juce::String bandName (int band) const;
    static float plainValue (const juce::RangedAudioParameter* parameter);

    std::array<BandParameters, numBands> ownBands{}, otherBands{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQPanel)
};
