#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

// Undo and redo of what the user does in the editor. Each user action (a whole knob or dot drag, a
// typed value, a click, a type choice, a preset load, an A/B switch) becomes one step holding,
// for every parameter it moved, the value before and the value after.
//
// The editor opens an action around each user action; actions opened inside it join it. Before the
// editor first writes a parameter within an action it touches it, which records the value to go
// back to; the values when the outermost action closes are the ones to go forward to. Host
// automation and restored states never touch anything, so they are never recorded, even when they
// arrive in the middle of a drag.
//
// Message thread only, apart from requestClear. The steps live with the processor, so they outlast
// any editor, and are not part of the host's state.
class EditHistory
{
public:
    struct Parameter
    {
        juce::RangedAudioParameter* parameter = nullptr;
        // The value in the parameter's own units, as the processor reads it.
        const std::atomic<float>* value = nullptr;
        // What the undo button names ("Mid EQ Band 2 Gain").
        juce::String description;
        // Held by presets and by the A/B slots: the sound rather than a working setting.
        bool partOfSound = true;
    };

    // What a preset load or an A/B switch changes besides parameters (the preset's name, the A/B
    // slots), captured before and after such actions and put back by undo and redo.
    struct Session
    {
        std::function<juce::ValueTree()> capture;
        std::function<void (const juce::ValueTree&)> restore;
    };

    // The processor's parameters, by index.
    void setUp (std::vector<Parameter> parametersToRecord, Session sessionToRecord);

    //==============================================================================
    // Opens an action, or joins the one already open. A name given here names the step (the last
    // one given wins); without one the step is named after the first parameter it changed.
    void beginAction (const juce::String& name = {});
    void endAction();
    bool isActionOpen() const noexcept { return depth > 0; }

    // The parameter is about to be written within the open action.
    void touch (int parameterIndex);
    // Every parameter of the sound and the session are about to change within the open action.
    void touchSound();

    // An editor-side write that no attachment makes (the EQ display's dots, the type popup, a solo
    // switching the other off): the normalised value, limited to 0..1, with the host told; part of
    // the open action, or a step of its own.
    void writeFromEditor (juce::RangedAudioParameter& parameter, float normalisedValue);

    class ScopedAction
    {
    public:
        explicit ScopedAction (EditHistory& historyToUse, const juce::String& name = {}) : history (historyToUse)
        {
            history.beginAction (name);
        }
        ~ScopedAction() { history.endAction(); }

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedAction)
    };

    // Marks the input being handled as a turn of the mouse wheel for as long as it lives. Wheel
    // steps on the same parameters less than wheelJoinMs apart become one step.
    class WheelInput
    {
    public:
        WheelInput() noexcept { ++depth; }
        ~WheelInput() { --depth; }

    private:
        friend class EditHistory;
        static inline int depth = 0;
        JUCE_DECLARE_NON_COPYABLE (WheelInput)
    };

    //==============================================================================
    bool canUndo();
    bool canRedo();
    // The name of the step undo or redo would take back or do again; empty when there is none.
    juce::String getUndoName();
    juce::String getRedoName();

    // Puts back exactly the values before (after) the step. Refused while an action is open.
    bool undo();
    bool redo();

    void clear();
    // Any thread (a host restoring its state): the history is cleared before it is next used.
    void requestClear() noexcept { clearRequested.store (true); }

    // Whether undo or redo is writing parameters right now: their writes are not new actions.
    bool isApplying() const noexcept { return applying; }

    int getNumUndoSteps();
    int getNumRedoSteps();

    //==============================================================================
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A step was added, undone, redone or the history cleared.
        virtual void editHistoryChanged() = 0;
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    static constexpr int maxSteps = 200;
    static constexpr double wheelJoinMs = 500.0;

    // Milliseconds, for joining wheel steps; replaceable so tests need not wait.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // The normalised value that gives a parameter exactly this value in its own units, as the
    // processor reads it back, where one exists (else the nearest).
    static float normalisedFor (const juce::RangedAudioParameter& parameter, float value);

private:
    struct Change
    {
        int index;
        float before;
        float after;
    };

    struct Step
    {
        juce::String name;
        std::vector<Change> changes;
        // Every parameter the action touched, changed or not, in index order.
        std::vector<int> touched;
        juce::ValueTree sessionBefore, sessionAfter;
        bool wheel = false;
        double time = 0.0;
    };

    void takePendingClear();
    float read (int index) const;
    void write (int index, float value);
    void apply (const Step& step, bool forward);
    void finishAction();
    // Folds a wheel step into the one before it when they touch the same parameters close in time.
    bool joinsPreviousWheelStep (const Step& step, double now);
    void notify();

    std::vector<Parameter> parameters;
    Session session;

    std::vector<Step> steps;
    size_t done = 0; // steps[0 .. done) can be undone, steps[done ..) redone

    int depth = 0;
    Step open;
    bool sessionTouched = false;
    bool discardOpen = false;
    bool lastStepJoinable = false;
    bool applying = false;

    std::atomic<bool> clearRequested{ false };
    juce::ListenerList<Listener> listeners;
};
