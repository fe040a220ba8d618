/*
 * Supplies the editor's look. The constructor sets palette colours for file browsers, lists,
 * buttons, combo boxes, text editors, popup menus, alert windows and scroll bars, and parses the
 * folder, document and knob-face icons once for the drawing overrides to reuse. Text uses the
 * shared main and condensed fonts, and getTypefaceForFont resolves every other font to the main
 * typeface. installAsDefault switches the default look and clears the typeface cache, so typefaces
 * already cached are looked up again. The remaining overrides draw knobs, buttons, menus, combo
 * boxes, tree arrows, file rows, alert boxes and call-out bubbles.
 */
#include "editor/look/LookAndFeelCustom.h"

#include "editor/look/Fonts.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"

namespace
{
// A crisp 1-px outline: the stroke is centred on bounds, which sit half a pixel inside the edge.
void strokeRectangle (juce::Graphics& g, juce::Rectangle<float> bounds, float thickness)
{
    juce::Path outline;
    outline.addRectangle (bounds);
    g.strokePath (outline, juce::PathStrokeType (thickness));
}

// Pairs with strokeRectangle: for a 10-px-wide button the bounds run from 0.5 to 9.5, so a 1-px
// stroke covers exactly pixel columns 0 and 9.
juce::Rectangle<float> halfPixelInside (juce::Rectangle<int> bounds) { return bounds.toFloat().reduced (0.5f); }
} // namespace

LookAndFeelCustom::LookAndFeelCustom()
{
    using FBC = juce::FileBrowserComponent;
    using DCDC = juce::DirectoryContentsDisplayComponent;

    // File browser boxes and lists take the panel colour for background and outline, so only their
    // text and highlight stand out.
    setColour (FBC::currentPathBoxBackgroundColourId, colourPanel);
    setColour (FBC::filenameBoxBackgroundColourId, colourPanel);
    setColour (FBC::currentPathBoxTextColourId, colourTextLight);
    setColour (FBC::currentPathBoxArrowColourId, colourTextLight);
    setColour (FBC::filenameBoxTextColourId, colourTextLight);
    setColour (juce::ListBox::backgroundColourId, colourPanel);
    setColour (juce::ListBox::outlineColourId, colourPanel);
    setColour (DCDC::highlightColourId, colourBackground);
    setColour (DCDC::textColourId, colourTextLight);
    setColour (DCDC::highlightedTextColourId, colourTextLight);
    // Both button colours are the panel colour, so a toggled button differs from an untoggled one
    // only by its text colour.
    setColour (juce::TextButton::buttonColourId, colourPanel);
    setColour (juce::TextButton::buttonOnColourId, colourPanel);
    setColour (juce::TextButton::textColourOffId, colourTextDim);
    setColour (juce::TextButton::textColourOnId, colourTextBright);
    setColour (juce::ComboBox::outlineColourId, colourOutline);
    setColour (juce::ComboBox::backgroundColourId, colourPanel);
    setColour (juce::ComboBox::textColourId, colourTextLight);
    setColour (juce::ComboBox::arrowColourId, colourTextLight);
    setColour (juce::TextEditor::backgroundColourId, colourPanel);
    // The outline and the focused outline both match the background, so text editors show no
    // frame, focused or not.
    setColour (juce::TextEditor::outlineColourId, colourPanel);
    setColour (juce::TextEditor::focusedOutlineColourId, colourPanel);
    setColour (juce::TextEditor::textColourId, colourTextLight);
    setColour (juce::TextEditor::highlightedTextColourId, colourTextLight);
    setColour (juce::PopupMenu::backgroundColourId, colourPanel);
    setColour (juce::PopupMenu::textColourId, colourTextLight);
    setColour (juce::PopupMenu::headerTextColourId, colourTextLight);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colourBackground);
    setColour (juce::PopupMenu::highlightedTextColourId, colourTextLight);
    setColour (juce::AlertWindow::backgroundColourId, colourPanel);
    setColour (juce::AlertWindow::textColourId, colourTextLight);
    setColour (juce::AlertWindow::outlineColourId, colourPanel);
    setColour (juce::ScrollBar::thumbColourId, colourTextLight);

    // The folder keeps its own light-grey fill; only the document is drawn black in its SVG.
    folderIcon = Icons::create (Icons::folder, colourTextLight);
    documentIcon = Icons::create (Icons::file, colourTextLight);

    // Parsed once here rather than on every knob paint.
    knobFace = Icons::create (Icons::knobFace);
}

LookAndFeelCustom::~LookAndFeelCustom() = default;

void LookAndFeelCustom::installAsDefault (juce::LookAndFeel* lookAndFeel)
{
    // Clearing the cache after the switch sends fonts back through the new default's
    // getTypefaceForFont, instead of keeping typefaces cached under the previous look.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

//==============================================================================
juce::Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const juce::Font& font)
{
    // A condensed font whose style was changed has lost its typeface and comes back here by name;
    // it stays condensed rather than turning into the main font.
    if (font.getTypefaceName() == getCondensedFont().getTypefaceName())
        return getCondensedFont().getTypefacePtr();

    // Every other font, whatever name or style it asks for, gets the one main typeface.
    return getMainTypeface();
}

juce::Path LookAndFeelCustom::getTickShape (float height)
{
    juce::Path tick;
    tick.startNewSubPath (-263.7f, 420.9f);
    tick.lineTo (-280.0f, 397.5f);
    tick.lineTo (-272.2f, 392.0f);
    tick.lineTo (-263.6f, 404.3f);
    tick.lineTo (-241.7f, 373.9f);
    tick.lineTo (-233.9f, 379.5f);
    tick.closeSubPath();
    tick.setUsingNonZeroWinding (true);

    // The shape is scaled, keeping its proportions, to fit a box twice as wide as height, so
    // callers scale only by the height they pass.
    tick.applyTransform (tick.getTransformToScaleToFit (0.0f, 0.0f, 2.0f * height, height, true));
    return tick;
}

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    const auto bounds = halfPixelInside (button.getLocalBounds());

    // Keyboard focus raises saturation by 30 percent and its absence lowers it by 10. A disabled
    // button draws at half alpha.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressing moves the colour further toward its contrast (0.2) than hovering does (0.05); when
    // both hold, the pressed amount applies.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        base = base.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (base);
    g.fillRect (bounds);

    // The outline is colourTextLight in every state; only the fill reflects focus, hover and
    // press.
    g.setColour (colourTextLight);
    strokeRectangle (g, bounds, 1.0f);
}

juce::Font LookAndFeelCustom::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The height is 70 percent of the button, capped at 15: an 18-px button gets 12.6, and a 24-px
    // one gets 15 rather than 16.8.
    return makeCondensedFont (juce::jmin (0.7f * (float)buttonHeight, 15.0f));
}

void LookAndFeelCustom::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Going through getTextButtonFont means a subclass that overrides it changes the drawn text
    // too.
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (
        button
            .findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Worked through for a 14 x 18 button: yIndent is min(4, 5) = 4, cornerSize is 7, the font is
    // 12.6 so fontHeight is 8, each side indent is min(8, 2 + 3) = 5, and the text gets 4 px of
    // width and 10 of height.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // One pixel lower than the indent: the condensed face sits high in its line.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent + 1, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

//==============================================================================
void LookAndFeelCustom::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    // The 2-px outline goes down first, and the fill, inset by one pixel, covers its inner ring.
    // Only the outermost pixel keeps the outline colour.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (alert.getLocalBounds(), 2);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // Clipping to the inset bounds keeps the icon, which starts above and left of the box, inside
    // the frame.
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (bounds);

    constexpr int iconWidth = 80;
    auto iconSize = juce::jmin (iconWidth + 50, bounds.getHeight() + 20);

    // With extra components or more than two buttons, the icon is also held to the text height
    // plus 50.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // The icon square starts a tenth of its size up and left of the corner, so part of it is
    // clipped; e.g. iconSize 130 gives a square at (-13, -13).
    const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);
    auto iconSpaceUsed = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        char character = 'i';
        juce::uint32 colour = 0x6600b0b9;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            colour = 0x66ff2a00;
            icon.addTriangle ((float)iconRect.getCentreX(), (float)iconRect.getY(), (float)iconRect.getRight(),
                              (float)iconRect.getBottom(), (float)iconRect.getX(), (float)iconRect.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            // Types other than warning and info get a '?' in a circle.
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect.toFloat());
        }

        juce::GlyphArrangement glyphs;
        // The character is bold at 90 percent of the icon height, centred in the icon square.
        glyphs.addFittedText ({ (float)iconRect.getHeight() * 0.9f, juce::Font::bold },
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8)character),
                              (float)iconRect.getX(), (float)iconRect.getY(), (float)iconRect.getWidth(),
                              (float)iconRect.getHeight(), juce::Justification::centred, false);
        // The glyph outlines are appended to the triangle or circle, so both shapes share one
        // path.
        glyphs.createPath (icon);

        // Even-odd filling cuts the character out of the shape.
        icon.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (colour));
        g.fillPath (icon);

        // The text moves right by the fixed iconWidth of 80, whatever size the icon was drawn at.
        iconSpaceUsed = iconWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text starts at y 30 and ends the button height plus 20 above the bottom; e.g. a 200-px
    // box leaves 198 - 24 - 20 = 154 px for it.
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

// Alert buttons are 24 px high. The same value reserves their space in drawAlertBox's text area.
int LookAndFeelCustom::getAlertWindowButtonHeight() { return 24; }

// Titles are 15 px and message and other alert text 12 px, all in the main face.
juce::Font LookAndFeelCustom::getAlertWindowTitleFont() { return makeMainFont (15.0f); }

juce::Font LookAndFeelCustom::getAlertWindowMessageFont() { return makeMainFont (12.0f); }

juce::Font LookAndFeelCustom::getAlertWindowFont() { return makeMainFont (12.0f); }

//==============================================================================
void LookAndFeelCustom::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                  bool isOpen, bool)
{
    juce::Path triangle;

    // A unit triangle that points down when open and right when closed; the square below sets its
    // final size.
    if (isOpen)
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    // A fixed 8 x 8 square near the top of the row, so tall rows keep the arrow by their first line.
    const juce::Rectangle<float> square (area.getX() + 4.0f, 6.0f, 8.0f, 8.0f);

    g.setColour (colourTextLight);
    // Scaling the unit triangle in proportion fills the whole 8 x 8 square. The passed colour goes
    // unused, so arrows are always colourTextLight.
    g.fillPath (triangle, triangle.getTransformToScaleToFit (square, true));
}

// Each tree level indents its children by 24 px.
int LookAndFeelCustom::getTreeViewIndentSize (juce::TreeView&) { return 24; }

//==============================================================================
void LookAndFeelCustom::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                            const juce::String& filename, juce::Image*, const juce::String&,
                                            const juce::String&, bool isDirectory, bool isItemSelected, int,
                                            juce::DirectoryContentsDisplayComponent& list)
{
    using DCDC = juce::DirectoryContentsDisplayComponent;
    // Colours set on the list itself win when it is a Component; otherwise this look's own colours
    // apply.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);

    const auto colourOf = [this, listComponent] (int colourId)
    { return listComponent != nullptr ? listComponent->findColour (colourId) : findColour (colourId); };

    if (isItemSelected)
        g.fillAll (colourOf (DCDC::highlightColourId));

    // Fixed boxes sized for 12-px text rows. stretchToFit fills each box, whatever the icon's
    // proportions.
    if (isDirectory)
        folderIcon->drawWithin (g, { 0.0f, 3.0f, 17.0f, 14.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    else
        documentIcon->drawWithin (g, { 3.0f, 3.0f, 11.0f, 15.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);

    g.setColour (colourOf (isItemSelected ? DCDC::highlightedTextColourId : DCDC::textColourId));
    g.setFont (makeMainFont (12.0f));

    // Preset names are shown without their extension, and without anything after a first dot.
    const auto name = filename.upToFirstOccurrenceOf (".", false, false);
    // The name starts at x 24, right of either icon, and clips at the row's end; e.g.
    // "Warm.bass.xml" shows as "Warm".
    g.drawText (name, juce::Rectangle<float> (24.0f, 1.0f, (float)(width - 24), (float)height),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void LookAndFeelCustom::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // The width and height arguments are unused; the whole clip area is filled.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelCustom::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // For an item 9 px tall, 4 rows are skipped and the 1-px line is the fifth; 5 px are left
        // free at each end.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float)r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    // Inactive items never show the highlight, even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // An item's own colour wins over the theme text colour, and inactive items draw at half
        // its alpha.
        const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // Side padding is 5 px, or a twentieth of the width for items narrower than 100 px.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font is capped at the inner height / 1.3: a 24-px item is 22 px inside, which allows
    // 16.9, so the 12-px font is kept.
    const auto maxFontHeight = (float)r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // A column as wide as maxFontHeight is always taken on the left, so labels line up whether or
    // not an item has an icon or tick.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick fits the middle half of the column's width, keeping its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 4.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        // The arrow size comes from the unshrunk menu font, so it stays the same when the item's
        // font was capped.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // Cutting the chevron's box from the right of r keeps the label from running under it.
        const auto x = (float)r.removeFromRight ((int)arrowH).getX();
        const auto centreY = (float)r.getCentreY();

        juce::Path chevron;
        chevron.startNewSubPath (x, centreY - arrowH * 0.5f);
        chevron.lineTo (x + arrowH * 0.6f, centreY);
        chevron.lineTo (x, centreY + arrowH * 0.5f);
        g.strokePath (chevron, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // The shortcut shares r with the label: it is drawn right-aligned over the same area, at
        // three quarters of the label's height.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeelCustom::getPopupMenuFont() { return makeMainFont (12.0f); }

void LookAndFeelCustom::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Separators are half the standard item height, or 10 px when there is none.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // The font is limited to half the standard height, so with a 24-px standard the 12-px font is
    // kept.
    if (standardMenuItemHeight > 0 && font.getHeight() > 0.5f * (float)standardMenuItemHeight)
        font.setHeight (0.5f * (float)standardMenuItemHeight);

    // Without a standard height the item is twice the font height (24 for 12 px). The width adds
    // twice the height to the text, e.g. 61 + 48 = 109, leaving room for the icon column and a
    // chevron.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (2.0f * font.getHeight());
    idealWidth = (int)std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The half-pixel inset gives a crisp 1-px frame, and jmax keeps the size from going negative
    // on a zero-sized box.
    strokeRectangle (g, { 0.5f, 0.5f, juce::jmax (0.0f, (float)width - 1.0f), juce::jmax (0.0f, (float)height - 1.0f) },
                     1.0f);

    // Integer halving: for height 25 the centre is 12, so the chevron spans y 10 to 15.
    const auto halfHeight = (float)(height / 2);
    const auto right = (float)width;

    juce::Path arrow;
    // The chevron is 14 px wide with its point 20 px from the right edge, whatever the box's
    // width.
    arrow.startNewSubPath (right - 27.0f, halfHeight - 2.0f);
    arrow.lineTo (right - 20.0f, halfHeight + 3.0f);
    arrow.lineTo (right - 13.0f, halfHeight - 2.0f);

    // A disabled box dims its arrow to a fixed alpha, whatever alpha the arrow colour carries.
    const auto alpha = (juce::uint8) (box.isEnabled() ? 0xff : 0x33);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (alpha));
    // Mitered joins and butt ends keep the point sharp and the ends flat.
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font LookAndFeelCustom::getComboBoxFont (juce::ComboBox&) { return makeMainFont (12.0f); }

//==============================================================================
void LookAndFeelCustom::drawRotarySlider (juce::Graphics& g, int x, int, int width, int, float sliderPosProportional,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // The y, height and slider are not passed on: knobs are placed by x and width alone and drawn
    // in the bright text colour.
    drawRotaryKnob (g, x, width, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, colourTextBright);
}

void LookAndFeelCustom::drawRotaryKnob (juce::Graphics& g, int x, int width, float sliderPosProportional,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Colour accent)
{
    // The vertical centre is fixed 25 px from the top, whatever the slider's height, so knob
    // components must leave the face there.
    constexpr float centreY = 25.0f;
    const auto centreX = (float)x + 0.5f * (float)width;
    // E.g. start -2.4, end 2.4 and position 0.25 give -1.2 radians.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The black disc is one pixel wider than the face and shows as its rim.
    g.setColour (juce::Colours::black);
    g.fillEllipse (centreX - 16.0f, centreY - 16.0f, 32.0f, 32.0f);

    if (knobFace != nullptr)
        knobFace->drawWithin (g, { centreX - 15.0f, centreY - 15.0f, 30.0f, 30.0f },
                              juce::RectanglePlacement::stretchToFit, 1.0f);

    // The ring has a 24-px outer radius, and at 0.88 its inner radius is 21.12, a band about 2.9
    // px thick just outside the 32-px rim.
    const juce::Rectangle<float> ring (centreX - 24.0f, centreY - 24.0f, 48.0f, 48.0f);
    constexpr float innerProportion = 0.88f;

    juce::Path track;
    track.addPieSegment (ring, rotaryStartAngle, rotaryEndAngle, innerProportion);
    // The unfilled track is the accent blended 60 percent toward the panel colour.
    g.setColour (accent.interpolatedWith (colourPanel, 0.6f));
    g.fillPath (track);

    // With arcFromCentre the filled arc runs from the middle angle to the value: at position 0.25
    // it spans back from the centre to the quarter point, and at 0.5 it is empty.
    const auto arcStart =
        arcFromCentre ? rotaryStartAngle + 0.5f * (rotaryEndAngle - rotaryStartAngle) : rotaryStartAngle;

    juce::Path valueArc;
    valueArc.addPieSegment (ring, arcStart, angle, innerProportion);
    g.setColour (accent);
    g.fillPath (valueArc);

    juce::Path pointer;
    // A 3-px-wide bar from 3 to 15 px above the centre, rotated by the value angle and then moved
    // onto the knob.
    pointer.addQuadrilateral (-1.5f, -3.0f, -1.5f, -15.0f, 1.5f, -15.0f, 1.5f, -3.0f);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}

juce::Label* LookAndFeelCustom::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and wires it to the slider; only its look is changed here.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);

    label->setBorderSize ({ 0, 0, 0, 0 });
    label->setColour (juce::Label::outlineColourId, colourPanel);
    label->setColour (juce::Label::backgroundColourId, colourPanel);
    label->setColour (juce::Label::textColourId, colourTextLight);
    label->setFont (makeCondensedFont (12.0f));

    return label;
}

//==============================================================================
void LookAndFeelCustom::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                  juce::Image& cachedImage)
{
    // Only the extent of the framework's shape is used: our bubble always points left, at mid-height.
    const auto area = path.getBounds();
    const auto x0 = area.getX();
    const auto y0 = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    juce::Path bubble;
    // The body leaves 15.7 px on the left for the arrow and is inset 4.5 px top and bottom; e.g. w
    // 200 and h 60 give a 179.8 x 51 body whose arrow points at mid-height on the left edge.
    bubble.addBubble (
        { x0 + 15.7f, y0 + 4.5f, juce::jmax (0.0f, juce::jmax (0.0f, w - 9.0f) - 11.2f), juce::jmax (0.0f, h - 9.0f) },
        { x0 + 8.5f, y0, juce::jmax (0.0f, w - 8.5f), h }, { x0 + 8.5f, y0 + 0.5f * h }, 0.0f, 5.6f);

    // The shadow is rendered into the cached image only while it is null, sized to the box, and
    // reused on later paints.
    if (cachedImage.isNull())
    {
        cachedImage = { juce::Image::ARGB, box.getWidth(), box.getHeight(), true };
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colour (0x66000000), 10, { 0, 2 }).drawForPath (shadowGraphics, bubble);
    }

    // Drawing with an opaque colour keeps the shadow image's own alpha as rendered.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (colourPanel);
    g.fillPath (bubble);

    // The outline colour is fixed here rather than taken from the palette.
    g.setColour (juce::Colour (0xff232525));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}
