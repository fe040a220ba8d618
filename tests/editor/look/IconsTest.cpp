/*
 * Checks the icon set: each icon's SVG text parses with the listed viewBox, its drawable lies
 * inside that box and covers a substantial area, recolouring works only for the icons drawn black,
 * two icons keep their own colours, and filter types map to their icons. iconCases must have one
 * entry per icon, checked against numIcons. renderIcon is the shared rasteriser, mapping the view
 * box onto an image four times its size.
 */
#include "editor/look/Icons.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct IconCase
{
    // Also printed as an int in failure messages to name the failing icon.
    Icons::Icon icon;
    // Expected exactly as written in the SVG's viewBox attribute, compared as a string.
    const char* viewBox;
    bool recolourable; // drawn black, for its users to recolour
};

// Several filter icons share one view box; only the folder and knob face are drawn in their own
// colours.
const IconCase iconCases[] = {
    { Icons::file, "0 0 20.3 28", true },         { Icons::folder, "-288 383 35 28", false },
    { Icons::gear, "0 0 48.1 47.1", true },       { Icons::highPass, "-288 387 34 19", true },
    { Icons::lowShelf, "-288 387 34 19", true },  { Icons::peak, "-288 387 34 19", true },
    { Icons::highShelf, "-288 387 34 19", true }, { Icons::lowPass, "-288 387 34 19", true },
    { Icons::save, "0 0 46.7 46.7", true },       { Icons::knobFace, "0 0 60 60", false },
    { Icons::link, "0 0 64 64", true },           { Icons::logo, "0 0 176 27", true },
    { Icons::power, "0 0 32 32", true },          { Icons::refresh, "0 0 43 50", true },
    { Icons::undo, "0 0 48 48", true },           { Icons::redo, "0 0 48 48", true },
    { Icons::copy, "0 0 48 48", true },
};

// Splits on spaces or commas into x, y, width and height, e.g. "-288 387 34 19" gives a rectangle
// at (-288, 387) of size 34 x 19.
juce::Rectangle<float> parseViewBox (const juce::String& text)
{
    const auto numbers = juce::StringArray::fromTokens (text, " ,", "");
    return { numbers[0].getFloatValue(), numbers[1].getFloatValue(), numbers[2].getFloatValue(),
             numbers[3].getFloatValue() };
}

// The icon drawn into a 4x image of its view box.
juce::Image renderIcon (const juce::Drawable& drawable, juce::Rectangle<float> viewBox)
{
    // Rounded to whole pixels, e.g. a width of 20.3 gives 81.2 and so 81 px.
    const auto width = juce::roundToInt (viewBox.getWidth() * 4.0f);
    const auto height = juce::roundToInt (viewBox.getHeight() * 4.0f);

    return RenderTest::draw (
        width, height,
        [&] (juce::Graphics& g)
        {
            // Translates the view box's corner to the origin and then scales by 4, so the folder's
            // x of -288 lands at column 0 and its width of 35 spans 140 px.
            g.addTransform (juce::AffineTransform::translation (-viewBox.getX(), -viewBox.getY()).scaled (4.0f));
            drawable.draw (g, 1.0f);
        });
}
} // namespace

TEST (Icons, EveryIconHasItsViewBoxAndDrawsInsideIt)
{
    // Keeps the table complete: an icon added to the enum without a case fails here.
    ASSERT_EQ ((int)std::size (iconCases), (int)Icons::numIcons);

    for (const auto& c : iconCases)
    {
        const auto xml = juce::XmlDocument::parse (Icons::getSvgText (c.icon));
        ASSERT_NE (xml, nullptr) << c.viewBox;
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox) << (int)c.icon;

        const auto drawable = Icons::create (c.icon);
        ASSERT_NE (drawable, nullptr) << (int)c.icon;

        const auto viewBox = parseViewBox (c.viewBox);
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_FALSE (bounds.isEmpty()) << (int)c.icon;
        // A 0.01 margin allows for rounding in the drawable's bounds.
        EXPECT_TRUE (viewBox.expanded (0.01f).contains (bounds)) << (int)c.icon << ": " << bounds.toString();

        // Something substantial is drawn, not just a speck.
        const auto ink = RenderTest::inkBounds (renderIcon (*drawable, viewBox));
        // The ink's bounding box must exceed 30 % of the image, which has 16 times the view box
        // area; for the gear, 48.1 x 47.1 x 16 x 0.3 gives a threshold of 10874 pixels.
        EXPECT_GT (ink.getWidth() * ink.getHeight(), (int)(viewBox.getWidth() * viewBox.getHeight() * 16.0f * 0.3f))
            << (int)c.icon;
    }
}

TEST (Icons, BlackIconsTakeTheirUsersColour)
{
    const auto colour = juce::Colour (0xff2ba0ef);

    for (const auto& c : iconCases)
    {
        // The colour passed to create replaces black in the icons that allow it.
        const auto image = renderIcon (*Icons::create (c.icon, colour), parseViewBox (c.viewBox));
        bool foundColour = false, foundBlack = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // Exact matches only; antialiased edge pixels count for neither colour.
                foundColour = foundColour || pixel == colour;
                foundBlack = foundBlack || pixel == juce::Colours::black;
            }

        // Only recolourable icons show the colour, and no icon keeps pure black, recoloured or
        // not.
        EXPECT_EQ (foundColour, c.recolourable) << (int)c.icon;
        EXPECT_FALSE (foundBlack) << (int)c.icon;
    }
}

TEST (Icons, FolderAndKnobFaceCarryTheirOwnColours)
{
    // Pixel (20, 60) of the 4x image is view-box point (5, 15) past the box's corner at (-288,
    // 383).
    const auto folder = renderIcon (*Icons::create (Icons::folder), parseViewBox ("-288 383 35 28"));
    EXPECT_EQ (folder.getPixelAt (20, 60), juce::Colour (0xffd2d2d2));

    // A dark face of radius 28 inside a rim whose gradient is light at top-left and bottom-right
    // and dark across the other diagonal.
    const auto face = renderIcon (*Icons::create (Icons::knobFace), { 0.0f, 0.0f, 60.0f, 60.0f });
    // Converts view-box coordinates to image pixels, truncating after multiplying by 4.
    const auto at = [&face] (float x, float y) { return face.getPixelAt ((int)(x * 4.0f), (int)(y * 4.0f)); };

    // The centre is matched with no tolerance; points on the rim are allowed 4 for the gradient.
    EXPECT_TRUE (RenderTest::isNear (at (30.0f, 30.0f), juce::Colour (0xff2a2c2d), 0));
    EXPECT_TRUE (RenderTest::isNear (at (9.1f, 9.1f), juce::Colour (0xff5c5e5e), 4));
    EXPECT_TRUE (RenderTest::isNear (at (50.9f, 50.9f), juce::Colour (0xff5c5e5e), 4));
    EXPECT_TRUE (RenderTest::isNear (at (50.9f, 9.1f), juce::Colour (0xff2a2c2d), 4));
}

TEST (Icons, FilterTypesMapToTheirIcons)
{
    // Each filter type maps to the icon of the same name.
    EXPECT_EQ (Icons::forFilterType (EqBands::Type::highPass), Icons::highPass);
    EXPECT_EQ (Icons::forFilterType (EqBands::Type::lowShelf), Icons::lowShelf);
    EXPECT_EQ (Icons::forFilterType (EqBands::Type::peak), Icons::peak);
    EXPECT_EQ (Icons::forFilterType (EqBands::Type::highShelf), Icons::highShelf);
    EXPECT_EQ (Icons::forFilterType (EqBands::Type::lowPass), Icons::lowPass);
}
