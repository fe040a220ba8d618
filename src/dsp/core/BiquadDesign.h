#pragma once

#include <array>

// The design of every second-order section of the signal path (the EQ bands, the drive stage's
// shelves, the compressor detector's high pass) and of the curves the EQ display draws: the
// bilinear transforms of the analogue high pass, low pass, shelves and peak, prewarped at their
// frequency, computed and kept in double precision down to the coefficients the filters run with.
//
// Single precision is not enough for the coefficients: a low section's a1 and a2 differ from -2
// and 1 by terms of order (2 pi f / fs)^2, which at 25 Hz and 384 kHz is about one float step, so
// rounding them to float moved a 25 Hz Q 8 peak by 16 dB. In double the same section is exact to
// far below what anyone hears, at every rate; at 44.1 and 48 kHz the response is what the float
// designs gave to within their rounding.
//
// The formulas, the prewarping and the clamps are those of the framework's IIRCoefficients
// factories (the shelves and the peak hold their frequency at 2 Hz or above and take A as the
// square root of the gain factor, so a gain of +12 dB is a +12 dB shelf or peak); only their
// precision differs.
struct BiquadDesign
{
    // b0, b1, b2, a1, a2, already divided by a0.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    static BiquadDesign highPass (double sampleRate, double frequency, double q) noexcept;
    static BiquadDesign lowPass (double sampleRate, double frequency, double q) noexcept;
    static BiquadDesign lowShelf (double sampleRate, double frequency, double q, double gainFactor) noexcept;
    static BiquadDesign highShelf (double sampleRate, double frequency, double q, double gainFactor) noexcept;
    static BiquadDesign peak (double sampleRate, double frequency, double q, double gainFactor) noexcept;

    // Sections are designed at most this fraction of the sample rate, just below half of it:
    // above half the rate the bilinear designs put their poles outside the unit circle, and a
    // 20 kHz band at 32 kHz or 22.05 kHz would blow up.
    static constexpr double maximumFrequencyRatio = 0.49;
    static double limitBelowNyquist (double frequency, double sampleRate) noexcept;

    // The section that passes its input unchanged. A peak or shelf at 0 dB is exactly this
    // section (b0 = 1, b1 = a1, b2 = a2), which a filter at rest can skip.
    static BiquadDesign identity() noexcept { return {}; }
    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == a1 && b2 == a2; }

    // |H (e^jw)| at a frequency: what the section does to a sine there.
    double magnitudeAt (double frequency, double sampleRate) const noexcept;

    std::array<double, 5> toArray() const noexcept { return { b0, b1, b2, a1, a2 }; }

    bool operator== (const BiquadDesign& other) const noexcept { return toArray() == other.toArray(); }
    bool operator!= (const BiquadDesign& other) const noexcept { return !(*this == other); }
};
