#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

// Publishes complete values of T from any number of non-audio threads to one reader (the audio
// thread) that must never wait. Three slots: the writers fill the back slot and swap it with the
// middle one; the reader swaps the middle slot with its front slot when it is marked fresh. The
// reader therefore always sees one whole published value, the newest at the time of the swap.
template <typename T>
class TripleBuffer
{
public:
    static_assert (std::is_trivially_copyable_v<T>, "slots are copied while another thread may swap them");

    explicit TripleBuffer (const T& initialValue = {}) noexcept { slots.fill (initialValue); }

    // Writer side. Writers are serialised among themselves; the reader is never held up by them.
    void publish (const T& value) noexcept
    {
        const juce::SpinLock::ScopedLockType writeLock (writerLock);
        slots[backIndex] = value;
        const auto previousMiddle = middle.exchange (backIndex | freshFlag, std::memory_order_acq_rel);
        backIndex = previousMiddle & indexMask;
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
    static constexpr std::uint32_t indexMask = 3;
    static constexpr std::uint32_t freshFlag = 4;

    std::array<T, 3> slots;
    std::uint32_t frontIndex = 0;
    std::atomic<std::uint32_t> middle{ 1 };
    std::uint32_t backIndex = 2;
    juce::SpinLock writerLock;
};
