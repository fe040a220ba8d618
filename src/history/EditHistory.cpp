/*
 * Records parameter and session edits as undoable steps and plays them back. Each
 * beginAction/endAction pair can nest, and the edits inside become one step: touch notes each
 * value the first time it is seen, and finishAction reads the values again, drops the ones that
 * did not change and pushes the step. steps holds the history, and done counts how many of those
 * steps are currently applied; anything after done can be redone. While apply is writing, the
 * applying flag makes every recording entry point do nothing, so playing a step back never records
 * a new one. A clear request made elsewhere is taken up lazily by the next call that reads or
 * changes the history.
 */
#include "history/EditHistory.h"

#include <algorithm>
#include <cmath>

void EditHistory::setUp (std::vector<Parameter> parametersToRecord, Session sessionToRecord)
{
    parameters = std::move (parametersToRecord);
    session = std::move (sessionToRecord);
}

//==============================================================================
void EditHistory::beginAction (const juce::String& name)
{
    // Writes made by undo or redo come back through here, and must not open a step of their own.
    if (applying)
        return;

    takePendingClear();

    // Only the outermost begin starts a fresh step. Inner begins just deepen the nesting, and a
    // non-empty name given later replaces an earlier one.
    if (depth == 0)
    {
        open = {};
        sessionTouched = false;
        discardOpen = false;
    }

    ++depth;

    if (name.isNotEmpty())
        open.name = name;
}

void EditHistory::endAction()
{
    if (applying)
        return;

    jassert (depth > 0);
    if (depth <= 0)
        return;

    if (--depth == 0)
        finishAction();
}

void EditHistory::touch (int parameterIndex)
{
    // A touch outside any action is ignored, as is one with an index outside the recorded
    // parameters.
    if (applying || depth == 0 || !juce::isPositiveAndBelow (parameterIndex, (int)parameters.size()))
        return;

    const auto alreadyTouched = std::any_of (open.changes.begin(), open.changes.end(),
                                             [parameterIndex] (const Change& c) { return c.index == parameterIndex; });

    if (!alreadyTouched)
    {
        // Both ends start at the current value; finishAction fills in 'after' when the outermost
        // action closes.
        const auto value = read (parameterIndex);
        open.changes.push_back ({ parameterIndex, value, value });
    }
}

void EditHistory::touchSound()
{
    if (applying || depth == 0)
        return;

    for (int index = 0; index < (int)parameters.size(); ++index)
        if (parameters[(size_t)index].partOfSound)
            touch (index);

    // The session is captured at most once per step, so the state kept is the one from before the
    // first sound change.
    if (!sessionTouched && session.capture != nullptr)
    {
        open.sessionBefore = session.capture();
        sessionTouched = true;
    }
}

void EditHistory::writeFromEditor (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // On its own, this write becomes a step of one change. Inside an open action, it joins that
    // action's step.
    const ScopedAction action (*this);
    touch (parameter.getParameterIndex());

    // What setValueNotifyingHost does; the step is the action around it, not a gesture. Limited
    // first, which the parameter would do itself, so hosts are never told a value outside 0..1.
    const auto value = juce::jlimit (0.0f, 1.0f, normalisedValue);
    static_cast<juce::AudioProcessorParameter&> (parameter).setValue (value);
    parameter.sendValueChangedMessageToListeners (value);
}

void EditHistory::finishAction()
{
    takePendingClear();

    // A host restored its state meanwhile: what was recorded before it no longer applies.
    if (discardOpen)
        return;

    // touched keeps every index the step looked at, even ones whose value came back to where it
    // was. Joining wheel turns compares these lists, sorted, rather than only the values that
    // changed.
    auto step = std::move (open);
    open = {};

    for (auto& change : step.changes)
    {
        change.after = read (change.index);
        step.touched.push_back (change.index);
    }

    std::sort (step.touched.begin(), step.touched.end());
    step.changes.erase (
        std::remove_if (step.changes.begin(), step.changes.end(), [] (const Change& c) { return c.after == c.before; }),
        step.changes.end());

    if (sessionTouched)
    {
        step.sessionAfter = session.capture();

        // Once before and after are reset to empty states, they count as invalid, so a session
        // that came back unchanged neither keeps the step alive nor is restored.
        if (step.sessionBefore.isEquivalentTo (step.sessionAfter))
            step.sessionBefore = step.sessionAfter = {};
    }

    if (step.changes.empty() && !step.sessionBefore.isValid())
        return;

    // For example, a drag on a knob, with no name given, becomes a step named after that knob's
    // description.
    if (step.name.isEmpty() && !step.changes.empty())
        step.name = parameters[(size_t)step.changes.front().index].description;

    step.wheel = WheelInput::depth > 0;
    step.time = clock();

    if (joinsPreviousWheelStep (step, step.time))
    {
        notify();
        return;
    }

    // A new step throws away whatever could still be redone. Past maxSteps, the oldest step is
    // dropped.
    steps.erase (steps.begin() + (std::ptrdiff_t)done, steps.end());
    steps.push_back (std::move (step));

    if ((int)steps.size() > maxSteps)
        steps.erase (steps.begin());

    done = steps.size();
    lastStepJoinable = steps.back().wheel;
    notify();
}

bool EditHistory::joinsPreviousWheelStep (const Step& step, double now)
{
    // Only a wheel step that follows a wheel step at the very end of the history can join it.
    // Undo, redo and clear all reset lastStepJoinable, so the next turn after any of them starts a
    // new step.
    if (!step.wheel || !lastStepJoinable || done == 0 || done != steps.size())
        return false;

    auto& previous = steps[done - 1];

    // Turns are joined only if they come within wheelJoinMs of the last one, touch the same
    // parameters, and neither carries a session state.
    if (!previous.wheel || now - previous.time >= wheelJoinMs || previous.touched != step.touched ||
        previous.sessionBefore.isValid() || step.sessionBefore.isValid())
        return false;

    // A parameter the earlier turns left alone (the other channel's Q already at its end) held
    // the value this turn started from all along.
    for (const auto& later : step.changes)
    {
        auto change = std::find_if (previous.changes.begin(), previous.changes.end(),
                                    [&later] (const Change& c) { return c.index == later.index; });

        // The earlier 'before' value is kept and the 'after' moves on. Two turns, 0.50→0.52 and
        // then 0.52→0.54, become one step of 0.50→0.54.
        if (change != previous.changes.end())
            change->after = later.after;
        else
            previous.changes.push_back (later);
    }

    previous.changes.erase (std::remove_if (previous.changes.begin(), previous.changes.end(),
                                            [] (const Change& c) { return c.after == c.before; }),
                            previous.changes.end());
    // Because the time is updated on every joined turn, a wheel kept turning keeps growing one
    // step for as long as the gaps stay short.
    previous.time = now;

    // Turned back to where it started: nothing left to undo.
    if (previous.changes.empty())
    {
        steps.pop_back();
        done = steps.size();
        lastStepJoinable = false;
    }

    return true;
}

//==============================================================================
bool EditHistory::canUndo()
{
    takePendingClear();
    return done > 0;
}

bool EditHistory::canRedo()
{
    takePendingClear();
    return done < steps.size();
}

juce::String EditHistory::getUndoName() { return canUndo() ? steps[done - 1].name : juce::String(); }

juce::String EditHistory::getRedoName() { return canRedo() ? steps[done].name : juce::String(); }

int EditHistory::getNumUndoSteps()
{
    takePendingClear();
    return (int)done;
}

int EditHistory::getNumRedoSteps()
{
    takePendingClear();
    return (int)(steps.size() - done);
}

bool EditHistory::undo()
{
    // The history cannot move while an action is open or a step is being applied.
    if (depth > 0 || applying || !canUndo())
        return false;

    apply (steps[done - 1], false);
    --done;
    lastStepJoinable = false;
    notify();
    return true;
}

bool EditHistory::redo()
{
    if (depth > 0 || applying || !canRedo())
        return false;

    apply (steps[done], true);
    ++done;
    lastStepJoinable = false;
    notify();
    return true;
}

void EditHistory::clear()
{
    // A pending request is dropped, since this clear does the same work. An action still open when
    // the clear happens is discarded when it closes.
    clearRequested.store (false);
    steps.clear();
    done = 0;
    lastStepJoinable = false;
    discardOpen = depth > 0;
    notify();
}

void EditHistory::takePendingClear()
{
    // Unlike clear, this does not notify listeners. The callers here are queries and beginAction,
    // which may be running while listeners are busy being notified.
    if (!clearRequested.exchange (false))
        return;

    steps.clear();
    done = 0;
    lastStepJoinable = false;
    discardOpen = depth > 0;
}

void EditHistory::notify()
{
    listeners.call ([] (Listener& l) { l.editHistoryChanged(); });
}

//==============================================================================
float EditHistory::read (int index) const { return parameters[(size_t)index].value->load (std::memory_order_relaxed); }

void EditHistory::apply (const Step& step, bool forward)
{
    // The flag is set for the whole playback, so the parameter writes and the session restore
    // record nothing.
    const juce::ScopedValueSetter<bool> writing (applying, true);

    for (const auto& change : step.changes)
        write (change.index, forward ? change.after : change.before);

    const auto& sessionState = forward ? step.sessionAfter : step.sessionBefore;

    if (sessionState.isValid() && session.restore != nullptr)
        session.restore (sessionState);
}

void EditHistory::write (int index, float value)
{
    // A value that is already in place gets no gesture, so hosts see no change for it.
    if (read (index) == value)
        return;

    // As one gesture, as the editor's own writes are, so hosts recording touches take it too.
    auto& parameter = *parameters[(size_t)index].parameter;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedFor (parameter, value));
    parameter.endChangeGesture();
}

float EditHistory::normalisedFor (const juce::RangedAudioParameter& parameter, float value)
{
    // The processor reads the value the parameter reports back, which goes through the range once
    // more than the value it was set to; a normalised value next to the obvious one may be the one
    // that lands exactly.
    const auto reached = [&parameter] (float normalised)
    { return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised))); };

    // The round trip is checked from value to normalised and back. If it does not land on value
    // exactly, the neighbouring floats are tried, one up and then one down, out to 16 steps each
    // way. If none of them lands, the first guess is used.
    const auto first = parameter.convertTo0to1 (value);
    if (reached (first) == value)
        return first;

    auto up = first, down = first;

    for (int step = 0; step < 16; ++step)
    {
        up = std::nextafter (up, 1.0f);
        down = std::nextafter (down, 0.0f);

        if (reached (up) == value)
            return up;
        if (reached (down) == value)
            return down;
    }

    return first;
}
