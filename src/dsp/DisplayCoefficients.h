#pragma once

#include <juce_core/juce_core.h>

#include <array>

// A band's response-display coefficients (b0, b1, b2, a1, a2), written by the parameter listener
// or prepareToPlay and read by the editor. Neither side is the audio thread, so a short spin lock
// is enough to guarantee the reader always gets one whole set, never half old and half new.
class DisplayCoefficients
{
public:
    using Values = std::array<double, 5>;

    void store (const Values& newValues) noexcept
    {
        const juce::SpinLock::ScopedLockType writeLock (lock);
        values = newValues;
    }

    Values load() const noexcept
    {
        const juce::SpinLock::ScopedLockType readLock (lock);
        return values;
    }

private:
    mutable juce::SpinLock lock;
    Values values{};
};
