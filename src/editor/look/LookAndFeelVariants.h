#pragma once

#include "editor/look/LookAndFeelCustom.h"
#include "editor/look/Palette.h"

// Small looks for particular controls. Each changes one or two drawing functions and inherits the
// rest (colours, icons, fonts, arcFromCentre) from LookAndFeelCustom. Owners keep them as members
// and may share one instance between several components.

// Coloured knobs: the EQ bands and the compressors. The four looks differ only in their accent.
template <juce::uint32 accentColour>
class LookAndFeelRotary : public LookAndFeelCustom
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int, int width, int, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override
    {
        drawRotaryKnob (g, x, width, sliderPosProportional, rotaryStartAngle, rotaryEndAngle,
                        juce::Colour (accentColour));
    }
};

using LookAndFeelRotaryBlue = LookAndFeelRotary<Palette::blue>;
using LookAndFeelRotaryGreen = LookAndFeelRotary<Palette::green>;
using LookAndFeelRotaryRed = LookAndFeelRotary<Palette::red>;
using LookAndFeelRotaryPurple = LookAndFeelRotary<Palette::purple>;

// The editor's panel tabs: lit when their toggle state is on, text hidden on narrow tabs.
class LookAndFeelTabButton : public LookAndFeelCustom
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

// Buttons that are only their text, left-aligned.
class LookAndFeelTextOnlyButton : public LookAndFeelCustom
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // The condensed font at 0.7 of the button height, capped at maxTextHeight.
    juce::Font getTextOnlyFont (int buttonHeight) const;

    float maxTextHeight = 15.0f;

protected:
    void drawTextOnly (juce::Graphics&, juce::TextButton&, juce::Justification) const;
};

// The same, centred.
class LookAndFeelTextOnlyButtonCentered : public LookAndFeelTextOnlyButton
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

// The preset name of the preset browser: no background, the main font at 12.
class LookAndFeelPresetName : public LookAndFeelCustom
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};

// The five buttons of the filter-type popup: a flat fill that darkens under the mouse; the
// button's drawable paints itself on top.
class LookAndFeelFilterTypePopupButton : public LookAndFeelCustom
{
public:
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
};
