/*
 * Tests the three hand-over types between threads: PendingCoefficients passes the newest filter
 * set to a reader once, DisplayCoefficients stores and loads five doubles whole, and TripleBuffer
 * lets writers publish values that a reader adopts on update. Single-threaded tests pin down the
 * order of calls; hammer tests count torn reads while writer threads publish numbered sets.
 */
#include "dsp/Compressor.h"
#include "dsp/DisplayCoefficients.h"
#include "dsp/PendingCoefficients.h"
#include "dsp/TripleBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

// Each hammer test has one thread publishing numbered sets in which every element carries the
// same number, and another reading as fast as it can: a set read with differing elements was torn.
namespace
{
constexpr int numPublished = 200000;

// Fills all five coefficients with the number, so any two that differ show a set mixed from two
// publishes.
juce::IIRCoefficients numberedCoefficients (int number)
{
    juce::IIRCoefficients c;
    std::fill (std::begin (c.coefficients), std::end (c.coefficients), static_cast<float> (number));
    return c;
}
} // namespace

TEST (PendingCoefficients, HandsOverTheNewestSetOnce)
{
    PendingCoefficients pending;
    auto installed = numberedCoefficients (0);

    // With nothing published, take reports false.
    EXPECT_FALSE (pending.take (installed));

    // Two publishes before a take collapse: the take gets set 2 and set 1 is never seen.
    pending.publish (numberedCoefficients (1));
    pending.publish (numberedCoefficients (2));
    EXPECT_TRUE (pending.isPending());
    ASSERT_TRUE (pending.take (installed));
    EXPECT_EQ (installed.coefficients[0], 2.0f);

    // Once taken, nothing is pending, and the failed take leaves the installed set as it was.
    EXPECT_FALSE (pending.take (installed));
    EXPECT_EQ (installed.coefficients[4], 2.0f);
}

TEST (PendingCoefficients, ReaderNeverSeesAMixedSetAndEndsWithTheLastOne)
{
    PendingCoefficients pending;
    std::atomic<bool> writerDone{ false };

    std::thread writer (
        [&]
        {
            for (int number = 1; number <= numPublished; ++number)
                pending.publish (numberedCoefficients (number));

            writerDone = true;
        });

    auto installed = numberedCoefficients (0);
    float previous = 0.0f;
    int numTaken = 0;
    int numTorn = 0;

    // Keeps reading after the writer finishes until nothing is pending, so the last set is taken
    // before the loop ends.
    while (!writerDone || pending.isPending())
    {
        if (!pending.take (installed))
            continue;

        ++numTaken;
        const auto* c = installed.coefficients;
        numTorn += std::any_of (c + 1, c + 5, [&] (float value) { return value != c[0]; }) ? 1 : 0;
        // A take never yields an older set than the one before it.
        EXPECT_GE (c[0], previous);
        previous = c[0];
    }

    writer.join();
    EXPECT_EQ (numTorn, 0);
    EXPECT_GT (numTaken, 0);
    EXPECT_EQ (installed.coefficients[0], float (numPublished));
}

TEST (DisplayCoefficients, ReaderAlwaysGetsOneWholeSet)
{
    DisplayCoefficients display;
    std::atomic<bool> writerDone{ false };

    std::thread writer (
        [&]
        {
            for (int number = 1; number <= numPublished; ++number)
            {
                const auto value = double (number) + 0.5;
                display.store ({ value, value, value, value, value });
            }

            writerDone = true;
        });

    int numTorn = 0;

    while (!writerDone)
    {
        const auto values = display.load();
        // A load counts as torn when any of its five values differs from the first.
        numTorn += std::all_of (values.begin(), values.end(), [&] (double v) { return v == values[0]; }) ? 0 : 1;
    }

    writer.join();
    EXPECT_EQ (numTorn, 0);
    EXPECT_EQ (display.load()[4], numPublished + 0.5);
}

TEST (TripleBuffer, ReaderSeesTheNewestValueOnlyAfterUpdate)
{
    TripleBuffer<int> buffer (7);
    // Before any publish, current returns the constructor's value and update finds nothing new.
    EXPECT_EQ (buffer.current(), 7);
    EXPECT_FALSE (buffer.update());

    buffer.publish (1);
    buffer.publish (2);
    // Published values stay invisible to current until update.
    EXPECT_EQ (buffer.current(), 7);
    EXPECT_TRUE (buffer.update());
    EXPECT_EQ (buffer.current(), 2);
    EXPECT_FALSE (buffer.update());
    EXPECT_EQ (buffer.current(), 2);

    // Keeps working after the slots have rotated many times.
    for (int i = 3; i < 50; ++i)
    {
        // Publishing and updating 47 times in turn cycles the three slots over and over.
        buffer.publish (i);
        ASSERT_TRUE (buffer.update());
        ASSERT_EQ (buffer.current(), i);
    }
}

TEST (TripleBuffer, ReaderNeverSeesATornValueFromConcurrentWriters)
{
    TripleBuffer<Compressor::Settings> buffer;
    std::atomic<int> writersDone{ 0 };

    // Two writers, as when the host's automation thread and the message thread both report changes.
    const auto writeNumbered = [&] (int first)
    {
        // Writer A publishes odd numbers from 1 and writer B even numbers from 2, so between them
        // they publish numPublished values.
        for (int number = first; number <= numPublished; number += 2)
        {
            const auto v = static_cast<float> (number);
            buffer.publish ({ v, v, v, v, v, v, v });
        }

        ++writersDone;
    };

    std::thread writerA (writeNumbered, 1);
    std::thread writerB (writeNumbered, 2);

    int numTorn = 0;
    int numUpdates = 0;

    while (writersDone < 2)
    {
        if (!buffer.update())
            continue;

        ++numUpdates;
        const auto& s = buffer.current();
        // A value is whole when every one of the seven fields equals thresholdDb.
        const bool whole = s.ratio == s.thresholdDb && s.attackMs == s.thresholdDb && s.releaseMs == s.thresholdDb &&
                           s.kneeWidthDb == s.thresholdDb && s.makeupGain == s.thresholdDb && s.mix == s.thresholdDb;
        numTorn += whole ? 0 : 1;
    }

    writerA.join();
    writerB.join();
    // Picks up whatever was published after the reader's last update.
    buffer.update();

    EXPECT_EQ (numTorn, 0);
    EXPECT_GT (numUpdates, 0);
    // The last value is 200000 if writer B's final publish lands last and 199999 if writer A's
    // does; either passes.
    EXPECT_GE (buffer.current().mix, float (numPublished - 1));
}
