#pragma once

#include <juce_graphics/juce_graphics.h>

// The two embedded typefaces. Each accessor hands out one shared font of height 14, built on first
// use from the bytes compiled into the plug-in; copy it and set the height you need. Both are safe
// to call from any thread and never create a typeface again after the first call.
const juce::Font& getMainFont();
const juce::Font& getCondensedFont();

// The typeface behind every font that names no typeface of its own once LookAndFeelCustom is the
// default look-and-feel. Shared by all callers and kept until the module unloads.
juce::Typeface::Ptr getMainTypeface();

// Copies of the shared fonts at another height. The look-and-feels return these where a plain font
// of some height is wanted, so their text keeps the main font even on components whose
// look-and-feel is not the default one.
juce::Font makeMainFont (float height);
juce::Font makeCondensedFont (float height);
