#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// Sends the processor's broadcast messages. On the message thread a message is handed to the
// broadcaster at once, which posts it to every listener: it arrives with a later turn of the
// message loop, never inside send. From any other thread (host automation arrives on the audio
// thread) posting would allocate, so the message is marked instead and handed over by the relay's
// timer on the message thread within a few milliseconds. Marks made before the relay gets to them
// go out as one message; receivers re-read the current values anyway.
//
// The relay hands one task of its owner's to the message thread the same way (see requestTask).
//
// Every relay in the process shares one timer, so many instances wake the message thread once per
// tick rather than once each.
class BroadcastRelay
{
public:
    // task, when given, is what requestTask runs on the message thread.
    explicit BroadcastRelay (juce::ActionBroadcaster& broadcasterToUse, std::function<void()> task = {});
    ~BroadcastRelay();

    BroadcastRelay (const BroadcastRelay&) = delete;
    BroadcastRelay& operator= (const BroadcastRelay&) = delete;

    // Any thread. message must be one of the texts in BroadcastMessages.
    void send (const char* message) noexcept;

    // Any thread: runs the task on the message thread, at once when called there, otherwise from
    // the relay's next timer callback. Requests made before it gets to them run the task once.
    void requestTask() noexcept;

    // Any thread, the audio thread included: whether the caller is the message thread. The
    // framework's own test takes a mutex, which the audio thread must not.
    bool isMessageThread() const noexcept
    {
        return juce::Thread::getCurrentThreadId() == messageThread.load (std::memory_order_relaxed);
    }

private:
    class Ticker;

    // Message thread, from the shared timer: hands the marked messages to the broadcaster.
    void relayPending();

    juce::ActionBroadcaster& broadcaster;
    const std::function<void()> task;
    std::array<std::atomic<bool>, 16> pending{};
    std::atomic<bool> taskPending{ false };
    // Learnt at construction and confirmed by every timer callback, which always runs there.
    std::atomic<juce::Thread::ThreadID> messageThread{ nullptr };
    std::shared_ptr<Ticker> ticker;
};
