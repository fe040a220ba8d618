/*
 * Gets the processor's broadcast messages and an optional task onto the message thread from
 * whatever thread raises them. On the message thread a message is sent at once; elsewhere only an
 * atomic flag per message is set. One shared 10 ms timer then calls relayPending on every live
 * relay, which sends the flagged messages and runs a requested task. Repeats raised between ticks
 * collapse into a single message.
 */
#include "plugin/BroadcastRelay.h"

#include "plugin/BroadcastMessages.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
// The relay keeps one mark per message, in the order of this list.
constexpr const auto& relayedMessages = BroadcastMessages::all;

// Compares pointers first, then contents. An unknown message asserts in debug builds and returns
// -1.
int indexOf (const char* message) noexcept
{
    for (int i = 0; i < (int)std::size (relayedMessages); ++i)
        if (relayedMessages[i] == message || std::strcmp (relayedMessages[i], message) == 0)
            return i;

    jassertfalse;
    return -1;
}
} // namespace

// The timer every relay shares while any exists. Relays come and go on whichever thread builds
// and destroys processors; the list is only ever touched off the audio thread.
class BroadcastRelay::Ticker : private juce::Timer
{
public:
    // The weak pointer keeps the ticker alive only while some relay holds it. The mutex makes
    // relays created at the same time share one ticker.
    static std::shared_ptr<Ticker> shared()
    {
        static std::mutex creation;
        static std::weak_ptr<Ticker> current;
        const std::lock_guard<std::mutex> lock (creation);
        auto ticker = current.lock();
        if (ticker == nullptr)
        {
            ticker = std::make_shared<Ticker>();
            current = ticker;
        }
        return ticker;
    }

    ~Ticker() override { stopTimer(); }

    void add (BroadcastRelay& relay)
    {
        const juce::ScopedLock lock (relaysLock);
        relays.push_back (&relay);
        // The first relay starts the timer.
        if (!isTimerRunning())
            startTimer (intervalMs);
    }

    void remove (BroadcastRelay& relay)
    {
        const juce::ScopedLock lock (relaysLock);
        relays.erase (std::remove (relays.begin(), relays.end(), &relay), relays.end());
        // The last relay to leave stops it.
        if (relays.empty())
            stopTimer();
    }

private:
    static constexpr int intervalMs = 10;

    void timerCallback() override
    {
        // By index: a relay's task may reach the host, which may create another processor (and
        // relay) meanwhile, on this thread.
        const juce::ScopedLock lock (relaysLock);
        for (size_t i = 0; i < relays.size(); ++i)
            relays[i]->relayPending();
    }

    juce::CriticalSection relaysLock;
    std::vector<BroadcastRelay*> relays;
};

BroadcastRelay::BroadcastRelay (juce::ActionBroadcaster& broadcasterToUse, std::function<void()> taskToRun) :
    broadcaster (broadcasterToUse), task (std::move (taskToRun))
{
    // Checks at compile time that pending has a flag for every message.
    static_assert (std::size (relayedMessages) <= std::tuple_size_v<decltype (pending)>);

    // The message thread is known from construction if a message manager already exists. Until
    // then, sends are only flagged and wait for the first tick.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThread.store (messageManager->getCurrentMessageThread());

    ticker = Ticker::shared();
    ticker->add (*this);
}

// remove takes the lock the timer callback holds, so once it returns this relay is no longer
// called.
BroadcastRelay::~BroadcastRelay() { ticker->remove (*this); }

void BroadcastRelay::send (const char* message) noexcept
{
    if (isMessageThread())
    {
        broadcaster.sendActionMessage (message);
        return;
    }

    // An unknown message is dropped here.
    if (const auto index = indexOf (message); index >= 0)
        pending[(size_t)index].store (true, std::memory_order_release);
}

void BroadcastRelay::requestTask() noexcept
{
    // Without a task, requests are ignored.
    if (task == nullptr)
        return;

    if (isMessageThread())
        task();
    else
        taskPending.store (true, std::memory_order_release);
}

void BroadcastRelay::relayPending()
{
    // Timer callbacks run on the message thread, so this records that thread's id.
    messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // The exchange clears each flag before its message is sent, so a flag set during the send
    // waits for the next tick.
    for (size_t i = 0; i < std::size (relayedMessages); ++i)
        if (pending[i].exchange (false, std::memory_order_acq_rel))
            broadcaster.sendActionMessage (relayedMessages[i]);

    if (taskPending.exchange (false, std::memory_order_acq_rel))
        task();
}
