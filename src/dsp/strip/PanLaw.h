#pragma once

#include <cmath>

// The pan stage: each processing channel's sample becomes a left and a right contribution, which
// the channel bypass may still blend before decode() forms the output pair. The law is linear in
// amplitude and only ever attenuates the far side.
namespace PanLaw
{
struct Contributions
{
    float channel0Left = 0.0f;
    float channel0Right = 0.0f;
    float channel1Left = 0.0f;
    float channel1Right = 0.0f;
};

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// A Mid or Side sample with its pan (-100 to 100): panning right fades its left contribution and
// panning left its right one, both reaching silence at the end of the range. The share is a
// quotient, not a product with 0.01: a compiler that fuses 1 - pan * 0.01 into one multiply-add
// (FMA) would round 100 * 0.01 no more and leave -2.2e-8 at full pan.
inline void panMidSideChannel (float sample, float pan, float& left, float& right) noexcept
{
    left = pan > 0.0f ? sample * (1.0f - pan / 100.0f) : sample;
    right = pan < 0.0f ? sample * (1.0f + pan / 100.0f) : sample;
}

// M-S mode: mid and side samples with "paramMidPan" and "paramSidePan" (-100 to 100).
inline Contributions panMidSide (float mid, float side, float midPan, float sidePan) noexcept
{
    Contributions c;
    panMidSideChannel (mid, midPan, c.channel0Left, c.channel0Right);
    panMidSideChannel (side, sidePan, c.channel1Left, c.channel1Right);
    return c;
}

// L-R mode: "paramLeftPan" (-100 to 0) moves the left input from the left output (-100) across to
// the right one (0); "paramRightPan" (0 to 100) does the mirror for the right input.
inline Contributions panLeftRight (float left, float right, float leftPan, float rightPan) noexcept
{
    const float leftShare = std::abs (leftPan) / 100.0f;
    const float rightShare = rightPan / 100.0f;
    return { leftShare * left, (1.0f - leftShare) * left, (1.0f - rightShare) * right, rightShare * right };
}

// Output pair: the side contribution is subtracted on the right in M-S mode (M - S), added in
// L-R mode. Written once for a sample and for a register of samples.
template <typename T>
inline void decode (T channel0Left, T channel0Right, T channel1Left, T channel1Right, bool midSideMode, T& left,
                    T& right) noexcept
{
    left = channel0Left + channel1Left;
    right = midSideMode ? channel0Right - channel1Right : channel0Right + channel1Right;
}

inline StereoSample decode (const Contributions& c, bool midSideMode) noexcept
{
    StereoSample out;
    decode (c.channel0Left, c.channel0Right, c.channel1Left, c.channel1Right, midSideMode, out.left, out.right);
    return out;
}
} // namespace PanLaw
