/*
 * Renders sliders, combo boxes, file-browser rows, tree expanders, popup menu items, buttons and
 * call-out backgrounds through LookAndFeelCustom and its colour variants, and checks pixels, ink
 * bounds or returned sizes against the palette. KnobFixture builds a rotary slider with the panel
 * knobs' rotary range and no text box, and samples the middle of its ring at any point of that
 * range; trackOf gives the colour of the unlit ring. Each test attaches the look to a component
 * and detaches it before the look is destroyed.
 */
#include "editor/look/LookAndFeelCustom.h"
#include "editor/controls/PanelKnobs.h"
#include "editor/look/Fonts.h"
#include "editor/look/LookAndFeelVariants.h"
#include "editor/look/Palette.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using RenderTest::isNear;

namespace
{
using PanelKnobs::rotaryEnd;
using PanelKnobs::rotaryStart;
// The knob's centre stays at this height whatever the slider's height, as the first knob test
// checks.
constexpr float knobCentreY = 25.0f;
// Midway between the outer radius 24 and 24 x 0.88 = 21.12, i.e. 22.56, so a sample lands inside
// the ring.
constexpr float ringMidRadius = 0.5f * (24.0f + 24.0f * 0.88f);

struct KnobFixture
{
    // Defaults to 60 x 69; the knob tests also use 50, 200 or 30 x 69 to show the drawing is fixed
    // in size and position.
    explicit KnobFixture (juce::LookAndFeel& lookAndFeel, int width = 60, int height = 69)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // No text box, so the whole slider is given to the look as the knob area.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 70, 20);
        // The true flag makes the rotary drag stop at the ends of the range instead of wrapping.
        slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (width, height);
    }

    // Detaches the look, since the slider is destroyed here while the look outlives the fixture.
    ~KnobFixture() { slider.setLookAndFeel (nullptr); }

    juce::Image renderAt (double value)
    {
        // Without notification, as only the drawing is under test.
        slider.setValue (value, juce::dontSendNotification);
        return RenderTest::render (slider);
    }

    // The pixel on the middle of the ring at a rotary angle (0 = straight up, clockwise).
    juce::Colour ringPixel (const juce::Image& image, float angle) const
    {
        // Angle 0 points up, so x follows sin and y subtracts cos, image y growing downward; at
        // angle 0 this samples (30, 2.44), i.e. pixel (30, 2).
        const auto centreX = 0.5f * (float)slider.getWidth();
        const auto x = centreX + ringMidRadius * std::sin (angle);
        const auto y = knobCentreY - ringMidRadius * std::cos (angle);
        return image.getPixelAt ((int)std::floor (x), (int)std::floor (y));
    }

    // Maps 0-1 linearly onto the rotary range, e.g. 0.5 gives the angle midway between rotaryStart
    // and rotaryEnd.
    static float angleAt (float proportion) { return rotaryStart + proportion * (rotaryEnd - rotaryStart); }

    juce::Slider slider;
};

// The accent mixed 60 % of the way towards the panel colour.
juce::Colour trackOf (juce::Colour accent) { return accent.interpolatedWith (colourPanel, 0.6f); }
} // namespace

TEST (LookAndFeelCustomKnob, DrawsTheSameFixedKnobAtTheTopWhateverTheSliderHeight)
{
    LookAndFeelCustom lookAndFeel;
    KnobFixture shortKnob (lookAndFeel, 60, 50);
    KnobFixture tallKnob (lookAndFeel, 60, 200);

    const auto shortImage = shortKnob.renderAt (0.3);
    const auto tallImage = tallKnob.renderAt (0.3);

    // The top 50 rows must match exactly; the extra height of the tall slider adds nothing to the
    // knob.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (shortImage.getPixelAt (x, y), tallImage.getPixelAt (x, y)) << x << ", " << y;

    // Ring of outer radius 24 around (30, 25); the gap of the rotary range is at the bottom.
    const auto ink = RenderTest::inkBounds (tallImage);
    EXPECT_EQ (ink.getX(), 6);
    EXPECT_EQ (ink.getRight(), 54);
    EXPECT_EQ (ink.getY(), 1);
    // Only the bottom is bounded, not fixed, because the gap of the rotary range is at the bottom
    // of the ring.
    EXPECT_LE (ink.getBottom(), 49);

    // The face is solid around the centre; the pointer starts 3 px out.
    EXPECT_TRUE (isNear (tallImage.getPixelAt (29, 24), juce::Colour (0xff2a2c2d)));
    EXPECT_TRUE (isNear (tallImage.getPixelAt (30, 25), juce::Colour (0xff2a2c2d)));
}

TEST (LookAndFeelCustomKnob, StaysCentredAndIsClippedOnANarrowSlider)
{
    LookAndFeelCustom lookAndFeel;
    KnobFixture wide (lookAndFeel, 78, 69);
    KnobFixture narrow (lookAndFeel, 30, 69);

    // The wide slider is 78 px, so the 30 px slider's columns sit 24 px in: (78 - 30) / 2.
    const auto wideImage = wide.renderAt (0.7);
    const auto narrowImage = narrow.renderAt (0.7);

    // The narrow knob is the middle 30 columns of the same knob drawn with room to spare.
    for (int y = 0; y < 69; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_TRUE (isNear (narrowImage.getPixelAt (x, y), wideImage.getPixelAt (x + 24, y), 3)) << x << ", " << y;
}

TEST (LookAndFeelCustomKnob, ValueArcRunsFromTheStartOrFromTheCentre)
{
    LookAndFeelCustom lookAndFeel;
    KnobFixture knob (lookAndFeel);
    const auto accent = colourTextBright;

    // Positions along the rotary range where the ring shows the accent (lit) or the track (unlit).
    struct Case
    {
        bool fromCentre;
        double value;
        std::vector<float> lit, unlit;
    };

    const Case cases[] = {
        { false, 0.0, {}, { 0.02f, 0.98f } },              // nothing lit at the start
        { false, 0.6, { 0.05f, 0.55f }, { 0.65f } },       // from the start up to the value
        { false, 1.0, { 0.02f, 0.98f }, {} },              // all of it at the end
        { true, 0.5, {}, { 0.05f, 0.45f, 0.55f, 0.95f } }, // the middle: no arc at all
        { true, 0.25, { 0.3f, 0.45f }, { 0.2f, 0.55f } },  // below the middle: from the middle down
        { true, 0.9, { 0.55f, 0.85f }, { 0.45f, 0.95f } }, // above it: from the middle up
    };

    for (const auto& c : cases)
    {
        // The same look is reused; only the arc mode changes between cases.
        lookAndFeel.arcFromCentre = c.fromCentre;
        const auto image = knob.renderAt (c.value);

        // Each list of probes is paired with its expected colour: lit probes the accent, unlit
        // probes its track colour.
        for (auto [probes, expected] : { std::pair{ &c.lit, accent }, std::pair{ &c.unlit, trackOf (accent) } })
            for (auto probe : *probes)
            {
                const auto pixel = knob.ringPixel (image, KnobFixture::angleAt (probe));
                EXPECT_TRUE (isNear (pixel, expected, 4))
                    << "from centre " << c.fromCentre << ", value " << c.value << ", probe " << probe << ": "
                    << pixel.toDisplayString (true);
            }
    }
}

TEST (LookAndFeelCustomKnob, EachRotaryVariantDrawsItsAccent)
{
    struct Case
    {
        std::unique_ptr<LookAndFeelCustom> lookAndFeel;
        juce::Colour accent;
    };

    // Cases 4 and 5 use the same purple variant; only case 5 draws the arc from the centre.
    Case cases[6];
    cases[0] = { std::make_unique<LookAndFeelCustom>(), colourTextBright };
    cases[1] = { std::make_unique<LookAndFeelRotaryBlue>(), colourBlue };
    cases[2] = { std::make_unique<LookAndFeelRotaryGreen>(), colourGreen };
    cases[3] = { std::make_unique<LookAndFeelRotaryRed>(), colourRed };
    cases[4] = { std::make_unique<LookAndFeelRotaryPurple>(), colourPurple };
    cases[5] = { std::make_unique<LookAndFeelRotaryPurple>(), colourPurple };
    cases[5].lookAndFeel->arcFromCentre = true;

    for (auto& c : cases)
    {
        KnobFixture knob (*c.lookAndFeel);
        // At 0.25 an arc from the start covers 0 to 0.25, so 0.15 is lit and 0.35 is not; an arc
        // from the centre covers 0.25 to 0.5, so the opposite holds.
        const auto image = knob.renderAt (0.25);

        EXPECT_TRUE (isNear (knob.ringPixel (image, KnobFixture::angleAt (0.35f)),
                             c.lookAndFeel->arcFromCentre ? c.accent : trackOf (c.accent), 4))
            << c.accent.toDisplayString (true);
        EXPECT_TRUE (isNear (knob.ringPixel (image, KnobFixture::angleAt (0.15f)),
                             c.lookAndFeel->arcFromCentre ? trackOf (c.accent) : c.accent, 4))
            << c.accent.toDisplayString (true);
    }
}

//==============================================================================
TEST (LookAndFeelCustomComboBox, ArrowAlphaIsFixedByTheEnabledState)
{
    // The half-transparent arrow colour set below is overridden by the box, whose enabled state
    // sets the arrow's alpha.
    LookAndFeelCustom lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (120, 24);
    // A half-transparent arrow colour: the box decides the arrow's alpha itself.
    box.setColour (juce::ComboBox::arrowColourId, colourTextLight.withAlpha ((juce::uint8)0x80));

    // Scans x 92 to 107 and y 6 to 17, the right-hand area of the 120 x 24 box where the arrow is
    // drawn.
    const auto brightestArrowRed = [&box]
    {
        const auto image = RenderTest::render (box);
        int brightest = 0;

        for (int y = 6; y < 18; ++y)
            for (int x = 120 - 28; x < 120 - 12; ++x)
                brightest = juce::jmax (brightest, (int)image.getPixelAt (x, y).getRed());

        return brightest;
    };

    const auto enabled = brightestArrowRed();
    box.setEnabled (false);
    const auto disabled = brightestArrowRed();
    // Detached after both renders and before the look goes out of scope.
    box.setLookAndFeel (nullptr);

    // Opaque text-light where the stroke covers a whole pixel when enabled...
    EXPECT_GE (enabled, colourTextLight.getRed() - 6);
    // ...and text-light at 0x33 over the panel when disabled.
    const auto expectedDisabled = colourPanel.overlaidWith (colourTextLight.withAlpha ((juce::uint8)0x33)).getRed();
    // The expected value is text-light at alpha 0x33 laid over the panel fill, within 4.
    EXPECT_NEAR (disabled, expectedDisabled, 4);
}

TEST (LookAndFeelCustomComboBox, FillsAndOutlinesTheWholeBox)
{
    LookAndFeelCustom lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (120, 24);
    const auto image = RenderTest::render (box);
    box.setLookAndFeel (nullptr);

    // Crisp 1-px outline on every edge, flat fill inside.
    for (auto point :
         { juce::Point<int> (0, 12), juce::Point<int> (119, 12), juce::Point<int> (40, 0), juce::Point<int> (40, 23) })
        EXPECT_TRUE (isNear (image.getPixelAt (point.x, point.y), colourOutline)) << point.toString();

    // The middle of the box is the flat panel fill.
    EXPECT_TRUE (isNear (image.getPixelAt (40, 12), colourPanel));
}

//==============================================================================
namespace
{
// drawFileBrowserRow needs a real list to look its colours up on.
struct FileRowFixture
{
    // The row is drawn with no icon and the size "1 KB" and time "today"; only the filename,
    // directory and selection flags vary.
    juce::Image drawRow (const juce::String& filename, bool isDirectory = false, bool selected = false)
    {
        return RenderTest::draw (200, 22,
                                 [&] (juce::Graphics& g)
                                 {
                                     // The list is passed as the component the row belongs to.
                                     lookAndFeel.drawFileBrowserRow (g, 200, 22, {}, filename, nullptr, "1 KB", "today",
                                                                     isDirectory, selected, 0, list);
                                 });
    }

    LookAndFeelCustom lookAndFeel;
    juce::TimeSliceThread thread{ "file rows" };
    // Member order matters: the thread is built before the contents list that uses it, and that
    // before the list component, and they are destroyed in reverse.
    juce::DirectoryContentsList contents{ nullptr, thread };
    juce::FileListComponent list{ contents };
};
} // namespace

TEST (LookAndFeelCustomFileRow, ShowsTheNameUpToItsFirstDot)
{
    FileRowFixture fixture;
    fixture.list.setLookAndFeel (&fixture.lookAndFeel);

    struct Case
    {
        const char* filename;
        const char* shownAs;
    };

    // Everything from the first dot on is dropped, so ".hidden" shows as an empty name.
    const Case cases[] = { { "My.Bass.Preset.moxp", "My" },
                           { "Vocals.moxp", "Vocals" },
                           { "NoExtension", "NoExtension" },
                           { ".hidden", "" } };

    // Drawing the full filename must give the same image as drawing the expected shown text
    // directly.
    for (const auto& c : cases)
        EXPECT_TRUE (RenderTest::sameImage (fixture.drawRow (c.filename), fixture.drawRow (c.shownAs))) << c.filename;

    // The name really is drawn: a different one gives a different row.
    EXPECT_FALSE (RenderTest::sameImage (fixture.drawRow ("Vocals.moxp"), fixture.drawRow ("Vocal")));
    // Detached before the fixture and its look are destroyed.
    fixture.list.setLookAndFeel (nullptr);
}

TEST (LookAndFeelCustomFileRow, SelectedRowsAreHighlightedAndIconsDifferForFolders)
{
    FileRowFixture fixture;
    fixture.list.setLookAndFeel (&fixture.lookAndFeel);

    const auto plain = fixture.drawRow ("Vocals.moxp");
    const auto selected = fixture.drawRow ("Vocals.moxp", false, true);
    const auto folder = fixture.drawRow ("Vocals.moxp", true);

    // An unselected row leaves its far corner transparent; a selected one fills it with
    // colourBackground.
    EXPECT_EQ (plain.getPixelAt (199, 1).getAlpha(), 0);
    EXPECT_TRUE (isNear (selected.getPixelAt (199, 1), colourBackground, 0));

    // The document icon is recoloured to the light text colour; the folder keeps its own grey.
    EXPECT_TRUE (isNear (plain.getPixelAt (8, 12), colourTextLight));
    // The folder icon keeps the same grey as the folder icon test.
    EXPECT_TRUE (isNear (folder.getPixelAt (8, 14), juce::Colour (0xffd2d2d2)));
    fixture.list.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (LookAndFeelCustomTreeView, ExpanderSitsInAFixedSquareNearTheTopOfTheRow)
{
    LookAndFeelCustom lookAndFeel;

    // Covers two row heights, two x offsets and both open states: eight drawings in all.
    for (auto rowHeight : { 20, 40 })
        for (auto areaX : { 0, 24 })
            for (auto isOpen : { false, true })
            {
                const auto image = RenderTest::draw (80, rowHeight,
                                                     [&] (juce::Graphics& g)
                                                     {
                                                         lookAndFeel.drawTreeviewPlusMinusBox (
                                                             g, { (float)areaX, 0.0f, 24.0f, (float)rowHeight },
                                                             juce::Colours::red, isOpen, true);
                                                     });

                const auto ink = RenderTest::inkBounds (image);
                // The expander's centre is at areaX + 8 and y 10 for both row heights, so it does
                // not move down in the taller row.
                EXPECT_EQ (ink.getCentre(), juce::Point<int> (areaX + 8, 10))
                    << rowHeight << " " << areaX << " " << isOpen << " " << ink.toString();
                EXPECT_LE (ink.getWidth(), 8);
                EXPECT_LE (ink.getHeight(), 8);
                // This pixel is colourTextLight, not the red passed as the colour.
                EXPECT_TRUE (isNear (image.getPixelAt (areaX + 7, 8), colourTextLight));
            }
}

//==============================================================================
TEST (LookAndFeelCustomPopupMenu, IdealItemSizes)
{
    LookAndFeelCustom lookAndFeel;

    struct Case
    {
        const char* text;
        bool separator;
        int standardHeight;
        float fontHeight; // of the text, for the width
        int expectedHeight;
    };

    const Case cases[] = {
        { "", true, 24, 0.0f, 12 },              // separators: half the standard height
        { "", true, 0, 0.0f, 10 },               // or 10 without one
        { "", true, 15, 0.0f, 7 },               // integer division
        { "Init Preset", false, 0, 12.0f, 24 },  // no standard height: twice the font
        { "Init Preset", false, 30, 12.0f, 30 }, // the font fits in half of 30
        { "Init Preset", false, 20, 10.0f, 20 }, // the font shrinks to half of 20
    };

    for (const auto& c : cases)
    {
        // Start at -1 so an output the call leaves unset fails.
        int width = -1, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);

        // Separators are 50 wide; items are their text width in the main font of the given height,
        // rounded up, plus twice the item height, e.g. plus 48 for a height of 24.
        const auto expectedWidth =
            c.separator
                ? 50
                : (int)std::ceil (makeMainFont (c.fontHeight).getStringWidthFloat (c.text)) + 2 * c.expectedHeight;

        EXPECT_EQ (height, c.expectedHeight) << c.text << " " << c.separator << " " << c.standardHeight;
        EXPECT_EQ (width, expectedWidth) << c.text << " " << c.separator << " " << c.standardHeight;
    }
}

TEST (LookAndFeelCustomPopupMenu, HighlightsActiveItemsOnlyAndDrawsSeparatorsMidway)
{
    LookAndFeelCustom lookAndFeel;

    // Draws one 120 x 24 item with the text "Item" and no shortcut, icon or colour.
    const auto drawItem = [&lookAndFeel] (bool separator, bool active, bool highlighted)
    {
        return RenderTest::draw (120, 24,
                                 [&] (juce::Graphics& g)
                                 {
                                     lookAndFeel.drawPopupMenuItem (g, { 0, 0, 120, 24 }, separator, active,
                                                                    highlighted, false, false, "Item", {}, nullptr,
                                                                    nullptr);
                                 });
    };

    // A highlight fills the item only when it is also active; an inactive highlighted item leaves
    // the corner transparent.
    EXPECT_TRUE (isNear (drawItem (false, true, true).getPixelAt (110, 2), colourBackground, 0));
    EXPECT_EQ (drawItem (false, false, true).getPixelAt (110, 2).getAlpha(), 0);

    const auto separator = drawItem (true, true, false);
    // A separator is a single line at half the height, y 12, inset 5 px on each side: 110 px wide.
    EXPECT_EQ (RenderTest::inkBounds (separator), juce::Rectangle<int> (5, 12, 110, 1));
    EXPECT_TRUE (isNear (separator.getPixelAt (60, 12), colourTextLight.withAlpha (0.3f)));
}

//==============================================================================
TEST (LookAndFeelCustomButtons, TextButtonsAreFlatWithALightOutline)
{
    LookAndFeelCustom lookAndFeel;
    juce::TextButton button ("Save");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (80, 24);

    const auto image = RenderTest::render (button);
    button.setLookAndFeel (nullptr);

    // Opposite corners carry the light outline.
    EXPECT_TRUE (isNear (image.getPixelAt (0, 0), colourTextLight));
    EXPECT_TRUE (isNear (image.getPixelAt (79, 23), colourTextLight));
    // The inside is the panel colour with its saturation scaled by 0.9.
    EXPECT_TRUE (isNear (image.getPixelAt (3, 3), colourPanel.withMultipliedSaturation (0.9f)));
}

TEST (LookAndFeelCustomButtons, TextButtonFontIsCondensedAndCapped)
{
    LookAndFeelCustom lookAndFeel;
    juce::TextButton button;

    // The expected heights fit min(0.7 x buttonHeight, 15): 30 gives 21 capped at 15, 20 gives 14,
    // 10 gives 7.
    for (auto [buttonHeight, expected] : { std::pair{ 30, 15.0f }, std::pair{ 20, 14.0f }, std::pair{ 10, 7.0f } })
    {
        const auto font = lookAndFeel.getTextButtonFont (button, buttonHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << buttonHeight;
        // Every size uses the condensed typeface.
        EXPECT_EQ (font.getTypefaceName(), getCondensedFont().getTypefaceName());
    }
}

//==============================================================================
TEST (LookAndFeelCustomCallOut, BubblePointsLeftAtMidHeightAndCachesItsShadow)
{
    LookAndFeelCustom lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (300, 200);

    juce::Component content;
    content.setSize (100, 60);
    // The box points at the area at (10, 70) of size 10 x 60 in the parent, which carries the
    // custom look.
    juce::CallOutBox box (content, { 10, 70, 10, 60 }, &parent);

    // Empty before the call; the drawing fills it.
    juce::Image cache;
    const juce::Rectangle<float> shape (0.0f, 0.0f, 150.0f, 80.0f);
    juce::Path frameworkPath;
    // A plain rectangle in the framework's path; the pointing bubble checked below comes from the
    // look.
    frameworkPath.addRectangle (shape);

    const auto image = RenderTest::draw (
        200, 120, [&] (juce::Graphics& g) { lookAndFeel.drawCallOutBoxBackground (box, g, frameworkPath, cache); });

    // The cached shadow image has the size of the whole box.
    EXPECT_EQ (cache.getBounds(), box.getLocalBounds());

    // The arrow's tip is at (8.5, 40); above and below it, only the shadow.
    EXPECT_TRUE (isNear (image.getPixelAt (14, 40), colourPanel, 2));
    EXPECT_FALSE (isNear (image.getPixelAt (14, 10), colourPanel, 6));
    // Well inside the bubble the fill is exactly colourPanel.
    EXPECT_TRUE (isNear (image.getPixelAt (60, 40), colourPanel, 0));

    // Detached before the parent and the look go out of scope.
    parent.setLookAndFeel (nullptr);
}
