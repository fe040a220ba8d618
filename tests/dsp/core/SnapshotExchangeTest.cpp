#include "dsp/core/SnapshotExchange.h"
#include "dsp/dynamics/Compressor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Each hammer test has one thread publishing numbered sets in which every element carries the
// same number, and another reading as fast as it can: a set read with differing elements was torn.
namespace
{
constexpr int numPublished = 200000;
} // namespace

TEST (SnapshotExchange, ReaderSeesTheNewestValueOnlyAfterUpdate)
{
    SnapshotExchange<int> buffer (7);
    EXPECT_EQ (buffer.current(), 7);
    EXPECT_FALSE (buffer.update());

    buffer.publish (1);
    buffer.publish (2);
    EXPECT_EQ (buffer.current(), 7);
    EXPECT_TRUE (buffer.update());
    EXPECT_EQ (buffer.current(), 2);
    EXPECT_FALSE (buffer.update());
    EXPECT_EQ (buffer.current(), 2);

    // Keeps working after the slots have rotated many times.
    for (int i = 3; i < 50; ++i)
    {
        buffer.publish (i);
        ASSERT_TRUE (buffer.update());
        ASSERT_EQ (buffer.current(), i);
    }
}

TEST (SnapshotExchange, ReaderNeverSeesATornValueFromConcurrentWriters)
{
    SnapshotExchange<Compressor::Settings> buffer;
    std::atomic<int> writersDone{ 0 };
    std::atomic<int> readerUpdates{ 0 };

    // Two writers, as when the host's automation thread and the message thread both report changes.
    // Every so often they let the reader catch up, so the reader takes part even when the machine is
    // busy and the writers would otherwise finish before it is scheduled.
    const auto writeNumbered = [&] (int first)
    {
        for (int number = first; number <= numPublished; number += 2)
        {
            const auto v = static_cast<float> (number);
            buffer.publish ({ v, v, v, v, v });

            if (number % 4096 < 2)
            {
                const auto seen = readerUpdates.load();
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (20);
                while (readerUpdates.load() == seen && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            }
        }

        ++writersDone;
    };

    std::thread writerA (writeNumbered, 1);
    std::thread writerB (writeNumbered, 2);

    int numTorn = 0;
    int numUpdates = 0;
    int numLoops = 0;

    while (writersDone < 2)
    {
        // The reader publishes too, as the audio thread does when the host automates a parameter.
        if (++numLoops % 64 == 0)
        {
            const auto v = -static_cast<float> (numLoops);
            buffer.publish ({ v, v, v, v, v });
        }

        if (!buffer.update())
            continue;

        ++numUpdates;
        ++readerUpdates;
        const auto& s = buffer.current();
        const bool whole = s.ratio == s.thresholdDb && s.attackMs == s.thresholdDb && s.releaseMs == s.thresholdDb &&
                           s.kneeWidthDb == s.thresholdDb;
        numTorn += whole ? 0 : 1;
    }

    writerA.join();
    writerB.join();
    buffer.update();

    EXPECT_EQ (numTorn, 0);
    EXPECT_GT (numUpdates, 0);
    const auto last = buffer.current().kneeWidthDb;
    EXPECT_TRUE (last >= float (numPublished - 1) || last < 0.0f) << last;
}

TEST (SnapshotExchange, AWholeDesignFilledInPlaceElsewhereIsTakenUpWithoutAllocating)
{
    // A designed filter set too large to copy on the audio thread (an FIR's taps): the designer
    // thread fills a free slot in place, sized when the exchange was built, and the reader takes
    // it up by swapping, allocating nothing, never seeing a half-written set.
    constexpr size_t taps = 8192;
    SnapshotExchange<std::vector<float>> designs (std::vector<float> (taps, 0.0f));
    std::atomic<bool> done{ false };

    std::thread designer (
        [&]
        {
            for (int number = 1; number <= 2000; ++number)
                designs.publishWith ([number] (std::vector<float>& set)
                                     { std::fill (set.begin(), set.end(), static_cast<float> (number)); });
            done = true;
        });

    int numTorn = 0, numTaken = 0;
    float last = 0.0f;
    {
        ScopedAllocationCounter allocations;
        for (;;)
        {
            const bool finished = done;
            if (!designs.update())
            {
                if (finished)
                    break;
                continue;
            }
            const auto& set = designs.current();
            numTorn += set.size() != taps || set.front() != set.back() || set[taps / 2] != set.front() ? 1 : 0;
            numTorn += set.front() < last ? 1 : 0;
            last = set.front();
            ++numTaken;
        }
        EXPECT_EQ (allocations.getNumHeapOperations(), 0u);
    }
    designer.join();

    EXPECT_EQ (numTorn, 0);
    EXPECT_GT (numTaken, 0);
    EXPECT_EQ (last, 2000.0f);
}
