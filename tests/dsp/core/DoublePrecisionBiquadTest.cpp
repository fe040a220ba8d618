/*
 * Checks a double-precision biquad on a low shelf whose poles sit next to z = 1, the case where
 * float rounding shows most. Both it and the framework's float filter are compared sample by
 * sample with the same design run in long double. A second test requires its output to reach
 * exactly zero once the input falls silent.
 */
#include "dsp/core/DoublePrecisionBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The drive stage's fixed low shelf: 20 Hz, -8 dB, its poles right next to z = 1 at 48 kHz.
BiquadDesign lowShelf() { return BiquadDesign::lowShelf (48000.0, 20.0, 0.65, 0.398107); }

float programme (juce::Random& random, int i)
{
    // Half-scale mix of a slow sine, a faster sine and uniform noise, so the shelf's low band and
    // the rest are both driven.
    return 0.5f * (0.4f * std::sin (0.0144f * (float)i) + 0.25f * std::sin (0.3f * (float)i) +
                   0.25f * (random.nextFloat() * 2.0f - 1.0f));
}
} // namespace

TEST (DoublePrecisionBiquad, AddsNoRoundingNoiseWhereTheFloatFilterAddsSome)
{
    // Against the same design run in long double, the framework's float filter is off by about
    // 2e-4 (-74 dBFS) on a half-scale programme; the double-precision section stays far below
    // -120 dBFS.
    const auto c = lowShelf();
    juce::SingleThreadedIIRFilter single;
    // The fourth argument is a0 = 1, since the design's a1 and a2 are already normalised.
    single.setCoefficients (juce::IIRCoefficients (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2));
    DoublePrecisionBiquad precise;
    precise.setCoefficients (c);

    // States of the long-double reference, a transposed direct form II section, carried across
    // blocks.
    long double s1 = 0, s2 = 0;
    float worstSingle = 0.0f, worstPrecise = 0.0f;
    juce::Random random (1);
    constexpr int blockSize = 256;

    for (int block = 0; block < 400; ++block)
    {
        // Both filters work in place, so the float filter gets its own copy of the same input.
        float samples[blockSize], copy[blockSize];
        for (int i = 0; i < blockSize; ++i)
            samples[i] = copy[i] = programme (random, block * blockSize + i);

        single.processSamples (copy, blockSize);
        float reference[blockSize];
        for (int i = 0; i < blockSize; ++i)
        {
            const long double in = samples[i];
            const long double out = c.b0 * in + s1;
            // Rounding the reference to float means each error counts only what the filter adds
            // before its last rounding.
            reference[i] = (float)out;
            s1 = c.b1 * in - c.a1 * out + s2;
            s2 = c.b2 * in - c.a2 * out;
        }
        precise.processSamples (samples, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            worstSingle = std::max (worstSingle, std::abs (copy[i] - reference[i]));
            worstPrecise = std::max (worstPrecise, std::abs (samples[i] - reference[i]));
        }
    }

    EXPECT_GT (worstSingle, 1.0e-5f);
    EXPECT_LT (worstPrecise, 1.0e-6f);
}

TEST (DoublePrecisionBiquad, DecaysToExactSilence)
{
    DoublePrecisionBiquad filter;
    filter.setCoefficients (lowShelf());
    float samples[512];
    std::fill (std::begin (samples), std::end (samples), 0.5f);
    filter.processSamples (samples, 512);

    // About 21 seconds of silence at 48 kHz; any residue left in the states, denormal or not,
    // fails the exact check below.
    for (int block = 0; block < 2000; ++block)
    {
        std::fill (std::begin (samples), std::end (samples), 0.0f);
        filter.processSamples (samples, 512);
    }

    for (const auto sample : samples)
        ASSERT_EQ (sample, 0.0f);
}
