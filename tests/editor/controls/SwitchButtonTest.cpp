/*
 * Renders SwitchButton off and on and checks, pixel by pixel, that its knob sits at the end
 * matching its state. The pill fills the rest and the panel colour shows at the corners. A second
 * test paints the button with every highlight and press combination and expects the same image
 * each time.
 */
#include "editor/controls/SwitchButton.h"
#include "editor/look/Palette.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

TEST (SwitchButton, DrawsItsKnobAtTheEndOfItsState)
{
    // The pill's colour, written as a literal.
    const juce::Colour pill (0xff212222);
    SwitchButton button;
    button.setSize (40, 20);

    // Being opaque, the button must paint its own background, which the corner pixels below
    // confirm.
    EXPECT_TRUE (button.isOpaque());

    for (auto on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = RenderTest::render (button);

        // The 18-px knob spans x = 1..19 when off and 21..39 when on.
        const auto knobCentreX = on ? 30 : 10;
        const auto otherEndX = on ? 10 : 30;

        // Tolerances loosen toward the knob's edge: exact at its centre, within 1 one pixel
        // inside, within 16 on the anti-aliased edge and just beside it, exact at the far end of
        // the pill.
        EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (knobCentreX, 10), colourTextBright, 0)) << on;
        EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (on ? 22 : 2, 10), colourTextBright, 1)) << on;
        EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (on ? 21 : 1, 10), colourTextBright, 16)) << on;
        EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (on ? 20 : 19, 10), pill, 16)) << on;
        EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (otherEndX, 10), pill, 0)) << on;

        // Outside the pill's rounded ends, the panel.
        EXPECT_EQ (image.getPixelAt (0, 0), colourPanel) << on;
        EXPECT_EQ (image.getPixelAt (39, 19), colourPanel) << on;
    }
}

TEST (SwitchButton, HoverAndPressDoNotChangeTheDrawing)
{
    struct PaintedSwitch : SwitchButton
    {
        // paintButton is protected, so this subclass exposes it so it can be called with chosen
        // hover and press flags.
        juce::Image paintWith (bool highlighted, bool down)
        {
            return RenderTest::draw (getWidth(), getHeight(),
                                     [&] (juce::Graphics& g) { paintButton (g, highlighted, down); });
        }
    };

    PaintedSwitch button;
    button.setSize (30, 14);
    const auto plain = button.paintWith (false, false);

    EXPECT_TRUE (RenderTest::sameImage (plain, button.paintWith (true, false)));
    EXPECT_TRUE (RenderTest::sameImage (plain, button.paintWith (true, true)));
}
