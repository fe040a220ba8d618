#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Carries a band's new coefficients from a parameter listener to the audio thread, which installs
// them at its next control tick. The writer may spin for a moment; the audio thread only ever
// tries the lock, and when the writer holds it, it simply picks the set up a tick later.
class PendingCoefficients
{
public:
    // Any non-audio thread. A newer set replaces one the audio thread has not taken yet.
    void publish (const juce::IIRCoefficients& newCoefficients) noexcept
    {
        const juce::SpinLock::ScopedLockType writeLock (lock);
        pending = newCoefficients;
        hasPending.store (true, std::memory_order_release);
    }

    // Audio thread; never waits. Copies a complete new set into destination and returns true, or
    // returns false (destination untouched) when there is nothing new or the writer is busy.
    bool take (juce::IIRCoefficients& destination) noexcept
    {
        if (!hasPending.load (std::memory_order_acquire))
            return false;

        const juce::SpinLock::ScopedTryLockType readLock (lock);

        if (!readLock.isLocked())
            return false;

        destination = pending;
        hasPending.store (false, std::memory_order_relaxed);
        return true;
    }

    bool isPending() const noexcept { return hasPending.load (std::memory_order_acquire); }

private:
    juce::SpinLock lock;
    juce::IIRCoefficients pending;
    std::atomic<bool> hasPending{ false };
};
