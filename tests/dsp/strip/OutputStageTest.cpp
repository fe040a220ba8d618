#include "dsp/strip/OutputStage.h"

#include "dsp/strip/PanLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
const int fadeLength = (int)std::floor (Crossfades::seconds * sampleRate);

// Channel 0 to the left output alone, channel 1 to the right alone (L-R mode, pans at the sides).
TickValues hardPans()
{
    TickValues values;
    values.toLeft[0] = 1.0f;
    values.toRight[0] = 0.0f;
    values.toLeft[1] = 0.0f;
    values.toRight[1] = 1.0f;
    return values;
}
} // namespace

// Channel 1 is bypassed while channel 0's solo has it silent. Its bypass fade must wait: when the
// solo is released the channel fades in with the bypass fading at the same pace, instead of
// coming back already bypassed.
TEST (OutputStage, AChannelsBypassFadeWaitsWhileASoloSilencesIt)
{
    OutputStage output;
    const int n = 4 * fadeLength;
    output.prepare (sampleRate, n);
    output.jumpToTargets (0.0f, 0.0f, 1.0f, 0.0f);
    output.setTargets (0.0f, 1.0f, 1.0f, 0.0f);

    // Processed signal silent, channel 1's input (its dry copy) at 1.
    std::vector<float> left ((size_t)n, 0.0f), right ((size_t)n, 0.0f);
    ASSERT_TRUE (output.beginPortion (true, false));
    std::fill (output.getInput (1), output.getInput (1) + n, 1.0f);
    OutputStage::Levels levels;
    output.process (left.data(), right.data(), 0, n, hardPans(), false, levels);
    EXPECT_EQ (output.getFades().bypass[1].getCurrentValue(), 0.0f) << "the fade waited";
    EXPECT_EQ (levels.right, 0.0f);

    // The solo is released: solo gain and bypass fade move together, so the right output is
    // the square of the solo gain until both stand at 1.
    output.setTargets (0.0f, 1.0f, 1.0f, 1.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    ASSERT_TRUE (output.beginPortion (true, false));
    std::fill (output.getInput (1), output.getInput (1) + n, 1.0f);
    output.process (left.data(), right.data(), 0, n, hardPans(), false, levels);
    for (int i = 0; i < n; ++i)
    {
        const auto gain = juce::jmin (1.0f, (float)(i + 1) / (float)fadeLength);
        ASSERT_NEAR (right[(size_t)i], gain * gain, 1.0e-5f) << i;
    }
}

// With both channel bypasses at rest the output is the pan law's decode, whole registers at a
// time and sample by sample for the rest; the Mid and Side taps read alike in both modes.
TEST (OutputStage, PanDecodeAndLevelsAsThePanLawHasThem)
{
    const int n = 203;
    for (const bool midSide : { true, false })
    {
        OutputStage output;
        output.prepare (sampleRate, n);
        output.jumpToTargets (0.0f, 0.0f, 1.0f, 1.0f);
        output.beginPortion (true, false);

        std::vector<float> a ((size_t)n), b ((size_t)n);
        juce::Random random (5);
        for (int i = 0; i < n; ++i)
        {
            a[(size_t)i] = random.nextFloat() - 0.5f;
            b[(size_t)i] = random.nextFloat() - 0.5f;
        }
        const auto x0 = a, x1 = b;

        const auto shares =
            midSide ? PanLaw::panMidSide (1.0f, 1.0f, 30.0f, -60.0f) : PanLaw::panLeftRight (1.0f, 1.0f, -80.0f, 20.0f);
        TickValues values;
        values.outputGain[0] = 0.5f;
        values.toLeft[0] = shares.channel0Left;
        values.toRight[0] = shares.channel0Right;
        values.toLeft[1] = shares.channel1Left;
        values.toRight[1] = shares.channel1Right;

        OutputStage::Levels levels;
        output.process (a.data(), b.data(), 0, n, values, midSide, levels);

        OutputStage::Levels expected;
        for (int i = 0; i < n; ++i)
        {
            const auto m = 0.5f * x0[(size_t)i], s = x1[(size_t)i];
            expected.mid = juce::jmax (expected.mid, midSide ? m : 0.5f * (m + s));
            expected.side = juce::jmax (expected.side, midSide ? s : 0.5f * (m - s));
            const auto out = PanLaw::decode ({ m * shares.channel0Left, m * shares.channel0Right,
                                               s * shares.channel1Left, s * shares.channel1Right },
                                             midSide);
            ASSERT_NEAR (a[(size_t)i], out.left, 1.0e-6f) << i;
            ASSERT_NEAR (b[(size_t)i], out.right, 1.0e-6f) << i;
            expected.left = juce::jmax (expected.left, out.left);
            expected.right = juce::jmax (expected.right, out.right);
        }

        EXPECT_NEAR (levels.mid, expected.mid, 1.0e-6f);
        EXPECT_NEAR (levels.side, expected.side, 1.0e-6f);
        EXPECT_NEAR (levels.left, expected.left, 1.0e-6f);
        EXPECT_NEAR (levels.right, expected.right, 1.0e-6f);
    }
}
