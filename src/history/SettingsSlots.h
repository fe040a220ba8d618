#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The two settings slots of the A/B compare. The active slot is simply the current settings, so
// only which one is active and what the other holds are kept here; the other slot holds what a
// preset holds (see MoxduovexAudioProcessor::captureSettings).
//
// The editor switches and copies on the message thread while hosts save and restore the state on
// threads of their own, so both are read and written under a lock.
class SettingsSlots
{
public:
    static constexpr int slotA = 0;
    static constexpr int slotB = 1;

    // "A" or "B".
    static juce::String letter (int slot) { return slot == slotB ? "B" : "A"; }

    int getActive() const
    {
        const juce::ScopedLock lock (mutex);
        return active;
    }

    // A copy of what the other slot holds.
    juce::ValueTree getOther() const
    {
        const juce::ScopedLock lock (mutex);
        return other.createCopy();
    }

    void set (int activeSlot, const juce::ValueTree& otherSettings)
    {
        const juce::ScopedLock lock (mutex);
        active = activeSlot == slotB ? slotB : slotA;
        other = otherSettings.createCopy();
    }

    // Both as one tree, as the host's state and the edit history keep them: the active slot's
    // letter and the other slot's settings as its only child.
    juce::ValueTree toTree() const
    {
        const juce::ScopedLock lock (mutex);
        juce::ValueTree tree (treeType);
        tree.setProperty (activeProperty, letter (active), nullptr);
        tree.appendChild (other.createCopy(), nullptr);
        return tree;
    }

    // The active slot of a tree made by toTree ("B", else A) and its other slot's settings (invalid
    // when it holds none).
    static int activeIn (const juce::ValueTree& tree) { return tree[activeProperty].toString() == "B" ? slotB : slotA; }
    static juce::ValueTree otherIn (const juce::ValueTree& tree) { return tree.getChild (0); }

    static inline const juce::Identifier treeType{ "SettingsSlots" };
    static inline const juce::Identifier activeProperty{ "active" };

private:
    juce::CriticalSection mutex;
    int active = slotA;
    juce::ValueTree other;
};
