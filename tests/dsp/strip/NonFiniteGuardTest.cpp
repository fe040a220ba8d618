/*
 * Tests NonFiniteGuard in two ways. isFinite must report any NaN or infinity in either channel,
 * and with a null second channel it looks at the first alone. The guard also notes the OutputStage
 * and GlobalBypass state before a pass. After that pass turns out non-finite, rewind puts that
 * state back, silences the processed buffers and zeroes the bad samples in the dry copies.
 */
#include "dsp/strip/NonFiniteGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST (NonFiniteGuard, FindsNaNAndInfinityAnywhereInEitherChannel)
{
    const float poisons[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    // The lengths include ones that are and are not multiples of four, so the scan is checked at
    // every position up to each length.
    for (const int n : { 1, 3, 4, 5, 8, 13, 64 })
    {
        // The largest finite floats are finite.
        std::vector<float> a ((size_t)n, std::numeric_limits<float>::max()), b ((size_t)n, -3.0e38f);
        ASSERT_TRUE (NonFiniteGuard::isFinite (a.data(), b.data(), n)) << n;

        for (int i = 0; i < n; ++i)
            for (const auto poison : poisons)
                for (int channel = 0; channel < 2; ++channel)
                {
                    // Each poison goes into each index of each channel in turn; restoring the
                    // sample afterwards lets the next case start from all-finite buffers.
                    auto& poisoned = channel == 0 ? a : b;
                    const auto kept = poisoned[(size_t)i];
                    poisoned[(size_t)i] = poison;
                    EXPECT_FALSE (NonFiniteGuard::isFinite (a.data(), b.data(), n)) << n << ", " << i;
                    // A mono bus has no second channel to look at.
                    EXPECT_EQ (NonFiniteGuard::isFinite (a.data(), nullptr, n), channel == 1);
                    poisoned[(size_t)i] = kept;
                }
    }
}

// What the output passes moved and measured is put back, the processed signal is silent and the
// dry copies are finite, so mixing the outputs again passes the input.
TEST (NonFiniteGuard, RewindingPutsTheOutputsBackAsTheyStoodWithFiniteDryCopies)
{
    constexpr int n = 256;
    OutputStage output;
    GlobalBypass bypass;
    output.prepare (48000.0, n);
    bypass.prepare (48000.0, 16, n);
    // Starting at rest and then setting new targets makes the fades move during the pass, so there
    // is a change for rewind to undo.
    output.jumpToTargets (0.0f, 0.0f, 1.0f, 1.0f);
    output.setTargets (1.0f, 0.0f, 1.0f, 0.0f);
    bypass.jumpToTarget (0.0f);
    bypass.setTarget (1.0f);

    std::vector<float> a ((size_t)n, 0.25f), b ((size_t)n, 0.25f);
    // The NaN enters before takeInput and the copy into the output stage, so both dry copies carry
    // it at index 7.
    a[7] = std::numeric_limits<float>::quiet_NaN();
    bypass.takeInput (a.data(), b.data(), n, 0);
    output.beginPortion (true, false);
    std::copy (a.begin(), a.end(), output.getInput (0));

    OutputStage::Levels levels;
    levels.mid = 0.125f;
    NonFiniteGuard guard;
    // This snapshot must come before process; rewind returns to it.
    guard.noteOutputState (output, bypass, levels);
    output.process (a.data(), b.data(), 0, n, TickValues(), true, levels);
    bypass.blend (a.data(), b.data(), n);
    ASSERT_FALSE (NonFiniteGuard::isFinite (a.data(), b.data(), n));
    ASSERT_GT (output.getFades().bypass[0].getCurrentValue(), 0.0f);

    guard.rewind (output, bypass, levels, a.data(), b.data(), n);
    EXPECT_EQ (output.getFades().bypass[0].getCurrentValue(), 0.0f);
    EXPECT_EQ (output.getFades().solo[1].getCurrentValue(), 1.0f);
    EXPECT_EQ (bypass.getFade().getCurrentValue(), 0.0f);
    EXPECT_EQ (levels.mid, 0.125f);
    EXPECT_EQ (a[100], 0.0f);
    EXPECT_EQ (output.getInput (0)[7], 0.0f);
    // Only the poisoned sample is zeroed; its finite neighbours keep their value.
    EXPECT_EQ (output.getInput (0)[8], 0.25f);
    EXPECT_EQ (bypass.getDelayedInput (0)[7], 0.0f);

    // Run again from the rewound state, the pass now gives finite output.
    output.process (a.data(), b.data(), 0, n, TickValues(), true, levels);
    bypass.blend (a.data(), b.data(), n);
    EXPECT_TRUE (NonFiniteGuard::isFinite (a.data(), b.data(), n));
}
