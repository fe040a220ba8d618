#include "dsp/Compressor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

float toDb (float gain) { return 20.0f * std::log10 (gain); }
float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

// Runs a constant input long enough for the detector to settle and returns the last output.
float settle (Compressor& compressor, float input, int numSamples = 48000)
{
    float output = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        output = input;
        compressor.processSample (output);
    }

    return output;
}

// Noise-like test signal without a random generator, so failures repeat exactly.
float testSignal (int i)
{
    return 0.8f * std::sin (0.05f * float (i)) * std::cos (0.0031f * float (i) * float (i % 97));
}
} // namespace

TEST (Compressor, SettledReductionFollowsThresholdRatioAndKnee)
{
    struct Case
    {
        const char* name;
        float thresholdDb, ratio, kneeDb, inputDb, expectedReductionDb;
    };

    const Case cases[] = {
        { "full-scale input at a 0 dB threshold", 0.0f, 4.0f, 0.0f, 0.0f, 0.0f },
        { "10 dB over the threshold at 4:1", -30.0f, 4.0f, 0.0f, -20.0f, 7.5f },
        // 8 dB into a 10 dB knee at 2:1: 0.5 * 8^2 / (2 * 10).
        { "inside the knee", -20.0f, 2.0f, 10.0f, -17.0f, 1.6f },
        { "at the threshold, half-way through the knee", -20.0f, 4.0f, 12.0f, -20.0f, 0.75f * 36.0f / 24.0f },
        // The knee reaches above full scale like any other: 6 dB into it at 2:1.
        { "knee reaching above full scale", -2.0f, 2.0f, 10.0f, -1.0f, 0.9f },
        { "below the knee", -20.0f, 2.0f, 10.0f, -26.0f, 0.0f },
        { "above the knee", -20.0f, 2.0f, 10.0f, -10.0f, 5.0f },
        { "ratio 1", -60.0f, 1.0f, 0.0f, -10.0f, 0.0f },
        // Input gain and EQ boosts can take the signal past full scale; it is compressed there too.
        { "6 dB above full scale", -20.0f, 4.0f, 0.0f, 6.0f, 19.5f },
        { "12 dB above full scale", -20.0f, 4.0f, 0.0f, 12.0f, 24.0f },
        { "48 dB above full scale", -30.0f, 2.0f, 6.0f, 48.0f, 39.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Compressor compressor;
        compressor.prepare (sampleRate, c.thresholdDb, c.ratio, 1.0f, 20.0f, c.kneeDb, 1.0f, 1.0f);

        const float input = fromDb (c.inputDb);
        const float output = settle (compressor, input);

        EXPECT_NEAR (compressor.getDetectorLevel(), c.inputDb, 0.001f);
        EXPECT_NEAR (-toDb (compressor.getGainReduction()), c.expectedReductionDb, 0.001f);
        EXPECT_NEAR (toDb (output / input), -c.expectedReductionDb, 0.001f);
    }
}

TEST (Compressor, StaticCurveIsContinuousSmoothAndNeverFallsAsTheLevelRises)
{
    // Output level = input level + gain. With the knee interpolating the slope from the threshold
    // up, a hard ratio made the output fall inside the knee (20:1 with a 20 dB knee: louder in,
    // quieter out); the curve must rise (or stay flat at ratio infinity) everywhere, join without
    // a step, and bend without a corner at both ends of the knee.
    constexpr float stepDb = 0.01f;

    for (const float threshold : { 0.0f, -20.0f, -60.0f })
        for (const float ratio : { 1.0f, 1.5f, 3.0f, 4.0f, 20.0f })
            for (const float knee : { 0.0f, 1.0f, 6.0f, 20.0f })
            {
                SCOPED_TRACE (testing::Message()
                              << "threshold " << threshold << ", ratio " << ratio << ", knee " << knee);
                float previousOutput = -100.0f + Compressor::computeGainDb (-100.0f, threshold, ratio, knee);
                float previousSlope = 1.0f;
                float largestBend = 0.0f;

                for (float level = -100.0f + stepDb; level <= 60.0f; level += stepDb)
                {
                    const float output = level + Compressor::computeGainDb (level, threshold, ratio, knee);
                    const float slope = (output - previousOutput) / stepDb;
                    ASSERT_GE (slope, 1.0f / ratio - 0.01f) << "at " << level << " dB";
                    ASSERT_LE (slope, 1.0f + 0.01f) << "at " << level << " dB";
                    largestBend = std::max (largestBend, std::abs (slope - previousSlope));
                    previousOutput = output;
                    previousSlope = slope;
                }

                // A hard knee turns from 1 to 1/ratio at once; a soft one a little per step.
                if (knee > 0.0f)
                {
                    EXPECT_LT (largestBend, 0.02f);
                }
            }
}

TEST (Compressor, SilenceReadsTheLevelFloorAndIsNotReduced)
{
    Compressor compressor;
    compressor.prepare (sampleRate, -60.0f, 20.0f, 1.0f, 20.0f, 0.0f, 1.0f, 1.0f);
    settle (compressor, 0.0f, 100);

    EXPECT_EQ (compressor.getDetectorLevel(), -96.0f);
    EXPECT_EQ (compressor.getGainReduction(), 1.0f);
}

TEST (Compressor, PrepareEmptiesTheEnvelope)
{
    Compressor compressor;
    compressor.prepare (sampleRate, -30.0f, 4.0f, 1.0f, 500.0f, 0.0f, 1.0f, 1.0f);
    settle (compressor, 1.0f, 1000);
    EXPECT_NEAR (compressor.getDetectorLevel(), 0.0f, 0.001f);

    compressor.prepare (sampleRate, -30.0f, 4.0f, 1.0f, 500.0f, 0.0f, 1.0f, 1.0f);
    settle (compressor, 0.0f, 1);
    EXPECT_EQ (compressor.getDetectorLevel(), -96.0f);
    EXPECT_EQ (compressor.getGainReduction(), 1.0f);
}

TEST (Compressor, MixBlendsDryAndCompressedAndMakeupAppliesToTheWetPart)
{
    Compressor compressor;
    compressor.prepare (sampleRate, -60.0f, 20.0f, 1.0f, 20.0f, 6.0f, fromDb (24.0f), 0.0f);

    // Mix 0: bit-exact dry signal however hard the compressor works.
    for (int i = 0; i < 20000; ++i)
    {
        float sample = testSignal (i);
        compressor.processSample (sample);
        ASSERT_EQ (sample, testSignal (i)) << "sample " << i;
    }

    EXPECT_LT (compressor.getGainReduction(), 0.5f);

    // 6 dB of reduction (-20 dB input, 12 dB over the threshold at 2:1), half wet: 0.5 + 0.5 * 0.5.
    compressor.prepare (sampleRate, -32.0f, 2.0f, 1.0f, 20.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_NEAR (settle (compressor, 0.1f) / 0.1f, 0.75f, 0.002f);

    // No reduction, makeup +6 dB, fully wet.
    compressor.prepare (sampleRate, 0.0f, 4.0f, 1.0f, 20.0f, 0.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ (settle (compressor, 0.1f), 0.2f);
}

TEST (EnvelopeDetector, TimeConstantsCoverNinetyNinePercentOfAStep)
{
    EXPECT_NEAR (EnvelopeDetector::timeCoefficient (48000.0f, 10.0f), 0.990452f, 1.0e-6f);

    EnvelopeDetector detector;
    detector.prepare (48000.0);
    detector.setAttackTime (10.0f);
    detector.setReleaseTime (100.0f);
    EXPECT_EQ (detector.getAttackCoefficient(), EnvelopeDetector::timeCoefficient (48000.0f, 10.0f));

    for (int i = 0; i < 480; ++i)
        detector.processSample (1.0f);

    EXPECT_NEAR (detector.getEnvelope(), 0.99f, 0.0005f);

    for (int i = 0; i < 4800; ++i)
        detector.processSample (0.0f);

    EXPECT_NEAR (detector.getEnvelope(), 0.99f * 0.01f, 0.0001f);

    // A new rate recomputes both coefficients for the same times.
    detector.prepare (96000.0);
    EXPECT_EQ (detector.getAttackCoefficient(), EnvelopeDetector::timeCoefficient (96000.0f, 10.0f));
    EXPECT_EQ (detector.getReleaseCoefficient(), EnvelopeDetector::timeCoefficient (96000.0f, 100.0f));
}

TEST (EnvelopeDetector, TracksLevelsFarAboveFullScaleAndNeverTurnsDenormal)
{
    EnvelopeDetector detector;
    detector.prepare (48000.0);
    detector.setAttackTime (1.0f);
    detector.setReleaseTime (20.0f);

    float hotLevel = 0.0f;
    for (int i = 0; i < 4800; ++i)
        hotLevel = detector.processSample (fromDb (48.0f));

    EXPECT_NEAR (hotLevel, 48.0f, 0.001f);

    // An absurdly hot input stops at the ceiling instead of making later levels infinite.
    EXPECT_NEAR (detector.processSample (1.0e30f), EnvelopeDetector::levelCeilingDb, 0.001f);
    EXPECT_EQ (detector.getEnvelope(), EnvelopeDetector::envelopeCeiling);

    // Without flush-to-zero the release tail would pass through the denormal range after about
    // 18000 samples; it must drop from the smallest normal value straight to 0.
    for (int i = 0; i < 48000; ++i)
    {
        const float level = detector.processSample (0.0f);
        const float envelope = detector.getEnvelope();
        ASSERT_TRUE (envelope == 0.0f || (envelope >= FLT_MIN && envelope <= EnvelopeDetector::envelopeCeiling))
            << "sample " << i;
        ASSERT_TRUE (envelope > 0.0f || level == EnvelopeDetector::levelFloorDb);
    }

    EXPECT_EQ (detector.getEnvelope(), 0.0f);
}

TEST (EnvelopeDetector, RecoversFromANaNSample)
{
    EnvelopeDetector detector;
    detector.prepare (48000.0);
    detector.setAttackTime (1.0f);
    detector.setReleaseTime (20.0f);

    detector.processSample (std::nanf (""));
    EXPECT_EQ (detector.getEnvelope(), 0.0f);

    detector.processSample (0.5f);
    EXPECT_GT (detector.getEnvelope(), 0.0f);
}

TEST (Compressor, NewSettingsApplyFromTheNextSampleAndSmoothedMakeupAndMixWin)
{
    Compressor compressor;
    compressor.prepare (sampleRate, 0.0f, 4.0f, 1.0f, 20.0f, 0.0f, 1.0f, 1.0f);
    settle (compressor, 0.1f);
    EXPECT_EQ (compressor.getGainReduction(), 1.0f);

    compressor.setParameters (-30.0f, 4.0f, 1.0f, 20.0f, 0.0f, 1.0f, 1.0f);
    settle (compressor, 0.1f, 1);
    EXPECT_NEAR (toDb (compressor.getGainReduction()), -7.5f, 0.001f);

    // Raw makeup and mix of a settings change apply when nothing else sets them...
    compressor.setParameters (0.0f, 4.0f, 1.0f, 20.0f, 0.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ (settle (compressor, 0.1f, 1), 0.2f);

    // ...but the per-sample smoothed values handed in before the sample take precedence.
    compressor.setParameters (0.0f, 4.0f, 1.0f, 20.0f, 0.0f, 4.0f, 0.0f);
    compressor.setMakeupGain (1.5f);
    compressor.setMix (1.0f);
    EXPECT_FLOAT_EQ (settle (compressor, 0.1f, 1), 0.15f);
}

TEST (Compressor, SettingsChangedFromAnotherThreadArriveWhole)
{
    // Set A reduces a -20 dB input by 7.5 dB and set B by 10 dB; a sample that mixed them would
    // show 5 dB (A's threshold, B's ratio) or 15 dB (B's threshold, A's ratio).
    Compressor compressor;
    compressor.prepare (sampleRate, -30.0f, 4.0f, 1.0f, 20.0f, 0.0f, 1.0f, 1.0f);
    settle (compressor, 0.1f);

    std::atomic<bool> stop{ false };
    std::atomic<int> published{ 0 };
    std::thread writer (
        [&]
        {
            for (int i = 0; !stop; ++i, ++published)
            {
                if (i % 2 == 0)
                    compressor.setParameters (-40.0f, 2.0f, 1.0f, 20.0f, 0.0f, 1.0f, 1.0f);
                else
                    compressor.setParameters (-30.0f, 4.0f, 1.0f, 20.0f, 0.0f, 1.0f, 1.0f);
            }
        });

    int numA = 0, numB = 0, numOther = 0;

    // On a busy machine the writer may start late: read until both sets have been seen, within a
    // generous bound, so the check never depends on scheduling.
    while (published < 2)
        std::this_thread::yield();

    for (int i = 0; i < 300000 || ((numA == 0 || numB == 0) && i < 50000000); ++i)
    {
        float sample = 0.1f;
        compressor.processSample (sample);
        const float reductionDb = -toDb (compressor.getGainReduction());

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

TEST (Compressor, ProcessingAllocatesNothing)
{
    Compressor compressor;
    compressor.prepare (sampleRate, -30.0f, 4.0f, 10.0f, 100.0f, 6.0f, 1.0f, 1.0f);
    compressor.setParameters (-20.0f, 8.0f, 5.0f, 50.0f, 3.0f, 2.0f, 0.7f);

    ScopedAllocationCounter allocations;

    for (int i = 0; i < 10000; ++i)
    {
        compressor.setMakeupGain (1.0f + float (i) * 0.0001f);
        compressor.setMix (0.5f);
        float sample = testSignal (i);
        compressor.processSample (sample);
    }

    EXPECT_EQ (allocations.getNumHeapOperations(), 0u);
}

TEST (Compressor, APairGivesWhatEachCompressorGivesSampleBySample)
{
    // The pair runs both detectors in one register and the gain computer over two frames at a time
    // with its own logarithm and power; each channel must come out as its compressor's own
    // processSample gives it. A channel that does not run is left alone, detector (and its high
    // pass) included. Stretches longer than the pair filters at a time cut its work in pieces.
    struct Case
    {
        const char* name;
        float threshold, ratio, knee, makeup, mix;
        bool runsFirst, runsSecond;
        float highPassFirst = 20.0f, highPassSecond = 20.0f;
        int stretch = 55;
    };

    const Case cases[] = {
        { "hard knee", -24.0f, 4.0f, 0.0f, 2.0f, 1.0f, true, true },
        { "wide knee, half wet", -18.0f, 20.0f, 20.0f, 1.0f, 0.5f, true, true },
        { "above full scale", -6.0f, 3.0f, 6.0f, 0.5f, 1.0f, true, true },
        { "only the first", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, true, false },
        { "only the second", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, false, true },
        { "detector high passes", -24.0f, 4.0f, 0.0f, 2.0f, 1.0f, true, true, 150.0f, 500.0f, 55 },
        { "one detector high-passed, long stretches", -24.0f, 4.0f, 6.0f, 1.0f, 0.7f, true, true, 20.0f, 300.0f, 301 },
        { "only the first, the second high-passed", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, true, false, 20.0f, 150.0f, 301 },
        { "only the second, high-passed", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, false, true, 40.0f, 150.0f, 301 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Compressor pairFirst, pairSecond, aloneFirst, aloneSecond;
        for (auto* compressor : { &pairFirst, &aloneFirst })
            compressor->prepare (sampleRate, c.threshold, c.ratio, 2.0f, 80.0f, c.knee, c.makeup, c.mix);
        for (auto* compressor : { &pairSecond, &aloneSecond })
            compressor->prepare (sampleRate, c.threshold + 6.0f, c.ratio, 10.0f, 200.0f, c.knee, c.makeup, c.mix);
        for (auto* compressor : { &pairFirst, &aloneFirst })
            compressor->setDetectorHighPassHz (c.highPassFirst);
        for (auto* compressor : { &pairSecond, &aloneSecond })
            compressor->setDetectorHighPassHz (c.highPassSecond);

        const bool running[2] = { c.runsFirst, c.runsSecond };
        const float makeups[2] = { c.makeup, c.makeup }, mixes[2] = { c.mix, c.mix };
        std::vector<float> first (9000), second (9000), scratch (3 * (size_t)c.stretch);
        for (int i = 0; i < 9000; ++i)
        {
            const auto level = c.threshold > -10.0f ? 3.0f : 1.0f;
            first[(size_t)i] = level * testSignal (i);
            second[(size_t)i] = level * testSignal (i + 333);
        }
        const auto inputFirst = first, inputSecond = second;

        for (int start = 0; start < 9000; start += c.stretch)
            Compressor::processPair (pairFirst, first.data() + start, pairSecond, second.data() + start,
                                     std::min (c.stretch, 9000 - start), makeups, mixes, running, scratch.data());

        float worst = 0.0f;
        for (int i = 0; i < 9000; ++i)
        {
            float a = inputFirst[(size_t)i], b = inputSecond[(size_t)i];
            if (c.runsFirst)
                aloneFirst.processSample (a);
            if (c.runsSecond)
                aloneSecond.processSample (b);
            worst = std::max ({ worst, std::abs (first[(size_t)i] - a), std::abs (second[(size_t)i] - b) });
        }
        EXPECT_LT (worst, 2.0e-6f);

        for (const auto& [runs, pair, alone] : { std::tuple (c.runsFirst, &pairFirst, &aloneFirst),
                                                 std::tuple (c.runsSecond, &pairSecond, &aloneSecond) })
        {
            if (runs)
            {
                EXPECT_NEAR (pair->getDetectorLevel(), alone->getDetectorLevel(), 1.0e-4f);
                EXPECT_NEAR (pair->getGainReduction(), alone->getGainReduction(), 1.0e-5f);
            }
            else
            {
                EXPECT_EQ (pair->getDetectorLevel(), EnvelopeDetector::levelFloorDb) << "never ran";
            }
        }
    }
}

TEST (Compressor, TheDetectorHighPassFiltersOnlyWhatTheDetectorHears)
{
    // A 50 Hz tone at -6 dBFS, 4:1 from -30 dB: off, the detector hears it whole; at 500 Hz it hears
    // it some 40 dB down, below the threshold. Either way the audio keeps its low end: where
    // nothing is reduced it comes out exactly as it went in.
    const auto tone = [] (int i) { return 0.5f * (float)std::sin (2.0 * 3.14159265358979 * 50.0 * i / sampleRate); };

    const auto run = [&] (float highPassHz, std::vector<float>& samples)
    {
        Compressor compressor, idle;
        compressor.prepare (sampleRate, -30.0f, 4.0f, 10.0f, 100.0f, 0.0f, 1.0f, 1.0f);
        compressor.setDetectorHighPassHz (highPassHz);
        std::vector<float> scratch (3 * 480), nothing (480);
        const bool running[2] = { true, false };
        const float ones[2] = { 1.0f, 1.0f };
        for (size_t start = 0; start < samples.size(); start += 480)
            Compressor::processPair (compressor, samples.data() + start, idle, nothing.data(), 480, ones, ones, running,
                                     scratch.data());
        return compressor.getDetectorLevel();
    };

    std::vector<float> input (48000);
    for (int i = 0; i < 48000; ++i)
        input[(size_t)i] = tone (i);

    auto off = input, filtered = input;
    EXPECT_GT (run (20.0f, off), -12.0f);
    EXPECT_LT (run (500.0f, filtered), -40.0f);

    EXPECT_LT (*std::max_element (off.begin() + 24000, off.end()), 0.2f) << "off: the low end is compressed";
    EXPECT_EQ (filtered, input) << "500 Hz: the audio is never filtered";
}

TEST (Compressor, AChannelWhoseHighPassIsOffComesOutBitForBitBesideAFilteredOne)
{
    // Beside a high-passed detector the pair works in pieces of its own length; the channel whose
    // high pass is off must come out exactly as when neither is filtered, whatever the stretches.
    for (const int stretch : { 64, 300, 1031 })
    {
        SCOPED_TRACE (stretch);
        std::vector<float> reference[2], output[2];
        for (const float firstHighPass : { 20.0f, 250.0f })
        {
            Compressor first, second;
            first.prepare (sampleRate, -30.0f, 6.0f, 3.0f, 90.0f, 4.0f, 1.0f, 1.0f);
            second.prepare (sampleRate, -24.0f, 3.0f, 8.0f, 150.0f, 0.0f, 1.5f, 0.8f);
            first.setDetectorHighPassHz (firstHighPass);

            auto& channels = firstHighPass > 20.0f ? output : reference;
            for (int c = 0; c < 2; ++c)
            {
                channels[c].resize (12000);
                for (int i = 0; i < 12000; ++i)
                    channels[c][(size_t)i] = 2.0f * testSignal (i + 500 * c);
            }

            std::vector<float> scratch (3 * (size_t)stretch);
            const bool running[2] = { true, true };
            const float makeups[2] = { 1.0f, 1.5f }, mixes[2] = { 1.0f, 0.8f };
            for (int start = 0; start < 12000; start += stretch)
                Compressor::processPair (first, channels[0].data() + start, second, channels[1].data() + start,
                                         std::min (stretch, 12000 - start), makeups, mixes, running, scratch.data());
        }

        EXPECT_NE (output[0], reference[0]);
        EXPECT_EQ (output[1], reference[1]);
    }
}
