#pragma once

#include "dsp/eq/EqBandType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The embedded SVG icons. Shapes without a fill of their own render black; recolour them with the
// colour overload of create (or juce::Drawable::replaceColour).
namespace Icons
{
enum Icon
{
    file,     // document row of the file lists
    folder,   // directory row of the file lists, filled 0xffd2d2d2 by itself
    gear,     // settings
    highPass, // the five filter types, in type order
    lowShelf,
    peak,
    highShelf,
    lowPass,
    save,
    knobFace, // face of every rotary knob, with its own gradient
    link,
    logo,  // the maker's wordmark
    power, // bypass buttons
    refresh,
    undo, // edit history, an arrow turning back left
    redo, // the same arrow turning forward
    copy, // two sheets: copy one A/B slot to the other
    numIcons
};

// The SVG document of an icon.
juce::String getSvgText (Icon icon);

// A fresh drawable of the icon, as drawn by the SVG.
std::unique_ptr<juce::Drawable> create (Icon icon);

// A fresh drawable with its black parts recoloured to colour.
std::unique_ptr<juce::Drawable> create (Icon icon, juce::Colour colour);

// Places a drawable made by create so that the icon's view box fills area, centred and in
// proportion, which puts the artwork where it was drawn inside its box. A drawable's own bounds
// (what setBounds moves and what setTransformToFit fits) are the outline of its shapes alone; the
// shapes leave different margins in their boxes, so placing by them would push every icon to the
// top-left by its own margin.
void placeByViewBox (juce::Drawable& icon, juce::Rectangle<float> area);

// The icon that shows a filter type.
Icon forFilterType (EqBands::Type filterType);
} // namespace Icons
