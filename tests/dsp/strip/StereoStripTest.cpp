#include "dsp/strip/StereoStrip.h"

#include "support/AllocationCounter.h"
#include "support/StripTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

// The strip on its own, set through its setters, without a processor or parameters.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

juce::AudioBuffer<float> programme (int numSamples, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i,
                              level * (0.6f * std::sin (0.013f * (float)i * (float)(c + 1)) +
                                       0.3f * (random.nextFloat() * 2.0f - 1.0f)));
    return buffer;
}

bool process (StereoStrip& strip, juce::AudioBuffer<float>& buffer, int start, int n)
{
    float* channels[2] = { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
    StereoStrip::Levels levels;
    return strip.process (channels, 2, n, false, levels);
}

void processAll (StereoStrip& strip, juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        process (strip, buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
}
} // namespace

TEST (StereoStrip, LeftAloneItIsTheDriveStageAndMidSideRoundTrips)
{
    // Untouched, every section is neutral but the drive stage's fixed shelves: the strip is the two
    // saturators at their minimum drive on its channels, Left and Right or, in M-S mode, Mid and
    // Side with the encode and decode around them adding nothing. The reference runs the
    // saturators' full path; at factor 1 the strip may take the linear stand-in for the emphasis
    // pair and shaper, within Saturator::linearTolerance of it.
    for (const bool midSide : { true, false })
    {
        StereoStrip strip;
        strip.setMidSideMode (midSide);
        strip.prepare (sampleRate, blockSize);

        const auto input = programme (8192);
        auto output = input, expected = input;
        processAll (strip, output);

        if (midSide)
            ChainTest::encodeMidSide (expected);
        ChainTest::DriveStageReference reference (sampleRate, blockSize, 1);
        reference.process (expected, blockSize);
        if (midSide)
            ChainTest::decodeMidSide (expected);

        for (int c = 0; c < 2; ++c)
            EXPECT_LT (ChainTest::maxDifference (output, expected, c), 1.0e-5f)
                << (midSide ? "M-S" : "L-R") << ", channel " << c;
    }
}

TEST (StereoStrip, SettingsFromAnotherThreadArriveAtTheNextBlockAndGlideOverAbout100ms)
{
    StereoStrip strip;
    strip.setMidSideMode (false);
    strip.prepare (sampleRate, blockSize);
    EXPECT_EQ (strip.getControlInterval(), 56);

    std::thread ([&] { strip.setInputGainDb (0, -12.0f); }).join();
    EXPECT_EQ (StereoStripInternals::glidingInputGainDb (strip, 0), 0.0f) << "nothing moves before the next block";

    // One control tick per block of one interval: 85 steps of the glide, then at rest.
    const int steps = (int)std::floor (0.1 / 56 * sampleRate);
    auto buffer = programme (56 * (steps + 2));
    for (int k = 1; k <= steps + 2; ++k)
    {
        process (strip, buffer, (k - 1) * 56, 56);
        const auto expected = k >= steps ? -12.0f : -12.0f * (float)k / (float)steps;
        ASSERT_NEAR (StereoStripInternals::glidingInputGainDb (strip, 0), expected, 1.0e-4f) << k;
    }
    EXPECT_EQ (StereoStripInternals::glidingInputGainDb (strip, 0), -12.0f);

    // What a setter was last told, read back.
    const auto settings = strip.getSettings();
    EXPECT_EQ (settings.inputGainDb[0], -12.0f);
    EXPECT_FALSE (settings.midSide);
}

TEST (StereoStrip, ANonFiniteBlockComesOutSilentAndTheNextStartsClean)
{
    StereoStrip strip;
    strip.setCompressorDynamics (0, -20.0f, 4.0f, 5.0f, 50.0f, 6.0f);
    strip.setEqBandGainDb (0, 1, 9.0f);
    strip.setOversamplingFactor (4);
    strip.prepare (sampleRate, blockSize);

    auto buffer = programme (blockSize * 8);
    buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (process (strip, buffer, 0, blockSize));
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (buffer.getMagnitude (c, 0, blockSize), 0.0f);

    for (int block = 1; block < 8; ++block)
        EXPECT_TRUE (process (strip, buffer, block * blockSize, blockSize)) << block;
    EXPECT_GT (buffer.getMagnitude (0, 7 * blockSize, blockSize), 0.01f);
}

TEST (StereoStrip, ProcessingAllocatesNothingAndTapsOnlyWhenWanted)
{
    StereoStrip strip;
    strip.setMidSideMode (true);
    strip.setEqBandGainDb (1, 2, -6.0f);
    strip.setCompressorDynamics (1, -18.0f, 3.0f, 5.0f, 100.0f, 6.0f);
    strip.prepare (sampleRate, 512);

    auto buffer = programme (512 * 40);
    {
        ScopedAllocationCounter allocations;
        for (int block = 0; block < 40; ++block)
        {
            // Everything that can change from block to block does.
            strip.setBypassed (block % 7 == 3);
            strip.setSoloed (block % 5 == 1, block % 3 == 2);
            strip.setOversamplingFactor (1 << (block % 5));
            strip.setOutputGainDb (0, (float)(block % 9));
            strip.setAnalyserTapsWanted (block % 2 == 0);
            process (strip, buffer, block * 512, (block % 4) * 100 + 112);
            EXPECT_EQ (strip.areAnalyserTapsFilled(), block % 2 == 0) << block;
        }
        EXPECT_EQ (allocations.getNumHeapOperations(), 0u);
    }
}

TEST (StereoStrip, BypassesPassTheInputWhateverHappensToTheProcessing)
{
    // One block of samples near the largest float (2^125, finite) that the input gain takes past
    // it, and later one NaN: the processing of those blocks is not finite and comes out silent,
    // but a bypassed strip still returns its input, delayed by the latency, without a gap (NaN as
    // silence), and a bypassed channel its dry copy, as if nothing had happened.
    constexpr int factor = 4;
    constexpr int blocks = 8;
    auto input = programme (blockSize * blocks);
    input.applyGain (0, 2 * blockSize, blockSize, std::ldexp (1.0f, 125));
    input.applyGain (1, 2 * blockSize, blockSize, std::ldexp (1.0f, 125));
    input.setSample (0, 5 * blockSize + 100, std::numeric_limits<float>::quiet_NaN());

    const auto makeStrip = [] (StereoStrip& strip, float inputGainDb)
    {
        strip.setMidSideMode (false);
        for (int c = 0; c < 2; ++c)
        {
            strip.setInputGainDb (c, inputGainDb);
            strip.setEqBandGainDb (c, 1, 6.0f);
            strip.setCompressorDynamics (c, -20.0f, 4.0f, 5.0f, 50.0f, 6.0f);
            strip.setDriveAmount (c, 4.0f);
        }
        strip.setOversamplingFactor (factor);
        strip.prepare (sampleRate, blockSize);
    };

    // The whole strip bypassed: the input, delayed.
    {
        StereoStrip strip;
        strip.setBypassed (true);
        makeStrip (strip, 24.0f);
        const auto latency = strip.getLatencyInSamples (factor, 2);
        ASSERT_GT (latency, 0);

        auto output = input;
        for (int block = 0; block < blocks; ++block)
            EXPECT_EQ (process (strip, output, block * blockSize, blockSize), block != 2 && block != 5) << block;

        int mismatches = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto x = i < latency ? 0.0f : input.getSample (c, i - latency);
                mismatches += output.getSample (c, i) != (std::isfinite (x) ? x : 0.0f) ? 1 : 0;
            }
        EXPECT_EQ (mismatches, 0);
    }

    // Channel 0 (Left) bypassed: the left output is its dry copy, which rides through the
    // oversamplers to stay in step, exactly as where the processing is silent and never blows up;
    // the processed right channel is silent in the blocks that were not finite, and back after.
    {
        StereoStrip strip, silentProcessing;
        strip.setChannelBypassed (0, true);
        silentProcessing.setChannelBypassed (0, true);
        makeStrip (strip, 24.0f);
        makeStrip (silentProcessing, -100.0f);

        auto output = input, expected = input;
        for (int block = 0; block < blocks; ++block)
        {
            process (strip, output, block * blockSize, blockSize);
            process (silentProcessing, expected, block * blockSize, blockSize);
        }

        int mismatches = 0;
        for (int i = 0; i < output.getNumSamples(); ++i)
            mismatches += output.getSample (0, i) != expected.getSample (0, i) ? 1 : 0;
        EXPECT_EQ (mismatches, 0);
        EXPECT_TRUE (ChainTest::allFinite (output));
        EXPECT_EQ (output.getMagnitude (1, 2 * blockSize, blockSize), 0.0f);
        EXPECT_GT (output.getMagnitude (1, 7 * blockSize, blockSize), 0.01f);
    }
}

// A host prepares again when it starts a new stream (another rate or block size, the engine
// started again). What it plays then must come out as from a strip never used: no filter,
// oversampler, envelope or emphasis state of the audio before may ring on into it.
TEST (StereoStrip, PreparedAgainItSoundsAsANewStrip)
{
    struct Settings
    {
        const char* name;
        std::function<void (StereoStrip&)> apply;
    };
    const Settings settings[] = {
        { "defaults", [] (StereoStrip&) {} },
        { "resonant EQ band",
          [] (StereoStrip& s)
          {
              for (int c = 0; c < 2; ++c)
              {
                  s.setEqBandGainDb (c, 1, 9.0f);
                  s.setEqBandQ (c, 1, 8.0f);
              }
          } },
        { "slow compressor",
          [] (StereoStrip& s)
          {
              for (int c = 0; c < 2; ++c)
              {
                  s.setCompressorDynamics (c, -30.0f, 8.0f, 5.0f, 800.0f, 0.0f);
                  s.setCompressorDetectorHighPassHz (c, 150.0f);
              }
          } },
        { "drive at 4x",
          [] (StereoStrip& s)
          {
              s.setDriveAmount (0, 5.0f);
              s.setDriveAmount (1, 5.0f);
              s.setOversamplingFactor (4);
          } },
    };

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.name);
        StereoStrip fresh, used;
        for (auto* strip : { &fresh, &used })
        {
            setting.apply (*strip);
            strip->prepare (sampleRate, blockSize);
        }

        auto before = programme (blockSize * 64, 0.9f);
        processAll (used, before);
        used.prepare (sampleRate, blockSize);

        const auto input = programme (blockSize * 16);
        auto expected = input, output = input;
        processAll (fresh, expected);
        processAll (used, output);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (ChainTest::maxDifference (output, expected, c), 0.0f) << "channel " << c;
    }
}
