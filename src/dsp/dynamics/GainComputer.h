#pragma once

#include "dsp/core/SimdSupport.h"

// The compressor's gain computer, written once for every sample type: the gain for a detector
// level, given a threshold, a ratio and a soft knee. The compressor works it in base-2 logarithms
// of the envelope on registers, the compressor graph and the meters in decibels on plain numbers;
// the curve is the same, only its units differ.
//
// Below the knee (threshold - width / 2) the gain is 0; above it the ratio's line,
// -(level - threshold) (1 - 1 / ratio); inside it the parabola that joins the two with matching
// slopes, -(1 - 1 / ratio) (level - threshold + width / 2)^2 / (2 width), so the static curve is
// smooth and never falls as the level rises, whatever the ratio.
namespace GainComputer
{
template <typename T>
struct Curve
{
    T threshold, halfKnee, slope, kneeFactor; // kneeFactor: slope / (2 width), 0 without a knee

    // A curve given in decibels, in units of decibelsPerUnit decibels (1 for decibels), worked out
    // in T's own arithmetic. Registers take their lanes from such curves.
    static Curve from (T thresholdDb, T ratio, T kneeWidthDb, T decibelsPerUnit = T (1)) noexcept
    {
        const T slope = T (1) - T (1) / ratio;
        return { thresholdDb / decibelsPerUnit, kneeWidthDb * T (0.5) / decibelsPerUnit, slope,
                 kneeWidthDb > T (0) ? slope * decibelsPerUnit / (T (2) * kneeWidthDb) : T (0) };
    }
};

// The gain at a level, in the level's units: 0 or below.
template <typename T>
inline T gainAt (T level, const Curve<T>& curve) noexcept
{
    const T overshoot = level - curve.threshold;
    const T intoKnee = overshoot + curve.halfKnee;
    const T inKnee = T (0) - curve.kneeFactor * intoKnee * intoKnee;
    const T aboveKnee = T (0) - curve.slope * overshoot;
    const T beyondStart = SimdSupport::select (overshoot < curve.halfKnee, inKnee, aboveKnee);
    return SimdSupport::select (overshoot > T (0) - curve.halfKnee, beyondStart, T (0));
}
} // namespace GainComputer
