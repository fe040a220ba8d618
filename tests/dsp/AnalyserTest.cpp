#include "dsp/Analyser.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const juce::Rectangle<float> displayBounds (0.0f, 0.0f, 1000.0f, 100.0f);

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

// The top-most point of the path (smallest y).
juce::Point<float> highestPoint (const juce::Path& path)
{
    juce::Point<float> highest (0.0f, std::numeric_limits<float>::max());

    for (juce::Path::Iterator it (path); it.next();)
        if (it.y1 < highest.y)
            highest = { it.x1, it.y1 };

    return highest;
}
} // namespace

TEST (Analyser, FullScaleSineClimbsToTheTopOverFourFrames)
{
    Analyser<float> analyser;
    prepareAndWant (analyser);
    SineSource sine;
    juce::Path path;

    // One frame: a quarter of the amplitude, about -12 dB (a little less: 1 kHz falls a third of
    // a bin off a bin centre at 48 kHz, which the Hann window reads 0.63 dB low).
    sine.push (analyser, 4096);
    ASSERT_TRUE (waitForFrame (analyser));
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);

    auto peak = highestPoint (path);
    EXPECT_NEAR (peak.y, 12.04f + 0.63f, 0.3f);
    EXPECT_NEAR (peak.x, Analyser<float>::frequencyToX (1000.0f, 0.0f, 1000.0f, 20.0f), 3.0f);

    // Three more frames, each 2048 samples later.
    for (int frame = 2; frame <= 4; ++frame)
    {
        sine.push (analyser, 2048);
        ASSERT_TRUE (waitForFrame (analyser)) << "frame " << frame;
    }

    EXPECT_EQ (sine.position, 10240);
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);
    peak = highestPoint (path);
    EXPECT_NEAR (peak.y, 0.63f, 0.3f);
}

TEST (Analyser, SilenceIsAFlatLineAlongTheBottom)
{
    Analyser<float> analyser;
    juce::Path path;

    // Before any audio...
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);
    EXPECT_EQ (path.getBounds().getY(), 100.0f);
    EXPECT_EQ (path.getBounds().getHeight(), 0.0f);

    // ...and after a frame of silence.
    prepareAndWant (analyser);
    juce::AudioBuffer<float> block (1, blockSize);
    block.clear();

    for (int i = 0; i < 8; ++i)
        analyser.pushSamples (block);

    ASSERT_TRUE (waitForFrame (analyser));
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);
    EXPECT_EQ (path.getBounds().getY(), 100.0f);
    EXPECT_EQ (path.getBounds().getHeight(), 0.0f);
    // The curve runs to the last bin, give or take the thinning.
    EXPECT_NEAR (path.getBounds().getRight(),
                 Analyser<float>::frequencyToX (2047.0f * 48000.0f / 4096.0f, 0.0f, 1000.0f, 20.0f), 1.0f);
}

TEST (Analyser, TenOctavesAcrossTheWidth)
{
    EXPECT_FLOAT_EQ (Analyser<float>::frequencyToX (20.0f, 0.0f, 1000.0f, 20.0f), 0.0f);
    EXPECT_FLOAT_EQ (Analyser<float>::frequencyToX (40.0f, 0.0f, 1000.0f, 20.0f), 100.0f);
    EXPECT_FLOAT_EQ (Analyser<float>::frequencyToX (20480.0f, 0.0f, 1000.0f, 20.0f), 1000.0f);
    EXPECT_FLOAT_EQ (Analyser<float>::frequencyToX (40.0f, 10.0f, 1000.0f, 20.0f), 110.0f);
    EXPECT_LT (Analyser<float>::frequencyToX (10.0f, 0.0f, 1000.0f, 20.0f), 0.0f);
    EXPECT_EQ (Analyser<float>::frequencyToX (0.0f, 10.0f, 1000.0f, 20.0f), 10.0f);
}

TEST (Analyser, PathKeepsTheLeftThirdAndThinsTheRest)
{
    Analyser<float> analyser;
    analyser.prepareAnalyser (sampleRate);
    juce::Path path;
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);

    float lastX = -1.0f;
    int numPoints = 0, numInLeftThird = 0;

    for (juce::Path::Iterator it (path); it.next();)
    {
        ++numPoints;

        if (it.x1 < 1000.0f / 3.0f)
            ++numInLeftThird;
        else
            EXPECT_GT (it.x1 - lastX, 1.0f);

        lastX = it.x1;
    }

    // Every bin below about 201.6 Hz (x = 333.3) is kept, plus the starting point; bins 1 to 17
    // lie below 20 Hz or between 20 Hz and 201.6 Hz at 48 kHz.
    EXPECT_EQ (numInLeftThird, 1 + 18);
    EXPECT_LT (numPoints, 19 + 667);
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

    juce::Path path;
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);
    EXPECT_NEAR (highestPoint (path).y, 0.63f, 0.3f);

    // The display goes away: once the lease has run out, the thread drops the old spectrum the
    // next time it looks, and when a display comes back the first new frame reads a quarter of the
    // sine again, as at the start.
    ASSERT_TRUE (waitUntil ([&] { return !analyser.isWanted(); }));
    const auto spectrumIsFlat = [&]
    {
        analyser.fillSpectrumPath (path, displayBounds, 20.0f);
        return path.getBounds().getY() == 100.0f;
    };
    EXPECT_TRUE (waitUntil (spectrumIsFlat)) << "the old spectrum";

    analyser.keepWorking();
    sine.push (analyser, 4096);
    ASSERT_TRUE (waitForFrame (analyser));
    analyser.fillSpectrumPath (path, displayBounds, 20.0f);
    EXPECT_NEAR (highestPoint (path).y, 12.04f + 0.63f, 0.3f);
}
