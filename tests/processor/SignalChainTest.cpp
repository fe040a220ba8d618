#include "ChainTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

#include <gtest/gtest.h>

using namespace ChainTest;

namespace
{
// Enough going on in both channels that a processed sample never equals its input by chance.
const Settings busyStrip = {
    { "paramMidInGain", 6.0f },
    { "paramSideInGain", -4.0f },
    { "paramMidEQBand2Gain", 9.0f },
    { "paramSideEQBand3Gain", -7.0f },
    { "paramMidCompressorThreshold", 20.0f },
    { "paramMidCompressorRatio", 4.0f },
    { "paramSideCompressorThreshold", 12.0f },
    { "paramSideCompressorRatio", 3.0f },
    { "paramMidDrive", 6.0f },
    { "paramSideDrive", 3.0f },
    { "paramMidOutGain", -3.0f },
};

int rampSamplesAt (double rate) { return (int)std::floor (0.025 * rate); }

void encodeMidSide (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto left = buffer.getSample (0, i);
        const auto right = buffer.getSample (1, i);
        buffer.setSample (0, i, 0.5f * (left + right));
        buffer.setSample (1, i, 0.5f * (left - right));
    }
}

void decodeMidSide (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto mid = buffer.getSample (0, i);
        const auto side = buffer.getSample (1, i);
        buffer.setSample (0, i, mid + side);
        buffer.setSample (1, i, mid - side);
    }
}
} // namespace

//==============================================================================
TEST (SignalChain, NeutralStripLeavesOnlyTheDriveStageInBothModes)
{
    // At the defaults every stage is neutral (gains 0 dB, bands at 0 dB, compressors at ratio 1,
    // pans at their defaults); only the drive stage with its fixed shelves and, when chosen, its
    // oversampling filters stays in the path. In M-S mode the drive stage works on Mid and Side,
    // and the encode and decode around it must add nothing. (Running the same stage on Left and
    // Right instead differs by the stage's own float rounding, a few 1e-4 here, which the 20 Hz
    // shelf's poles next to z = 1 amplify.)
    struct Case
    {
        float mode;
        float oversamplingChoice;
        int factor;
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 300;

    for (const auto& c : { Case{ 0.0f, 0.0f, 1 }, Case{ 1.0f, 0.0f, 1 }, Case{ 0.0f, 2.0f, 4 }, Case{ 1.0f, 2.0f, 4 },
                           Case{ 0.0f, 4.0f, 16 } })
    {
        PreparedChain chain (rate, 512, { { "paramMode", c.mode }, { "paramOversampling", c.oversamplingChoice } });
        const auto input = programme (2, 12000);

        auto expected = input;
        const bool midSide = c.mode < 0.5f;
        if (midSide)
            encodeMidSide (expected);
        DriveStageReference reference (rate, 512, c.factor);
        reference.process (expected, blockSize);
        if (midSide)
            decodeMidSide (expected);

        auto output = input;
        chain.process (output, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LT (maxDifference (output, expected, channel), 1.0e-6f)
                << "mode " << c.mode << ", " << c.factor << "x, channel " << channel;
    }
}

TEST (SignalChain, MidSideMatrixKeepsPureMidAndPureSideExact)
{
    // A pure Mid input leaves channel 1 at exactly zero through every stage, so both outputs must
    // be bit-identical; a pure Side input must come out exactly anti-phase.
    struct Case
    {
        const char* name;
        float sign; // of the right channel against the left, in and out
    };

    for (const auto& c : { Case{ "pure mid", 1.0f }, Case{ "pure side", -1.0f } })
    {
        PreparedChain chain (48000.0, 512, busyStrip);
        chain.set ("paramOversampling", 1.0f);

        auto buffer = programme (2, 8000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (1, i, c.sign * buffer.getSample (0, i));

        chain.process (buffer, 256);

        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);
        int mismatches = 0;
        float loudest = 0.0f;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            mismatches += left[i] != c.sign * right[i] ? 1 : 0;
            loudest = juce::jmax (loudest, std::abs (left[i]));
        }

        EXPECT_EQ (mismatches, 0) << c.name;
        EXPECT_GT (loudest, 0.1f) << c.name;
    }
}

TEST (SignalChain, OppositeInputAndOutputGainsCancelOnceTheyHaveGlided)
{
    PreparedChain neutral;
    PreparedChain cancelling;

    // Changed after preparation, so all four glide.
    for (auto id : { "paramMidInGain", "paramSideInGain" })
        cancelling.set (id, -24.0f);
    for (auto id : { "paramMidOutGain", "paramSideOutGain" })
        cancelling.set (id, 24.0f);

    const auto input = programme (2, neutral.samplesFor (0.3));
    auto expected = input;
    auto output = input;
    neutral.process (expected);
    cancelling.process (output);

    // What is left once both have arrived is the drive stage's own float rounding, which differs
    // for a signal 24 dB down (a 0.01 dB gain error would leave 6e-4).
    const auto settled = neutral.samplesFor (0.15);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_LT (maxDifference (output, expected, channel, settled), 4.0e-4f) << channel;
        // Early on the gains are still moving and the drive stage between them does not commute.
        EXPECT_GT (maxDifference (output, expected, channel, 0, neutral.samplesFor (0.05)), 1.0e-3f) << channel;
    }
}

TEST (SignalChain, SmoothedGainStepsOncePerControlIntervalAndArrivesInAbout100ms)
{
    // In L-R mode at the default pans the left output is channel 0 after its output gain, so the
    // ratio of a gliding chain's output to a neutral chain's is the smoothed gain itself, sample by
    // sample.
    struct Case
    {
        double rate;
        int controlInterval;
    };

    constexpr int blockSize = 500; // no multiple of any interval: the ticks restart with every block
    constexpr float target = -12.0f;

    for (const auto& c : { Case{ 44100.0, 51 }, Case{ 48000.0, 56 }, Case{ 96000.0, 112 } })
    {
        PreparedChain neutral (c.rate, blockSize, { { "paramMode", 1.0f } });
        PreparedChain gliding (c.rate, blockSize, { { "paramMode", 1.0f } });
        gliding.set ("paramMidOutGain", target);

        const int length = gliding.samplesFor (0.15);
        juce::AudioBuffer<float> expected (2, length);
        expected.clear();
        for (int i = 0; i < length; ++i)
            expected.setSample (0, i, 0.5f);
        auto output = expected;

        neutral.process (expected, blockSize);
        gliding.process (output, blockSize);

        const int steps = (int)std::floor (0.1 / c.controlInterval * c.rate);
        int ticks = 0;
        int arrival = -1;
        double worstErrorDb = 0.0;

        for (int i = 0; i < length; ++i)
        {
            if ((i % blockSize) % c.controlInterval == 0)
                ++ticks;

            const auto expectedDb = target * (double)juce::jmin (ticks, steps) / steps;
            const auto measuredDb = 20.0 * std::log10 ((double)output.getSample (0, i) / expected.getSample (0, i));
            worstErrorDb = juce::jmax (worstErrorDb, std::abs (measuredDb - expectedDb));

            if (arrival < 0 && ticks == steps)
                arrival = i;
        }

        EXPECT_LT (worstErrorDb, 1.0e-3) << c.rate;
        ASSERT_GE (arrival, 0) << c.rate;
        const auto seconds = arrival / c.rate;
        EXPECT_GT (seconds, 0.085) << c.rate;
        EXPECT_LE (seconds, 0.1) << c.rate;
    }
}

//==============================================================================
TEST (SignalChain, GlobalBypassCrossfadesToTheExactDryInputWithin25ms)
{
    // The dry copy is taken before anything else and never delayed: even at 16x, where the wet path
    // is several samples late, the bypassed output is the input itself, bit for bit.
    for (const auto& [rate, oversamplingChoice] : { std::pair{ 44100.0, 0.0f }, std::pair{ 96000.0, 4.0f } })
    {
        PreparedChain bypassed (rate, 512, busyStrip);
        PreparedChain processedOnly (rate, 512, busyStrip);
        for (auto* chain : { &bypassed, &processedOnly })
            chain->set ("paramOversampling", oversamplingChoice);

        const auto input = programme (2, bypassed.samplesFor (0.08));
        auto output = input;
        auto processed = input;
        const int switchAt = 4 * 512;

        bypassed.process (output, 512, 0, switchAt);
        bypassed.set ("paramBypassGlobal", 1.0f);
        bypassed.process (output, 512, switchAt);
        processedOnly.process (processed);

        const int steps = rampSamplesAt (rate);
        float worstBlendError = 0.0f;
        int notYetDry = 0;

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (firstMismatch (output.getReadPointer (channel), input.getReadPointer (channel),
                                      switchAt + steps - 1, input.getNumSamples()),
                       -1)
                << rate << " Hz, channel " << channel;

            // Before that, a straight-line crossfade from the processed to the dry signal.
            for (int i = switchAt; i < switchAt + steps - 1; ++i)
            {
                const auto v = (float)(i - switchAt + 1) / (float)steps;
                const auto blend = v * input.getSample (channel, i) + (1.0f - v) * processed.getSample (channel, i);
                worstBlendError = juce::jmax (worstBlendError, std::abs (output.getSample (channel, i) - blend));
                notYetDry += output.getSample (channel, i) != input.getSample (channel, i) ? 1 : 0;
            }
        }

        EXPECT_LT (worstBlendError, 1.0e-4f) << rate;
        EXPECT_GT (notYetDry, steps) << rate;
    }
}

TEST (SignalChain, SoloSilencesTheOtherChannelIn25msAndTheLastSwitchedSoloDecides)
{
    enum class Heard
    {
        midOnly,
        sideOnly,
        both
    };

    struct Step
    {
        const char* id;
        float value;
        Heard heard;
    };

    const Step steps[] = {
        { "paramSoloMid", 1.0f, Heard::midOnly },
        { "paramSoloSide", 1.0f, Heard::sideOnly }, // Solo Mid still on: switched last, Side wins
        { "paramSoloSide", 0.0f, Heard::both },
    };

    PreparedChain soloed (48000.0, 512, busyStrip);
    PreparedChain plain (48000.0, 512, busyStrip);
    const int segment = soloed.samplesFor (0.06);
    const int ramp = soloed.rampSamples();

    auto output = programme (2, segment * (int)std::size (steps));
    auto reference = output;
    int start = 0;

    for (const auto& step : steps)
    {
        soloed.set (step.id, step.value);
        soloed.process (output, 512, start, start + segment);
        plain.process (reference, 512, start, start + segment);

        int wrong = 0;
        float worst = 0.0f;

        for (int i = start + ramp - 1; i < start + segment; ++i)
        {
            const auto left = output.getSample (0, i);
            const auto right = output.getSample (1, i);
            const auto mid = 0.5f * (reference.getSample (0, i) + reference.getSample (1, i));
            const auto side = 0.5f * (reference.getSample (0, i) - reference.getSample (1, i));

            switch (step.heard)
            {
                case Heard::midOnly:
                    wrong += left != right ? 1 : 0;
                    worst = juce::jmax (worst, std::abs (left - mid));
                    break;
                case Heard::sideOnly:
                    wrong += left != -right ? 1 : 0;
                    worst = juce::jmax (worst, std::abs (left - side));
                    break;
                case Heard::both:
                    wrong += left != reference.getSample (0, i) || right != reference.getSample (1, i) ? 1 : 0;
                    break;
            }
        }

        EXPECT_EQ (wrong, 0) << step.id << " " << step.value;
        EXPECT_LT (worst, 1.0e-5f) << step.id << " " << step.value;

        // Halfway through the fade the silenced channel is still partly there.
        const auto half = start + ramp / 2;
        if (step.heard == Heard::midOnly)
        {
            EXPECT_NE (output.getSample (0, half), output.getSample (1, half));
        }

        start += segment;
    }
}

TEST (SignalChain, ChannelBypassInLeftRightModePassesTheUnprocessedLeftOnItsOwnSide)
{
    // Left Pan -50 would send half the left input to the right output, and the left channel is
    // heavily processed; bypassing it must give the left input as it came in (before the input
    // gain) on output 0 and nothing of it on output 1.
    const Settings settings = {
        { "paramMode", 1.0f },      { "paramLeftPan", -50.0f },       { "paramMidInGain", -12.0f },
        { "paramMidDrive", 8.0f },  { "paramMidEQBand2Gain", 12.0f }, { "paramSideDrive", 3.0f },
        { "paramSideInGain", 4.0f }
    };

    PreparedChain bypassed (48000.0, 512, settings);
    PreparedChain rightOnly (48000.0, 512, settings);
    bypassed.set ("paramBypassMid", 1.0f);

    const auto input = programme (2, 6000);
    auto output = input;
    auto rightOnlyOutput = input;
    rightOnlyOutput.clear (0, 0, input.getNumSamples());

    bypassed.process (output);
    rightOnly.process (rightOnlyOutput);

    const auto from = bypassed.rampSamples() - 1;
    EXPECT_EQ (firstMismatch (output.getReadPointer (0), input.getReadPointer (0), from, input.getNumSamples()), -1);
    EXPECT_EQ (
        firstMismatch (output.getReadPointer (1), rightOnlyOutput.getReadPointer (1), from, input.getNumSamples()), -1);
}

TEST (SignalChain, MonoBusProcessesChannelZeroOnlyAndStillBypasses)
{
    // No matrix in either mode (M-S must not halve the signal), and everything that belongs to
    // channel 1 or to the stereo stages has no effect.
    constexpr float midInGain = -6.0f;

    for (const float mode : { 0.0f, 1.0f })
    {
        PreparedChain mono (48000.0, 512,
                            { { "paramMode", mode },
                              { "paramMidInGain", midInGain },
                              { "paramSideInGain", -24.0f },
                              { "paramSideEQBand2Gain", 12.0f },
                              { "paramMidPan", 100.0f },
                              { "paramBypassMid", 1.0f },
                              { "paramSoloMid", 1.0f } },
                            true);

        const auto input = programme (1, 8000);
        auto expected = input;
        expected.applyGain (juce::Decibels::decibelsToGain (midInGain));
        DriveStageReference reference (48000.0, 512, 1);
        reference.process (expected, 512);

        auto output = input;
        mono.process (output, 512, 0, 4000);
        mono.set ("paramBypassGlobal", 1.0f);
        mono.process (output, 512, 4000);

        EXPECT_LT (maxDifference (output, expected, 0, 0, 4000), 1.0e-6f) << "mode " << mode;
        EXPECT_EQ (firstMismatch (output.getReadPointer (0), input.getReadPointer (0), 4000 + mono.rampSamples() - 1,
                                  input.getNumSamples()),
                   -1)
            << "mode " << mode;
    }
}

//==============================================================================
TEST (SignalChain, OneSampleBlocksMakeEverySampleAControlTick)
{
    // Steady settings: the block length does not change the result.
    PreparedChain whole (48000.0, 512, busyStrip);
    PreparedChain single (48000.0, 512, busyStrip);
    for (auto* chain : { &whole, &single })
        chain->set ("paramOversampling", 2.0f);

    const auto input = programme (2, 3000);
    auto expected = input;
    auto output = input;
    whole.process (expected, 512);
    single.process (output, 1);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (maxDifference (output, expected, channel), 1.0e-6f) << channel;

    // A change glides one smoother step per sample: at 48 kHz 85 steps, so 85 samples.
    auto& processor = single.processor;
    const auto index = indexOf (processor, "paramMidInGain");
    const int steps = (int)std::floor (0.1 / 56 * 48000.0);
    const auto start = processor.smoothedValues[index];
    ASSERT_EQ (start, 6.0f);
    single.set ("paramMidInGain", -12.0f);

    auto oneSample = programme (2, steps);
    for (int k = 1; k <= steps; ++k)
    {
        single.process (oneSample, 1, k - 1, k);
        const auto value = processor.smoothedValues[index];
        EXPECT_NEAR (value, start + (-12.0f - start) * (float)k / (float)steps, 1.0e-4f) << k;
        if (k < steps)
        {
            EXPECT_NE (value, -12.0f) << k;
        }
    }
    EXPECT_EQ (processor.smoothedValues[index], -12.0f);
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

//==============================================================================
TEST (SignalChain, ReportedLatencyIsTheRoundedSumAndWhereAnImpulseComesOut)
{
    // The framework's half-band stages have fractional latencies; both saturators' oversamplers
    // delay both channels, so the sum is rounded once.
    constexpr int impulseAt = 100;

    for (int choice = 0; choice <= 4; ++choice)
    {
        PreparedChain chain (48000.0, 512, { { "paramOversampling", (float)choice } });

        int expected = 0;
        if (choice > 0)
        {
            juce::dsp::Oversampling<float> oversampler (
                2, (size_t)choice, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
            oversampler.initProcessing (512);
            expected = juce::roundToInt (2.0f * oversampler.getLatencyInSamples());
        }

        EXPECT_EQ (chain.processor.getLatencySamples(), expected) << "choice " << choice;

        juce::AudioBuffer<float> buffer (2, 1024);
        buffer.clear();
        buffer.setSample (0, impulseAt, 0.5f);
        buffer.setSample (1, impulseAt, 0.5f);
        chain.process (buffer);

        const auto* left = buffer.getReadPointer (0);
        const auto peak =
            (int)(std::max_element (left, left + 1024, [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                  left);
        EXPECT_NEAR (peak - impulseAt, expected, 1) << "choice " << choice;
    }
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
        int bandType;
        float bandFreq;
        float bandQ;
        float ratio;
        float threshold;
    };

    const Corner corners[] = {
        { "peaks at 10 kHz, Q 12, hard compression", EqBands::peak, 0.88f, 12.0f, 20.0f, 60.0f },
        { "peaks at 10 kHz, Q 12, no compression", EqBands::peak, 0.88f, 12.0f, 1.0f, 0.0f },
        { "shelves, widest Q, no compression", EqBands::highShelf, 0.9f, 0.2f, 1.0f, 0.0f },
        { "high pass at 20 kHz, Q 12", EqBands::highPass, 1.0f, 12.0f, 20.0f, 60.0f },
        { "low pass at 20 Hz, Q 12", EqBands::lowPass, 0.0f, 12.0f, 20.0f, 60.0f },
    };

    for (const double rate : { 44100.0, 192000.0 })
    {
        for (const auto& corner : corners)
        {
            PreparedChain chain (rate, 512, everythingUp);

            for (const auto& band : chain.processor.eqBandDisplays)
            {
                const auto prefix = "param" + band.name;
                chain.set (prefix + "Type", (float)corner.bandType);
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

//==============================================================================
TEST (MeterFeeds, PeaksHoldTheLargestPositiveSampleUntilRead)
{
    // Channel peaks are taken before the pan: in M-S mode the Mid and Side samples, in L-R mode
    // the sum and difference of Left and Right. With the pans at their defaults both can be
    // recovered from the outputs.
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
        const bool midSide = c.mode < 0.5f;
        for (int i = 0; i < 512; ++i)
        {
            const auto l = buffer.getSample (0, i);
            const auto r = buffer.getSample (1, i);
            left = juce::jmax (left, l);
            right = juce::jmax (right, r);
            first = juce::jmax (first, midSide ? 0.5f * (l + r) : l + r);
            second = juce::jmax (second, midSide ? 0.5f * (l - r) : l - r);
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
