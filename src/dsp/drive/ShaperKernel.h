#pragma once

#include "dsp/core/SimdSupport.h"

// The drive stage's shaper, written once for every sample type: y = P (d x) / P (d) (1 - c), with
// P the rational tanh of juce::dsp::FastMathApproximations::tanh, d the drive and c the level
// compensation (d / 5 x 0.66, at most 0.66). The division by P (d) brings a full-scale input out
// at full scale before the compensation; at the smallest drive the shaper is transparent.
namespace Shaper
{
// P works with the seventh power of its argument, which overflows single precision beyond about
// 3e5 and would leave the stage's filters NaN for good. Arguments are limited to 1e5, where the
// curve has long settled into its slow linear growth: only samples some 100 dB above full scale at
// the highest drive ever reach the limit. A NaN stays a NaN.
inline constexpr float maximumArgument = 1.0e5f;

// P's numerator and denominator.
template <typename T>
inline void rationalTanhTerms (T u, T& numerator, T& denominator) noexcept
{
    const T u2 = u * u;
    numerator = u * (T (135135.0f) + u2 * (T (17325.0f) + u2 * (T (378.0f) + u2)));
    denominator = T (135135.0f) + u2 * (T (62370.0f) + u2 * (T (3150.0f) + T (28.0f) * u2));
}

// What a drive makes of the curve: the drive and (1 - c) / P (d), worked out once per drive.
template <typename T>
struct Terms
{
    T drive, scale;
};

// The level compensation 1 - c.
inline float levelCompensation (float drive) noexcept { return 1.0f - SimdSupport::min (0.66f, drive / 5.0f * 0.66f); }

template <typename T>
inline T rationalTanh (T u) noexcept
{
    T numerator, denominator;
    rationalTanhTerms (u, numerator, denominator);
    return numerator / denominator;
}

inline Terms<float> termsFor (float drive) noexcept
{
    return { drive, levelCompensation (drive) / rationalTanh (drive) };
}

// One division per sample: P's numerator times (1 - c) / P (d), over P's denominator.
template <typename T>
inline T shape (T x, const Terms<T>& terms) noexcept
{
    const T u = SimdSupport::min (T (maximumArgument), SimdSupport::max (T (-maximumArgument), terms.drive * x));
    T numerator, denominator;
    rationalTanhTerms (u, numerator, denominator);
    return numerator * terms.scale / denominator;
}
} // namespace Shaper
