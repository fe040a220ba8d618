#include "dsp/strip/SettingsMailbox.h"
#include "dsp/strip/StereoStrip.h"

#include "support/StripTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

// The mailbox is the strip's one way in for settings: what a user hears of a setting made on any
// thread is that it reaches the audio at the next block (or, for a band's type, the next control
// tick), and that the continuous ones and the switches move there without a jump.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

void process (StereoStrip& strip, juce::AudioBuffer<float>& buffer, int start, int n)
{
    float* channels[2] = { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
    StereoStrip::Levels levels;
    strip.process (channels, 2, n, false, levels);
}

// A strip whose every section is audible: the compressor reducing, a band of each channel lifted.
void setAudible (StereoStrip& strip)
{
    for (int c = 0; c < 2; ++c)
    {
        strip.setCompressorDynamics (c, -30.0f, 4.0f, 1.0f, 20.0f, 0.0f);
        strip.setEqBandGainDb (c, 1, 6.0f);
    }
}

struct Case
{
    const char* what;
    std::function<void (StereoStrip&)> set;
    bool moves; // glides or crossfades rather than arriving whole
};

std::vector<Case> settingCases()
{
    return {
        { "mode", [] (StereoStrip& s) { s.setMidSideMode (false); }, false },
        { "input gain", [] (StereoStrip& s) { s.setInputGainDb (1, -6.0f); }, true },
        { "band type", [] (StereoStrip& s) { s.setEqBandType (0, 3, EqBands::Type::lowPass); }, false },
        { "band frequency", [] (StereoStrip& s) { s.setEqBandFrequencyHz (0, 1, 3000.0f); }, true },
        { "band q", [] (StereoStrip& s) { s.setEqBandQ (0, 1, 4.0f); }, true },
        { "band gain", [] (StereoStrip& s) { s.setEqBandGainDb (1, 2, 6.0f); }, true },
        { "band bypass", [] (StereoStrip& s) { s.setEqBandBypassed (0, 1, true); }, false },
        { "EQ bypass", [] (StereoStrip& s) { s.setEqBypassed (1, true); }, true },
        { "dynamics", [] (StereoStrip& s) { s.setCompressorDynamics (0, -40.0f, 2.0f, 1.0f, 20.0f, 0.0f); }, false },
        { "detector high pass", [] (StereoStrip& s) { s.setCompressorDetectorHighPassHz (0, 300.0f); }, false },
        { "makeup", [] (StereoStrip& s) { s.setCompressorMakeupGainDb (0, 4.0f); }, true },
        { "mix", [] (StereoStrip& s) { s.setCompressorMixPercent (1, 40.0f); }, true },
        { "compressor bypass", [] (StereoStrip& s) { s.setCompressorBypassed (0, true); }, true },
        { "drive", [] (StereoStrip& s) { s.setDriveAmount (1, 5.0f); }, false },
        { "oversampling", [] (StereoStrip& s) { s.setOversamplingFactor (4); }, false },
        { "output gain", [] (StereoStrip& s) { s.setOutputGainDb (0, -3.0f); }, true },
        { "M-S pan", [] (StereoStrip& s) { s.setMidSidePanPercent (1, 50.0f); }, true },
        { "channel bypass", [] (StereoStrip& s) { s.setChannelBypassed (1, true); }, true },
        { "solo", [] (StereoStrip& s) { s.setSoloed (true, false); }, true },
        { "global bypass", [] (StereoStrip& s) { s.setBypassed (true); }, true },
    };
}
} // namespace

TEST (SettingsMailbox, EverySettingFromAnotherThreadIsHeardFromTheNextBlock)
{
    // Two strips alike but for one setting, made on another thread between two blocks: the
    // outputs part within the first control interval of the next block (a band's type waits for
    // its tick); what glides or crossfades starts out small against where it ends up 300 ms on.
    const auto input = ChainTest::programme (2, 100 * blockSize);
    for (const auto& c : settingCases())
    {
        SCOPED_TRACE (c.what);
        StereoStrip untouched, changed;
        for (auto* strip : { &untouched, &changed })
        {
            setAudible (*strip);
            strip->prepare (sampleRate, blockSize);
        }

        auto a = input, b = input;
        constexpr int before = 8 * blockSize;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            if (start == before)
                std::thread ([&] { c.set (changed); }).join();
            process (untouched, a, start, blockSize);
            process (changed, b, start, blockSize);
        }

        int first = input.getNumSamples();
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto at =
                ChainTest::firstMismatch (a.getReadPointer (ch), b.getReadPointer (ch), 0, input.getNumSamples());
            if (at >= 0)
                first = std::min (first, at);
        }
        EXPECT_GE (first, before);
        EXPECT_LE (first, before + untouched.getControlInterval());

        if (c.moves)
        {
            const auto soon = std::max (ChainTest::maxDifference (a, b, 0, before, before + 32),
                                        ChainTest::maxDifference (a, b, 1, before, before + 32));
            const auto later =
                std::max (ChainTest::maxDifference (a, b, 0, before + 14400, before + 14400 + 2 * blockSize),
                          ChainTest::maxDifference (a, b, 1, before + 14400, before + 14400 + 2 * blockSize));
            EXPECT_LT (soon, 0.5f * later) << "soon " << soon << ", later " << later;
        }
    }
}

TEST (SettingsMailbox, CompressorDynamicsFromAnotherThreadArriveWhole)
{
    // Set A reduces a -20 dB input by 7.5 dB and set B by 10 dB; a block that mixed them would
    // show 5 dB (A's threshold, B's ratio) or 15 dB (B's threshold, A's ratio).
    StereoStrip strip;
    strip.setMidSideMode (false);
    strip.setCompressorDynamics (0, -30.0f, 4.0f, 1.0f, 20.0f, 0.0f);
    strip.prepare (sampleRate, blockSize);

    constexpr int block = 16;
    juce::AudioBuffer<float> buffer (2, block);
    const auto run = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, block);
        process (strip, buffer, 0, block);
        return -20.0f * std::log10 (strip.getCompressor (0).getGainReduction());
    };
    for (int i = 0; i < 6000; ++i)
        run();

    std::atomic<bool> stop{ false };
    std::atomic<int> published{ 0 };
    std::thread writer (
        [&]
        {
            for (int i = 0; !stop; ++i, ++published)
            {
                if (i % 2 == 0)
                    strip.setCompressorDynamics (0, -40.0f, 2.0f, 1.0f, 20.0f, 0.0f);
                else
                    strip.setCompressorDynamics (0, -30.0f, 4.0f, 1.0f, 20.0f, 0.0f);
            }
        });

    // On a busy machine the writer may start late: read until both sets have been seen, within a
    // generous bound, so the check never depends on scheduling.
    while (published < 2)
        std::this_thread::yield();

    int numA = 0, numB = 0, numOther = 0;
    for (int i = 0; i < 20000 || ((numA == 0 || numB == 0) && i < 5000000); ++i)
    {
        const auto reductionDb = run();
        if (std::abs (reductionDb - 7.5f) < 0.01f)
            ++numA;
        else if (std::abs (reductionDb - 10.0f) < 0.01f)
            ++numB;
        else
            ++numOther;
    }

    stop = true;
    writer.join();

    EXPECT_EQ (numOther, 0);
    EXPECT_GT (numA, 0);
    EXPECT_GT (numB, 0);
}

TEST (SettingsMailbox, StartsNeutralWithBothChannelsHeard)
{
    const auto settings = SettingsMailbox().read();
    EXPECT_TRUE (settings.midSide);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (settings.mixPercent[(size_t)c], 100.0f);
        EXPECT_EQ (settings.soloGain[(size_t)c], 1.0f);
        EXPECT_EQ (settings.compressorDynamics[(size_t)c].ratio, 1.0f);
        EXPECT_EQ (settings.bandType[(size_t)c][0], EqBands::Type::peak);
        EXPECT_EQ (settings.detectorHighPassHz[(size_t)c], DetectorHighPass::offHz);
    }
    EXPECT_EQ (settings.leftInputPanPercent, -100.0f);
    EXPECT_EQ (settings.rightInputPanPercent, 100.0f);
    EXPECT_EQ (settings.oversamplingFactor, 1);
}

TEST (SettingsMailbox, SoloedChannelsAreHeardAndBothSoloedPlaysBoth)
{
    using Targets = std::pair<float, float>;
    EXPECT_EQ (SettingsMailbox::soloGainTargets (false, false), Targets (1.0f, 1.0f));
    EXPECT_EQ (SettingsMailbox::soloGainTargets (true, false), Targets (1.0f, 0.0f));
    EXPECT_EQ (SettingsMailbox::soloGainTargets (false, true), Targets (0.0f, 1.0f));
    EXPECT_EQ (SettingsMailbox::soloGainTargets (true, true), Targets (1.0f, 1.0f));
}

TEST (SettingsMailbox, AJumpRequestIsTakenOnce)
{
    SettingsMailbox mailbox;
    EXPECT_FALSE (mailbox.takeJumpRequest());
    std::thread ([&] { mailbox.requestJumpToTargets(); }).join();
    EXPECT_TRUE (mailbox.takeJumpRequest());
    EXPECT_FALSE (mailbox.takeJumpRequest());
}
