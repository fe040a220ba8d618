#include "editor/look/Fonts.h"
#include "editor/look/LookAndFeelCustom.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

TEST (Fonts, AreSharedAndBuiltFromTheEmbeddedTypefaces)
{
    EXPECT_EQ (&getMainFont(), &getMainFont());
    EXPECT_EQ (&getCondensedFont(), &getCondensedFont());

    EXPECT_FLOAT_EQ (getMainFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (getCondensedFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (getCondensedFont().getHorizontalScale(), 1.0f);

    EXPECT_EQ (getMainFont().getTypefaceName(), "Open Sans");
    EXPECT_EQ (getCondensedFont().getTypefaceName(), "Roboto Condensed");

    // Resized copies keep the typeface object; nothing is created again.
    const auto copy = makeCondensedFont (12.0f);
    EXPECT_EQ (copy.getTypefacePtr(), getCondensedFont().getTypefacePtr());
    EXPECT_EQ (makeMainFont (9.0f).getTypefacePtr(), getMainFont().getTypefacePtr());
    EXPECT_EQ (getMainTypeface(), getMainTypeface());
}

TEST (Fonts, PlainFontsBecomeTheMainFontOnceTheLookAndFeelIsTheDefault)
{
    // Resolved before the look-and-feel is installed: the framework caches this typeface by name.
    const auto before = juce::Font (12.0f).getTypefacePtr();
    EXPECT_NE (before, getMainTypeface());

    {
        RenderTest::ScopedDefaultLook scope;

        EXPECT_EQ (juce::Font (12.0f).getTypefacePtr(), getMainTypeface());
        EXPECT_EQ (juce::Font (15.0f, juce::Font::bold).getTypefacePtr(), getMainTypeface());

        // A condensed font whose style changed loses its typeface object and is looked up by name;
        // it must come back condensed.
        const auto restyled = makeCondensedFont (12.0f).italicised();
        EXPECT_EQ (restyled.getTypefacePtr()->getName(), getCondensedFont().getTypefaceName());
    }

    EXPECT_NE (juce::Font (12.0f).getTypefacePtr(), getMainTypeface());
}
