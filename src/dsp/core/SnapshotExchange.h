#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>

// Publishes complete values of T from any number of threads, the audio thread among them, to one
// reader (the audio thread) without anyone taking a lock. A writer claims a free slot, fills it and
// swaps it in as the middle slot, freeing the slot it displaced; the reader swaps the middle slot
// with its own front slot when it is marked fresh. The reader therefore always sees one whole
// published value, the newest at the time of the swap, and never copies, allocates or waits:
// taking a value up is one exchange, however large the value. Two slots belong to the reader and
// the middle; the rest let that many writers publish at the same moment without waiting.
//
// Large values (a designed filter set, an FIR's taps) are filled in place by a writer that is not
// the audio thread (publishWith): every slot is built by the constructor, so a value whose storage
// was sized there is overwritten without allocating, and the audio thread only ever swaps.
template <typename T>
class SnapshotExchange
{
public:
    explicit SnapshotExchange (const T& initialValue = {}) noexcept (std::is_nothrow_copy_assignable_v<T>)
    {
        slots.fill (initialValue);
        for (size_t i = 2; i < numSlots; ++i)
            slotStates[i].store (freeSlot, std::memory_order_relaxed);
    }

    // Writer side, any thread: a copy of value. Trivially copyable values only, since the audio
    // thread publishes too (host automation) and must not allocate.
    void publish (const T& value) noexcept
    {
        static_assert (std::is_trivially_copyable_v<T>, "the audio thread may publish: copying must not allocate");
        publishWith ([&value] (T& slot) { slot = value; });
    }

    // Writer side, any thread but the audio thread for values that allocate: fill (T&) writes the
    // new value into a free slot, which holds an older value of the same shape.
    template <typename Fill>
    void publishWith (Fill&& fill)
    {
        const auto index = claimFreeSlot();
        fill (slots[index]);
        const auto displaced = middle.exchange (index | freshFlag, std::memory_order_acq_rel);
        slotStates[displaced & indexMask].store (freeSlot, std::memory_order_release);
    }

    // Reader side: takes the newest published value if there is one. Returns true when the value
    // returned by current() has changed since the previous call.
    bool update() noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshFlag) == 0)
            return false;

        const auto previousMiddle = middle.exchange (frontIndex, std::memory_order_acq_rel);
        frontIndex = previousMiddle & indexMask;
        return true;
    }

    // Reader side: the value taken by the last update().
    const T& current() const noexcept { return slots[frontIndex]; }

private:
    static constexpr size_t numSlots = 8;
    static constexpr std::uint32_t indexMask = 7;
    static constexpr std::uint32_t freshFlag = 8;
    static constexpr std::uint32_t freeSlot = 0, slotInUse = 1;

    std::uint32_t claimFreeSlot() noexcept
    {
        // Only more simultaneous writers than there are spare slots could find none free.
        for (;;)
        {
            for (std::uint32_t i = 0; i < numSlots; ++i)
            {
                auto expected = freeSlot;
                if (slotStates[i].compare_exchange_strong (expected, slotInUse, std::memory_order_acquire,
                                                           std::memory_order_relaxed))
                    return i;
            }

            std::this_thread::yield();
        }
    }

    std::array<T, numSlots> slots;
    // Slot 0 starts as the reader's front slot and slot 1 as the middle one; both are in use.
    std::array<std::atomic<std::uint32_t>, numSlots> slotStates{ { { slotInUse }, { slotInUse } } };
    std::uint32_t frontIndex = 0;
    std::atomic<std::uint32_t> middle{ 1 };
};
