#pragma once

#include "dsp/eq/EqBandDesign.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Per-band record of the four-band equalisers, for the parameters and the editor: the band's name (which its parameter identifiers
// are built from), its colour in the editor, its default settings and the coefficients the
// response display draws. Bands 0-3 belong to channel 0 ("Mid"), bands 4-7 to channel 1 ("Side").
struct EqBandDisplay
{
    juce::String name;
    juce::Colour colour;
    EqBands::Type type = EqBands::Type::peak;
    float frequency = 1000.0f;
    float q = 0.8f;
    float gain = 1.0f;
    // b0, b1, b2, a1, a2, already divided by a0.
    std::vector<double> coefficients = std::vector<double> (5, 0.0);
};

namespace EqBands
{
inline constexpr int numBands = 8;
inline constexpr int bandsPerChannel = 4;

// The eight records with their defaults; the same four bands for both channels.
std::vector<EqBandDisplay> makeDefaultBands();
} // namespace EqBands
