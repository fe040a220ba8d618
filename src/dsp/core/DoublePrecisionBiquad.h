#pragma once

#include "dsp/core/BiquadKernel.h"

// A second-order section with its state and arithmetic in the given precision, run a block at a
// time. In double the state no longer turns each rounding into noise at low corner frequencies,
// where the poles sit next to z = 1 and amplify it (a 20 Hz shelf in float adds noise around
// -75 dBFS and changes its output by 1e-4 when its input changes by one least significant bit).
template <typename T>
class TransposedBiquad
{
public:
    // In double the section runs the design's own coefficients; in float they are rounded, which
    // only sections well above the bottom of the range can afford.
    void setCoefficients (const BiquadDesign& design) noexcept
    {
        coefficients = BiquadCoefficients<T>::fromDesign (design);
    }

    void reset() noexcept { state = {}; }

    // The state is never snapped to zero at the end, unlike the framework's filters after every
    // block: the output then does not depend on how the signal was cut into blocks. A decaying
    // tail goes on into flush-to-zero's range.
    void processSamples (float* samples, int numSamples) noexcept
    {
        auto s = state;
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float)biquadStep (coefficients, s, (T)samples[i]);
        state = s;
    }

    // Open, so that sections can be run side by side in the lanes of a register.
    BiquadCoefficients<T> coefficients = BiquadCoefficients<T>::identity();
    BiquadState<T> state;
};

using DoublePrecisionBiquad = TransposedBiquad<double>;
using SinglePrecisionBiquad = TransposedBiquad<float>;
