#include "dsp/strip/SectionFade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
const int fadeLength = (int)std::floor (Crossfades::seconds * sampleRate);

// The section under the fade: turns a channel upside down where it runs.
void runSection (const SectionFade::Stretch& stretch)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < stretch.lengths[c]; ++i)
            stretch.channels[c][i] = -stretch.channels[c][i];
}
} // namespace

TEST (SectionFade, AtRestASectionRunsOnAllOfAChannelOrNone)
{
    SectionFade fade;
    fade.prepare (sampleRate, 256);
    fade.jumpToTargets (0.0f, 1.0f);

    std::vector<float> a (256, 0.5f), b (256, 0.25f);
    const auto stretch = fade.begin (a.data(), b.data(), 256);
    EXPECT_EQ (stretch.lengths[0], 256);
    EXPECT_EQ (stretch.lengths[1], 0);
    EXPECT_FALSE (stretch.moving[0] || stretch.moving[1]);

    runSection (stretch);
    fade.end (stretch);
    EXPECT_EQ (a[100], -0.5f);
    EXPECT_EQ (b[100], 0.25f);
}

// Bypassing: the section runs until the fade stands at 1, and its output is blended with the
// channel as it came in, sample by sample as the fade moves; after that the channel passes.
TEST (SectionFade, WhileItMovesTheDryCopyIsBlendedBackIn)
{
    SectionFade fade;
    const int n = fadeLength + 100;
    fade.prepare (sampleRate, n);
    fade.jumpToTargets (0.0f, 0.0f);
    fade.setTargets (1.0f, 0.0f);

    std::vector<float> a ((size_t)n), b ((size_t)n, 0.25f);
    for (int i = 0; i < n; ++i)
        a[(size_t)i] = std::sin (0.01f * (float)i);
    const auto input = a;

    const auto stretch = fade.begin (a.data(), b.data(), n);
    ASSERT_TRUE (stretch.moving[0]);
    EXPECT_FALSE (stretch.moving[1]);
    EXPECT_EQ (stretch.lengths[0], fadeLength - 1);
    EXPECT_EQ (stretch.lengths[1], n);

    runSection (stretch);
    fade.end (stretch);
    for (int i = 0; i < n; ++i)
    {
        const auto dry = input[(size_t)i];
        const auto ramp = juce::jmin (1.0f, (float)(i + 1) / (float)fadeLength);
        ASSERT_NEAR (a[(size_t)i], ramp * dry - (1.0f - ramp) * dry, 1.0e-5f) << i;
    }
    EXPECT_EQ (b[10], -0.25f);

    // At rest, bypassed: nothing runs.
    const auto after = fade.begin (a.data(), b.data(), 10);
    EXPECT_EQ (after.lengths[0], 0);
}
