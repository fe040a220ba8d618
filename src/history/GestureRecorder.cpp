/*
 * Turns parameter gestures into edit-history actions, so a whole drag becomes one undo step. Each
 * gesture start on the message thread opens an action and touches its parameter, and each gesture
 * end closes one. The constructor listens to every processor parameter; the destructor stops
 * listening and closes any actions still open.
 */
#include "history/GestureRecorder.h"

#include "plugin/MoxduovexAudioProcessor.h"

GestureRecorder::GestureRecorder (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

GestureRecorder::~GestureRecorder()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    // Closes one action for each gesture still open, so an editor destroyed mid-drag leaves no
    // action open in the history.
    for (; openGestures > 0; --openGestures)
        processor.editHistory.endAction();
}

void GestureRecorder::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    auto& history = processor.editHistory;

    // Undo and redo write as gestures too; what they write is not a new action.
    if (juce::Thread::getCurrentThreadId() != messageThread || history.isApplying())
        return;

    if (gestureIsStarting)
    {
        ++openGestures;
        history.beginAction();
        history.touch (parameterIndex);
    }
    else if (openGestures > 0)
    {
        --openGestures;
        history.endAction();
    }
}
