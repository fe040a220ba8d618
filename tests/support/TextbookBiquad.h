#pragma once

#include <cmath>
#include <complex>

// The second-order sections of the audio EQ cookbook (R. Bristow-Johnson), in long double straight
// from its formulas, and their response evaluated in long double: the independent reference the
// signal path's designs and measured responses are held to. Nothing here calls the code under
// test.
namespace TextbookBiquad
{
enum class Kind
{
    highPass,
    lowShelf,
    peak,
    highShelf,
    lowPass
};

struct Section
{
    long double b0, b1, b2, a0, a1, a2;
};

inline constexpr long double pi = 3.141592653589793238462643383279502884L;

// w0 = 2 pi f0 / fs, alpha = sin w0 / 2Q, A = 10^(gain / 40): a peak or shelf of +12 dB lifts by
// 12 dB; the pass filters ignore the gain.
inline Section design (Kind kind, long double sampleRate, long double frequency, long double q, long double gainDb)
{
    const auto w0 = 2.0L * pi * frequency / sampleRate;
    const auto cs = std::cos (w0);
    const auto alpha = std::sin (w0) / (2.0L * q);
    const auto a = std::pow (10.0L, gainDb / 40.0L);
    const auto shelfTerm = 2.0L * std::sqrt (a) * alpha;

    switch (kind)
    {
        case Kind::lowPass:
            return { (1.0L - cs) / 2.0L, 1.0L - cs, (1.0L - cs) / 2.0L, 1.0L + alpha, -2.0L * cs, 1.0L - alpha };
        case Kind::highPass:
            return { (1.0L + cs) / 2.0L, -(1.0L + cs), (1.0L + cs) / 2.0L, 1.0L + alpha, -2.0L * cs, 1.0L - alpha };
        case Kind::peak:
            return { 1.0L + alpha * a, -2.0L * cs, 1.0L - alpha * a, 1.0L + alpha / a, -2.0L * cs, 1.0L - alpha / a };
        case Kind::lowShelf:
            return { a * ((a + 1.0L) - (a - 1.0L) * cs + shelfTerm), 2.0L * a * ((a - 1.0L) - (a + 1.0L) * cs),
                     a * ((a + 1.0L) - (a - 1.0L) * cs - shelfTerm), (a + 1.0L) + (a - 1.0L) * cs + shelfTerm,
                     -2.0L * ((a - 1.0L) + (a + 1.0L) * cs),         (a + 1.0L) + (a - 1.0L) * cs - shelfTerm };
        case Kind::highShelf:
            return { a * ((a + 1.0L) + (a - 1.0L) * cs + shelfTerm), -2.0L * a * ((a - 1.0L) + (a + 1.0L) * cs),
                     a * ((a + 1.0L) + (a - 1.0L) * cs - shelfTerm), (a + 1.0L) - (a - 1.0L) * cs + shelfTerm,
                     2.0L * ((a - 1.0L) - (a + 1.0L) * cs),          (a + 1.0L) - (a - 1.0L) * cs - shelfTerm };
    }
    return { 1.0L, 0.0L, 0.0L, 1.0L, 0.0L, 0.0L };
}

// |H (e^jw)| at a frequency, in long double complex arithmetic.
inline long double magnitude (const Section& s, long double sampleRate, long double frequency)
{
    const auto zInverse = std::polar (1.0L, -2.0L * pi * frequency / sampleRate);
    const auto numerator = s.b0 + zInverse * (s.b1 + zInverse * s.b2);
    const auto denominator = s.a0 + zInverse * (s.a1 + zInverse * s.a2);
    return std::abs (numerator / denominator);
}

inline double magnitudeDb (const Section& s, long double sampleRate, long double frequency)
{
    return (double)(20.0L * std::log10 (magnitude (s, sampleRate, frequency)));
}

// The same for coefficients from elsewhere (b0, b1, b2, a1, a2 divided by a0), evaluated in long
// double so that the comparison adds no error of its own.
inline double magnitudeDb (double b0, double b1, double b2, double a1, double a2, long double sampleRate,
                           long double frequency)
{
    return magnitudeDb (Section{ b0, b1, b2, 1.0L, a1, a2 }, sampleRate, frequency);
}
} // namespace TextbookBiquad
