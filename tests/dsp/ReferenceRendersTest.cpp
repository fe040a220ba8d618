#include "ReferenceRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Every sample of every channel within tolerance of the expected one; a failure names the worst.
void expectWithin (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& expected, float tolerance)
{
    ASSERT_EQ (output.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (output.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        float worst = 0.0f;
        int worstAt = 0;
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto difference = std::abs (output.getSample (channel, i) - expected.getSample (channel, i));
            if (!(difference <= worst))
            {
                worst = difference;
                worstAt = i;
            }
        }
        EXPECT_LE (worst, tolerance) << "channel " << channel << ", sample " << worstAt << ": "
                                     << 20.0f * std::log10 (worst) << " dBFS";
    }
}
} // namespace

// The strip against the renders kept in tests/dsp/reference: every case must come out the
// same, sample for sample, to within -100 dBFS. Changes meant to make the strip cheaper must not
// change its sound; a change that is meant to (and says so) writes new renders with
// tools/reference-renders.
TEST (ReferenceRenders, EveryCaseSoundsAsItsKeptRender)
{
    const auto folder = ReferenceRenders::fixtureFolder();

    for (const auto& c : ReferenceRenders::cases())
    {
        SCOPED_TRACE (c.name);
        const auto expected = ReferenceRenders::readFixture (c, folder);
        ASSERT_GT (expected.getNumSamples(), 0) << "no kept render";
        expectWithin (ReferenceRenders::render (c), expected, 1.0e-5f); // -100 dBFS
    }
}

// How a host cuts the signal into blocks must not change a sample, so that an offline render and a
// realtime one null: every case rendered in one-sample blocks, in blocks of odd sizes, of sizes
// that change from block to block and of more than the prepared maximum (which the processor takes
// in portions) must come out as in its own blocks, to within -110 dBFS. Settings change at the
// same samples in every render.
TEST (ReferenceRenders, EveryCaseSoundsTheSameWhateverTheBlockSizes)
{
    for (const auto& c : ReferenceRenders::cases())
    {
        const auto expected = ReferenceRenders::render (c);
        const std::vector<int> patterns[] = {
            { 1 }, { 7 }, { 97, 3 }, { 1, 7, 97, 256, 33, 511, 2 }, { 2 * c.maximumBlockSize + 3 }
        };

        for (const auto& blockSizes : patterns)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSizes.front() << "...");
            expectWithin (ReferenceRenders::render (c, blockSizes), expected, 3.16e-6f); // -110 dBFS
        }
    }
}
