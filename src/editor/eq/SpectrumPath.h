#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// The EQ display's spectrum curve, from an analyser's averaged magnitudes.
namespace SpectrumPath
{
// Horizontal position of a frequency: width / 10 per octave above minFrequency.
float frequencyToX (float frequency, float left, float width, float minFrequency) noexcept;

// The magnitudes (1 is 0 dB; bin k at k * binHertz) as a curve over bounds, ten octaves from
// minFrequency across the width and -100 dB (bottom) to 0 dB (top). Outside the left third, where
// the bins crowd together, at most one point is kept per unit of width.
void fill (juce::Path& path, const float* magnitudes, int numBins, float binHertz, juce::Rectangle<float> bounds,
           float minFrequency);
} // namespace SpectrumPath
