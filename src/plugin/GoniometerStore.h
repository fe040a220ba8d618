#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Output sample pairs collected by the audio thread for the goniometer. Each snapshot the meters
// take holds everything collected since the previous one; the collection stops growing once it
// holds 1000 pairs (tested once per block, so it ends with at most 999 + one block).
//
// The audio thread only ever tries the lock: when the meters are copying at that moment, the
// block is simply not collected. The vector is sized in prepare and never grows on the audio thread.
class GoniometerStore
{
public:
    static constexpr size_t collectionLimit = 1000;

    // Not concurrent with append.
    void prepare (int maximumBlockSize)
    {
        const juce::SpinLock::ScopedLockType lock (storeLock);
        pairs.reserve (collectionLimit - 1 + (size_t)juce::jmax (0, maximumBlockSize));
        capacity = pairs.capacity();
    }

    // Audio thread.
    void append (const float* left, const float* right, int numSamples) noexcept
    {
        const juce::SpinLock::ScopedTryLockType lock (storeLock);
        if (!lock.isLocked())
            return;

        if (!fresh)
            pairs.clear();

        if (pairs.size() < collectionLimit)
        {
            const auto count = juce::jmin ((size_t)juce::jmax (0, numSamples), capacity - pairs.size());
            for (size_t i = 0; i < count; ++i)
                pairs.emplace_back ((double)left[i], (double)right[i]);
        }

        fresh = true;
    }

    // Meter side.
    bool takeSnapshot (std::vector<std::pair<double, double>>& destination)
    {
        const juce::SpinLock::ScopedLockType lock (storeLock);
        if (!fresh)
            return false;

        destination.assign (pairs.begin(), pairs.end());
        fresh = false;
        return true;
    }

private:
    mutable juce::SpinLock storeLock;
    std::vector<std::pair<double, double>> pairs;
    size_t capacity = 0;
    bool fresh = false;
};
