#include "dsp/drive/Saturator.h"
#include "dsp/drive/ShaperKernel.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// What the tests look at inside the stage.
struct SaturatorInternals
{
    // The largest input peak for which the linear stand-in holds at the prepared rate (0: never).
    static float linearPeakLimit (const Saturator& saturator) { return saturator.linearPeakLimit; }
};

namespace
{
constexpr double sampleRate = 48000.0;

// A drive a hair above the minimum never takes the linear stand-in, and sounds as the minimum to
// within 1e-7 of full scale.
constexpr float wholeWayDrive = Saturator::minimumDrive * 1.0001f;

// Both channels of a buffer through a pair, the channels from firstRiding on riding along.
void processPair (Saturator& first, Saturator& second, juce::AudioBuffer<float>& buffer, int start, int n,
                  int firstRiding = 2)
{
    float* riding[2] = {};
    for (int c = firstRiding; c < buffer.getNumChannels(); ++c)
        riding[c - firstRiding] = buffer.getWritePointer (c, start);
    Saturator::processPair (first, buffer.getWritePointer (0, start), second, buffer.getWritePointer (1, start), riding,
                            buffer.getNumChannels() - firstRiding, n);
}
constexpr int blockSize = 512;

float testSignal (int i) { return 0.9f * std::sin (0.031f * float (i)) + 0.3f * std::sin (0.47f * float (i)); }

float shapeSample (float x, float drive) { return Shaper::shape (x, Shaper::termsFor (drive)); }

void fillBlock (juce::AudioBuffer<float>& buffer, int firstSample)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, testSignal (firstSample + i + 1000 * channel));
}
} // namespace

TEST (SaturatorShaper, MatchesItsDefinition)
{
    // P (d x) / P (d) x (1 - c), worked out in exact rational arithmetic from the single-precision
    // inputs, away from this code. Past |d x| = 5 the rational tanh overshoots 1, and so does the
    // shaper (drive 10, x = 2).
    const struct
    {
        float x, drive, expected;
    } figures[] = {
        { 1.0f, 1.0f, 0.867999995f },        { 0.1f, 10.0f, 0.256588427f }, { 0.5f, 0.3f, 0.490844474f },
        { -0.5f, 0.3f, -0.490844474f },      { 0.25f, 2.5f, 0.37662312f },  { -1.0f, 2.5f, -0.669999987f },
        { 0.6f, 4.0f, 0.464599215f },        { 1.5f, 5.0f, 0.340614897f },  { 0.75f, 7.0f, 0.339634601f },
        { -0.3f, 10.0f, -0.335243871f },     { 2.0f, 10.0f, 0.381880558f }, { -2.0f, 1.0f, -1.09871634f },
        { 0.001f, 0.001f, 0.000999868381f },
    };

    for (const auto& f : figures)
        EXPECT_NEAR (shapeSample (f.x, f.drive), f.expected, 2.0e-6f * std::max (1.0f, std::abs (f.expected)))
            << "drive " << f.drive << ", x " << f.x;

    // Where the rational tanh has not left tanh yet (|d x| up to 3, less than 1e-6 apart), the
    // shaper is tanh scaled so that full scale keeps its level.
    for (float drive : { 0.3f, 1.0f, 2.0f, 3.0f })
    {
        const auto fullScale = shapeSample (1.0f, drive);

        for (float x = -1.0f; x <= 1.0f; x += 0.0625f)
            EXPECT_NEAR (shapeSample (x, drive) / fullScale, std::tanh (drive * x) / std::tanh (drive), 3.0e-6f)
                << "drive " << drive << ", x " << x;
    }
}

TEST (SaturatorShaper, CompensationStopsFallingAtDriveFive)
{
    // A full-scale input comes out at exactly the compensation factor.
    EXPECT_FLOAT_EQ (shapeSample (1.0f, 2.5f), 0.67f);
    EXPECT_FLOAT_EQ (shapeSample (1.0f, 5.0f), 0.34f);
    EXPECT_FLOAT_EQ (shapeSample (1.0f, 10.0f), 0.34f);
    EXPECT_FLOAT_EQ (shapeSample (-1.0f, 10.0f), -0.34f);

    // At the minimum drive the shaper is a plain gain of 1 - 0.001 / 5 * 0.66.
    for (float x : { -1.0f, -0.25f, 0.001f, 0.5f, 1.0f })
        EXPECT_NEAR (shapeSample (x, Saturator::minimumDrive), x * 0.999868f, 1.0e-6f);
}

TEST (Saturator, DriveHasAFloor)
{
    Saturator saturator;

    for (auto [requested, expected] :
         { std::pair{ 0.0f, 0.001f }, { -3.0f, 0.001f }, { 0.001f, 0.001f }, { 0.0011f, 0.0011f }, { 7.0f, 7.0f } })
    {
        saturator.setDrive (requested);
        EXPECT_EQ (saturator.getDrive(), expected) << requested;
    }

    saturator.prepare (blockSize, 1, sampleRate, 0.0f);
    EXPECT_EQ (saturator.getDrive(), Saturator::minimumDrive);
}

TEST (Saturator, ReportedLatencyIsTheSumOfBothOversamplersRoundedOnce)
{
    Saturator mid, side;
    EXPECT_EQ (mid.getLatencyForFactor (1), 0.0f);
    EXPECT_EQ (Saturator::combinedLatencyInSamples (mid, side, 1), 0);

    float previous = 0.0f;
    bool roundingOnceMatters = false;

    for (int factor : { 2, 4, 8, 16 })
    {
        const float single = mid.getLatencyForFactor (factor);
        SCOPED_TRACE (testing::Message() << factor << "x: one oversampler " << single << " samples");

        EXPECT_GT (single, previous);
        EXPECT_EQ (side.getLatencyForFactor (factor), single);
        EXPECT_EQ (Saturator::combinedLatencyInSamples (mid, side, factor), juce::roundToInt (2.0f * single));
        roundingOnceMatters = roundingOnceMatters || juce::roundToInt (2.0f * single) != 2 * juce::roundToInt (single);
        previous = single;
    }

    // The framework's half-band IIR designs have fractional latencies (about 2.34, 3.42, 3.82 and
    // 4.03 samples for 2x to 16x): rounded once, 2x reports 5 samples and 4x 7, where rounding each
    // oversampler first would say 4 and 6.
    EXPECT_TRUE (roundingOnceMatters);
}

TEST (Saturator, TwoSaturatorsInSeriesDelayBothChannelsByTheSumOfTheirLatencies)
{
    // At the minimum drive the stage is linear, so the extra phase of a low sine against the same
    // chain without oversampling is the oversamplers' delay.
    constexpr double frequency = 200.0;
    constexpr int settleBlocks = 40;
    constexpr int measuredBlocks = 150;

    const auto correlationAfterChain = [&] (int factor, int channel)
    {
        Saturator mid, side;
        mid.prepare (blockSize, factor, sampleRate, 0.0f);
        side.prepare (blockSize, factor, sampleRate, 0.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        std::complex<double> correlation;
        const double omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;

        for (int block = 0; block < settleBlocks + measuredBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * float (std::sin (omega * (block * blockSize + i))));

            processPair (mid, side, buffer, 0, blockSize);

            if (block >= settleBlocks)
                for (int i = 0; i < blockSize; ++i)
                    correlation +=
                        double (buffer.getSample (channel, i)) * std::polar (1.0, -omega * (block * blockSize + i));
        }

        return correlation;
    };

    for (int factor : { 2, 4, 8, 16 })
    {
        for (int channel : { 0, 1 })
        {
            Saturator reference;
            const double expected = 2.0 * reference.getLatencyForFactor (factor);
            const double omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            const auto phaseDifference =
                std::arg (correlationAfterChain (1, channel) * std::conj (correlationAfterChain (factor, channel)));
            const double measured = phaseDifference / omega;
            EXPECT_NEAR (measured, expected, 0.05) << factor << "x, channel " << channel;
        }
    }
}

TEST (Saturator, NewFactorTakesEffectAtTheNextBlock)
{
    Saturator saturator;
    saturator.prepare (blockSize, 4, sampleRate, 1.0f);
    EXPECT_EQ (saturator.getRequestedFactor(), 4);
    EXPECT_EQ (saturator.getCurrentFactor(), 1);

    juce::AudioBuffer<float> buffer (1, blockSize);
    fillBlock (buffer, 0);
    saturator.processMono (buffer.getWritePointer (0), blockSize);
    EXPECT_EQ (saturator.getCurrentFactor(), 4);

    saturator.setRequestedFactor (16);
    EXPECT_EQ (saturator.getCurrentFactor(), 4);
    saturator.processMono (buffer.getWritePointer (0), blockSize);
    EXPECT_EQ (saturator.getCurrentFactor(), 16);
}

TEST (Saturator, ReturningToAFactorStartsItsOversamplerFromSilence)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    Saturator mid, side;
    mid.prepare (blockSize, 4, sampleRate, 8.0f);
    side.prepare (blockSize, 4, sampleRate, 8.0f);

    for (int block = 0; block < 4; ++block)
    {
        fillBlock (buffer, block * blockSize);
        processPair (mid, side, buffer, 0, blockSize);
    }

    // Leave 4x in the middle of a loud signal, then let the base-rate filters ring out at 2x.
    mid.setRequestedFactor (2);
    side.setRequestedFactor (2);

    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();
        processPair (mid, side, buffer, 0, blockSize);
    }

    mid.setRequestedFactor (4);
    side.setRequestedFactor (4);
    juce::AudioBuffer<float> probe (2, blockSize);
    fillBlock (probe, 0);
    buffer.makeCopyOf (probe);
    processPair (mid, side, buffer, 0, blockSize);

    Saturator freshMid, freshSide;
    freshMid.prepare (blockSize, 4, sampleRate, 8.0f);
    freshSide.prepare (blockSize, 4, sampleRate, 8.0f);
    processPair (freshMid, freshSide, probe, 0, blockSize);

    // What the base-rate filters have left of the loud signal decays without being snapped to
    // zero, so it is tiny but not nothing; the 4x oversampler's old tail would be the loud
    // signal's echo.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), probe.getSample (channel, i), 1.0e-7f)
                << "channel " << channel << ", sample " << i;
}

TEST (Saturator, BlocksLongerThanPreparedAreProcessedInPieces)
{
    constexpr int longBlock = 1500;

    for (int factor : { 1, 2, 16 })
    {
        Saturator smallMid, smallSide, largeMid, largeSide;
        for (auto* small : { &smallMid, &smallSide })
            small->prepare (256, factor, sampleRate, 6.0f);
        for (auto* large : { &largeMid, &largeSide })
            large->prepare (longBlock, factor, sampleRate, 6.0f);

        juce::AudioBuffer<float> a (4, longBlock), b (4, longBlock);
        fillBlock (a, 0);
        b.makeCopyOf (a);

        processPair (smallMid, smallSide, a, 0, longBlock);
        processPair (largeMid, largeSide, b, 0, longBlock);

        for (int channel = 0; channel < 4; ++channel)
            for (int i = 0; i < longBlock; ++i)
                ASSERT_FLOAT_EQ (a.getSample (channel, i), b.getSample (channel, i))
                    << factor << "x, channel " << channel << ", sample " << i;
    }
}

TEST (Saturator, RidingChannelsPassUnshapedAndOnlyWhileOversampling)
{
    // Oversampled, the riding channels go through both oversamplers, whatever the drive (the
    // processing channels' does not reach them); without oversampling they are untouched.
    for (int factor : { 1, 4 })
    {
        const auto render = [&] (float drive)
        {
            Saturator mid, side;
            mid.prepare (blockSize, factor, sampleRate, drive);
            side.prepare (blockSize, factor, sampleRate, drive);
            juce::AudioBuffer<float> buffer (4, blockSize);
            fillBlock (buffer, 0);
            processPair (mid, side, buffer, 0, blockSize);
            return buffer;
        };

        juce::AudioBuffer<float> original (4, blockSize);
        fillBlock (original, 0);
        const auto driven = render (5.0f), clean = render (0.0f);

        for (int c = 0; c < 4; ++c)
        {
            bool drivenDiffers = false, originalDiffers = false;
            for (int i = 0; i < blockSize; ++i)
            {
                drivenDiffers = drivenDiffers || driven.getSample (c, i) != clean.getSample (c, i);
                originalDiffers = originalDiffers || driven.getSample (c, i) != original.getSample (c, i);
            }
            EXPECT_EQ (drivenDiffers, c < 2) << factor << "x, channel " << c;
            EXPECT_EQ (originalDiffers, c < 2 || factor > 1) << factor << "x, channel " << c;
        }
    }
}

TEST (Saturator, ProcessingAndSwitchingFactorsAllocateNothing)
{
    Saturator mid, side;
    mid.prepare (blockSize, 1, sampleRate, 3.0f);
    side.prepare (blockSize, 1, sampleRate, 3.0f);

    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::AudioBuffer<float> shortBuffer (4, 37);

    ScopedAllocationCounter allocations;

    int block = 0;

    for (int factor : { 1, 2, 4, 8, 16, 2, 16, 1, 8, 4, 1 })
    {
        mid.setRequestedFactor (factor);
        side.setRequestedFactor (factor);

        for (int repeat = 0; repeat < 3; ++repeat, ++block)
        {
            fillBlock (buffer, block * blockSize);
            mid.setDrive (float (block % 10));
            if (block % 2 == 0)
                processPair (mid, side, buffer, 0, blockSize);
            else
                mid.processMono (buffer.getWritePointer (0), blockSize);
        }

        processPair (mid, side, shortBuffer, 0, 37);
        EXPECT_EQ (mid.getCurrentFactor(), factor);
    }

    EXPECT_EQ (allocations.getNumHeapOperations(), 0u);
}

TEST (Saturator, EachChannelOfAPairComesOutAsItsSaturatorAloneGivesIt)
{
    // Two saturators run in the lanes of one register (the emphasis filters of a stretch and of
    // the one before it side by side); each channel must come out as its own saturator running
    // alone on it (mono) gives it, for any block length. While oversampling, a channel of a pair
    // also rides through the other saturator's oversampler, so only the base rate compares.
    for (const int block : { 1, 7, 31, 32, 33, 97, 512 })
    {
        SCOPED_TRACE (block);
        Saturator pairFirst, pairSecond, aloneFirst, aloneSecond;
        pairFirst.prepare (512, 1, sampleRate, 2.5f);
        aloneFirst.prepare (512, 1, sampleRate, 2.5f);
        pairSecond.prepare (512, 1, sampleRate, 7.0f);
        aloneSecond.prepare (512, 1, sampleRate, 7.0f);

        juce::AudioBuffer<float> pair (2, 4096), alone (2, 4096);
        fillBlock (pair, 0);
        alone.makeCopyOf (pair);

        for (int start = 0; start < 4096; start += block)
        {
            const auto n = juce::jmin (block, 4096 - start);
            processPair (pairFirst, pairSecond, pair, start, n);
            aloneFirst.processMono (alone.getWritePointer (0, start), n);
            aloneSecond.processMono (alone.getWritePointer (1, start), n);
        }

        // The lanes never mix: the same steps on the same values.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (pair.getSample (c, i), alone.getSample (c, i)) << "channel " << c << ", sample " << i;
    }
}

TEST (Saturator, AMonoChannelIsOversampledByItsOwnSaturatorAlone)
{
    // Alone, a channel goes through its own oversampler only: it comes out as late as that one
    // makes it, half what a pair reports.
    constexpr double frequency = 200.0;
    const double omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto phaseAt = [&] (int factor)
    {
        Saturator saturator;
        saturator.prepare (blockSize, factor, sampleRate, 0.0f);
        std::vector<float> samples ((size_t)blockSize);
        std::complex<double> correlation;
        for (int block = 0; block < 60; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                samples[(size_t)i] = 0.5f * float (std::sin (omega * (block * blockSize + i)));
            saturator.processMono (samples.data(), blockSize);
            if (block >= 20)
                for (int i = 0; i < blockSize; ++i)
                    correlation += double (samples[(size_t)i]) * std::polar (1.0, -omega * (block * blockSize + i));
        }
        return correlation;
    };

    Saturator reference;
    for (int factor : { 2, 8 })
        EXPECT_NEAR (std::arg (phaseAt (1) * std::conj (phaseAt (factor))) / omega,
                     reference.getLatencyForFactor (factor), 0.05)
            << factor << "x";
}

TEST (Saturator, AtTheMinimumDriveTheLinearStandInKeepsTheSound)
{
    // With both drives at their minimum the pair leaves the emphasis filters and the shaper out
    // while the recent input stays below the linear peak limit. Against saturators that always
    // take the whole way: quiet stretches of the highs (where the pre-emphasis lifts most) just
    // below the limit, loud stretches that force the whole way and leave the filters' states to
    // be rebuilt, a drive that glides up and back, and last a switch to oversampling (which always
    // takes the whole way) straight from the stand-in, over short and long blocks and every rate.
    constexpr int length = 27000;
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Saturator probe;
        probe.prepare (1024, 1, rate, 0.0f);
        const auto limit = SaturatorInternals::linearPeakLimit (probe);
        // Programme peaking around -10 dBFS is left to the stand-in at every rate.
        EXPECT_GT (limit, 0.3f) << rate;

        for (const int block : { 7, 64, 256, 1024 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block);
            Saturator pairFirst, pairSecond, aloneFirst, aloneSecond;
            for (auto* saturator : { &pairFirst, &pairSecond, &aloneFirst, &aloneSecond })
                saturator->prepare (1024, 1, rate, 0.0f);

            juce::AudioBuffer<float> pair (2, length), alone;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                {
                    const auto section = (i / 3000) % 4;
                    const auto t = float (i + 517 * c);
                    const auto highs = 0.5f * std::sin (2.6f * t) + 0.5f * std::sin (2.9f * t + 1.0f);
                    const auto programme = 0.6f * std::sin (0.013f * t) + 0.3f * std::sin (0.7f * t);
                    pair.setSample (
                        c, i, section == 2 ? 1.4f * programme : 0.995f * limit * (section == 0 ? highs : programme));
                }
            alone.makeCopyOf (pair);

            for (int start = 0; start < length; start += block)
            {
                const auto n = juce::jmin (block, length - start);
                // Drive glides from the minimum to 2 and back in the second half's first part.
                const auto drive = start > 12000 && start < 18000
                                       ? 2.0f * std::sin (float (start - 12000) / 6000.0f * 3.14159f)
                                       : 0.0f;
                for (auto* saturator : { &pairFirst, &pairSecond, &aloneFirst, &aloneSecond })
                    saturator->setRequestedFactor (start >= 24000 ? 2 : 1);
                for (auto* saturator : { &pairFirst, &pairSecond })
                    saturator->setDrive (drive);
                for (auto* saturator : { &aloneFirst, &aloneSecond })
                    saturator->setDrive (std::max (drive, wholeWayDrive));
                processPair (aloneFirst, aloneSecond, alone, start, n);
                processPair (pairFirst, pairSecond, pair, start, n);
            }

            float worst = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    worst = std::max (worst, std::abs (pair.getSample (c, i) - alone.getSample (c, i)));
            EXPECT_LT (worst, Saturator::linearTolerance * 2.0f);
        }
    }
}

TEST (Saturator, WhereTheLinearStandInComesAndGoesDependsOnTheSignalNotOnTheBlocks)
{
    // Quiet programme with single loud samples in it, a loud stretch, quiet again, and a drive
    // that comes up for a while (changed at the same samples in every run): cut into blocks of any
    // sizes, the pair gives the same samples, bit for bit. Against the whole way throughout it
    // differs (the stand-in did take over) but only within the tolerance.
    constexpr int length = 12000;
    Saturator probe;
    probe.prepare (512, 1, sampleRate, 0.0f);
    const auto limit = SaturatorInternals::linearPeakLimit (probe);

    juce::AudioBuffer<float> input (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const auto t = float (i + 131 * c);
            const auto quiet = 0.9f * limit * (0.6f * std::sin (0.021f * t) + 0.4f * std::sin (2.3f * t));
            const bool loud = (i > 4000 && i < 5000) || i % 997 == 500 + 100 * c;
            input.setSample (c, i, loud ? 2.5f * quiet : quiet);
        }
    const auto driveAt = [] (int i) { return i >= 7000 && i < 8000 ? 3.0f : 0.0f; };

    const auto render = [&] (const std::vector<int>& blockSizes, bool wholeWay)
    {
        Saturator first, second;
        first.prepare (512, 1, sampleRate, 0.0f);
        second.prepare (512, 1, sampleRate, 0.0f);
        auto output = input;
        size_t next = 0;
        for (int start = 0; start < length;)
        {
            // Blocks end where the drive changes, as a host's automation cuts them.
            const auto edge = start < 7000 ? 7000 : start < 8000 ? 8000 : length;
            const auto n = juce::jmin (blockSizes[next++ % blockSizes.size()], edge - start);
            for (auto* saturator : { &first, &second })
                saturator->setDrive (wholeWay ? std::max (driveAt (start), wholeWayDrive) : driveAt (start));
            processPair (first, second, output, start, n);
            start += n;
        }
        return output;
    };

    const auto expected = render ({ 512 }, false);
    const auto wholeWay = render ({ 512 }, true);
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            worst = std::max (worst, std::abs (expected.getSample (c, i) - wholeWay.getSample (c, i)));
    EXPECT_GT (worst, 0.0f);
    EXPECT_LT (worst, Saturator::linearTolerance);

    for (const auto& blockSizes : { std::vector<int>{ 1 }, { 7 }, { 33, 5, 300 }, { 4096 } })
    {
        SCOPED_TRACE (blockSizes.front());
        const auto output = render (blockSizes, false);
        int mismatches = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                mismatches += output.getSample (c, i) != expected.getSample (c, i) ? 1 : 0;
        EXPECT_EQ (mismatches, 0);
    }
}
