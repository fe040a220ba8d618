// What a track must survive: a host passing NaN or infinity for a block, and silence after a
// burst (denormals).

#include "plugin/ChainTestSupport.h"

#include "parameters/ParameterIds.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

using namespace ChainTest;

namespace
{
// A busy strip: every recursive stage is running, so any of them could hold on to a NaN. Set
// before a second preparation, so nothing is still gliding.
void makeBusy (PreparedChain& chain, float oversamplingChoice)
{
    using namespace ParameterIds;
    chain.set (band ("MidEQBand2", bandGain), 9.0f);
    chain.set (band ("SideEQBand3", bandGain), -6.0f);
    for (int channel = 0; channel < 2; ++channel)
    {
        chain.set (compressor (channel, compressorThreshold), 30.0f);
        chain.set (compressor (channel, compressorRatio), 4.0f);
    }
    chain.set (midDrive, 6.0f);
    chain.set (sideDrive, 3.0f);
    chain.set (oversampling, oversamplingChoice);
    chain.processor.prepareToPlay (chain.sampleRate, chain.maximumBlockSize);
}

bool hasDenormals (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (const auto x = std::abs (buffer.getSample (channel, i)); x != 0.0f && x < FLT_MIN)
                return true;
    return false;
}
} // namespace

TEST (HostileInput, OneBlockOfNaNOrInfinityDoesNotSilenceTheTrack)
{
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (const float oversampling : { 0.0f, 4.0f })
    {
        for (const auto bad : poison)
        {
            SCOPED_TRACE (juce::String ("oversampling ") + juce::String (oversampling) + ", value " +
                          juce::String (bad));
            PreparedChain chain (48000.0, 512);
            makeBusy (chain, oversampling);

            auto before = programme (2, 4096);
            chain.process (before);

            juce::AudioBuffer<float> broken (2, 512);
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (broken.getWritePointer (channel), bad, 512);
            broken.setSample (1, 100, 0.25f);
            const auto mutedBefore = chain.processor.getMutedBlockCount();
            chain.process (broken);

            // The bad block comes out silent rather than passing the poison on, and is counted,
            // so an offline render can say so.
            EXPECT_TRUE (allFinite (broken));
            EXPECT_EQ (mutedBefore, 0);
            EXPECT_EQ (chain.processor.getMutedBlockCount(), 1);

            // The very next finite block is finite and carries signal again.
            auto after = programme (2, 512 * 8, 0.5f, 2);
            chain.process (after);
            ASSERT_TRUE (allFinite (after));
            EXPECT_EQ (chain.processor.getMutedBlockCount(), 1);
            EXPECT_GT (after.getMagnitude (0, 512, 512 * 7), 0.05f);
            EXPECT_GT (after.getMagnitude (1, 512, 512 * 7), 0.01f);

            // The spectrum shown recovers too: the analysers never took the poison in.
            std::vector<float> spectrum ((size_t)Analyser<float>::numBins);
            chain.processor.midAnalyser.copySpectrum (spectrum.data());
            for (const auto magnitude : spectrum)
                ASSERT_TRUE (std::isfinite (magnitude));
        }
    }
}

TEST (HostileInput, SilenceAfterABurstLeavesNoDenormals)
{
    for (const float oversampling : { 0.0f, 4.0f })
    {
        SCOPED_TRACE (oversampling);
        PreparedChain chain (48000.0, 512);
        makeBusy (chain, oversampling);

        auto burst = programme (2, 48000 / 4);
        chain.process (burst);

        // Ten seconds of digital silence: long enough for every decaying state to reach the
        // denormal range if nothing flushed it.
        for (int block = 0; block < 48000 * 10 / 512; ++block)
        {
            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            chain.process (silence);
            ASSERT_FALSE (hasDenormals (silence)) << "block " << block;
        }
    }
}
