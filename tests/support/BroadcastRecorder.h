#pragma once

#include "MessagePump.h"

#include <juce_events/juce_events.h>

// Records the messages an action broadcaster delivers, in order.
class BroadcastRecorder : public juce::ActionListener
{
public:
    explicit BroadcastRecorder (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~BroadcastRecorder() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Lets every message already posted arrive, then returns what arrived since the last call.
    juce::StringArray take (int settleMs = 30)
    {
        TestSupport::pumpMessages (settleMs);
        auto result = messages;
        messages.clear();
        return result;
    }

    juce::StringArray messages;

private:
    juce::ActionBroadcaster& broadcaster;
};
