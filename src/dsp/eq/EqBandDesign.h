#pragma once

#include "dsp/core/BiquadDesign.h"
#include "dsp/eq/EqBandType.h"

// Turns a band's settings into the double-precision design of a second-order section, the same
// for what is heard and for what the response display draws. Two entry points on purpose: the
// audio path must never design with a Q below 0.2 (the designs divide by Q), while the response
// display draws exactly what the parameters say.
namespace EqBandDesign
{
// Lowest Q the audio path designs with; the parameter range starts here, but smoothed or restored
// values must not slip under it.
inline constexpr float minimumAudioQ = 0.2f;

// The frequency a band at frequencyHz is designed at: just below half the sample rate at most
// (BiquadDesign::limitBelowNyquist). At 44.1 kHz and above the whole 20 Hz - 20 kHz range lies
// below the limit.
double designFrequency (float frequencyHz, double sampleRate) noexcept;

// The shelves read the 0.2-12 Q range as 0.2-2.5: beyond that a shelf rings more than it shapes.
float shelfQ (float q) noexcept;

// Design used by the response display: no floor on q. gainDb only affects the shelves and the
// peak.
BiquadDesign makeCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                               double sampleRate) noexcept;

// Design used by the audio filters: q is raised to minimumAudioQ before anything else.
BiquadDesign makeAudioCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                                    double sampleRate) noexcept;
} // namespace EqBandDesign
