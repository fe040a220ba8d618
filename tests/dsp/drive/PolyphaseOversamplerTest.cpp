#include "dsp/drive/PolyphaseOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

// The SIMD oversampler must be the framework's: same designs, same steps in every lane and the
// same latency. The framework also snaps decayed states to zero at the end of every block, so its
// output depends on where the blocks are cut; ours never snaps, differs from it only by what those
// snaps take away, and gives the same samples however the signal is cut. A signal with silent
// stretches (where states decay and the framework snaps them) runs through both in blocks of
// varying length, and through ours once more in other blocks, with a different change to every
// channel at the high rate in between, as the drive stage makes.
TEST (PolyphaseOversampler, IsTheFrameworksOversamplerAndIndependentOfTheBlocks)
{
    for (int stages = 1; stages <= 4; ++stages)
        for (int numChannels : { 1, 2, 4 })
        {
            SCOPED_TRACE (testing::Message() << (1 << stages) << "x, " << numChannels << " channels");
            constexpr int maximumBlock = 300;
            constexpr int length = 6000;

            juce::dsp::Oversampling<float> reference (
                (size_t)numChannels, (size_t)stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
            reference.initProcessing (maximumBlock);
            PolyphaseOversampler oversampler (stages), otherBlocks (stages);
            oversampler.prepare (maximumBlock);
            otherBlocks.prepare (maximumBlock);
            EXPECT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());
            EXPECT_EQ (oversampler.getFactor(), 1 << stages);

            juce::Random random (stages * 10 + numChannels);
            juce::AudioBuffer<float> expected (numChannels, length);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                    expected.setSample (c, i, (i / 700) % 3 == 2 ? 0.0f : random.nextFloat() * 2.0f - 1.0f);
            auto actual = expected, cutOtherwise = expected;

            const auto shape = [] (float x, int channel) { return std::sin (x * (float)(channel + 1)); };
            const auto runOurs = [&] (PolyphaseOversampler& ours, juce::AudioBuffer<float>& buffer, int start, int n)
            {
                float* channels[4] = {};
                for (int c = 0; c < numChannels; ++c)
                    channels[c] = buffer.getWritePointer (c, start);
                auto* lanes = ours.processSamplesUp (channels, numChannels, n);
                for (int j = 0; j < n << stages; ++j)
                    for (int c = 0; c < numChannels; ++c)
                    {
                        auto& sample = lanes[j * PolyphaseOversampler::lanes + c];
                        sample = shape (sample, c);
                    }
                ours.processSamplesDown (channels, numChannels, n);
            };

            // Sizes from 1 to the maximum.
            for (int start = 0; start < length;)
            {
                const int n = juce::jmin (length - start, 1 + random.nextInt (maximumBlock));
                juce::dsp::AudioBlock<float> referenceBlock (expected.getArrayOfWritePointers(), (size_t)numChannels,
                                                             (size_t)start, (size_t)n);
                auto up = reference.processSamplesUp (referenceBlock);
                for (size_t c = 0; c < up.getNumChannels(); ++c)
                    for (size_t j = 0; j < up.getNumSamples(); ++j)
                        up.setSample ((int)c, (int)j, shape (up.getSample ((int)c, (int)j), (int)c));
                reference.processSamplesDown (referenceBlock);

                runOurs (oversampler, actual, start, n);
                start += n;
            }

            for (int start = 0; start < length; start += 37)
                runOurs (otherBlocks, cutOtherwise, start, juce::jmin (37, length - start));

            float worst = 0.0f;
            int mismatches = 0;
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                {
                    worst = juce::jmax (worst, std::abs (expected.getSample (c, i) - actual.getSample (c, i)));
                    mismatches += actual.getSample (c, i) != cutOtherwise.getSample (c, i) ? 1 : 0;
                }

            EXPECT_LT (worst, 1.0e-7f);
            EXPECT_EQ (mismatches, 0);
        }
}
