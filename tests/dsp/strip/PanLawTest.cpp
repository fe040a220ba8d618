/*
 * Checks the pan law against hand-worked outputs: a table runs input pairs through encode, pan and
 * decode in either mode, and a sweep checks each M-S contribution's gains directly.
 */
#include "dsp/strip/PanLaw.h"

#include <gtest/gtest.h>

namespace
{
// The whole path around the pan: encode in M-S mode, pan, decode.
PanLaw::StereoSample panAndDecode (bool midSideMode, float left, float right, float pan0, float pan1)
{
    // Mid and Side are half the sum and half the difference, so with both pans centred the decode
    // gives back the input.
    if (midSideMode)
        return PanLaw::decode (PanLaw::panMidSide (0.5f * (left + right), 0.5f * (left - right), pan0, pan1), true);

    return PanLaw::decode (PanLaw::panLeftRight (left, right, pan0, pan1), false);
}
} // namespace

TEST (PanLaw, OutputPairs)
{
    struct Case
    {
        const char* name;
        bool midSide;
        float left, right, pan0, pan1, expectedLeft, expectedRight;
    };

    // Traced: in the Mid-fully-right case, L=R=1 gives Mid 1 and Side 0, and a pan of 100 scales
    // the Mid's left contribution to 1 - 100/100 = 0.
    const Case cases[] = {
        { "M-S, centred pans restore the input", true, 0.3f, -0.7f, 0.0f, 0.0f, 0.3f, -0.7f },
        { "M-S, Mid fully right", true, 1.0f, 1.0f, 100.0f, 0.0f, 0.0f, 1.0f },
        { "M-S, Mid fully left", true, 1.0f, 1.0f, -100.0f, 0.0f, 1.0f, 0.0f },
        { "M-S, Side half left", true, 1.0f, -1.0f, 0.0f, -50.0f, 1.0f, -0.5f },
        { "M-S, Side half right", true, 1.0f, -1.0f, 0.0f, 50.0f, 0.5f, -1.0f },
        { "L-R, defaults keep each side", false, 0.3f, -0.7f, -100.0f, 100.0f, 0.3f, -0.7f },
        { "L-R, left input half across", false, 1.0f, 0.0f, -50.0f, 100.0f, 0.5f, 0.5f },
        { "L-R, both at 0 swap the channels", false, 1.0f, 0.25f, 0.0f, 0.0f, 0.25f, 1.0f },
        { "L-R, right input a quarter across", false, 0.0f, 1.0f, -100.0f, 75.0f, 0.25f, 0.75f },
    };

    for (const auto& c : cases)
    {
        const auto output = panAndDecode (c.midSide, c.left, c.right, c.pan0, c.pan1);
        EXPECT_FLOAT_EQ (output.left, c.expectedLeft) << c.name;
        EXPECT_FLOAT_EQ (output.right, c.expectedRight) << c.name;
    }
}

TEST (PanLaw, MidSideContributionsOnlyEverAttenuateTheFarSide)
{
    // Steps of 12.5 are exact in float, so the loop lands on 100 exactly and covers 17 pans.
    for (float pan = -100.0f; pan <= 100.0f; pan += 12.5f)
    {
        // Side gets the opposite pan, so its expectations swap the comparisons: at pan 50,
        // channel1Right is -4 * 0.5 = -2 and channel1Left stays -4.
        const auto c = PanLaw::panMidSide (2.0f, -4.0f, pan, -pan);
        const float nearGain = 1.0f, farGain = 1.0f - std::abs (pan) / 100.0f;

        EXPECT_FLOAT_EQ (c.channel0Left, 2.0f * (pan > 0.0f ? farGain : nearGain)) << pan;
        EXPECT_FLOAT_EQ (c.channel0Right, 2.0f * (pan < 0.0f ? farGain : nearGain)) << pan;
        EXPECT_FLOAT_EQ (c.channel1Left, -4.0f * (pan < 0.0f ? farGain : nearGain)) << pan;
        EXPECT_FLOAT_EQ (c.channel1Right, -4.0f * (pan > 0.0f ? farGain : nearGain)) << pan;
    }
}
