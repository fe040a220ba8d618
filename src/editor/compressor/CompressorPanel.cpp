/*
 * Builds the panel for two compressors, mid/left at channel 0 and side/right at channel 1. Each
 * has knobs, a gain-reduction meter, a transfer-curve graph and a bypass button. Knobs and their
 * parameter ids are created in the same order, so an index into one list also indexes the other;
 * layout and the drag link between the channels depend on that. A timer polls the processor for
 * reduction and detector levels. Broadcast messages from the processor trigger a redraw of the
 * matching graph's curve, and the first layout draws both curves.
 */
#include "editor/compressor/CompressorPanel.h"

#include "editor/look/Fonts.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterIds.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"

namespace
{
// Caption and value suffix of each compressor field, in field order. The knee's suffix really is
// "db": its value read-out is the parameter's own text, the suffix only reaches the slider.
struct KnobText
{
    const char* caption;
    const char* suffix;
};

// Indexed by knob position within a channel, which follows the order the constructor adds ids: the
// compressor fields first, then the detector's high pass.
constexpr KnobText knobTexts[CompressorPanel::knobsPerChannel] = {
    { "Threshold", "dB" }, { "Ratio", ":1" },  { "Attack", "ms" }, { "Release", "ms" },
    { "Knee", "db" },      { "Makeup", "dB" }, { "Mix", "%" },     { "High Pass", "Hz" },
};

// The meter is inverted and starts at level and peak 1, the value the poll sends when a compressor
// is bypassed.
void configureReductionMeter (LevelMeter& meter, juce::Colour barColour)
{
    meter.inverted = true;
    meter.showPeak = true;
    meter.minDb = -65.0f;
    meter.clipHeight = 0;
    meter.clipAreaColour = colourBackground;
    meter.backgroundColour = colourPanel;
    meter.barColour = barColour;
    meter.level = 1.0f;
    meter.peak = 1.0f;
}

// Switch parameters are read as on above 0.5; a relaxed load is enough for a value only shown on
// screen.
bool isOn (const std::atomic<float>* value) { return value->load (std::memory_order_relaxed) > 0.5f; }
} // namespace

CompressorPanel::CompressorPanel (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    using namespace ParameterIds;

    midMakeupLook.arcFromCentre = true;
    sideMakeupLook.arcFromCentre = true;

    configureReductionMeter (midReductionMeter, colourBlue);
    configureReductionMeter (sideReductionMeter, colourGreen);
    midGraph.curveColour = colourBlue;
    sideGraph.curveColour = colourGreen;
    midGraph.backgroundColour = colourBackground;
    sideGraph.backgroundColour = colourBackground;

    for (int channel = 0; channel < 2; ++channel)
    {
        // The raw value pointers are fetched once here, so the timer and graph updates can read
        // them later without looking anything up.
        const auto raw = [this, channel] (int field)
        { return processor.parameters.getRawParameterValue (compressor (channel, field)); };

        auto& values = channelValues[(size_t)channel];
        values.threshold = raw (compressorThreshold);
        values.ratio = raw (compressorRatio);
        values.knee = raw (compressorKnee);
        values.compressorBypass =
            processor.parameters.getRawParameterValue (channel == 0 ? bypassMidCompressor : bypassSideCompressor);
        values.channelBypass = processor.parameters.getRawParameterValue (channel == 0 ? bypassMid : bypassSide);

        // Ids are added per channel, all fields and then the high pass, so channel c's knobs
        // occupy indices c * knobsPerChannel onwards.
        for (int field = 0; field < numCompressorFields; ++field)
            knobParameterIds.add (compressor (channel, field));
        knobParameterIds.add (compressorHighPasses[channel]);
    }

    // Registers for the processor's broadcasts; the destructor removes the listener before the
    // panel goes away.
    processor.addActionListener (this);

    for (auto* child :
         std::initializer_list<juce::Component*>{ &midReductionMeter, &sideReductionMeter, &midGraph, &sideGraph })
        addAndMakeVisible (child);

    startTimer (timerIntervalMs);

    powerIconOn = Icons::create (Icons::power, colourTextBright);
    powerIconOff = Icons::create (Icons::power, colourTextDim);
    createBypassButton (midBypassButton, bypassMidCompressor, midBypassAttachment);
    createBypassButton (sideBypassButton, bypassSideCompressor, sideBypassAttachment);

    for (const auto& id : knobParameterIds)
        createKnob (id);

    // A mode value below 0.5 counts as mid/side, so the titles read MID/SIDE; otherwise they read
    // LEFT/RIGHT.
    updateModeTexts (processor.parameters.getRawParameterValue (mode)->load() < 0.5f);
}

CompressorPanel::~CompressorPanel()
{
    stopTimer();
    processor.removeActionListener (this);

    // Detaches each knob from the panel's look-and-feel objects so none is still in use as the
    // members are destroyed.
    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

void CompressorPanel::createKnob (const juce::String& parameterId)
{
    // The number of knobs already created gives this knob's field within its channel, so knobs
    // must be created in knobParameterIds order.
    const auto field = knobs.size() % knobsPerChannel;
    const auto& text = knobTexts[field];

    auto* knob = knobs.add (new SliderMox());
    knob->addListener (this);
    addAndMakeVisible (knob);
    knobAttachments.add (
        new juce::AudioProcessorValueTreeState::SliderAttachment (processor.parameters, parameterId, *knob));
    knob->setName (parameterId);

    PanelKnobs::configure (*knob, text.suffix, 1);

    // The channel is told from the id itself, by whether it contains the first channel's word.
    const auto isMid = parameterId.contains (ParameterIds::channelWords[0]);
    const auto isMakeup = field == ParameterIds::compressorMakeup;
    LookAndFeelCustom* midLook = isMakeup ? &midMakeupLook : &midKnobLook;
    LookAndFeelCustom* sideLook = isMakeup ? &sideMakeupLook : &sideKnobLook;
    // Makeup knobs get the look whose arc starts from the centre, set up in the constructor.
    knob->setLookAndFeel (isMid ? midLook : sideLook);

    knob->label.setText (text.caption, juce::dontSendNotification);
    PanelKnobs::showValue (*knob);
}

void CompressorPanel::createBypassButton (
    juce::DrawableButton& button, const juce::String& parameterId,
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment)
{
    // The lit icon means the compressor is active.
    button.setImages (powerIconOn.get(), nullptr, nullptr, nullptr, powerIconOff.get());
    button.setEdgeIndent (3);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    button.setClickingTogglesState (true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters,
                                                                                         parameterId, button);
    addAndMakeVisible (button);
}

//==============================================================================
void CompressorPanel::updateModeTexts (bool msMode)
{
    midTitle = msMode ? "MID COMPRESSOR" : "LEFT COMPRESSOR";
    sideTitle = msMode ? "SIDE COMPRESSOR" : "RIGHT COMPRESSOR";
    midLetter = msMode ? "M" : "L";
    sideLetter = msMode ? "S" : "R";
    repaint();
}

SliderMox* CompressorPanel::findKnob (const juce::String& parameterId) const
{
    const auto index = knobParameterIds.indexOf (parameterId);
    // Valid because knobs and knobParameterIds are filled in the same order, one knob per id.
    return index >= 0 ? knobs[index] : nullptr;
}

const LevelMeter& CompressorPanel::getReductionMeter (int channel) const noexcept
{
    return channel == 0 ? midReductionMeter : sideReductionMeter;
}

const CompressorGraph& CompressorPanel::getGraph (int channel) const noexcept
{
    return channel == 0 ? midGraph : sideGraph;
}

juce::DrawableButton& CompressorPanel::getBypassButton (int channel) noexcept
{
    return channel == 0 ? midBypassButton : sideBypassButton;
}

const juce::String& CompressorPanel::getTitle (int channel) const noexcept
{
    return channel == 0 ? midTitle : sideTitle;
}

const juce::String& CompressorPanel::getLetter (int channel) const noexcept
{
    return channel == 0 ? midLetter : sideLetter;
}

//==============================================================================
void CompressorPanel::resized()
{
    // Two rows of four in the same columns: Threshold, Ratio, Attack, Release above; Knee, Makeup,
    // Mix and the detector's High Pass below.
    static constexpr int columnX[2][4] = { { 10, 77, 145, 212 }, { 292, 359, 426, 494 } };

    // The first four knobs of a channel fill the top row and the rest reuse the same four columns
    // in the lower row, through k % 4.
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < knobsPerChannel; ++k)
            knobs[channel * knobsPerChannel + k]->setBounds (columnX[channel][k % 4], k < 4 ? 295 : 366, 60, 69);

    midReductionMeter.setBounds (256, 14, 14, 208);
    sideReductionMeter.setBounds (294, 14, 14, 208);
    midGraph.setBounds (15, 14, 226, 226);
    sideGraph.setBounds (323, 14, 226, 226);
    midBypassButton.setBounds (251, 261, 19, 19);
    sideBypassButton.setBounds (533, 261, 19, 19);

    // The curves are computed only after the first layout has given the graphs their size; later
    // parameter changes arrive through actionListenerCallback.
    if (!laidOut)
    {
        updateGraphCurve (0);
        updateGraphCurve (1);
        laidOut = true;
    }

    // The scale labels are placed where the meter draws each dB value, so they line up with its
    // bars.
    for (size_t k = 0; k < scaleValues.size(); ++k)
        scalePositions[k] = midReductionMeter.pixelOffsetForDb ((float)-scaleValues[k]);
}

void CompressorPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto halfW = w / 2;

    g.fillAll (colourPanel);
    g.setColour (colourBackground);
    // A dark strip across the top behind the graphs and meters, and a one-pixel divider between
    // the channels below it.
    g.fillRect (0, 0, w, 254);
    g.fillRect (halfW - 2, 254, 1, getHeight());

    g.setColour (colourTextBright);
    g.setFont (makeCondensedFont (15.0f));
    g.drawText (midTitle, 0, 263, halfW, 20, juce::Justification::centred);
    g.drawText (sideTitle, halfW - 1, 263, halfW, 20, juce::Justification::centred);

    g.setFont (makeCondensedFont (12.0f));
    g.drawText (midLetter, halfW - 30, 226, 20, 20, juce::Justification::centred);
    g.drawText (sideLetter, halfW + 8, 226, 20, 20, juce::Justification::centred);

    g.setColour (colourScaleText);
    g.setFont (makeCondensedFont (11.0f));

    for (size_t k = 0; k < scaleValues.size(); ++k)
        g.drawText (juce::String (scaleValues[k]), halfW - 15, scalePositions[k] + 8, 30, 20,
                    juce::Justification::centred);
}

//==============================================================================
void CompressorPanel::timerCallback()
{
    updateChannelMeters (0);
    updateChannelMeters (1);
}

void CompressorPanel::updateChannelMeters (int channel)
{
    const auto& values = channelValues[(size_t)channel];
    const auto& compressor = processor.getCompressor (channel);

    // Either bypass switch counts as bypassed; the meter then shows no reduction and the graph
    // falls towards bypassedLevelDb.
    const auto bypassed = isOn (values.compressorBypass) || isOn (values.channelBypass);
    const auto reduction = bypassed ? 1.0f : compressor.getGainReduction();
    const auto levelDb = bypassed ? bypassedLevelDb : compressor.getDetectorLevel();

    (channel == 0 ? midReductionMeter : sideReductionMeter).setLevel (reduction);

    auto& graph = channel == 0 ? midGraph : sideGraph;
    // Levels above 0 dB are clamped, so the shading never goes past the graph's right edge.
    const auto v = juce::jmin (levelDb, 0.0f);
    const auto old = graph.level;
    // The shading rises at once but falls by keeping shadingFallFactor of the gap each tick; with
    // a factor of 0.8, an old -10 dB and a new -30 dB give -14 dB.
    graph.setLevel (old > v ? v + (old - v) * shadingFallFactor : v);
}

void CompressorPanel::actionListenerCallback (const juce::String& message)
{
    // Each message redraws only the curve of the compressor it names; any other message is
    // ignored.
    if (message == BroadcastMessages::midCompressorParameterChanged)
        updateGraphCurve (0);
    else if (message == BroadcastMessages::sideCompressorParameterChanged)
        updateGraphCurve (1);
}

void CompressorPanel::updateGraphCurve (int channel)
{
    const auto& values = channelValues[(size_t)channel];
    auto& graph = channel == 0 ? midGraph : sideGraph;
    // The threshold goes in as the raw parameter, and the graph negates it itself.
    graph.updateCurve (values.threshold->load(), values.ratio->load(), values.knee->load());

    // A hidden graph is not repainted; its cached curve is still up to date when it is next shown.
    if (graph.isShowing())
        graph.repaint();
}

//==============================================================================
void CompressorPanel::sliderValueChanged (juce::Slider* slider) { link.valueChanged (*slider); }

void CompressorPanel::sliderDragStarted (juce::Slider* slider)
{
    // The same control of the other compressor: a channel's worth of knobs on.
    const auto index = knobParameterIds.indexOf (slider->getName());

    // Ids not found in knobParameterIds start no link; a first-channel index pairs with the same
    // field one channel further on, and a second-channel index with the same field one channel
    // back.
    if (index >= 0)
        link.dragStarted (*slider, knobs[index < knobsPerChannel ? index + knobsPerChannel : index - knobsPerChannel]);
}

// Any drag end closes the link, whichever knob started it.
void CompressorPanel::sliderDragEnded (juce::Slider*) { link.dragEnded(); }
