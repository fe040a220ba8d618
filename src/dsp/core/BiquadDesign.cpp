#include "dsp/core/BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Divided by a0 rather than multiplied by its reciprocal: a peak or shelf at 0 dB, whose b0 and
// a0 are the same number, then comes out exactly as the identity.
BiquadDesign normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// The shelves and the peak are designed from the angle of their frequency, held at 2 Hz or above,
// and from A, the square root of the gain factor.
double angleOf (double frequency, double sampleRate) noexcept
{
    return 2.0 * pi * std::max (frequency, 2.0) / sampleRate;
}

double amplitudeOf (double gainFactor) noexcept { return std::max (0.0, std::sqrt (gainFactor)); }
} // namespace

BiquadDesign BiquadDesign::highPass (double sampleRate, double frequency, double q) noexcept
{
    const auto n = std::tan (pi * frequency / sampleRate);
    const auto nSquared = n * n;
    const auto c1 = 1.0 / (1.0 + 1.0 / q * n + nSquared);
    return { c1, c1 * -2.0, c1, c1 * 2.0 * (nSquared - 1.0), c1 * (1.0 - 1.0 / q * n + nSquared) };
}

BiquadDesign BiquadDesign::lowPass (double sampleRate, double frequency, double q) noexcept
{
    const auto n = 1.0 / std::tan (pi * frequency / sampleRate);
    const auto nSquared = n * n;
    const auto c1 = 1.0 / (1.0 + 1.0 / q * n + nSquared);
    return { c1, c1 * 2.0, c1, c1 * 2.0 * (1.0 - nSquared), c1 * (1.0 - 1.0 / q * n + nSquared) };
}

BiquadDesign BiquadDesign::lowShelf (double sampleRate, double frequency, double q, double gainFactor) noexcept
{
    const auto a = amplitudeOf (gainFactor);
    const auto aMinus1 = a - 1.0;
    const auto aPlus1 = a + 1.0;
    const auto omega = angleOf (frequency, sampleRate);
    const auto cosine = std::cos (omega);
    const auto beta = std::sin (omega) * std::sqrt (a) / q;
    const auto aMinus1TimesCosine = aMinus1 * cosine;

    return normalised (a * (aPlus1 - aMinus1TimesCosine + beta), a * 2.0 * (aMinus1 - aPlus1 * cosine),
                       a * (aPlus1 - aMinus1TimesCosine - beta), aPlus1 + aMinus1TimesCosine + beta,
                       -2.0 * (aMinus1 + aPlus1 * cosine), aPlus1 + aMinus1TimesCosine - beta);
}

BiquadDesign BiquadDesign::highShelf (double sampleRate, double frequency, double q, double gainFactor) noexcept
{
    const auto a = amplitudeOf (gainFactor);
    const auto aMinus1 = a - 1.0;
    const auto aPlus1 = a + 1.0;
    const auto omega = angleOf (frequency, sampleRate);
    const auto cosine = std::cos (omega);
    const auto beta = std::sin (omega) * std::sqrt (a) / q;
    const auto aMinus1TimesCosine = aMinus1 * cosine;

    return normalised (a * (aPlus1 + aMinus1TimesCosine + beta), a * -2.0 * (aMinus1 + aPlus1 * cosine),
                       a * (aPlus1 + aMinus1TimesCosine - beta), aPlus1 - aMinus1TimesCosine + beta,
                       2.0 * (aMinus1 - aPlus1 * cosine), aPlus1 - aMinus1TimesCosine - beta);
}

BiquadDesign BiquadDesign::peak (double sampleRate, double frequency, double q, double gainFactor) noexcept
{
    const auto a = amplitudeOf (gainFactor);
    const auto omega = angleOf (frequency, sampleRate);
    const auto alpha = 0.5 * std::sin (omega) / q;
    const auto c2 = -2.0 * std::cos (omega);
    const auto alphaTimesA = alpha * a;
    const auto alphaOverA = alpha / a;

    return normalised (1.0 + alphaTimesA, c2, 1.0 - alphaTimesA, 1.0 + alphaOverA, c2, 1.0 - alphaOverA);
}

double BiquadDesign::limitBelowNyquist (double frequency, double sampleRate) noexcept
{
    return std::min (frequency, maximumFrequencyRatio * sampleRate);
}

double BiquadDesign::magnitudeAt (double frequency, double sampleRate) const noexcept
{
    // c0 e^jw + c1 + c2 e^-jw, whose magnitude is that of c0 + c1 z^-1 + c2 z^-2, split into its
    // real part (c0 + c1 + c2) - 2 phi (c0 + c2), with phi = sin^2 (w / 2), and its imaginary part
    // (c0 - c2) sin w. Near 0 Hz, where a low section's terms nearly cancel, neither part loses more
    // digits than the sections' own sums do; squaring the whole response first would lose half of
    // them at the peak of a narrow low band.
    const auto half = pi * frequency / sampleRate;
    const auto phi = std::sin (half) * std::sin (half);
    const auto sine = std::sin (2.0 * half);
    const auto magnitude = [phi, sine] (double c0, double c1, double c2)
    { return std::hypot ((c0 + c2 + c1) - 2.0 * phi * (c0 + c2), (c0 - c2) * sine); };

    return magnitude (b0, b1, b2) / magnitude (1.0, a1, a2);
}
