#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MoxduovexAudioProcessor;

// Records the editor's parameter gestures in the processor's edit history. Every attachment (knob,
// button, switch, selector) begins a gesture before it writes its parameter and ends it when the
// user lets go: a whole drag, a wheel turn, a double-click reset, a typed value, a click. Hosts
// make no gestures, so their automation is never recorded.
//
// It listens to every parameter for as long as the editor lives, as the attachments do. Value
// changes, which arrive on the audio thread too, are left alone; only gestures made on the
// message thread count.
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (MoxduovexAudioProcessor& processorToUse);
    ~GestureRecorder() override;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    MoxduovexAudioProcessor& processor;
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    // Gestures begun and not yet ended; an editor closed in the middle of a drag ends them.
    int openGestures = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureRecorder)
};
