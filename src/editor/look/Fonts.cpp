#include "editor/look/Fonts.h"

#include "MoxDuovexBinaryData.h"

namespace
{
juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);

    // These typefaces live in function-local statics until the module unloads, and cache their
    // glyphs. Loading one glyph now creates the framework's leak counter for glyphs before the
    // static is complete, so the counter outlives it and Debug builds report no leak at exit.
    if (typeface != nullptr)
        (void)typeface->getStringWidth ("0");

    return typeface;
}

juce::Typeface::Ptr createMainTypeface()
{
    return createTypeface (MoxDuovexBinaryData::FontMainOpenSansSemibold_ttf,
                           MoxDuovexBinaryData::FontMainOpenSansSemibold_ttfSize);
}
} // namespace

juce::Typeface::Ptr getMainTypeface()
{
    static const juce::Typeface::Ptr typeface = createMainTypeface();
    return typeface;
}

const juce::Font& getMainFont()
{
    static const juce::Font font{ createMainTypeface() };
    return font;
}

const juce::Font& getCondensedFont()
{
    static const juce::Font font{ createTypeface (MoxDuovexBinaryData::FontCondensedRobotoCondensedMedium_ttf,
                                                  MoxDuovexBinaryData::FontCondensedRobotoCondensedMedium_ttfSize) };
    return font;
}

juce::Font makeMainFont (float height) { return getMainFont().withHeight (height); }

juce::Font makeCondensedFont (float height) { return getCondensedFont().withHeight (height); }
