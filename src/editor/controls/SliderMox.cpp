#include "editor/controls/SliderMox.h"

#include "dsp/core/FrequencyAxis.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "history/EditHistory.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
// Shelving bands show their Q 0.2..12 on a 0.2..2.5 scale. The constants are single-precision
// values used in double arithmetic, as stored presets and automation expect.
constexpr double lowestQ = (double)0.2f;
constexpr double shelfQSpan = (double)2.3f;
constexpr double fullQSpan = (double)11.8f;

double qToShelfDisplay (double q) { return (q - lowestQ) * shelfQSpan / fullQSpan + lowestQ; }
double shelfDisplayToQ (double shown) { return (shown - lowestQ) * fullQSpan / shelfQSpan + lowestQ; }

// The shortest general form with up to 6 significant digits: 1.5, 20, 2500, 0.000123.
juce::String generalForm (double number)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << number;
    return stream.str();
}
} // namespace

//==============================================================================
SliderMoxLabelFader::SliderMoxLabelFader (SliderMox& sliderToServe) : owner (sliderToServe) {}

SliderMoxLabelFader::~SliderMoxLabelFader()
{
    stopTimer (hoverTimerId);
    stopTimer (hideTimerId);
}

void SliderMoxLabelFader::mouseMove (const juce::MouseEvent& event) { lastMousePosition = event.getScreenPosition(); }

void SliderMoxLabelFader::mouseEnter (const juce::MouseEvent& event)
{
    // Entering a label from the knob is not a new visit, and an open editor owns the read-out.
    if (mouseIsOver || isEditing)
        return;

    mouseIsOver = true;
    restPosition = event.getScreenPosition();
    startTimer (hoverTimerId, hoverIntervalMs);
}

void SliderMoxLabelFader::mouseExit (const juce::MouseEvent& event)
{
    // The pointer left the knob for one of its labels, which lie inside the slider.
    if (owner.getLocalBounds().contains (owner.getLocalPoint (nullptr, event.getScreenPosition())))
        return;

    stopTimer (hoverTimerId);
    mouseIsOver = false;

    if (!isEditing)
        fadeOut();
}

void SliderMoxLabelFader::timerCallback (int timerID)
{
    if (timerID == hoverTimerId)
    {
        // Still moving: measure the next interval from here.
        if (restPosition.toFloat().getDistanceFrom (lastMousePosition.toFloat()) >= moveThreshold)
        {
            restPosition = lastMousePosition;
            return;
        }

        stopTimer (hoverTimerId);
        fadeIn();
    }
    else if (timerID == hideTimerId)
    {
        stopTimer (hoverTimerId);
        stopTimer (hideTimerId);

        if (!mouseIsOver)
            fadeOut();
    }
}

void SliderMoxLabelFader::editorShown()
{
    mouseIsOver = false;
    isEditing = true;
}

void SliderMoxLabelFader::editingFinished()
{
    isEditing = false;
    startTimer (hideTimerId, hideDelayMs);
}

void SliderMoxLabelFader::fadeIn()
{
    // Starts from alpha 0 unless the read-out is already fully shown.
    animator.fadeIn (&owner.labelDynamic, fadeMs);
}

void SliderMoxLabelFader::fadeOut() { fadeTo (hiddenAlpha); }

void SliderMoxLabelFader::fadeTo (float alpha)
{
    auto& readOut = owner.labelDynamic;
    animator.animateComponent (&readOut, readOut.getBounds(), alpha, fadeMs, false, 1.0, 1.0);
}

//==============================================================================
SliderMox::SliderMox()
{
    const auto labelFont = makeMainFont (12.0f);

    label.setColour (juce::Label::textColourId, colourTextBright);
    label.setJustificationType (juce::Justification::centredTop);
    label.setFont (labelFont);
    addAndMakeVisible (label);

    // Opaque when shown, so it covers the caption underneath.
    labelDynamic.setColour (juce::Label::textColourId, colourTextBright);
    labelDynamic.setColour (juce::Label::backgroundColourId, colourPanel);
    labelDynamic.setJustificationType (juce::Justification::centredTop);
    labelDynamic.setFont (labelFont);
    labelDynamic.setEditable (false, true, false);
    labelDynamic.setAlpha (0.0f);
    addAndMakeVisible (labelDynamic);

    addMouseListener (&labelFader, true);

    labelDynamic.onTextChange = [this] { commitTypedValue(); };
    labelDynamic.onEditorShow = [this] { labelFader.editorShown(); };
    labelDynamic.onEditorHide = [this] { labelFader.editingFinished(); };
}

SliderMox::~SliderMox() { removeMouseListener (&labelFader); }

void SliderMox::resized()
{
    // Right under the knob, which always occupies the top 50 px.
    label.setBounds (0, 49, getWidth(), 20);
    labelDynamic.setBounds (0, 49, getWidth(), 20);
    juce::Slider::resized();
}

void SliderMox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const EditHistory::WheelInput wheelInput;
    juce::Slider::mouseWheelMove (event, wheel);
}

juce::String SliderMox::getTextFromValue (double value)
{
    const auto raw = value;

    if (logFrequency)
        value = std::exp (logFrequencyRange.logMinimum +
                          raw * (logFrequencyRange.logMaximum - logFrequencyRange.logMinimum));

    if (showKHz && value >= 1000.0)
        return generalForm (std::round (value * 0.001 * 10.0) / 10.0) + "kHz";

    // The parameter's own text, which carries its unit: no suffix here. A frequency knob hands it
    // the normalised position, which is the parameter's raw value.
    if (textFromValueFunction != nullptr)
        return textFromValueFunction (shelfQ ? qToShelfDisplay (raw) : raw);

    const auto decimals = getNumDecimalPlacesToDisplay();
    const auto number = decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value));
    return number + getTextValueSuffix();
}

void SliderMox::useFrequencyAxis()
{
    logFrequency = true;
    showKHz = true;
    logFrequencyRange = { FrequencyAxis::minFrequency, FrequencyAxis::maxFrequency, FrequencyAxis::logMinFrequency(),
                          FrequencyAxis::logMaxFrequency() };
}

void SliderMox::commitTypedValue()
{
    auto text = labelDynamic.getText().toLowerCase();

    if (shelfQ)
        text = generalForm (shelfDisplayToQ (text.getDoubleValue()));

    if (text.endsWith ("khz"))
        text = generalForm (text.getDoubleValue() * 1000.0);

    // Pans show a left position as "30.0%L"; their parameters count left as negative.
    if (text.endsWith ("%l"))
        text = generalForm (-text.getDoubleValue());

    // Parameter texts are read by dropping a unit of fixed length from the end; three throwaway
    // letters make sure that never eats a digit of what was typed.
    text += "abc";

    const auto typedValue = snapValue (getValueFromText (text), juce::Slider::notDragging);

    if (typedValue != getValue())
    {
        // Like the framework's own text box: one complete edit, begun and ended, for the host and
        // for the edit history.
        const juce::ScopedValueSetter<bool> committing (committingTypedValue, true);
        const ScopedDragNotification edit (*this);
        setValue (typedValue, juce::sendNotificationSync);
    }

    const auto shown = getTextFromValue (getValue());

    if (shown != labelDynamic.getText())
        labelDynamic.setText (shown, juce::dontSendNotification);

    labelFader.editingFinished();
}
