// The high pass on the compressors' detectors, through the whole processor as a host drives it.
#include "dsp/ReferenceRenders.h"
#include "plugin/ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ChainTest;

namespace
{
// The steady gain reduction (dB, positive) of the left compressor in L-R mode with a 50 Hz tone at
// -6 dBFS and a 1 kHz tone at -30 dBFS in both channels, 4:1 from -30 dB with a hard knee: the
// mean of the meter's reading over the second second, read every 64 samples.
double steadyReductionDb (float highPassHz)
{
    PreparedChain chain (48000.0, 64,
                         { { "paramMode", 1.0f },
                           { "paramMidCompressorThreshold", 30.0f },
                           { "paramMidCompressorRatio", 4.0f },
                           { "paramMidCompressorKnee", 0.0f },
                           { "paramMidCompressorHighPass", highPassHz } });

    const auto rate = chain.sampleRate;
    auto signal = sine (2, chain.samplesFor (2.0), 50.0, rate, 0.5f);
    const auto treble = sine (2, signal.getNumSamples(), 1000.0, rate, 0.0316228f);
    for (int c = 0; c < 2; ++c)
        signal.addFrom (c, 0, treble, c, 0, signal.getNumSamples());

    double sum = 0.0;
    int readings = 0;
    for (int start = 0; start < signal.getNumSamples(); start += 64)
    {
        chain.process (signal, 64, start, start + 64);
        if (start >= chain.samplesFor (1.0))
        {
            sum += -20.0 * std::log10 ((double)chain.processor.getCompressor (0).getGainReduction());
            ++readings;
        }
    }
    return sum / readings;
}
} // namespace

TEST (DetectorHighPassChain, HeavyLowEndNoLongerDrivesTheGainReduction)
{
    const auto off = steadyReductionDb (20.0f);
    const auto at150 = steadyReductionDb (150.0f);
    RecordProperty ("reductionOffDb", std::to_string (off));
    RecordProperty ("reductionAt150HzDb", std::to_string (at150));

    // The 50 Hz tone alone, heard whole, is 24 dB over the threshold: 18 dB of reduction at 4:1.
    EXPECT_GT (off, 15.0);
    EXPECT_GE (off - at150, 8.0) << "off " << off << " dB, at 150 Hz " << at150 << " dB";
    EXPECT_GT (at150, 0.5) << "the 1 kHz tone is still heard";
}

TEST (DetectorHighPassChain, OnItChangesItsOwnChannelAndOffItChangesNothing)
{
    // Programme material compressed in both channels, in L-R mode so that each compressor acts on
    // one output: a high pass on one detector changes that channel's compression; the other, whose
    // high pass is "Off", keeps its sound (to the last bit but for the drive stage's linear
    // stand-in, which both channels take or leave together); set to "Off", nothing changes.
    const auto input = programme (2, 24000, 0.9f);
    const Settings compressing = { { "paramMode", 1.0f },
                                   { "paramMidCompressorThreshold", 30.0f },
                                   { "paramMidCompressorRatio", 6.0f },
                                   { "paramSideCompressorThreshold", 24.0f },
                                   { "paramSideCompressorRatio", 3.0f } };
    const auto render = [&] (const char* highPassId, float hertz)
    {
        PreparedChain chain (48000.0, 512, compressing);
        if (highPassId != nullptr)
            chain.set (highPassId, hertz);
        auto output = input;
        chain.process (output);
        return output;
    };
    const auto largestDifference =
        [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
    {
        float largest = 0.0f;
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return largest;
    };

    const auto untouched = render (nullptr, 0.0f);
    const auto setOff = render ("paramMidCompressorHighPass", 20.0f);
    EXPECT_EQ (largestDifference (setOff, untouched, 0), 0.0f);
    EXPECT_EQ (largestDifference (setOff, untouched, 1), 0.0f);

    const auto leftOn = render ("paramMidCompressorHighPass", 200.0f);
    EXPECT_GT (largestDifference (leftOn, untouched, 0), 0.01f);
    EXPECT_LT (largestDifference (leftOn, untouched, 1), 1.0e-6f);

    const auto rightOn = render ("paramSideCompressorHighPass", 80.0f);
    EXPECT_LT (largestDifference (rightOn, untouched, 0), 1.0e-6f);
    EXPECT_GT (largestDifference (rightOn, untouched, 1), 0.01f);
}

TEST (DetectorHighPassChain, TheSameSoundWhateverTheBlockSizes)
{
    // Both detectors filtered, their corners moved, one turned off and on again by automation, the
    // input falling silent so the filters come to rest: however the host cuts the signal into
    // blocks, the output is the same.
    ReferenceRenders::Case c{ "detector high passes" };
    c.length = 9000;
    c.silentFrom = 6000;
    c.settings = { { "paramMidCompressorThreshold", 30.0f },  { "paramMidCompressorRatio", 4.0f },
                   { "paramSideCompressorThreshold", 36.0f }, { "paramSideCompressorRatio", 8.0f },
                   { "paramMidCompressorHighPass", 150.0f },  { "paramSideCompressorHighPass", 60.0f } };
    c.changes = { { 1500, "paramMidCompressorHighPass", 400.0f },
                  { 3000, "paramSideCompressorHighPass", 20.0f },
                  { 3700, "paramSideCompressorHighPass", 300.0f } };

    const auto expected = ReferenceRenders::render (c);
    for (const auto& blockSizes : std::vector<std::vector<int>>{ { 1 }, { 7 }, { 97, 3 }, { 1, 7, 97, 256, 33, 511 } })
    {
        const auto output = ReferenceRenders::render (c, blockSizes);
        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                largest =
                    std::max (largest, std::abs (output.getSample (channel, i) - expected.getSample (channel, i)));
        EXPECT_EQ (largest, 0.0f) << "blocks of " << blockSizes.front() << "...";
    }
}
