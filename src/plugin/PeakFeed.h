#pragma once

#include <atomic>

// The largest sample a meter has not seen yet. The audio thread raises it once per block; the
// meters read it and start again from 0. A raise that races with a read is at worst shown a frame
// later or not at all, which a meter cannot tell apart from a missed peak hold.
class PeakFeed
{
public:
    // Audio thread. Signed comparison: the feed holds the largest positive excursion.
    void raiseTo (float blockPeak) noexcept
    {
        auto current = peak.load (std::memory_order_relaxed);
        while (blockPeak > current && !peak.compare_exchange_weak (current, blockPeak, std::memory_order_relaxed))
        {
        }
    }

    // Meter side: the peak since the previous call, leaving 0 behind.
    float take() noexcept { return peak.exchange (0.0f, std::memory_order_relaxed); }

private:
    std::atomic<float> peak{ 0.0f };
};
