#include "dsp/core/SampleDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Pushes a running count in blocks of the given lengths, reading back some of them, and checks
// every sample read is the count `delay` samples earlier (zero before the start).
void checkDelay (int delay, const std::vector<int>& blockLengths, const std::vector<bool>& readThisBlock)
{
    SampleDelay line;
    line.prepare (2, 40, 16);
    line.setDelay (delay);

    float counter = 1.0f;
    for (size_t b = 0; b < blockLengths.size(); ++b)
    {
        const auto n = blockLengths[b];
        std::vector<float> left ((size_t)n), right ((size_t)n);
        const auto firstValue = counter;
        for (int i = 0; i < n; ++i)
        {
            left[(size_t)i] = counter;
            right[(size_t)i] = -counter;
            counter += 1.0f;
        }

        const float* const input[2] = { left.data(), right.data() };
        line.push (input, 2, n);
        if (!readThisBlock[b])
            continue;

        std::vector<float> outLeft ((size_t)n, 99.0f), outRight ((size_t)n, 99.0f);
        float* const output[2] = { outLeft.data(), outRight.data() };
        line.read (output, 2);

        for (int i = 0; i < n; ++i)
        {
            const auto expected = std::max (0.0f, firstValue + (float)(i - delay));
            ASSERT_EQ (outLeft[(size_t)i], expected) << "delay " << delay << ", block " << b << ", sample " << i;
            ASSERT_EQ (outRight[(size_t)i], -expected) << "delay " << delay << ", block " << b << ", sample " << i;
        }
    }
}
} // namespace

TEST (SampleDelayTest, ReadsEachBlockBackDelayedWhetherOrNotEarlierBlocksWereRead)
{
    // Around the ring many times, with blocks of odd lengths, reading only some of them: the
    // history is there for a read that starts after many blocks went by unread.
    const std::vector<int> lengths{ 16, 7, 16, 1, 13, 16, 16, 5, 16, 9, 16, 16, 3, 16, 11, 16 };
    std::vector<bool> everyBlock (lengths.size(), true), someBlocks (lengths.size(), false);
    someBlocks[6] = someBlocks[7] = someBlocks[13] = true;

    for (const auto delay : { 0, 3, 16, 17, 40 })
    {
        checkDelay (delay, lengths, everyBlock);
        checkDelay (delay, lengths, someBlocks);
    }
}

TEST (SampleDelayTest, DelayBeyondTheMaximumIsHeldAtIt)
{
    SampleDelay line;
    line.prepare (1, 8, 4);
    line.setDelay (100);
    EXPECT_EQ (line.getDelay(), 8);
    line.setDelay (-1);
    EXPECT_EQ (line.getDelay(), 0);
}
