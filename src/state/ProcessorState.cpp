// The processor's persistent state: the host chunk, preset files and the settings file.

#include "parameters/ParameterIds.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"
#include "state/SafeXml.h"
#include "state/SettingsFile.h"
#include "state/StateProperties.h"

#include <cmath>

namespace
{
const juce::Identifier paramTag{ "PARAM" };
const juce::Identifier idAttribute{ "id" };
const juce::Identifier valueAttribute{ "value" };

// The framework binds a parameter to any child carrying its id, whatever the child's tag.
juce::XmlElement* findParam (juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute (idAttribute) == id)
            return child;

    return nullptr;
}

// Chunks and presets are ours whatever the letter case of their root tag (the framework's
// hasTagName compares the same way but objects to it in debug builds).
bool isOurStateTag (const juce::XmlElement& xml)
{
    return xml.getTagName().equalsIgnoreCase (StateProperties::stateType);
}

void removeWorkingSettings (juce::ValueTree& tree)
{
    for (auto id : ParameterIds::leftOutOfPresets)
        for (auto child = tree.getChildWithProperty (idAttribute, id); child.isValid();
             child = tree.getChildWithProperty (idAttribute, id))
            tree.removeChild (child, nullptr);
}

// A parameter's element, with its value stored as the parameter tree itself stores numbers.
juce::ValueTree paramChild (const juce::String& id, float value)
{
    juce::ValueTree child (paramTag);
    child.setProperty (idAttribute, id, nullptr);
    child.setProperty (valueAttribute, value, nullptr);
    return child;
}
} // namespace

//==============================================================================
void MoxduovexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
    {
        xml->addChildElement (settingsSlots.toTree().createXml().release());
        copyXmlToBinary (*xml, destData);
    }
}

void MoxduovexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto isPreset = false;

    if (auto xml = SafeXml::parseStateChunk (data, sizeInBytes))
    {
        if (isOurStateTag (*xml))
        {
            auto incoming = juce::ValueTree::fromXml (*xml);
            isPreset = incoming.getProperty (StateProperties::stateKind).toString() == StateProperties::presetStateKind;
            const auto slots = takeSettingsSlots (incoming);

            if (isPreset)
            {
                // It holds the whole state the preset was made from, working settings included; it
                // sets only what a preset file sets, into the active A/B slot.
                removeWorkingSettings (incoming);
                applyPreset (incoming);
            }
            else
            {
                completeIncomingState (incoming);
                parameters.replaceState (incoming);
                restoreSettingsSlots (slots);
            }

            // What the editor could undo was done to the state this one replaces.
            editHistory.requestClear();
        }
    }

    // A host's preset glides in as a preset from the browser does. Anything else takes effect at
    // once, without gliding: the audio thread jumps every smoother and ramp and redesigns every
    // band before its next block.
    if (!isPreset)
        requestSmoothingReset();

    sendMessage (BroadcastMessages::stateInformationSet);
    if (isPreset)
        sendMessage (BroadcastMessages::presetLoaded);
}

// Replaces the sound with a preset's or an A/B slot's, keeping what presets leave alone: the open
// page, the link state, and the working settings the preset does not hold. The mark of a preset
// state goes, so that the host's next chunk restores everything again.
void MoxduovexAudioProcessor::applyPreset (juce::ValueTree& incoming)
{
    using namespace StateProperties;
    incoming.removeProperty (stateKind, nullptr);

    const auto& state = parameters.state;
    incoming.setProperty (activePanel, state.getProperty (activePanel).toString(), nullptr);
    incoming.setProperty (knobsLinked, state.getProperty (knobsLinked).toString(), nullptr);

    for (auto id : ParameterIds::leftOutOfPresets)
        if (!incoming.getChildWithProperty (idAttribute, id).isValid())
            incoming.appendChild (paramChild (id, rawParameterValues[parameterIds.indexOf (id)]->load()), nullptr);

    completeIncomingState (incoming);
    parameters.replaceState (incoming);
}

// The framework keeps a parameter's current value when its element is missing; a restored state
// must not depend on what was there before, so missing parameters get their defaults. Values that
// are not finite numbers would reach the audio path unclamped, so they fall back to the default
// as well. This works on the tree, as the framework reads it (any child with the parameter's "id",
// the last of duplicate attributes), so what is completed here is exactly what gets applied.
void MoxduovexAudioProcessor::completeIncomingState (juce::ValueTree& incoming) const
{
    for (auto child : incoming)
    {
        if (child.hasProperty (valueAttribute) && !std::isfinite ((float)(double)child.getProperty (valueAttribute)))
            child.removeProperty (valueAttribute, nullptr);
    }

    for (auto* parameter : getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);

        if (!incoming.getChildWithProperty (idAttribute, ranged->getParameterID()).isValid())
            incoming.appendChild (
                paramChild (ranged->getParameterID(), ranged->convertFrom0to1 (ranged->getDefaultValue())), nullptr);
    }
}

//==============================================================================
bool MoxduovexAudioProcessor::savePreset (const juce::String& path)
{
    using namespace StateProperties;
    const juce::File file (path);
    auto& state = parameters.state;

    const auto previousName = state.getProperty (presetName);
    const auto previousPath = state.getProperty (presetPath);

    state.setProperty (presetPath, path, nullptr);
    state.setProperty (presetName, file.getFileNameWithoutExtension(), nullptr);

    // The tree only catches up with the parameters on the framework's timer, which slows down to
    // twice a second when nothing moves; a knob turned just before saving must still be saved.
    auto xml = parameters.copyState().createXml();
    bool written = false;

    if (xml != nullptr)
    {
        for (auto property : { presetPath, activePanel, knobsLinked })
            xml->removeAttribute (property);

        for (auto id : ParameterIds::leftOutOfPresets)
            while (auto* excluded = findParam (*xml, id))
                xml->removeChildElement (excluded, true);

        written = path.isNotEmpty() && xml->writeTo (file);
    }

    if (!written)
    {
        // Naming a file that was never written would send the browser and a later save astray.
        state.setProperty (presetName, previousName, nullptr);
        state.setProperty (presetPath, previousPath, nullptr);
        return false;
    }

    sendMessage (BroadcastMessages::presetSaved);
    return true;
}

bool MoxduovexAudioProcessor::loadPreset (const juce::String& path)
{
    using namespace StateProperties;

    if (path.isEmpty())
        return false;

    auto xml = SafeXml::parseFile (juce::File (path));

    // Anything but one of our presets would replace the state with a tree of another type, after
    // which every host chunk would be refused.
    if (xml == nullptr || !isOurStateTag (*xml))
        return false;

    auto incoming = juce::ValueTree::fromXml (*xml);
    applyPreset (incoming);
    parameters.state.setProperty (presetPath, path, nullptr);

    sendMessage (BroadcastMessages::presetLoaded);
    return true;
}

//==============================================================================
// The A/B slots travel in the host's state as one child of the root, which the parameter tree
// itself never holds: taken out before the tree is replaced.
juce::ValueTree MoxduovexAudioProcessor::takeSettingsSlots (juce::ValueTree& incoming)
{
    juce::ValueTree slots;

    for (auto child = incoming.getChildWithName (SettingsSlots::treeType); child.isValid();
         child = incoming.getChildWithName (SettingsSlots::treeType))
    {
        if (!slots.isValid())
            slots = child;

        incoming.removeChild (child, nullptr);
    }

    return slots;
}

void MoxduovexAudioProcessor::restoreSettingsSlots (const juce::ValueTree& slots)
{
    const auto other = SettingsSlots::otherIn (slots);

    // A state saved before there were slots: both hold its settings.
    if (!other.isValid())
    {
        settingsSlots.set (SettingsSlots::slotA, captureSlot());
        return;
    }

    settingsSlots.set (SettingsSlots::activeIn (slots), cleanSettings (other));
}

juce::ValueTree MoxduovexAudioProcessor::captureSlot() { return cleanSettings (captureSettings()); }

// What a slot holds, whatever it was made from: every parameter of the sound once, with a finite
// value in its range, the default where there was none (a state saved before a parameter existed),
// and the name and path of its preset.
juce::ValueTree MoxduovexAudioProcessor::cleanSettings (const juce::ValueTree& stored) const
{
    using namespace StateProperties;
    juce::ValueTree settings (stateType);

    for (auto property : { presetName, presetPath })
        if (stored.hasProperty (property))
            settings.setProperty (property, stored[property].toString(), nullptr);

    for (auto* parameter : getParameters())
    {
        const auto* ranged = static_cast<const juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();

        if (ParameterIds::isLeftOutOfPresets (id))
            continue;

        auto value = ranged->convertFrom0to1 (ranged->getDefaultValue());
        const auto child = stored.getChildWithProperty (idAttribute, id);

        if (child.hasProperty (valueAttribute))
        {
            const auto storedValue = (float)(double)child.getProperty (valueAttribute);

            if (std::isfinite (storedValue))
                value = ranged->getNormalisableRange().snapToLegalValue (storedValue);
        }

        settings.appendChild (paramChild (id, value), nullptr);
    }

    return settings;
}

// What an A/B slot holds is what a preset holds: the state without the editor's panel and link and
// without the working settings, here with the path of the preset it came from.
juce::ValueTree MoxduovexAudioProcessor::captureSettings()
{
    using namespace StateProperties;

    // The tree only catches up with the parameters on the framework's timer, which slows down to
    // twice a second when nothing moves; a knob turned just before must still be caught.
    auto settings = parameters.copyState();
    settings.removeProperty (activePanel, nullptr);
    settings.removeProperty (knobsLinked, nullptr);
    removeWorkingSettings (settings);
    return settings;
}

//==============================================================================
juce::File MoxduovexAudioProcessor::getSettingsFile() const
{
    return juce::File (productDataFolder).getChildFile (ProductFolders::settingsFileName);
}

void MoxduovexAudioProcessor::loadSettings()
{
    settingsTree = SettingsFile::makeDefaults();
    SettingsFile::mergeFromFile (settingsTree, getSettingsFile());
}

bool MoxduovexAudioProcessor::saveSettings() { return SettingsFile::writeToFile (settingsTree, getSettingsFile()); }
