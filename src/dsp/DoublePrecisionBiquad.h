#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A second-order section with the framework's float design and the same direct form II transposed
// steps, but with its state (and the arithmetic) in double precision. At low corner frequencies the
// poles sit next to z = 1, and single-precision state turns each rounding into noise that the
// poles amplify: a 20 Hz shelf in float adds noise and distortion around -75 dBFS and changes its
// output by 1e-4 when its input changes by one least significant bit.
class DoublePrecisionBiquad
{
public:
    // The coefficients are the float ones of the design, widened: the response stays exactly the
    // designed one, only the rounding noise goes.
    void setCoefficients (const juce::IIRCoefficients& coefficients) noexcept
    {
        for (int i = 0; i < 5; ++i)
            c[i] = (double)coefficients.coefficients[i];
    }

    // The design in use, as the float coefficients it was given.
    juce::IIRCoefficients getCoefficients() const noexcept
    {
        juce::IIRCoefficients design;
        for (int i = 0; i < 5; ++i)
            design.coefficients[i] = (float)c[i];
        return design;
    }

    void reset() noexcept { v1 = v2 = 0.0; }

    // One sample; an output whose magnitude is not above 1e-8 becomes exactly 0, as the EQ bands'
    // outputs always have.
    float processSingleSample (float input) noexcept
    {
        const auto in = (double)input;
        auto out = c[0] * in + v1;
        if (!(out < -1.0e-8 || out > 1.0e-8))
            out = 0.0;
        v1 = c[1] * in - c[3] * out + v2;
        v2 = c[2] * in - c[4] * out;
        return (float)out;
    }

    void processSamples (float* samples, int numSamples) noexcept
    {
        auto s1 = v1, s2 = v2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto in = (double)samples[i];
            const auto out = c[0] * in + s1;
            samples[i] = (float)out;
            s1 = c[1] * in - c[3] * out + s2;
            s2 = c[2] * in - c[4] * out;
        }

        // As the framework's filters do at the end of a block: a state that has decayed to nothing
        // (or is not a number) becomes exactly nothing.
        v1 = s1 < -1.0e-8 || s1 > 1.0e-8 ? s1 : 0.0;
        v2 = s2 < -1.0e-8 || s2 > 1.0e-8 ? s2 : 0.0;
    }

private:
    double c[5]{};
    double v1 = 0.0, v2 = 0.0;
};
