#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The framework's own dispatch step (its modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace TestSupport
{
// Delivers posted messages and timer callbacks on this (the message) thread for about the given
// time, or until the condition holds.
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
            if (condition != nullptr && condition())
                return true;

        if (condition != nullptr && condition())
            return true;

        juce::Thread::sleep (1);
    }

    return condition != nullptr && condition();
}

inline void pumpMessages (int milliseconds = 20) { pumpMessagesUntil (nullptr, milliseconds); }
} // namespace TestSupport
