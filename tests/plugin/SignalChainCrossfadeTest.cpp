// The whole strip: bypass crossfades, solos and mono buses.

#include "plugin/ChainTestSupport.h"

#include <gtest/gtest.h>

using namespace ChainTest;

TEST (SignalChain, GlobalBypassCrossfadesToTheInputDelayedByTheReportedLatency)
{
    // The dry copy is taken before anything else and delayed by exactly the latency the host
    // compensates: at 16x, where the wet path is several samples late, the bypassed output is the
    // input itself, bit for bit, that many samples later; without oversampling it is the input.
    for (const auto& [rate, oversamplingChoice] : { std::pair{ 44100.0, 0.0f }, std::pair{ 96000.0, 4.0f } })
    {
        PreparedChain bypassed (rate, 512, busyStrip);
        PreparedChain processedOnly (rate, 512, busyStrip);
        for (auto* chain : { &bypassed, &processedOnly })
            chain->set ("paramOversampling", oversamplingChoice);

        const int latency = bypassed.processor.getLatencySamples();
        EXPECT_EQ (latency > 0, oversamplingChoice > 0.0f);

        const auto input = programme (2, bypassed.samplesFor (0.08));
        juce::AudioBuffer<float> delayedInput (2, input.getNumSamples());
        delayedInput.clear();
        for (int channel = 0; channel < 2; ++channel)
            delayedInput.copyFrom (channel, latency, input, channel, 0, input.getNumSamples() - latency);

        auto output = input;
        auto processed = input;
        const int switchAt = 4 * 512;

        bypassed.process (output, 512, 0, switchAt);
        bypassed.set ("paramBypassGlobal", 1.0f);
        bypassed.process (output, 512, switchAt);
        processedOnly.process (processed);

        const int steps = bypassed.rampSamples();
        float worstBlendError = 0.0f;
        int notYetDry = 0;

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (firstMismatch (output.getReadPointer (channel), delayedInput.getReadPointer (channel),
                                      switchAt + steps - 1, input.getNumSamples()),
                       -1)
                << rate << " Hz, channel " << channel;

            // Before that, a straight-line crossfade from the processed to the delayed dry signal.
            for (int i = switchAt; i < switchAt + steps - 1; ++i)
            {
                const auto v = (float)(i - switchAt + 1) / (float)steps;
                const auto dry = delayedInput.getSample (channel, i);
                const auto blend = v * dry + (1.0f - v) * processed.getSample (channel, i);
                worstBlendError = juce::jmax (worstBlendError, std::abs (output.getSample (channel, i) - blend));
                notYetDry += output.getSample (channel, i) != dry ? 1 : 0;
            }
        }

        EXPECT_LT (worstBlendError, 1.0e-4f) << rate;
        EXPECT_GT (notYetDry, steps) << rate;
    }
}

TEST (SignalChain, SoloSilencesTheOtherChannelIn25msAndBothSolosPlayBoth)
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

    // As in any mixer, the soloed channels are the ones heard: with both solos on, both play.
    const Step steps[] = {
        { "paramSoloMid", 1.0f, Heard::midOnly },
        { "paramSoloSide", 1.0f, Heard::both },
        { "paramSoloMid", 0.0f, Heard::sideOnly },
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

TEST (SignalChain, BypassedChannelStaysAlignedWithTheProcessedOneAtEveryFactor)
{
    // The oversampling filters delay the processed channels by a fraction of a sample that depends
    // on the frequency. A bypassed channel's dry copy that skipped them would come out early: in
    // M-S mode a hard-left source would leak into the right output as a comb filter (-6 dB at
    // 5 kHz at 16x), in L-R mode the bypassed side would lead the other. With the dry copy taken
    // through the same filters, the leak stays what the drive stage's fixed 20 Hz shelf leaves at
    // 1x (in M-S mode about -43 dB at 1 kHz, -57 dB at 5 kHz; the L-R difference of the outputs
    // carries twice that).
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.5f;

    struct Case
    {
        float mode;
        const char* bypass;
    };

    for (const auto& c :
         { Case{ 0.0f, "paramBypassMid" }, Case{ 1.0f, "paramBypassMid" }, Case{ 0.0f, "paramBypassSide" } })
        for (const double frequency : { 1000.0, 5000.0 })
        {
            double leakAt1x = 0.0;

            for (int choice = 0; choice <= 4; ++choice)
            {
                PreparedChain chain (
                    rate, 512, { { "paramMode", c.mode }, { c.bypass, 1.0f }, { "paramOversampling", (float)choice } });

                // M-S: a hard-left source, whose right output is the leak. L-R: the same sine on both
                // sides, whose difference between the outputs is the leak.
                const bool midSide = c.mode < 0.5f;
                auto buffer = sine (2, 24000, frequency, rate, amplitude);
                if (midSide)
                    buffer.clear (1, 0, buffer.getNumSamples());

                chain.process (buffer);

                const int from = 12000, length = 12000;
                juce::AudioBuffer<float> leak (1, length);
                for (int i = 0; i < length; ++i)
                    leak.setSample (0, i,
                                    midSide ? buffer.getSample (1, from + i)
                                            : buffer.getSample (0, from + i) - buffer.getSample (1, from + i));

                const auto leakDb = juce::Decibels::gainToDecibels (
                    amplitudeAt (leak.getReadPointer (0), length, frequency, rate) / amplitude, -200.0);

                SCOPED_TRACE (testing::Message() << (midSide ? "M-S" : "L-R") << ", " << c.bypass << ", " << frequency
                                                 << " Hz, choice " << choice);
                if (choice == 0)
                {
                    leakAt1x = leakDb;
                    EXPECT_LT (leakDb, (frequency < 2000.0 ? -40.0 : -54.0) + (midSide ? 0.0 : 6.0));
                }
                else
                {
                    EXPECT_LT (leakDb, leakAt1x + 0.5);
                }
            }
        }
}

TEST (SignalChain, SoloFadesABypassedChannelAsWellAndBringsItBack)
{
    // With Side bypassed, its dry copy reaches the output past the processed channel's solo gain.
    // Turning Solo Mid on must still fade it out over 25 ms, and turning it off fade it back in,
    // instead of cutting it at a block boundary and bringing it back at once.
    PreparedChain chain (48000.0, 512, { { "paramBypassSide", 1.0f } });
    const int ramp = chain.rampSamples();
    const int segment = 4 * 512;

    // A pure Side input: Mid is exactly silent, so the output is the bypassed Side alone.
    auto buffer = programme (2, 3 * segment);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (1, i, -buffer.getSample (0, i));
    const auto input = buffer;

    chain.process (buffer, 512, 0, segment);
    chain.set ("paramSoloMid", 1.0f);
    chain.process (buffer, 512, segment, 2 * segment);
    chain.set ("paramSoloMid", 0.0f);
    chain.process (buffer, 512, 2 * segment);

    const auto expectedGain = [&] (int i)
    {
        if (i < segment)
            return 1.0f;
        if (i < 2 * segment)
            return juce::jmax (0.0f, 1.0f - (float)(i - segment + 1) / (float)ramp);
        return juce::jmin (1.0f, (float)(i - 2 * segment + 1) / (float)ramp);
    };

    float worst = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            worst = juce::jmax (
                worst, std::abs (buffer.getSample (channel, i) - expectedGain (i) * input.getSample (channel, i)));

    EXPECT_LT (worst, 1.0e-6f);
}

TEST (SignalChain, HostBypassCrossfadesLikeTheGlobalBypassAndLeavesItsParameterAlone)
{
    // A host switch that bypasses the plug-in (the LV2 "enabled" port) reaches the processor as
    // processBlockBypassed: the same crossfade to the input delayed by the latency as the global
    // bypass, while the parameter keeps what the user set.
    PreparedChain bypassed (48000.0, 512, busyStrip);
    PreparedChain reference (48000.0, 512, busyStrip);
    for (auto* chain : { &bypassed, &reference })
        chain->set ("paramOversampling", 3.0f);

    const auto input = programme (2, 12 * 512);
    auto output = input;
    auto expected = input;
    juce::MidiBuffer midi;

    for (int block = 0; block < 12; ++block)
    {
        auto out = view (output, block * 512, 512);
        auto exp = view (expected, block * 512, 512);
        const bool hostBypass = block >= 4 && block < 8;

        if (hostBypass)
            bypassed.processor.processBlockBypassed (out, midi);
        else
            bypassed.processor.processBlock (out, midi);

        // The reference switches the global bypass itself at the same block boundaries.
        if (block == 4 || block == 8)
            reference.set ("paramBypassGlobal", hostBypass ? 1.0f : 0.0f);
        reference.processor.processBlock (exp, midi);
    }

    EXPECT_EQ (rawValue (bypassed.processor, "paramBypassGlobal"), 0.0f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (firstMismatch (output.getReadPointer (channel), expected.getReadPointer (channel), 0,
                                  output.getNumSamples()),
                   -1)
            << channel;
}
