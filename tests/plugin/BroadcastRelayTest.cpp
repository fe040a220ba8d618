#include "plugin/BroadcastRelay.h"
#include "plugin/BroadcastMessages.h"
#include "support/BroadcastRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// Sends from a thread that is not the message thread, as host automation on the audio thread does.
void sendFromAnotherThread (BroadcastRelay& relay, const char* message)
{
    std::thread sender ([&] { relay.send (message); });
    sender.join();
}
} // namespace

TEST (BroadcastRelayTest, RelaysSharingOneTimerEachDeliverTheirOwnMarksAndOutliveEachOther)
{
    juce::ActionBroadcaster firstBroadcaster, secondBroadcaster;
    BroadcastRecorder first (firstBroadcaster), second (secondBroadcaster);
    auto firstRelay = std::make_unique<BroadcastRelay> (firstBroadcaster);
    BroadcastRelay secondRelay (secondBroadcaster);

    sendFromAnotherThread (*firstRelay, BroadcastMessages::modeChanged);
    sendFromAnotherThread (*firstRelay, BroadcastMessages::modeChanged);
    sendFromAnotherThread (secondRelay, BroadcastMessages::presetLoaded);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return first.messages.size() + second.messages.size() == 2; }));
    EXPECT_EQ (first.take(), juce::StringArray (BroadcastMessages::modeChanged)); // two marks, one message
    EXPECT_EQ (second.take(), juce::StringArray (BroadcastMessages::presetLoaded));

    // The timer goes on for the relay that is left, and stops with the last one.
    firstRelay.reset();
    sendFromAnotherThread (secondRelay, BroadcastMessages::sampleRateChanged);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return second.messages.size() == 1; }));
    EXPECT_EQ (second.take(), juce::StringArray (BroadcastMessages::sampleRateChanged));
    EXPECT_TRUE (first.take().isEmpty());
}

TEST (BroadcastRelayTest, ATaskRequestedFromAnotherThreadRunsOnTheMessageThread)
{
    juce::ActionBroadcaster broadcaster;
    std::vector<std::thread::id> runs;
    BroadcastRelay relay (broadcaster, [&] { runs.push_back (std::this_thread::get_id()); });
    const auto messageThread = std::this_thread::get_id();

    // On the message thread it runs at once.
    relay.requestTask();
    ASSERT_EQ (runs.size(), 1u);

    // From another thread (the audio thread) only marked, and run by the relay's timer.
    std::thread requester ([&] { relay.requestTask(); });
    requester.join();
    EXPECT_EQ (runs.size(), 1u);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return runs.size() == 2; }));
    EXPECT_EQ (runs[1], messageThread);
}
