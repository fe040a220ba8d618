#pragma once

#include "dsp/eq/EqBandType.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Turns a band's settings into the five normalised coefficients of a second-order section.
// Two entry points on purpose: the audio path must never design with a Q below 0.2 (the designs
// divide by Q), while the response display draws exactly what the parameters say.
namespace EqBandDesign
{
// Lowest Q the audio path designs with; the parameter range starts here, but smoothed or restored
// values must not slip under it.
inline constexpr float minimumAudioQ = 0.2f;

// Bands are designed at most this fraction of the sample rate, just below half of it: above half
// the rate the bilinear designs put their poles outside the unit circle, and a 20 kHz band at
// 32 kHz or 22.05 kHz would blow up. At 44.1 kHz and above the whole 20 Hz - 20 kHz range lies
// below the limit.
inline constexpr double maximumDesignFrequencyRatio = 0.49;

// The frequency a band at frequencyHz is designed at.
double designFrequency (float frequencyHz, double sampleRate) noexcept;

// The shelves read the 0.2-12 Q range as 0.2-2.5: beyond that a shelf rings more than it shapes.
float shelfQ (float q) noexcept;

// Design used by the response display: no floor on q. gainDb only affects the shelves and the
// peak.
juce::IIRCoefficients makeCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                                        double sampleRate) noexcept;

// Design used by the audio filters: q is raised to minimumAudioQ before anything else.
juce::IIRCoefficients makeAudioCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                                             double sampleRate) noexcept;

// b0, b1, b2, a1, a2 widened to double, the form the display keeps.
std::array<double, 5> toDisplayCoefficients (const juce::IIRCoefficients& coefficients) noexcept;
} // namespace EqBandDesign
