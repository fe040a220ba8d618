#include "dsp/dynamics/Compressor.h"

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

// Noise-like test signal without a random generator, so failures repeat exactly.
float testSignal (int i)
{
    return 0.8f * std::sin (0.05f * float (i)) * std::cos (0.0031f * float (i) * float (i % 97));
}

// One compressor on its own, as the strip runs it: the pair with only the first channel running.
struct Alone
{
    Compressor compressor, idle;
    std::vector<float> scratch;

    void run (float* samples, int numSamples, float makeup = 1.0f, float mix = 1.0f)
    {
        scratch.resize (3 * (size_t)numSamples);
        const float makeups[2] = { makeup, 1.0f }, mixes[2] = { mix, 1.0f };
        const bool running[2] = { true, false };
        Compressor::processPair (compressor, samples, idle, nullptr, numSamples, makeups, mixes, running,
                                 scratch.data());
    }

    // A constant input long enough for the detector to settle; the last output.
    float settle (float input, int numSamples = 48000, float makeup = 1.0f, float mix = 1.0f)
    {
        std::vector<float> samples ((size_t)numSamples, input);
        run (samples.data(), numSamples, makeup, mix);
        return samples.back();
    }
};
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
        Alone alone;
        alone.compressor.prepare (sampleRate, c.thresholdDb, c.ratio, 1.0f, 20.0f, c.kneeDb);

        const float input = fromDb (c.inputDb);
        const float output = alone.settle (input);

        EXPECT_NEAR (alone.compressor.getDetectorLevel(), c.inputDb, 0.001f);
        EXPECT_NEAR (-toDb (alone.compressor.getGainReduction()), c.expectedReductionDb, 0.001f);
        EXPECT_NEAR (toDb (output / input), -c.expectedReductionDb, 0.001f);
    }
}

TEST (Compressor, StaticCurveIsContinuousSmoothAndNeverFallsAsTheLevelRises)
{
    // Output level = input level + gain. With the knee interpolating the slope from the threshold
    // up, a hard ratio made the output fall inside the knee (20:1 with a 20 dB knee: louder in,
    // quieter out); the curve must rise (or stay flat at ratio infinity) everywhere, join without
    // a step, and bend without a corner at both ends of the knee.
    constexpr double stepDb = 0.01;

    for (const double threshold : { 0.0, -20.0, -60.0 })
        for (const double ratio : { 1.0, 1.5, 3.0, 4.0, 20.0 })
            for (const double knee : { 0.0, 1.0, 6.0, 20.0 })
            {
                SCOPED_TRACE (testing::Message()
                              << "threshold " << threshold << ", ratio " << ratio << ", knee " << knee);
                const auto curve = GainComputer::Curve<double>::from (threshold, ratio, knee);
                double previousOutput = -100.0 + GainComputer::gainAt (-100.0, curve);
                double previousSlope = 1.0, largestBend = 0.0;

                for (double level = -100.0 + stepDb; level <= 60.0; level += stepDb)
                {
                    const double output = level + GainComputer::gainAt (level, curve);
                    const double slope = (output - previousOutput) / stepDb;
                    ASSERT_GE (slope, 1.0 / ratio - 0.01) << "at " << level << " dB";
                    ASSERT_LE (slope, 1.0 + 0.01) << "at " << level << " dB";
                    largestBend = std::max (largestBend, std::abs (slope - previousSlope));
                    previousOutput = output;
                    previousSlope = slope;
                }

                // A hard knee turns from 1 to 1/ratio at once; a soft one a little per step.
                if (knee > 0.0)
                {
                    EXPECT_LT (largestBend, 0.02);
                }
            }
}

TEST (Compressor, SilenceReadsTheLevelFloorAndIsNotReduced)
{
    Alone alone;
    alone.compressor.prepare (sampleRate, -60.0f, 20.0f, 1.0f, 20.0f, 0.0f);
    alone.settle (0.0f, 100);

    EXPECT_EQ (alone.compressor.getDetectorLevel(), -96.0f);
    EXPECT_EQ (alone.compressor.getGainReduction(), 1.0f);
}

TEST (Compressor, PrepareEmptiesTheEnvelope)
{
    Alone alone;
    alone.compressor.prepare (sampleRate, -30.0f, 4.0f, 1.0f, 500.0f, 0.0f);
    alone.settle (1.0f, 1000);
    EXPECT_NEAR (alone.compressor.getDetectorLevel(), 0.0f, 0.001f);

    alone.compressor.prepare (sampleRate, -30.0f, 4.0f, 1.0f, 500.0f, 0.0f);
    alone.settle (0.0f, 1);
    EXPECT_EQ (alone.compressor.getDetectorLevel(), -96.0f);
    EXPECT_EQ (alone.compressor.getGainReduction(), 1.0f);
}

TEST (Compressor, MixBlendsDryAndCompressedAndMakeupAppliesToTheWetPart)
{
    Alone alone;
    alone.compressor.prepare (sampleRate, -60.0f, 20.0f, 1.0f, 20.0f, 6.0f);

    // Mix 0: bit-exact dry signal however hard the compressor works.
    std::vector<float> samples (20000);
    for (int i = 0; i < 20000; ++i)
        samples[(size_t)i] = testSignal (i);
    alone.run (samples.data(), 20000, fromDb (24.0f), 0.0f);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (samples[(size_t)i], testSignal (i)) << "sample " << i;
    EXPECT_LT (alone.compressor.getGainReduction(), 0.5f);

    // 6 dB of reduction (-20 dB input, 12 dB over the threshold at 2:1), half wet: 0.5 + 0.5 * 0.5.
    alone.compressor.prepare (sampleRate, -32.0f, 2.0f, 1.0f, 20.0f, 0.0f);
    EXPECT_NEAR (alone.settle (0.1f, 48000, 1.0f, 0.5f) / 0.1f, 0.75f, 0.002f);

    // No reduction, makeup +6 dB, fully wet.
    alone.compressor.prepare (sampleRate, 0.0f, 4.0f, 1.0f, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ (alone.settle (0.1f, 48000, 2.0f, 1.0f), 0.2f);
}

TEST (EnvelopeDetector, TimeConstantsCoverNinetyNinePercentOfAStep)
{
    EXPECT_NEAR (EnvelopeDetector::timeCoefficient (48000.0f, 10.0f), 0.990452f, 1.0e-6f);

    EnvelopeDetector detector;
    detector.prepare (48000.0);
    detector.setAttackTime (10.0f);
    detector.setReleaseTime (100.0f);
    const auto attack = detector.getAttackCoefficient(), release = detector.getReleaseCoefficient();
    EXPECT_EQ (attack, EnvelopeDetector::timeCoefficient (48000.0f, 10.0f));

    float envelope = 0.0f;
    for (int i = 0; i < 480; ++i)
        envelope = EnvelopeDetector::step (envelope, 1.0f, attack, release);
    EXPECT_NEAR (envelope, 0.99f, 0.0005f);

    for (int i = 0; i < 4800; ++i)
        envelope = EnvelopeDetector::step (envelope, 0.0f, attack, release);
    EXPECT_NEAR (envelope, 0.99f * 0.01f, 0.0001f);

    // A new rate recomputes both coefficients for the same times.
    detector.prepare (96000.0);
    EXPECT_EQ (detector.getAttackCoefficient(), EnvelopeDetector::timeCoefficient (96000.0f, 10.0f));
    EXPECT_EQ (detector.getReleaseCoefficient(), EnvelopeDetector::timeCoefficient (96000.0f, 100.0f));
}

TEST (EnvelopeDetector, TracksLevelsFarAboveFullScaleNeverTurnsDenormalAndRecoversFromNaN)
{
    const auto attack = EnvelopeDetector::timeCoefficient (48000.0f, 1.0f);
    const auto release = EnvelopeDetector::timeCoefficient (48000.0f, 20.0f);
    float envelope = 0.0f;

    for (int i = 0; i < 4800; ++i)
        envelope = EnvelopeDetector::step (envelope, fromDb (48.0f), attack, release);
    EXPECT_NEAR (EnvelopeDetector::levelOf (envelope), 48.0f, 0.001f);

    // An absurdly hot input stops at the ceiling instead of making later levels infinite.
    envelope = EnvelopeDetector::step (envelope, 1.0e30f, attack, release);
    EXPECT_EQ (envelope, EnvelopeDetector::envelopeCeiling);
    EXPECT_NEAR (EnvelopeDetector::levelOf (envelope), EnvelopeDetector::levelCeilingDb, 0.001f);

    // Without flush-to-zero the release tail would pass through the denormal range after about
    // 18000 samples; it must drop from the smallest normal value straight to 0.
    for (int i = 0; i < 48000; ++i)
    {
        envelope = EnvelopeDetector::step (envelope, 0.0f, attack, release);
        ASSERT_TRUE (envelope == 0.0f || (envelope >= FLT_MIN && envelope <= EnvelopeDetector::envelopeCeiling))
            << "sample " << i;
    }
    EXPECT_EQ (envelope, 0.0f);
    EXPECT_EQ (EnvelopeDetector::levelOf (envelope), EnvelopeDetector::levelFloorDb);

    // One stray NaN sample restarts the envelope from 0 rather than silencing it for good.
    envelope = EnvelopeDetector::step (0.5f, std::nanf (""), attack, release);
    EXPECT_EQ (envelope, 0.0f);
    EXPECT_GT (EnvelopeDetector::step (envelope, 0.5f, attack, release), 0.0f);
}

TEST (Compressor, NewSettingsApplyFromTheNextStretch)
{
    Alone alone;
    alone.compressor.prepare (sampleRate, 0.0f, 4.0f, 1.0f, 20.0f, 0.0f);
    alone.settle (0.1f);
    EXPECT_EQ (alone.compressor.getGainReduction(), 1.0f);

    alone.compressor.setParameters (-30.0f, 4.0f, 1.0f, 20.0f, 0.0f);
    EXPECT_NEAR (toDb (alone.settle (0.1f, 1) / 0.1f), -7.5f, 0.001f);
    EXPECT_NEAR (toDb (alone.compressor.getGainReduction()), -7.5f, 0.001f);
}

TEST (Compressor, ProcessingAllocatesNothing)
{
    Alone alone;
    alone.compressor.prepare (sampleRate, -30.0f, 4.0f, 10.0f, 100.0f, 6.0f);
    alone.compressor.setParameters (-20.0f, 8.0f, 5.0f, 50.0f, 3.0f);
    std::vector<float> samples (1000);
    alone.scratch.resize (3 * samples.size());

    ScopedAllocationCounter allocations;

    for (int stretch = 0; stretch < 10; ++stretch)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = testSignal (stretch * 1000 + (int)i);
        alone.run (samples.data(), 1000, 1.0f + (float)stretch * 0.1f, 0.5f);
    }

    EXPECT_EQ (allocations.getNumHeapOperations(), 0u);
}

TEST (Compressor, EachChannelComesOutAsAloneWhateverTheStretchesAndTheCurveIsExact)
{
    // The pair runs both detectors in one register and the gain computer over two frames at a time
    // with its own logarithm and power. Each channel must come out as its compressor gives it alone,
    // to the bit, however the signal is cut into stretches; a channel that does not run is left
    // alone, detector included. Against the curve worked in double precision with the library's
    // logarithm and power, it is off by a few units in the last place.
    struct Case
    {
        const char* name;
        float threshold, ratio, knee, makeup, mix;
        bool runsFirst, runsSecond;
        float highPassFirst = 20.0f, highPassSecond = 20.0f; // the detectors' high passes
        int pairStretch = 56;
    };

    const Case cases[] = {
        { "hard knee", -24.0f, 4.0f, 0.0f, 2.0f, 1.0f, true, true },
        { "wide knee, half wet", -18.0f, 20.0f, 20.0f, 1.0f, 0.5f, true, true },
        { "above full scale", -6.0f, 3.0f, 6.0f, 0.5f, 1.0f, true, true },
        { "only the first", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, true, false },
        { "only the second", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, false, true },
        { "detector high passes", -24.0f, 4.0f, 0.0f, 2.0f, 1.0f, true, true, 150.0f, 500.0f },
        { "one detector high-passed, long stretches", -24.0f, 4.0f, 6.0f, 1.0f, 0.7f, true, true, 20.0f, 300.0f, 301 },
        { "only the first, the second high-passed", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, true, false, 20.0f, 150.0f, 301 },
        { "only the second, high-passed", -30.0f, 8.0f, 3.0f, 1.0f, 1.0f, false, true, 40.0f, 150.0f, 301 },
    };
    constexpr int length = 9000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto prepare = [&c] (Compressor& first, Compressor& second)
        {
            first.prepare (sampleRate, c.threshold, c.ratio, 2.0f, 80.0f, c.knee);
            second.prepare (sampleRate, c.threshold + 6.0f, c.ratio, 10.0f, 200.0f, c.knee);
            first.setDetectorHighPassHz (c.highPassFirst);
            second.setDetectorHighPassHz (c.highPassSecond);
        };

        std::vector<float> input[2] = { std::vector<float> (length), std::vector<float> (length) };
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input[ch][(size_t)i] = (c.threshold > -10.0f ? 3.0f : 1.0f) * testSignal (i + 333 * ch);

        // The pair in stretches of one size, and each channel alone in stretches of another.
        const auto render = [&] (int stretch, bool runsFirst, bool runsSecond)
        {
            Compressor first, second;
            prepare (first, second);
            auto output = input[0], other = input[1];
            std::vector<float> scratch (3 * (size_t)stretch);
            const bool running[2] = { runsFirst, runsSecond };
            const float makeups[2] = { c.makeup, c.makeup }, mixes[2] = { c.mix, c.mix };
            for (int start = 0; start < length; start += stretch)
                Compressor::processPair (first, output.data() + start, second, other.data() + start,
                                         std::min (stretch, length - start), makeups, mixes, running, scratch.data());
            return std::tuple (output, other, first.getDetectorLevel(), second.getDetectorLevel());
        };

        const auto [pair0, pair1, level0, level1] = render (c.pairStretch, c.runsFirst, c.runsSecond);
        const auto [alone0, unused0, aloneLevel0, unusedLevel0] = render (7, c.runsFirst, false);
        const auto [unused1, alone1, unusedLevel1, aloneLevel1] = render (1, false, c.runsSecond);
        EXPECT_EQ (pair0, c.runsFirst ? alone0 : input[0]);
        EXPECT_EQ (pair1, c.runsSecond ? alone1 : input[1]);
        EXPECT_EQ (level0, c.runsFirst ? aloneLevel0 : EnvelopeDetector::levelFloorDb);
        EXPECT_EQ (level1, c.runsSecond ? aloneLevel1 : EnvelopeDetector::levelFloorDb);

        if (c.runsFirst && DetectorHighPass::isOff (c.highPassFirst))
        {
            // The same detector, and the curve in decibels in double precision.
            EnvelopeDetector detector;
            detector.prepare (sampleRate);
            detector.setAttackTime (2.0f);
            detector.setReleaseTime (80.0f);
            const auto curve = GainComputer::Curve<double>::from (c.threshold, c.ratio, c.knee);
            float envelope = 0.0f, worst = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                const auto x = input[0][(size_t)i];
                envelope = EnvelopeDetector::step (envelope, std::abs (x), detector.getAttackCoefficient(),
                                                   detector.getReleaseCoefficient());
                const auto level = envelope > 0.0f ? 20.0 * std::log10 ((double)envelope) : -96.0;
                const auto gain = std::pow (10.0, GainComputer::gainAt (level, curve) / 20.0);
                const auto expected = (1.0 - c.mix) * x + c.mix * x * gain * c.makeup;
                worst = std::max (worst, (float)std::abs (pair0[(size_t)i] - expected));
            }
            EXPECT_LT (worst, 2.0e-6f);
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
        compressor.prepare (sampleRate, -30.0f, 4.0f, 10.0f, 100.0f, 0.0f);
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
            first.prepare (sampleRate, -30.0f, 6.0f, 3.0f, 90.0f, 4.0f);
            second.prepare (sampleRate, -24.0f, 3.0f, 8.0f, 150.0f, 0.0f);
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
