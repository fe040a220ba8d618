/*
 * Draws the buttons of the small control looks: panel tabs, text-only buttons, the preset name and
 * the filter-type popup buttons. Each override replaces one part of LookAndFeelCustom's button
 * drawing and inherits the rest. Both text-only looks go through drawTextOnly, which takes its
 * size from getTextOnlyFont, so the centred look differs only in justification.
 */
#include "editor/look/LookAndFeelVariants.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"

void LookAndFeelTabButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                 bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    // A selected tab gets the panel colour; the others get a darker fixed tone.
    g.setColour (button.getToggleState() ? colourPanel : juce::Colour (0xff272929));
    g.fillRect (0, 0, width, height);

    // One-pixel lines in the background colour along the top and right edges separate neighbouring
    // tabs.
    g.setColour (colourBackground);
    g.drawRect (0, 0, width, 1, 1);
    g.drawRect (width - 1, 0, 1, height, 1);
}

void LookAndFeelTabButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Disabled tabs look like enabled ones: the header tab over the right-hand column is disabled.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Unselected tabs draw their text at half alpha.
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                     .withMultipliedAlpha (button.getToggleState() ? 1.0f : 0.5f));

    // Inside 15-px margins on both sides; a tab too narrow for them shows no text at all.
    if (button.getWidth() > 30)
        g.drawFittedText (button.getButtonText(), 15, 2, button.getWidth() - 30, button.getHeight() - 2,
                          juce::Justification::left, 2);
}

//==============================================================================
void LookAndFeelTextOnlyButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelTextOnlyButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawTextOnly (g, button, juce::Justification::left);
}

juce::Font LookAndFeelTextOnlyButton::getTextOnlyFont (int buttonHeight) const
{
    // The size follows the button height up to the cap: a 20-px button gets 14-px text, while a
    // 30-px button would get 21 and is held to 15.
    return makeCondensedFont (juce::jmin (0.7f * (float)buttonHeight, maxTextHeight));
}

void LookAndFeelTextOnlyButton::drawTextOnly (juce::Graphics& g, juce::TextButton& button,
                                              juce::Justification justification) const
{
    g.setFont (getTextOnlyFont (button.getHeight()));
    // The colour follows the toggle state, and a disabled button draws at half alpha.
    g.setColour (
        button
            .findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The text is fitted into the whole button on at most one line.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), justification, 1);
}

void LookAndFeelTextOnlyButtonCentered::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawTextOnly (g, button, juce::Justification::centred);
}

//==============================================================================
void LookAndFeelPresetName::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

// The button height is ignored, so the size stays at 12 whatever the button's size.
juce::Font LookAndFeelPresetName::getTextButtonFont (juce::TextButton&, int) { return makeMainFont (12.0f); }

//==============================================================================
void LookAndFeelFilterTypePopupButton::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                           bool shouldDrawButtonAsHighlighted,
                                                           bool shouldDrawButtonAsDown)
{
    // Under the mouse or while pressed, the button is filled with the background colour; otherwise
    // with its own backgroundColourId.
    g.fillAll (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown
                   ? colourBackground
                   : button.findColour (juce::DrawableButton::backgroundColourId));
}
