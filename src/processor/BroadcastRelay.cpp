/*
 * Delivers action messages to the broadcaster on the message thread. A send from that thread
 * broadcasts at once, while a send from any other thread only raises that message's flag in
 * pending, which a 10 ms timer swaps out and broadcasts. Sends of the same message between two
 * ticks therefore reach listeners once.
 */
#include "processor/BroadcastRelay.h"

#include "processor/BroadcastMessages.h"

namespace
{
// The relay keeps one mark per message, in the order of this list.
constexpr const auto& relayedMessages = BroadcastMessages::all;

int indexOf (const char* message) noexcept
{
    for (int i = 0; i < (int)std::size (relayedMessages); ++i)
        if (relayedMessages[i] == message || std::strcmp (relayedMessages[i], message) == 0)
            return i;

    jassertfalse;
    return -1;
}
} // namespace

BroadcastRelay::BroadcastRelay (juce::ActionBroadcaster& broadcasterToUse) : broadcaster (broadcasterToUse)
{
    static_assert (std::size (relayedMessages) <= std::tuple_size_v<decltype (pending)>);

    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThread.store (messageManager->getCurrentMessageThread());

    startTimer (10);
}

BroadcastRelay::~BroadcastRelay() { stopTimer(); }

void BroadcastRelay::send (const char* message) noexcept
{
    if (isMessageThread())
    {
        broadcaster.sendActionMessage (message);
        return;
    }

    if (const auto index = indexOf (message); index >= 0)
        pending[(size_t)index].store (true, std::memory_order_release);
}

void BroadcastRelay::timerCallback()
{
    // Timer callbacks run on the message thread, so each tick refreshes the thread recorded in
    // messageThread.
    messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    for (size_t i = 0; i < std::size (relayedMessages); ++i)
        if (pending[i].exchange (false, std::memory_order_acq_rel))
            broadcaster.sendActionMessage (relayedMessages[i]);
}
