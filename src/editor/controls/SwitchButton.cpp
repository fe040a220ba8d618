/*
 * Paints the switch by hand: a dark pill with fully rounded ends on the panel colour, and a light
 * circle as its knob.
 */
#include "editor/controls/SwitchButton.h"

#include "editor/look/Palette.h"

SwitchButton::SwitchButton() : juce::Button ({}) { setOpaque (true); }

void SwitchButton::resized() {}

void SwitchButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto width = (float)getWidth();
    const auto height = (float)getHeight();

    g.fillAll (colourPanel);

    g.setColour (juce::Colour (0xff212222));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, height / 2.0f);

    // On a 40 x 20 button, the 18 px circle starts at x 21 when on and at x 1 when off, leaving 1
    // px at each end.
    const auto knobX = getToggleState() ? width - height + 1.0f : 1.0f;
    g.setColour (colourTextBright);
    g.fillEllipse (knobX, 1.0f, height - 2.0f, height - 2.0f);
}
