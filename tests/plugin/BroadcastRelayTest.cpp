#include "plugin/BroadcastRelay.h"
#include "plugin/BroadcastMessages.h"
#include "support/BroadcastRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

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
