/*
 * Shows and edits the EQ of one channel, picked with setChannel, which must come before
 * buildControls. buildControls resolves the parameters of this channel's bands and of the other
 * channel's bands. It then makes, per band, a bypass button, three knobs (frequency, Q, gain), a
 * type button that opens a popup, and a hidden combo box that carries the type attachment. The
 * filter display is wired up on the first resized call; after that, refreshBand copies parameter
 * values and the processor's display coefficients into it whenever a matching broadcast arrives.
 * Drags on the display write through the edit history. When the channels are linked, each drag is
 * mirrored onto the other channel's band as an offset from its values at drag start, and knob
 * drags are mirrored through link to the panel given by setOtherPanel.
 */
#include "editor/eq/EQPanel.h"

#include "dsp/core/FrequencyAxis.h"
#include "dsp/eq/EqBandDesign.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "editor/shell/MoxduovexAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterText.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"

#include <cmath>

namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

// One colour per band, by band index; the type buttons and the type popups use the same entry.
constexpr juce::uint32 bandColours[EQPanel::numBands] = { Palette::red, Palette::purple, Palette::blue,
                                                          Palette::green };

// Panel layout per band 1..4.
constexpr int freqKnobX[] = { 39, 179, 319, 458 };
constexpr int qKnobX[] = { 10, 150, 290, 429 };
constexpr int gainKnobX[] = { 75, 215, 355, 494 };
constexpr int typeButtonX[] = { 45, 184, 325, 464 };
constexpr int bypassButtonX[] = { 90, 229, 370, 509 };

// For shelf types the Q knob shows with its shelfQ flag set.
bool isShelf (EqBands::Type type) { return type == EqBands::Type::lowShelf || type == EqBands::Type::highShelf; }
// High- and low-pass bands have no gain, so their dots get no gain movement.
bool hasGain (EqBands::Type type) { return type != EqBands::Type::highPass && type != EqBands::Type::lowPass; }
} // namespace

EQPanel::EQPanel (MoxduovexAudioProcessor& processorToUse, MoxduovexAudioProcessorEditor& owningEditor) :
    processor (processorToUse), editor (owningEditor)
{
    // Subscribes to the processor's broadcasts; the destructor unsubscribes.
    processor.addActionListener (this);
    setOpaque (true);

    filterVis.setOpaque (true);
    // A starting size for the display; resized later gives it its real bounds.
    filterVis.setSize (500, 300);
}

EQPanel::~EQPanel()
{
    // The popup is only held through a safe pointer, which is null once the popup has gone; one
    // still open is dismissed before the panel goes.
    if (auto* popup = openedTypePopup.getComponent())
        popup->dismiss();

    processor.removeActionListener (this);

    // Detaches the knobs from the panel's look-and-feel objects, so none is deleted while a knob
    // still uses it.
    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

//==============================================================================
void EQPanel::setChannel (const juce::String& name)
{
    channelName = name;
    // Any name other than the first channel word makes the first word the other channel.
    otherChannelName =
        name == ParameterIds::channelWords[0] ? ParameterIds::channelWords[1] : ParameterIds::channelWords[0];
}

juce::String EQPanel::bandParameterID (const juce::String& channel, int band, int field) const
{
    // band is 0-based while the IDs count from 1: band 0 of a channel uses "<channel>EQBand1".
    return ParameterIds::band (channel + "EQBand" + juce::String (band + 1), field);
}

EQPanel::BandParameters EQPanel::findBandParameters (const juce::String& channel, int band) const
{
    // getParameter returns nullptr for an unknown ID, so any field of the result can be null;
    // refreshBand checks freq before use.
    auto find = [&] (int field) { return processor.parameters.getParameter (bandParameterID (channel, band, field)); };

    return { find (ParameterIds::bandType), find (ParameterIds::bandFreq), find (ParameterIds::bandQ),
             find (ParameterIds::bandGain), find (ParameterIds::bandBypass) };
}

const char* EQPanel::ownEQMessage() const
{
    return channelName == ParameterIds::channelWords[0] ? BroadcastMessages::midEQParameterChanged
                                                        : BroadcastMessages::sideEQParameterChanged;
}

int EQPanel::processorBand (int band) const
{
    // The processor numbers the bands of both channels in one sequence: the first channel's bands
    // come first, the other channel's start at bandsPerChannel, so band 2 of the second channel is
    // 2 + bandsPerChannel.
    return channelName == ParameterIds::channelWords[0] ? band : band + EqBands::bandsPerChannel;
}

void EQPanel::buildControls()
{
    for (int band = 0; band < numBands; ++band)
    {
        ownBands[(size_t)band] = findBandParameters (channelName, band);
        otherBands[(size_t)band] = findBandParameters (otherChannelName, band);
    }

    // Odd entries serve the gain knobs (index band * 2 + 1 below); their arcs are drawn from the
    // centre.
    for (size_t i = 1; i < knobLookAndFeels.size(); i += 2)
        knobLookAndFeels[i]->arcFromCentre = true;

    // Light icon for the normal state, grey for the toggled-on state, which is the bypassed one.
    powerIconLight = Icons::create (Icons::power, colourTextBright);
    powerIconGrey = Icons::create (Icons::power, colourTextDim);

    for (int band = 0; band < numBands; ++band)
    {
        auto& button = bandBypassButtons[(size_t)band];
        button = std::make_unique<juce::DrawableButton> ("BypassButtonBand" + juce::String (band + 1),
                                                         juce::DrawableButton::ImageFitted);
        button->setImages (powerIconLight.get(), nullptr, nullptr, nullptr, powerIconGrey.get());
        button->setEdgeIndent (3);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        // Each click flips the toggle state, and the attachment carries it to the band's bypass
        // parameter.
        button->setClickingTogglesState (true);
        buttonAttachments.add (new ButtonAttachment (
            processor.parameters, bandParameterID (channelName, band, ParameterIds::bandBypass), *button));
        addAndMakeVisible (*button);
    }

    struct KnobKind
    {
        int field;
        const char* caption;
        const char* suffix;
        int decimals;
    };
    const KnobKind kinds[] = { { ParameterIds::bandFreq, "Frequency", "Hz", 1 },
                               { ParameterIds::bandQ, "Q", "", 2 },
                               { ParameterIds::bandGain, "Gain", "dB", 1 } };

    for (int band = 0; band < numBands; ++band)
    {
        // The type is read here only for the Q knob's first shelf flag; later changes arrive
        // through comboBoxChanged.
        const auto type = EqBands::typeFromIndex ((int)plainValue (ownBands[(size_t)band].type));

        for (const auto& kind : kinds)
        {
            const auto id = bandParameterID (channelName, band, kind.field);
            // knobIDs and knobs grow together, band by band, in the order frequency, Q, gain, so
            // entry band * knobsPerBand + 1 is a band's Q knob and the same index in the other
            // panel is the matching control.
            knobIDs.add (id);

            auto* knob = knobs.add (new SliderMox());
            const auto isGain = kind.field == ParameterIds::bandGain;
            // Look-and-feel index: band * 2 for frequency and Q, band * 2 + 1 for gain; the gain
            // knob of band 2 uses entry 5.
            knob->setLookAndFeel (knobLookAndFeels[(size_t)(band * 2 + (isGain ? 1 : 0))]);
            knob->label.setText (kind.caption, juce::dontSendNotification);

            if (kind.field == ParameterIds::bandFreq)
                knob->useFrequencyAxis();
            else if (kind.field == ParameterIds::bandQ)
                knob->shelfQ = isShelf (type);

            knob->addListener (this);
            addAndMakeVisible (knob);
            sliderAttachments.add (new SliderAttachment (processor.parameters, id, *knob));
            // The name is the parameter ID; resized and sliderDragStarted find knobs by it.
            knob->setName (id);
            PanelKnobs::configure (*knob, kind.suffix, kind.decimals);
            PanelKnobs::showValue (*knob);
        }
    }

    for (int band = 0; band < numBands; ++band)
    {
        // The "Band<n>" in the name is what resized uses to place the button.
        auto* button = filterTypeButtons.add (
            new FilterTypeButton ("filterTypeButtonBand" + juce::String (band + 1), juce::Colour (bandColours[band])));
        button->addListener (this);
        addAndMakeVisible (button);
    }

    for (int band = 0; band < numBands; ++band)
    {
        auto* selector = typeSelectors.add (new juce::ComboBox());
        // Items are numbered from 1, so the selected item index is the index passed to
        // typeFromIndex.
        selector->addItemList (ParameterText::filterTypeNames(), 1);

        addAndMakeVisible (selector);
        selector->addListener (this);
        // Its first synchronisation sets the type icon and the Q knob's shelf flag.
        comboBoxAttachments.add (new ComboBoxAttachment (
            processor.parameters, bandParameterID (channelName, band, ParameterIds::bandType), *selector));
    }
}

void EQPanel::setOtherPanel (EQPanel& other)
{
    otherPanel = &other;
    // The display draws the other channel's display as its ghost curve.
    filterVis.ghost = &other.filterVis;
}

bool EQPanel::isLinked() const { return PanelKnobs::areLinked (processor); }

//==============================================================================
void EQPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourPanel);
    g.setColour (colourBackground);
    // The strip above the display area is filled in the background colour.
    g.fillRect (0, 0, getWidth(), displayTop);
}

void EQPanel::paintOverChildren (juce::Graphics& g)
{
    g.setColour (colourDisplayFrame);
    // Frames the display, drawn one pixel outside its bounds of 16, 15, 532 by 224.
    g.drawRect (15, 14, 534, 226, 1);
}

void EQPanel::resized()
{
    for (auto* knob : knobs)
    {
        const auto name = knob->getName();

        // Names are matched by substring; with bands 1 to 4 each "Band<n>" prefix matches only its
        // own band's knobs.
        for (int band = 0; band < numBands; ++band)
        {
            const auto prefix = "Band" + juce::String (band + 1);

            if (name.contains (prefix + "Freq"))
                knob->setBounds (freqKnobX[band], 295, 70, 69);
            else if (name.contains (prefix + "Q"))
                knob->setBounds (qKnobX[band], 366, 60, 69);
            else if (name.contains (prefix + "Gain"))
                knob->setBounds (gainKnobX[band], 366, 60, 69);
        }
    }

    for (auto* button : filterTypeButtons)
        for (int band = 0; band < numBands; ++band)
            if (button->getName().contains ("Band" + juce::String (band + 1)))
                button->setBounds (typeButtonX[band], 264, FilterTypeButton::iconWidth, FilterTypeButton::iconHeight);

    for (int band = 0; band < numBands; ++band)
        if (auto& button = bandBypassButtons[(size_t)band])
            button->setBounds (bypassButtonX[band], 264, 19, 19);

    // The selectors only carry the Type attachments; they stay out of sight.
    for (auto* selector : typeSelectors)
        selector->setBounds (-1000, 100, 50, 50);

    filterVis.setBounds (16, 15, 532, 224);

    // Done once, on the first layout; refreshBands reads ownBands, so buildControls must already
    // have run.
    if (!displayInitialised)
    {
        displayInitialised = true;
        filterVis.processor = &processor;
        filterVis.isMid = channelName == ParameterIds::channelWords[0];
        filterVis.addListener (this);
        addAndMakeVisible (filterVis);
        refreshBands();
        filterVis.ghostCurvesEnabled =
            plainValue (processor.parameters.getParameter (ParameterIds::ghostCurves)) > 0.5f;
        filterVis.analysersEnabled =
            plainValue (processor.parameters.getParameter (ParameterIds::spectrumAnalysers)) > 0.5f;
        filterVis.repaint();
    }
}

//==============================================================================
void EQPanel::refreshBands()
{
    for (int band = 0; band < numBands; ++band)
        refreshBand (band);

    filterVis.repaint();
}

void EQPanel::refreshBand (int band)
{
    const auto& parameters = ownBands[(size_t)band];
    // No resolved frequency parameter means nothing to display for this band.
    if (parameters.freq == nullptr)
        return;

    // Looked up with the processor's band number, which differs from the panel's for the second
    // channel.
    const auto& record = processor.getBandDisplay (processorBand (band));
    auto& filter = *filterVis.filters[band];
    auto& dot = *filterVis.dots[band];
    auto& handles = *filterVis.qHandles[band];

    const auto gainDb = plainValue (parameters.gain);
    const auto type = EqBands::typeFromIndex ((int)plainValue (parameters.type));

    filter.frequency = (float)FrequencyAxis::positionToFrequency (parameters.freq->getValue());
    // dB to linear gain: -6 dB gives 10^(-0.3), about 0.501; anything at or below -100 dB counts
    // as silence, 0.
    filter.gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
    filter.qNormalised = parameters.q->getValue();
    filter.b0 = record.coefficients[0];
    filter.b1 = record.coefficients[1];
    filter.b2 = record.coefficients[2];
    // The record holds five coefficients with a0 already normalised to 1: b0, b1, b2, a1, a2.
    filter.a0 = 1.0;
    filter.a1 = record.coefficients[3];
    filter.a2 = record.coefficients[4];
    // Every refresh: the coefficients just read were designed at the processor's current rate,
    // which may have changed without a broadcast (its first preparation sends none).
    filter.sampleRate = processor.getDisplaySampleRate();

    filter.colour = record.colour;
    dot.colour = record.colour;
    handles.colour = record.colour;
    handles.left.colour = record.colour;
    handles.right.colour = record.colour;

    dot.gainActive = hasGain (type);
    dot.constrainer.gainActive = dot.gainActive;

    {
        // Moving the parts from the parameters must not write the parameters back.
        const juce::ScopedValueSetter<bool> quiet (filterVis.listenersActive, false);
        filterVis.positionDot (band);
        handles.setQ (filter.qNormalised);
    }
    dot.repaint();

    // Bypassed bands hide their dot; the Q handles are only hidden here and never shown again
    // here.
    const auto bypassed = plainValue (parameters.bypass) >= 0.5f;
    filter.enabled = !bypassed;
    dot.setVisible (!bypassed);
    if (bypassed)
        handles.setVisible (false);

    filterVis.repaint();
}

//==============================================================================
void EQPanel::actionListenerCallback (const juce::String& message)
{
    // A new rate brings new display designs as well as a new axis for them.
    if (message == BroadcastMessages::sampleRateChanged || message == ownEQMessage())
    {
        // Redraws all four bands from the parameters and the processor's current display designs.
        refreshBands();

        // This channel's curve is the other display's ghost.
        if (otherPanel != nullptr && otherPanel->filterVis.ghostCurvesEnabled)
            otherPanel->filterVis.repaint();
    }
    else if (message == BroadcastMessages::ghostCurvesToggled)
    {
        filterVis.ghostCurvesEnabled =
            plainValue (processor.parameters.getParameter (ParameterIds::ghostCurves)) > 0.5f;
        filterVis.repaint();
    }
    else if (message == BroadcastMessages::spectrumAnalysersToggled)
    {
        filterVis.analysersEnabled =
            plainValue (processor.parameters.getParameter (ParameterIds::spectrumAnalysers)) > 0.5f;
        filterVis.repaint();
    }
}

void EQPanel::buttonClicked (juce::Button* button)
{
    // The cast gives null for any other button, such as a bypass button, and indexOf then returns
    // -1.
    const auto band = filterTypeButtons.indexOf (dynamic_cast<FilterTypeButton*> (button));

    if (band >= 0)
        openTypePopup (band);
}

std::unique_ptr<FilterTypePopup> EQPanel::createTypePopup (int band)
{
    return std::make_unique<FilterTypePopup> (processor, bandParameterID (channelName, band, ParameterIds::bandType),
                                              juce::Colour (bandColours[band]), editor.currentScale);
}

void EQPanel::openTypePopup (int band)
{
    auto popup = createTypePopup (band);
    // A non-owning handle kept for the destructor; launch takes ownership of the popup.
    openedTypePopup = popup.get();
    FilterTypePopup::launch (std::move (popup), filterTypeButtons[band]->getScreenBounds());
}

void EQPanel::comboBoxChanged (juce::ComboBox* comboBox)
{
    const auto band = typeSelectors.indexOf (comboBox);
    if (band < 0)
        return;

    // A selector with nothing chosen shows no type.
    const auto index = comboBox->getSelectedItemIndex();
    // An index of -1 gives no type, which clears both the type icon and the Q knob's shelf flag.
    const auto type = index >= 0 ? std::optional (EqBands::typeFromIndex (index)) : std::nullopt;
    filterTypeButtons[band]->setFilterType (type);

    auto* qKnob = knobs[band * knobsPerBand + 1];
    qKnob->shelfQ = type.has_value() && isShelf (*type);
    // Passes the Q knob through the same link path as a knob change, now that its shelf flag may
    // differ.
    sliderValueChanged (qKnob);
}

//==============================================================================
void EQPanel::sliderDragStarted (juce::Slider* slider)
{
    // The other panel's knob at the same place in knobIDs is the same control of its band.
    const auto index = knobIDs.indexOf (slider->getName());

    // Linking needs the other panel and a slider that is one of this panel's knobs.
    if (otherPanel != nullptr && index >= 0)
        link.dragStarted (*slider, otherPanel->knobs[index]);
}

void EQPanel::sliderValueChanged (juce::Slider* slider) { link.valueChanged (*slider); }

void EQPanel::sliderDragEnded (juce::Slider*) { link.dragEnded(); }

//==============================================================================
double EQPanel::normaliseFrequency (double frequency)
{
    // Frequencies outside the axis are clamped to its ends, 0 and 1.
    if (frequency <= FrequencyAxis::minFrequency)
        return 0.0;
    if (frequency >= FrequencyAxis::maxFrequency)
        return 1.0;

    return FrequencyAxis::frequencyToPosition (frequency);
}

void EQPanel::writeNormalised (juce::RangedAudioParameter* parameter, double normalisedValue)
{
    // A null parameter is skipped; every write goes through the edit history.
    if (parameter != nullptr)
        processor.editHistory.writeFromEditor (*parameter, (float)normalisedValue);
}

juce::String EQPanel::bandName (int band) const { return channelName + " EQ Band " + juce::String (band + 1); }

float EQPanel::plainValue (const juce::RangedAudioParameter* parameter)
{
    // Returns the plain value; a null parameter reads as 0, so a missing type reads as type index
    // 0.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

void EQPanel::dotDragStarted (int band, float frequency, float gain)
{
    // The whole drag, however many values it passes, is one step of the edit history.
    displayDrag.emplace (processor.editHistory, bandName (band));

    // The history step is opened even when unlinked; only the mirrored writes need the start
    // values.
    if (!isLinked())
        return;

    const auto& own = ownBands[(size_t)band];
    const auto& other = otherBands[(size_t)band];
    dotDragging = true;
    freqAtDragStart = normaliseFrequency (frequency);
    // The gain arrives in plain units and is stored normalised, like the other start values.
    gainAtDragStart = own.gain->convertTo0to1 (gain);
    otherFreqAtDragStart = other.freq->getValue();
    otherGainAtDragStart = other.gain->getValue();
}

void EQPanel::dotMoved (int band, float frequency, float gain)
{
    const auto& own = ownBands[(size_t)band];
    const auto& other = otherBands[(size_t)band];
    const auto freq = normaliseFrequency (frequency);
    const auto gainNormalised = (double)own.gain->convertTo0to1 (gain);

    writeNormalised (own.freq, freq);
    writeNormalised (own.gain, gainNormalised);

    if (dotDragging)
    {
        // Mirrors the drag as an offset: own frequency starting at 0.40 with the other at 0.55,
        // moving own to 0.50 writes 0.65 to the other.
        writeNormalised (other.freq, freq - freqAtDragStart + otherFreqAtDragStart);
        writeNormalised (other.gain, gainNormalised - gainAtDragStart + otherGainAtDragStart);
    }
}

void EQPanel::dotDragEnded (int)
{
    dotDragging = false;
    // Ends the drag's history step, so the next drag starts a new one.
    displayDrag.reset();
}

void EQPanel::qDragStarted (int band, float q)
{
    // An unnamed step, unlike dot drags, which are named after the band.
    displayDrag.emplace (processor.editHistory);

    if (!isLinked())
        return;

    qDragging = true;
    qAtDragStart = q;
    otherQAtDragStart = otherBands[(size_t)band].q->getValue();
}

void EQPanel::qChanged (int band, float q, float wheelDelta)
{
    // A wheel turn over a dot changes both channels' Q in one step when linked.
    const EditHistory::ScopedAction action (processor.editHistory);
    const auto& other = otherBands[(size_t)band];
    writeNormalised (ownBands[(size_t)band].q, q);

    if (qDragging)
        writeNormalised (other.q, q - qAtDragStart + otherQAtDragStart);
    else if (wheelDelta != 0.0f && isLinked())
        writeNormalised (other.q, other.q->getValue() + wheelDelta);
}

void EQPanel::qDragEnded (int)
{
    qDragging = false;
    displayDrag.reset();
}

void EQPanel::dotDoubleClicked (int band)
{
    // The resets of both channels form one named step in the history.
    const EditHistory::ScopedAction action (processor.editHistory, "Reset " + bandName (band));

    const auto reset = [this] (const BandParameters& parameters)
    {
        for (auto* parameter : { parameters.freq, parameters.q, parameters.gain })
            writeNormalised (parameter, parameter->getDefaultValue());
    };

    reset (ownBands[(size_t)band]);

    if (isLinked())
        reset (otherBands[(size_t)band]);
}
