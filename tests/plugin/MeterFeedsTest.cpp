// What the audio thread hands to the meters: level peaks and goniometer pairs.

#include "plugin/ChainTestSupport.h"

#include <gtest/gtest.h>

using namespace ChainTest;

TEST (MeterFeeds, PeaksHoldTheLargestPositiveSampleUntilRead)
{
    // The Mid and Side peaks are taken before the pan, in both modes of half the sum and half the
    // difference of Left and Right: in M-S mode the channels the strip works on, in L-R mode
    // worked out from the two it works on. With the pans at their defaults both can be recovered
    // from the outputs.
    struct Case
    {
        float mode;
        float level; // a negative constant comes out all negative: its peaks stay at 0
    };

    for (const auto& c : { Case{ 0.0f, 0.0f }, Case{ 1.0f, 0.0f }, Case{ 0.0f, -0.5f } })
    {
        PreparedChain chain (48000.0, 512, { { "paramMode", c.mode } });
        auto buffer = programme (2, 512);
        if (c.level != 0.0f)
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), c.level, 512);

        chain.process (buffer);

        float left = 0.0f, right = 0.0f, first = 0.0f, second = 0.0f;
        for (int i = 0; i < 512; ++i)
        {
            const auto l = buffer.getSample (0, i);
            const auto r = buffer.getSample (1, i);
            left = juce::jmax (left, l);
            right = juce::jmax (right, r);
            // Mid and Side are scaled the same way in both modes: a mono signal reads its own level on
            // M whether the strip works on Mid and Side or on Left and Right.
            first = juce::jmax (first, 0.5f * (l + r));
            second = juce::jmax (second, 0.5f * (l - r));
        }

        auto& p = chain.processor;
        EXPECT_NEAR (p.takeMeterPeakLeft(), left, 1.0e-6f) << c.mode;
        EXPECT_NEAR (p.takeMeterPeakRight(), right, 1.0e-6f) << c.mode;
        EXPECT_NEAR (p.takeMeterPeakMid(), first, 1.0e-6f) << c.mode;
        EXPECT_NEAR (p.takeMeterPeakSide(), second, 1.0e-6f) << c.mode;
        if (c.level < 0.0f)
        {
            EXPECT_EQ (left + right + first + second, 0.0f);
        }

        // Read and reset: nothing new came, so nothing is left.
        EXPECT_EQ (p.takeMeterPeakLeft(), 0.0f);
        EXPECT_EQ (p.takeMeterPeakRight(), 0.0f);
        EXPECT_EQ (p.takeMeterPeakMid(), 0.0f);
        EXPECT_EQ (p.takeMeterPeakSide(), 0.0f);
    }
}

TEST (MeterFeeds, GoniometerCollectsWholeBlocksUpTo999PairsPastAndRestartsOnEachSnapshot)
{
    struct Case
    {
        int blockSize;
        size_t collected; // whole blocks are appended while fewer than 1000 pairs are held
    };

    for (const auto& c :
         { Case{ 1, 1000 }, Case{ 100, 1000 }, Case{ 512, 1024 }, Case{ 999, 1998 }, Case{ 1000, 1000 } })
    {
        PreparedChain chain (48000.0, 1000);
        const int blocks = 1000 / c.blockSize + 3;
        auto output = programme (2, blocks * c.blockSize);
        chain.process (output, c.blockSize);

        std::vector<std::pair<double, double>> pairs;
        ASSERT_TRUE (chain.processor.takeGoniometerSnapshot (pairs)) << c.blockSize;
        ASSERT_EQ (pairs.size(), c.collected) << c.blockSize;
        for (size_t i = 0; i < pairs.size(); ++i)
            ASSERT_EQ (pairs[i],
                       std::make_pair ((double)output.getSample (0, (int)i), (double)output.getSample (1, (int)i)))
                << c.blockSize << " pair " << i;

        EXPECT_FALSE (chain.processor.takeGoniometerSnapshot (pairs)) << "nothing new since the last snapshot";

        // The next block starts a new collection.
        auto next = programme (2, c.blockSize, 0.5f, 9);
        chain.process (next, c.blockSize);
        ASSERT_TRUE (chain.processor.takeGoniometerSnapshot (pairs));
        ASSERT_EQ (pairs.size(), (size_t)c.blockSize);
        EXPECT_EQ (pairs.front().first, (double)next.getSample (0, 0));
        EXPECT_EQ (pairs.back().second, (double)next.getSample (1, c.blockSize - 1));
    }
}
