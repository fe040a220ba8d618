#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours shared across the editor: the palette proper, which the look-and-feels give their
// roles, and a few tones that several displays and dialogs draw with. A tone only one component
// draws with is named where it is used.
namespace Palette
{
inline constexpr juce::uint32 panel = 0xff353738;
inline constexpr juce::uint32 textLight = 0xffc3c3c4;
inline constexpr juce::uint32 textBright = 0xffd2d2d2;
inline constexpr juce::uint32 textDim = 0xff777979;
inline constexpr juce::uint32 background = 0xff1a1b1b;
inline constexpr juce::uint32 outline = 0xff7c7d7d;
inline constexpr juce::uint32 blue = 0xff2ba0ef;
inline constexpr juce::uint32 green = 0xff01b06e;
inline constexpr juce::uint32 red = 0xffdc5a57;
inline constexpr juce::uint32 purple = 0xffb75aca;

// Grid lines and the scale labels beside them (response display, compressor graph, goniometer,
// meters).
inline constexpr juce::uint32 gridLine = 0x26ffffff;
inline constexpr juce::uint32 scaleText = 0xff707070;
// The frame around the response display and the goniometer's base line.
inline constexpr juce::uint32 displayFrame = 0xff484949;
// The shade an overlay dialog lays over the editor behind it.
inline constexpr juce::uint32 dialogShade = 0xbf000000;
} // namespace Palette

inline const juce::Colour colourPanel{ Palette::panel };
inline const juce::Colour colourTextLight{ Palette::textLight };
inline const juce::Colour colourTextBright{ Palette::textBright };
inline const juce::Colour colourTextDim{ Palette::textDim };
inline const juce::Colour colourBackground{ Palette::background };
inline const juce::Colour colourOutline{ Palette::outline };
inline const juce::Colour colourBlue{ Palette::blue };
inline const juce::Colour colourGreen{ Palette::green };
inline const juce::Colour colourRed{ Palette::red };
inline const juce::Colour colourPurple{ Palette::purple };
inline const juce::Colour colourGridLine{ Palette::gridLine };
inline const juce::Colour colourScaleText{ Palette::scaleText };
inline const juce::Colour colourDisplayFrame{ Palette::displayFrame };
inline const juce::Colour colourDialogShade{ Palette::dialogShade };
