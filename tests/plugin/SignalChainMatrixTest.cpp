// The whole strip: the channel matrix in both modes and the smoothed gains.

#include "plugin/ChainTestSupport.h"

#include <gtest/gtest.h>

using namespace ChainTest;

TEST (SignalChain, NeutralStripLeavesOnlyTheDriveStageInBothModes)
{
    // At the defaults every stage is neutral (gains 0 dB, bands at 0 dB, compressors at ratio 1,
    // pans at their defaults); only the drive stage with its fixed shelves and, when chosen, its
    // oversampling filters stays in the path. In M-S mode the drive stage works on Mid and Side,
    // and the encode and decode around it must add nothing. (Running the same stage on Left and
    // Right instead differs only by the stage's own float rounding, some 1e-7 here: its 20 Hz
    // shelf, whose poles next to z = 1 would amplify rounding, keeps double-precision state.)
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

    // What is left once both have arrived is under 1e-6 here: the rounding of the two gains, whose
    // product is not exactly 1, and of the drive stage, which takes the quieter signal through its
    // linear stand-in (a 0.01 dB gain error would leave 6e-4).
    const auto settled = neutral.samplesFor (0.15);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_LT (maxDifference (output, expected, channel, settled), 1.0e-5f) << channel;
        // Early on the gains are still moving and the drive stage between them does not commute.
        EXPECT_GT (maxDifference (output, expected, channel, 0, neutral.samplesFor (0.05)), 1.0e-4f) << channel;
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

    constexpr int blockSize = 500; // no multiple of any interval: the ticks run on across blocks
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
            if (i % c.controlInterval == 0)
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
