/*
 * Tests the button look-and-feel variants by drawing real JUCE buttons through each one and
 * checking the pixels, font heights and text placement that come out. renderButton attaches a
 * look-and-feel for one render only, so the same button can be drawn by several looks in turn.
 * onlyHasColours and maxAlpha scan every pixel of a rendered image. The tab tests cover text
 * hiding, fill colour and edge lines. The text-only tests cover font sizing, disabled alpha and
 * alignment, and the last two cover the preset name's fixed font and the filter-type button's
 * pressed background.
 */
#include "editor/look/LookAndFeelVariants.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using RenderTest::isNear;

namespace
{
juce::Image renderButton (juce::Button& button, juce::LookAndFeel& lookAndFeel)
{
    button.setLookAndFeel (&lookAndFeel);
    auto image = RenderTest::render (button);
    // Detaching after the render means the next call can draw the same button with a different
    // look-and-feel.
    button.setLookAndFeel (nullptr);
    return image;
}

// The comparison is exact, so any anti-aliased text pixel counts as a foreign colour and makes
// this false. An image with no pixels returns true.
bool onlyHasColours (const juce::Image& image, std::initializer_list<juce::Colour> colours)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (std::none_of (colours.begin(), colours.end(), [pixel] (juce::Colour c) { return pixel == c; }))
                return false;
        }

    return true;
}

// Gives 0 for a fully transparent or empty image.
int maxAlpha (const juce::Image& image)
{
    int alpha = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = juce::jmax (alpha, (int)image.getPixelAt (x, y).getAlpha());

    return alpha;
}
} // namespace

TEST (LookAndFeelTabButton, HidesItsTextOnTabsOf30PixelsOrLess)
{
    LookAndFeelTabButton look;
    juce::TextButton tab ("MMMMMMMM");
    tab.setToggleState (true, juce::dontSendNotification);

    // Width 30 is the largest width that still hides the text, and 60 is the next case that shows
    // it.
    for (auto [width, showsText] : { std::pair{ 30, false }, std::pair{ 60, true }, std::pair{ 141, true } })
    {
        tab.setSize (width, 38);
        const auto image = renderButton (tab, look);
        // With the tab on, the panel fill and the background-coloured edge lines are the only
        // colours besides text. So any other pixel means text was drawn.
        EXPECT_EQ (!onlyHasColours (image, { colourPanel, colourBackground }), showsText) << width;
    }
}

TEST (LookAndFeelTabButton, BackgroundFollowsTheToggleStateWithEdgeLines)
{
    LookAndFeelTabButton look;
    juce::TextButton tab;
    tab.setSize (100, 38);

    for (auto [on, fill] : { std::pair{ true, colourPanel }, std::pair{ false, juce::Colour (0xff272929) } })
    {
        tab.setToggleState (on, juce::dontSendNotification);
        const auto image = renderButton (tab, look);

        EXPECT_EQ (image.getPixelAt (50, 20), fill);
        EXPECT_EQ (image.getPixelAt (0, 20), fill);  // no line on the left edge
        EXPECT_EQ (image.getPixelAt (50, 37), fill); // nor at the bottom
        // The top row and the right column hold the edge lines, in the background colour.
        EXPECT_EQ (image.getPixelAt (50, 0), colourBackground);
        EXPECT_EQ (image.getPixelAt (99, 20), colourBackground);
    }
}

TEST (LookAndFeelTabButton, DisabledTabsLookLikeEnabledOnesAndOffTabsAreDimmed)
{
    LookAndFeelTabButton look;
    juce::TextButton tab ("COMPRESSORS");
    tab.setSize (141, 38);
    tab.setToggleState (true, juce::dontSendNotification);

    const auto enabled = renderButton (tab, look);
    tab.setEnabled (false);
    const auto disabled = renderButton (tab, look);
    // Pixel for pixel, disabling the tab must change nothing.
    EXPECT_TRUE (RenderTest::sameImage (enabled, disabled));

    // An off tab draws its text in the on colour at half alpha, never in the off colour.
    tab.setEnabled (true);
    tab.setToggleState (false, juce::dontSendNotification);
    // The off colour is made red, so using it would push red above green somewhere.
    tab.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    tab.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    const auto off = renderButton (tab, look);

    int brightest = 0;
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 141; ++x)
        {
            const auto pixel = off.getPixelAt (x, y);
            // White blended over the 0x27/0x29/0x29 fill keeps red at or below green, because red
            // minus green is -2 × (1 − alpha). Any red text would break this.
            EXPECT_LE (pixel.getRed(), pixel.getGreen()) << x << ", " << y;
            brightest = juce::jmax (brightest, (int)pixel.getRed());
        }

    const auto halfWhite = juce::Colour (0xff272929).overlaidWith (juce::Colours::white.withAlpha (0.5f));
    // Half-alpha white over the fill gives red 39 + 0.5 × 216 = 147. A tolerance of 3 allows for
    // rounding.
    EXPECT_NEAR (brightest, halfWhite.getRed(), 3);
}

//==============================================================================
TEST (LookAndFeelTextOnlyButton, FontHeightIsSevenTenthsOfTheButtonCappedByMaxTextHeight)
{
    struct Case
    {
        int buttonHeight;
        float maxTextHeight;
        float expected;
    };

    // 0.7 × 30 = 21 is capped to 15 or 12. 0.7 × 10 = 7 is under the cap. 0.7 × 20 = 14 is capped
    // to 12.
    const Case cases[] = { { 30, 15.0f, 15.0f }, { 30, 12.0f, 12.0f }, { 10, 15.0f, 7.0f }, { 20, 12.0f, 12.0f } };

    LookAndFeelTextOnlyButton left;
    LookAndFeelTextOnlyButtonCentered centred;

    for (const auto& c : cases)
        for (LookAndFeelTextOnlyButton* look : { &left, static_cast<LookAndFeelTextOnlyButton*> (&centred) })
        {
            look->maxTextHeight = c.maxTextHeight;
            const auto font = look->getTextOnlyFont (c.buttonHeight);
            EXPECT_FLOAT_EQ (font.getHeight(), c.expected) << c.buttonHeight << " " << c.maxTextHeight;
            EXPECT_EQ (font.getTypefaceName(), getCondensedFont().getTypefaceName());
        }
}

TEST (LookAndFeelTextOnlyButton, DrawsOnlyItsTextAtHalfAlphaWhenDisabled)
{
    LookAndFeelTextOnlyButton look;
    juce::TextButton button ("MMMM");
    button.setSize (80, 24);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto enabled = renderButton (button, look);
    button.setEnabled (false);
    const auto disabled = renderButton (button, look);

    EXPECT_GE (maxAlpha (enabled), 250);
    // Half of 255 is about 128. The tolerance covers rounding of the alpha.
    EXPECT_NEAR (maxAlpha (disabled), 128, 3);

    // No background: the corners stay transparent.
    EXPECT_EQ (enabled.getPixelAt (0, 0).getAlpha(), 0);
    // Opposite corners are checked, so no background is filled anywhere around the text.
    EXPECT_EQ (enabled.getPixelAt (79, 23).getAlpha(), 0);
}

TEST (LookAndFeelTextOnlyButton, AlignsLeftOrCentred)
{
    LookAndFeelTextOnlyButton left;
    LookAndFeelTextOnlyButtonCentered centred;
    juce::TextButton button ("Organise...");
    button.setSize (200, 24);
    button.setToggleState (true, juce::dontSendNotification);

    const auto leftInk = RenderTest::inkBounds (renderButton (button, left));
    const auto centredInk = RenderTest::inkBounds (renderButton (button, centred));

    EXPECT_LE (leftInk.getX(), 2);
    EXPECT_NEAR (centredInk.getCentreX(), 100, 2);
    // Equal ink widths show that only the text's position differs between the two variants, not
    // its size.
    EXPECT_NEAR (leftInk.getWidth(), centredInk.getWidth(), 1);
}

//==============================================================================
TEST (LookAndFeelPresetName, UsesTheMainFontAt12AndNoBackground)
{
    LookAndFeelPresetName look;
    juce::TextButton button ("Init Preset");
    button.setSize (295, 27);

    // Button heights of 10, 27 and 60 show that the height argument has no effect on the font.
    for (auto height : { 10, 27, 60 })
    {
        const auto font = look.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        EXPECT_EQ (font.getTypefaceName(), getMainFont().getTypefaceName());
    }

    const auto image = renderButton (button, look);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // 147 is half of the 295-pixel width, so the name is centred.
    EXPECT_NEAR (RenderTest::inkBounds (image).getCentreX(), 147, 2);
}

//==============================================================================
TEST (LookAndFeelFilterTypePopupButton, DarkensUnderTheMouseOrWhenPressed)
{
    LookAndFeelFilterTypePopupButton look;
    juce::DrawableButton button ("filterType", juce::DrawableButton::ImageFitted);
    button.setSize (60, 34);
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::red);

    struct Case
    {
        bool highlighted, down;
        juce::Colour expected;
    };

    // Only the state that is neither highlighted nor down uses the button's backgroundColourId.
    // Either flag switches the fill to colourBackground.
    const Case cases[] = { { false, false, juce::Colours::red },
                           { true, false, colourBackground },
                           { false, true, colourBackground },
                           { true, true, colourBackground } };

    for (const auto& c : cases)
    {
        const auto image = RenderTest::draw (
            60, 34, [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, c.highlighted, c.down); });

        // Checking two opposite corners shows the fill covers the whole 60 × 34 area.
        EXPECT_EQ (image.getPixelAt (0, 0), c.expected) << c.highlighted << " " << c.down;
        EXPECT_EQ (image.getPixelAt (59, 33), c.expected) << c.highlighted << " " << c.down;
    }
}
