// The whole strip: block sizes, latency and extreme settings.

#include "plugin/ChainTestSupport.h"
#include "support/SignalMeasures.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace ChainTest;

TEST (SignalChain, ControlTicksFallOnOneGridWhateverTheBlocks)
{
    // The grid of control ticks runs on from block to block: with one-sample blocks a change still
    // glides one step every control interval (56 samples at 48 kHz, 85 steps), at the same
    // samples as it would in any other blocks, and starts at the first tick after it was made.
    PreparedChain chain (48000.0, 512, busyStrip);
    auto& strip = chain.processor.strip;
    ASSERT_EQ (strip.getControlInterval(), 56);
    const int steps = (int)std::floor (0.1 / 56 * 48000.0);

    auto buffer = programme (2, 1000);
    chain.process (buffer, 100, 0, 100);
    const auto start = StereoStripInternals::glidingInputGainDb (strip, 0);
    ASSERT_EQ (start, 6.0f);
    chain.set ("paramMidInGain", -12.0f);

    for (int i = 100, ticks = 0; i < 1000; ++i)
    {
        chain.process (buffer, 1, i, i + 1);
        ticks += i % 56 == 0 ? 1 : 0;
        ASSERT_NEAR (StereoStripInternals::glidingInputGainDb (strip, 0),
                     start + (-12.0f - start) * (float)ticks / (float)steps, 1.0e-4f)
            << i;
    }
}

TEST (SignalChain, BlocksLongerThanPreparedAreProcessedInAnnouncedPortions)
{
    // Announced 64, sent 640: the result is that of ten blocks of 64, including where the control
    // ticks fall while a change glides, and at a factor whose buffers hold 64 samples.
    constexpr int announced = 64;
    PreparedChain oversized (48000.0, announced, busyStrip);
    PreparedChain regular (48000.0, announced, busyStrip);
    for (auto* chain : { &oversized, &regular })
    {
        chain->set ("paramOversampling", 3.0f);
        chain->set ("paramSideOutGain", 8.0f);
    }

    const auto input = programme (2, 640 * 12);
    auto output = input;
    auto expected = input;
    oversized.process (output, 640);
    regular.process (expected, announced);

    EXPECT_TRUE (allFinite (output));
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (firstMismatch (output.getReadPointer (channel), expected.getReadPointer (channel), 0,
                                  input.getNumSamples()),
                   -1)
            << channel;
}

TEST (SignalChain, ReportedLatencyIsWhereAnImpulseComesOutOnStereoAndMonoBuses)
{
    // The framework's half-band stages have fractional latencies. In stereo both saturators'
    // oversamplers delay both channels, so the sum is rounded once; on a mono bus only the first
    // saturator runs, and a host that compensated for two would play the track early.
    constexpr int impulseAt = 100;

    for (const bool mono : { false, true })
        for (int choice = 0; choice <= 4; ++choice)
        {
            SCOPED_TRACE (testing::Message() << (mono ? "mono" : "stereo") << ", choice " << choice);
            PreparedChain chain (48000.0, 512, { { "paramOversampling", (float)choice } }, mono);

            const int expected = TestSupport::oversamplingLatency (choice, mono ? 1 : 2);

            EXPECT_EQ (chain.processor.getLatencySamples(), expected);

            const int numChannels = mono ? 1 : 2;
            juce::AudioBuffer<float> buffer (numChannels, 1024);
            buffer.clear();
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.setSample (channel, impulseAt, 0.5f);
            chain.process (buffer);

            const auto* left = buffer.getReadPointer (0);
            const auto peak = (int)(std::max_element (left, left + 1024,
                                                      [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                                    left);
            EXPECT_NEAR (peak - impulseAt, expected, 1);
        }
}

TEST (SignalChain, OfflineQualityFollowsTheHostsOfflineFlagWithoutANewPreparation)
{
    // Some hosts (LV2 freewheeling) only flip the offline flag, before every block, and never
    // prepare again; "Best" must still take effect for the export and end with it.
    PreparedChain chain (48000.0, 512, { { "paramOversampling", 1.0f }, { "paramOfflineQuality", 1.0f } });
    const int latencyAt2x = chain.processor.getLatencySamples();

    const int latencyAt16x = TestSupport::oversamplingLatency (4, 2);
    ASSERT_NE (latencyAt2x, latencyAt16x);

    auto buffer = programme (2, 512);
    for (const bool offline : { true, true, false, false })
    {
        chain.processor.setNonRealtime (offline);
        chain.process (buffer);
        EXPECT_EQ (chain.processor.getLatencySamples(), offline ? latencyAt16x : latencyAt2x);
        EXPECT_EQ (StereoStripInternals::saturator (chain.processor.strip, 0).getCurrentFactor(), offline ? 16 : 2);
        EXPECT_EQ (StereoStripInternals::saturator (chain.processor.strip, 1).getCurrentFactor(), offline ? 16 : 2);
    }
}

// A host that starts its engine again, or changes the block size, prepares the plug-in again:
// from then on it sounds as a plug-in just loaded with the same settings, with nothing of the
// audio before ringing on (before, the EQ, emphasis and oversampler states of the old stream were
// heard at the start of the new one, up to 0.4 at full scale).
TEST (SignalChain, PreparedAgainItSoundsAsJustLoaded)
{
    Settings settings = busyStrip;
    PreparedChain fresh (48000.0, 512, settings), used (48000.0, 512, settings);
    fresh.set ("paramOversampling", 2.0f);
    used.set ("paramOversampling", 2.0f);
    fresh.processor.prepareToPlay (48000.0, 256);

    auto before = programme (2, 48000, 0.9f, 7);
    used.process (before);
    used.processor.prepareToPlay (48000.0, 256);

    const auto input = programme (2, 8192);
    auto expected = input, output = input;
    fresh.process (expected, 256);
    used.process (output, 256);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (firstMismatch (output.getReadPointer (c), expected.getReadPointer (c), 0, 8192), -1)
            << "channel " << c;
}

TEST (SignalChain, AModeChangeDuringABlockNeverMixesEncodeAndDecode)
{
    // Another thread flips the mode while blocks run. A hard-left input comes out on the left in
    // both modes, the right output carrying at most the drive stage's small leak; a sample encoded
    // as Mid and Side and decoded as Left and Right (or the other way round) would put half or
    // all of it on the right.
    PreparedChain chain (48000.0, 256);
    auto buffer = sine (2, 256, 1000.0, 48000.0, 0.5f);

    std::atomic<bool> stop{ false };
    std::atomic<int> flips{ 0 };
    std::thread flipper (
        [&]
        {
            for (int i = 0; !stop; ++i, ++flips)
                setRaw (chain.processor, "paramMode", (float)(i % 2));
        });

    while (flips < 2)
        std::this_thread::yield();

    float worstRight = 0.0f;
    for (int block = 0; block < 4000; ++block)
    {
        auto input = sine (2, 256, 1000.0, 48000.0, 0.5f);
        input.clear (1, 0, 256);
        buffer.makeCopyOf (input, true);
        chain.process (buffer);
        if (block > 20)
            worstRight = juce::jmax (worstRight, buffer.getMagnitude (1, 0, 256));
    }

    stop = true;
    flipper.join();

    EXPECT_LT (worstRight, 0.1f);
}

TEST (SignalChain, ExtremeSettingsKeepTheOutputFinite)
{
    // Every gain at its top, the hardest compression or none at all, the widest filters at the
    // ends of the range, full drive at 16x, a full-scale input: loud, but never NaN or infinite.
    const Settings everythingUp = {
        { "paramMidInGain", 24.0f },
        { "paramSideInGain", 24.0f },
        { "paramMidCompressorMakeup", 24.0f },
        { "paramSideCompressorMakeup", 24.0f },
        { "paramMidOutGain", 24.0f },
        { "paramSideOutGain", 24.0f },
        { "paramMidDrive", 10.0f },
        { "paramSideDrive", 10.0f },
        { "paramOversampling", 4.0f },
    };

    struct Corner
    {
        const char* name;
        EqBands::Type bandType;
        float bandFreq;
        float bandQ;
        float ratio;
        float threshold;
    };

    const Corner corners[] = {
        { "peaks at 10 kHz, Q 12, hard compression", EqBands::Type::peak, 0.88f, 12.0f, 20.0f, 60.0f },
        { "peaks at 10 kHz, Q 12, no compression", EqBands::Type::peak, 0.88f, 12.0f, 1.0f, 0.0f },
        { "shelves, widest Q, no compression", EqBands::Type::highShelf, 0.9f, 0.2f, 1.0f, 0.0f },
        { "high pass at 20 kHz, Q 12", EqBands::Type::highPass, 1.0f, 12.0f, 20.0f, 60.0f },
        { "low pass at 20 Hz, Q 12", EqBands::Type::lowPass, 0.0f, 12.0f, 20.0f, 60.0f },
    };

    for (const double rate : { 44100.0, 192000.0 })
    {
        for (const auto& corner : corners)
        {
            PreparedChain chain (rate, 512, everythingUp);

            for (const auto& band : chain.processor.eqBandDisplays)
            {
                const auto prefix = "param" + band.name;
                chain.set (prefix + "Type", (float)EqBands::indexOf (corner.bandType));
                chain.set (prefix + "Freq", corner.bandFreq);
                chain.set (prefix + "Q", corner.bandQ);
                chain.set (prefix + "Gain", 12.0f);
            }

            for (const auto* channel : { "Mid", "Side" })
            {
                chain.set (juce::String ("param") + channel + "CompressorRatio", corner.ratio);
                chain.set (juce::String ("param") + channel + "CompressorThreshold", corner.threshold);
                chain.set (juce::String ("param") + channel + "CompressorKnee", 20.0f);
                chain.set (juce::String ("param") + channel + "CompressorAttack", 1.0f);
            }

            auto buffer = programme (2, chain.samplesFor (0.25), 1.0f, 3);
            // Full-scale clicks as well as programme.
            for (int i = 0; i < buffer.getNumSamples(); i += 997)
                buffer.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);

            chain.process (buffer, 480);
            EXPECT_TRUE (allFinite (buffer)) << corner.name << " at " << rate;
        }
    }
}

TEST (SignalChain, EveryRateFrom8To384KHzGivesFiniteSensibleOutputAtEveryFactor)
{
    // The drive stage's emphasis shelves sit at 10.5 kHz, above half of every rate below 21 kHz:
    // designed there they blew up (silence from the guard, or noise at full scale). White noise
    // at -26 dBFS RMS, the left channel driven hard, the right at the minimum drive, where the
    // stage is all but transparent.
    const double rates[] = { 8000.0,  11025.0, 12000.0, 16000.0, 20000.0,  22050.0,  32000.0,
                             44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    constexpr int length = 8192;
    juce::AudioBuffer<float> input (2, length);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            input.setSample (c, i, 0.0866f * (random.nextFloat() * 2.0f - 1.0f));

    for (const auto rate : rates)
        for (int choice = 0; choice <= 4; ++choice)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << (1 << choice) << "x");
            PreparedChain chain (
                rate, 512,
                { { "paramMode", 1.0f }, { "paramMidDrive", 5.0f }, { "paramOversampling", (float)choice } });
            auto output = input;
            chain.process (output);
            ASSERT_TRUE (allFinite (output));

            // Levels over the second half, well past the latency.
            const auto levelDb = [&] (int c, const juce::AudioBuffer<float>& b)
            { return juce::Decibels::gainToDecibels (b.getRMSLevel (c, length / 2, length / 2)); };
            const auto driven = levelDb (0, output) - levelDb (0, input);
            const auto neutral = levelDb (1, output) - levelDb (1, input);
            EXPECT_NEAR (neutral, 0.0f, 0.3f);
            EXPECT_GT (driven, 0.0f);
            EXPECT_LT (driven, 6.0f);
            EXPECT_LT (output.getMagnitude (0, 0, length), 1.0f);
        }
}
