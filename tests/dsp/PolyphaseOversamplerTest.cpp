#include "dsp/PolyphaseOversampler.h"

#include <gtest/gtest.h>

#include <cmath>

// The SIMD oversampler must be the framework's, sample for sample: same designs, same steps in
// every lane, the same snapping of decayed states and the same latency. Blocks of varying length
// run through both, with a different change to every channel at the high rate in between, as the
// drive stage makes.
TEST (PolyphaseOversampler, IsTheFrameworksOversamplerSampleForSample)
{
    for (int stages = 1; stages <= 4; ++stages)
        for (int numChannels : { 1, 2, 4 })
        {
            SCOPED_TRACE (testing::Message() << (1 << stages) << "x, " << numChannels << " channels");
            constexpr int maximumBlock = 300;

            juce::dsp::Oversampling<float> reference (
                (size_t)numChannels, (size_t)stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
            reference.initProcessing (maximumBlock);
            PolyphaseOversampler oversampler (stages);
            oversampler.prepare (maximumBlock);
            EXPECT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());
            EXPECT_EQ (oversampler.getFactor(), 1 << stages);

            juce::Random random (stages * 10 + numChannels);
            juce::AudioBuffer<float> expected (numChannels, maximumBlock), actual (numChannels, maximumBlock);
            int mismatches = 0;

            for (int block = 0; block < 40; ++block)
            {
                // Sizes from 1 to the maximum; every few blocks a silent one, so states decay and snap.
                const int length = block % 7 == 0 ? maximumBlock : 1 + random.nextInt (maximumBlock);
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < length; ++i)
                    {
                        const auto x = block % 5 == 4 ? 0.0f : random.nextFloat() * 2.0f - 1.0f;
                        expected.setSample (c, i, x);
                        actual.setSample (c, i, x);
                    }

                juce::dsp::AudioBlock<float> referenceBlock (expected.getArrayOfWritePointers(), (size_t)numChannels,
                                                             (size_t)length);
                auto up = reference.processSamplesUp (referenceBlock);
                for (size_t c = 0; c < up.getNumChannels(); ++c)
                    for (size_t j = 0; j < up.getNumSamples(); ++j)
                        up.setSample ((int)c, (int)j, std::sin (up.getSample ((int)c, (int)j) * (float)(c + 1)));
                reference.processSamplesDown (referenceBlock);

                auto* lanes = oversampler.processSamplesUp (actual.getArrayOfWritePointers(), numChannels, length);
                for (int j = 0; j < length << stages; ++j)
                    for (int c = 0; c < numChannels; ++c)
                    {
                        auto& sample = lanes[j * PolyphaseOversampler::lanes + c];
                        sample = std::sin (sample * (float)(c + 1));
                    }
                oversampler.processSamplesDown (actual.getArrayOfWritePointers(), numChannels, length);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < length; ++i)
                        mismatches += expected.getSample (c, i) != actual.getSample (c, i) ? 1 : 0;
            }

            EXPECT_EQ (mismatches, 0);
        }
}
