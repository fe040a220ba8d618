// The A/B compare and what the editor's undo history needs to know of the processor.

#include "parameters/ParameterIds.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/StateProperties.h"

namespace
{
// Type of the tree that captureEditSession builds; restoreEditSession reads only its properties
// and its SettingsSlots child, never its type.
const juce::Identifier editSessionType{ "EditSession" };

// What the undo button names: the parameter's own name, with the EQ bands called so and their
// frequency written out ("Mid EQ Band 2 Frequency").
juce::String describe (const juce::String& parameterName)
{
    // Names without " Band " are shown unchanged. For example, "Mid Band 2 Freq" becomes "Mid EQ
    // Band 2 Freq" and then "Mid EQ Band 2 Frequency".
    if (!parameterName.contains (" Band "))
        return parameterName;

    auto text = parameterName.replace (" Band ", " EQ Band ");
    return text.endsWith (" Freq") ? text + "uency" : text;
}
} // namespace

void MoxduovexAudioProcessor::setUpEditHistory()
{
    std::vector<EditHistory::Parameter> recorded;

    // Walks parameterIds in order, so history indexes match rawParameterValues; a parameter counts
    // as part of the sound unless it is left out of presets.
    for (int index = 0; index < parameterIds.size(); ++index)
    {
        const auto& id = parameterIds[index];
        auto* parameter = parameters.getParameter (id);
        recorded.push_back ({ parameter, rawParameterValues[index], describe (parameter->getName (128)),
                              !ParameterIds::isLeftOutOfPresets (id) });
    }

    editHistory.setUp (std::move (recorded),
                       { [this] { return captureEditSession(); },
                         [this] (const juce::ValueTree& session) { restoreEditSession (session); } });
}

juce::ValueTree MoxduovexAudioProcessor::captureEditSession() const
{
    using namespace StateProperties;
    juce::ValueTree session (editSessionType);

    // A property absent from the state stays absent from the session, so restoring that session
    // removes it again.
    for (auto property : { presetName, presetPath })
        if (parameters.state.hasProperty (property))
            session.setProperty (property, parameters.state[property], nullptr);

    session.appendChild (settingsSlots.toTree(), nullptr);
    return session;
}

void MoxduovexAudioProcessor::restoreEditSession (const juce::ValueTree& session)
{
    using namespace StateProperties;

    // A property missing from the session is removed, so undoing a preset load onto a state that
    // had no preset name clears the name again.
    for (auto property : { presetName, presetPath })
    {
        if (session.hasProperty (property))
            parameters.state.setProperty (property, session[property], nullptr);
        else
            parameters.state.removeProperty (property, nullptr);
    }

    // With no slots child, activeIn reads an empty letter and falls back to A, and otherIn gives
    // an invalid tree.
    const auto slots = session.getChildWithName (SettingsSlots::treeType);
    settingsSlots.set (SettingsSlots::activeIn (slots), SettingsSlots::otherIn (slots));

    // The preset browser shows the name again.
    sendMessage (BroadcastMessages::presetLoaded);
}

//==============================================================================
void MoxduovexAudioProcessor::switchSettingsSlot()
{
    // The slot to switch to is whichever one is not active.
    const auto to = settingsSlots.getActive() == SettingsSlots::slotA ? SettingsSlots::slotB : SettingsSlots::slotA;

    // The action opens and touchSound runs before any write, so the step records every sound
    // parameter and the session as they were. The after values are taken when the action closes at
    // the end of the scope.
    const EditHistory::ScopedAction action (editHistory, "Switch to " + SettingsSlots::letter (to));
    editHistory.touchSound();

    // The live settings are captured before applyPreset overwrites them. They become the other
    // slot, while the old other slot becomes the live settings.
    auto current = captureSlot();
    auto other = settingsSlots.getOther();
    applyPreset (other);
    settingsSlots.set (to, current);

    // The slot's preset name is shown as a loaded preset's is.
    sendMessage (BroadcastMessages::presetLoaded);
}

void MoxduovexAudioProcessor::copySettingsToOtherSlot()
{
    const auto active = settingsSlots.getActive();
    const auto other = active == SettingsSlots::slotA ? SettingsSlots::slotB : SettingsSlots::slotA;

    const EditHistory::ScopedAction action (editHistory, "Copy " + SettingsSlots::letter (active) + " to " +
                                                             SettingsSlots::letter (other));
    // The active letter is unchanged and only the stored slot's contents change, but touchSound
    // still records the session so undo restores the old contents.
    editHistory.touchSound();
    settingsSlots.set (active, captureSlot());
}
