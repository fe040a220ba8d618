#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A second-order section in direct form II transposed with the framework's float design and its
// steps, its state (and arithmetic) in the given precision. In float it is the framework's
// IIRFilter step for step; in double the state no longer turns each rounding into noise at low
// corner frequencies, where the poles sit next to z = 1 and amplify it (a 20 Hz shelf in float adds
// noise around -75 dBFS and changes its output by 1e-4 when its input changes by one least
// significant bit).
template <typename State>
class TransposedBiquad
{
public:
    // The coefficients are the float ones of the design, widened: the response is exactly the
    // designed one, only the rounding noise goes.
    void setCoefficients (const juce::IIRCoefficients& coefficients) noexcept
    {
        for (int i = 0; i < 5; ++i)
            c[i] = (State)coefficients.coefficients[i];
    }

    // The design in use, as the float coefficients it was given.
    juce::IIRCoefficients getCoefficients() const noexcept
    {
        juce::IIRCoefficients design;
        for (int i = 0; i < 5; ++i)
            design.coefficients[i] = (float)c[i];
        return design;
    }

    void reset() noexcept { v1 = v2 = 0; }

    // One sample; an output whose magnitude is not above 1e-8 becomes exactly 0, as the EQ bands'
    // outputs always have.
    float processSingleSample (float input) noexcept
    {
        const auto in = (State)input;
        auto out = c[0] * in + v1;
        if (!(out < (State)-1.0e-8 || out > (State)1.0e-8))
            out = 0;
        v1 = c[1] * in - c[3] * out + v2;
        v2 = c[2] * in - c[4] * out;
        return (float)out;
    }

    // The state is never snapped to zero at the end, unlike the framework's filters after every
    // block: the output then does not depend on how the signal was cut into blocks. A decaying
    // tail goes on into flush-to-zero's range.
    void processSamples (float* samples, int numSamples) noexcept
    {
        auto s1 = v1, s2 = v2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto in = (State)samples[i];
            const auto out = c[0] * in + s1;
            samples[i] = (float)out;
            s1 = c[1] * in - c[3] * out + s2;
            s2 = c[2] * in - c[4] * out;
        }

        v1 = s1;
        v2 = s2;
    }

    // For running several sections side by side in SIMD lanes.
    State c[5]{};
    State v1 = 0, v2 = 0;
};

using DoublePrecisionBiquad = TransposedBiquad<double>;
using SinglePrecisionBiquad = TransposedBiquad<float>;
