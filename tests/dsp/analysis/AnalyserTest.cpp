#include "dsp/analysis/Analyser.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Polls until the condition holds, for what the analyser thread does in its own time; false after
// a generous timeout.
template <typename Condition>
bool waitUntil (Condition&& condition)
{
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        if (condition())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}

// Waits for the analyser thread to finish a frame, keeping it wanted as a display does.
bool waitForFrame (Analyser<float>& analyser)
{
    return waitUntil (
        [&]
        {
            analyser.keepWorking();
            return analyser.consumeNewDataFlag();
        });
}

// An analyser prepared at the rate and wanted by a display from now on.
void prepareAndWant (Analyser<float>& analyser, double rate = sampleRate)
{
    analyser.prepareAnalyser (rate);
    analyser.keepWorking();
}

struct SineSource
{
    double frequency = 1000.0;
    int position = 0;

    void push (Analyser<float>& analyser, int numSamples)
    {
        juce::AudioBuffer<float> block (1, blockSize);

        for (int pushed = 0; pushed < numSamples; pushed += blockSize)
        {
            for (int i = 0; i < blockSize; ++i, ++position)
                block.setSample (
                    0, i, float (std::sin (juce::MathConstants<double>::twoPi * frequency * position / sampleRate)));

            analyser.pushSamples (block);
        }
    }
};

// The loudest bin of the averaged spectrum, in decibels.
struct Peak
{
    int bin = 0;
    float decibels = -1000.0f;
};

Peak peakOf (Analyser<float>& analyser)
{
    float spectrum[Analyser<float>::numBins];
    analyser.copySpectrum (spectrum);
    Peak peak;
    for (int bin = 0; bin < Analyser<float>::numBins; ++bin)
        if (const auto decibels = juce::Decibels::gainToDecibels (spectrum[bin], -1000.0f); decibels > peak.decibels)
            peak = { bin, decibels };
    return peak;
}
} // namespace

TEST (Analyser, FullScaleSineClimbsToTheTopOverFourFrames)
{
    Analyser<float> analyser;
    prepareAndWant (analyser);
    SineSource sine;

    // One frame: a quarter of the amplitude, about -12 dB (a little less: 1 kHz falls a third of
    // a bin off a bin centre at 48 kHz, which the Hann window reads 0.63 dB low).
    sine.push (analyser, 4096);
    ASSERT_TRUE (waitForFrame (analyser));

    auto peak = peakOf (analyser);
    EXPECT_NEAR (peak.decibels, -12.04f - 0.63f, 0.3f);
    EXPECT_EQ (peak.bin, juce::roundToInt (1000.0 * Analyser<float>::fftSize / sampleRate));
    EXPECT_EQ (analyser.getSampleRate(), (float)sampleRate);

    // Three more frames, each 2048 samples later.
    for (int frame = 2; frame <= 4; ++frame)
    {
        sine.push (analyser, 2048);
        ASSERT_TRUE (waitForFrame (analyser)) << "frame " << frame;
    }

    EXPECT_EQ (sine.position, 10240);
    EXPECT_NEAR (peakOf (analyser).decibels, -0.63f, 0.3f);
}

TEST (Analyser, SilenceIsNothingInAnyBin)
{
    // Before any audio...
    Analyser<float> analyser;
    EXPECT_EQ (peakOf (analyser).decibels, -1000.0f);

    // ...and after a frame of silence.
    prepareAndWant (analyser);
    juce::AudioBuffer<float> block (1, blockSize);
    block.clear();

    for (int i = 0; i < 8; ++i)
        analyser.pushSamples (block);

    ASSERT_TRUE (waitForFrame (analyser));
    EXPECT_EQ (peakOf (analyser).decibels, -1000.0f);
}

TEST (Analyser, FullFifoDropsWholeBlocks)
{
    // Never started, so nothing drains the 48000-sample FIFO (47999 usable).
    Analyser<float> analyser;
    EXPECT_EQ (analyser.getFifoCapacity(), 48000);

    juce::AudioBuffer<float> block (1, blockSize);
    block.clear();

    for (int i = 0; i < 100; ++i)
        analyser.pushSamples (block);

    EXPECT_EQ (analyser.getNumPendingSamples(), 93 * blockSize);

    juce::AudioBuffer<float> exactFit (1, 47999 - 93 * blockSize);
    exactFit.clear();
    analyser.pushSamples (exactFit);
    EXPECT_EQ (analyser.getNumPendingSamples(), 47999);

    juce::AudioBuffer<float> oneMore (1, 1);
    oneMore.clear();
    analyser.pushSamples (oneMore);
    EXPECT_EQ (analyser.getNumPendingSamples(), 47999);
}

TEST (Analyser, StoppingANeverStartedThreadReturnsAtOnce)
{
    Analyser<float> analyser;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE (analyser.stopThread (1000));
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500));
}

TEST (Analyser, PreparingAgainWhileRunningResizesTheFifoAndKeepsRunning)
{
    Analyser<float> analyser;
    prepareAndWant (analyser, 44100.0);
    EXPECT_TRUE (analyser.isThreadRunning());
    EXPECT_EQ (analyser.getFifoCapacity(), 44100);

    SineSource sine;
    sine.push (analyser, 3000);
    analyser.prepareAnalyser (96000.0);
    EXPECT_TRUE (analyser.isThreadRunning());
    EXPECT_EQ (analyser.getFifoCapacity(), 96000);
    EXPECT_EQ (analyser.getNumPendingSamples(), 0);

    sine.push (analyser, 4096);
    EXPECT_TRUE (waitForFrame (analyser));

    analyser.stopThread (1000);
    EXPECT_FALSE (analyser.isThreadRunning());
}

TEST (Analyser, PushingAllocatesNothing)
{
    Analyser<float> analyser;
    analyser.prepareAnalyser (sampleRate);
    juce::AudioBuffer<float> block (1, blockSize);
    block.clear();

    ScopedAllocationCounter allocations;

    for (int i = 0; i < 400; ++i)
        analyser.pushSamples (block);

    EXPECT_EQ (allocations.getNumHeapOperations(), 0u);
}

TEST (Analyser, WorksOnlyWhileADisplayWantsItAndStartsAfreshAfterALapse)
{
    // Nobody wants the spectrum: the thread sleeps and computes nothing, even if audio came.
    Analyser<float> analyser;
    analyser.prepareAnalyser (sampleRate);
    EXPECT_FALSE (analyser.isWanted());
    SineSource sine;
    sine.push (analyser, 4096);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (analyser.consumeNewDataFlag());

    // A display wants it: four frames of a full-scale sine read 0 dB.
    analyser.keepWorking();
    EXPECT_TRUE (analyser.isWanted());
    ASSERT_TRUE (waitForFrame (analyser));
    for (int frame = 2; frame <= 4; ++frame)
    {
        sine.push (analyser, 2048);
        ASSERT_TRUE (waitForFrame (analyser)) << frame;
    }

    EXPECT_NEAR (peakOf (analyser).decibels, -0.63f, 0.3f);

    // The display goes away: once the lease has run out, the thread drops the old spectrum the
    // next time it looks, and when a display comes back the first new frame reads a quarter of the
    // sine again, as at the start.
    ASSERT_TRUE (waitUntil ([&] { return !analyser.isWanted(); }));
    EXPECT_TRUE (waitUntil ([&] { return peakOf (analyser).decibels == -1000.0f; })) << "the old spectrum";

    analyser.keepWorking();
    sine.push (analyser, 4096);
    ASSERT_TRUE (waitForFrame (analyser));
    EXPECT_NEAR (peakOf (analyser).decibels, -12.04f - 0.63f, 0.3f);
}
