/*
 * Tests the host state chunk. getStateInformation wraps the parameter tree in JUCE's binary XML
 * envelope, and setStateInformation restores it along with the A/B settings slots. The helpers
 * build chunks from XML text, take a processor's chunk, randomise every parameter, count broadcast
 * messages, and list raw values in parameter order. ChangeCounter listens on every parameter id
 * and counts change callbacks. The tests cover round trips, the envelope bytes, partial, marked
 * and malformed chunks, odd values, and how the slots and the undo history behave across a
 * restore.
 */
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "support/BroadcastRecorder.h"

#include <gtest/gtest.h>

namespace
{
// The text must be well-formed XML, because the parse result is dereferenced.
juce::MemoryBlock chunkFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

juce::MemoryBlock chunkOf (MoxduovexAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void setEveryParameter (MoxduovexAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

int countOf (const juce::StringArray& messages, const char* message)
{
    int count = 0;
    for (auto& m : messages)
        count += m == message ? 1 : 0;
    return count;
}

// The values follow the order of rawParameterValues, which the tests index with positions from
// parameterIds.
std::vector<float> rawValues (MoxduovexAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* raw : processor.rawParameterValues)
        values.push_back (raw->load());
    return values;
}

// Counts parameter changes reaching the processor's listener side.
struct ChangeCounter : juce::AudioProcessorValueTreeState::Listener
{
    // Registers on each parameter id.
    explicit ChangeCounter (MoxduovexAudioProcessor& p) : processor (p)
    {
        for (auto& id : processor.parameterIds)
            processor.parameters.addParameterListener (id, this);
    }
    // Removing itself again keeps the tree state from calling a listener that no longer exists,
    // since the counter is destroyed before the processor.
    ~ChangeCounter() override
    {
        for (auto& id : processor.parameterIds)
            processor.parameters.removeParameterListener (id, this);
    }
    void parameterChanged (const juce::String&, float) override { ++changes; }

    MoxduovexAudioProcessor& processor;
    int changes = 0;
};
} // namespace

TEST (StateChunk, RoundTripsEveryParameterAndTheFourProperties)
{
    MoxduovexAudioProcessor processor;
    BroadcastRecorder recorder (processor);
    juce::Random random (42);

    // Sets every parameter and all four state properties so that the round trip covers each one.
    setEveryParameter (processor, random);
    auto& state = processor.parameters.state;
    state.setProperty ("presetName", "Saved", nullptr);
    state.setProperty ("presetPath", "/somewhere/Saved.moxp", nullptr);
    state.setProperty ("activePanel", "compressors", nullptr);
    state.setProperty ("knobsLinked", "linked", nullptr);

    const auto saved = chunkOf (processor);
    const auto savedValues = rawValues (processor);

    setEveryParameter (processor, random);
    state.setProperty ("presetName", "Other", nullptr);
    state.setProperty ("activePanel", "sideEQ", nullptr);
    state.setProperty ("knobsLinked", "unlinked", nullptr);
    // Guards against the second randomisation matching the first, which would make the restore
    // check prove nothing.
    ASSERT_NE (rawValues (processor), savedValues);
    recorder.take();

    processor.setStateInformation (saved.getData(), (int)saved.getSize());

    EXPECT_EQ (rawValues (processor), savedValues);
    EXPECT_EQ (processor.parameters.state["presetName"].toString(), "Saved");
    EXPECT_EQ (processor.parameters.state["presetPath"].toString(), "/somewhere/Saved.moxp");
    EXPECT_EQ (processor.parameters.state["activePanel"].toString(), "compressors");
    EXPECT_EQ (processor.parameters.state["knobsLinked"].toString(), "linked");
    const auto messages = recorder.take();
    // Exactly one StateInformationSet is announced, and it is the last message.
    EXPECT_EQ (countOf (messages, "StateInformationSet"), 1);
    EXPECT_EQ (messages[messages.size() - 1], "StateInformationSet");

    // Saving again gives the same bytes, and a second instance restores the same values.
    EXPECT_EQ (chunkOf (processor), saved);
    MoxduovexAudioProcessor other;
    other.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (rawValues (other), savedValues);
    EXPECT_EQ (chunkOf (other), saved);
}

TEST (StateChunk, NamesWithAnyCharactersComeBack)
{
    // The framework writes what XML cannot hold (control characters, U+FFFE) as references that a
    // strict reader refuses; a preset named with one must not cost the whole state.
    const juce::String names[] = {
        juce::String::fromUTF8 ("a\x1b"
                                "b"),
        "tab\there, line\nbreak\r",
        juce::String::charToString (1) + juce::String::charToString (0x1f) + juce::String::charToString (0xfffe) +
            juce::String::charToString (0xffff),
        juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\x9b"),
        "<\"'&> ]]> &#1; &amp;",
    };

    for (const auto& name : names)
    {
        MoxduovexAudioProcessor processor;
        processor.parameters.state.setProperty ("presetName", name, nullptr);
        processor.parameters.state.setProperty ("presetPath", "/presets/" + name + ".moxp", nullptr);
        // Changing the parameter at index 3 makes the chunk differ from a default state.
        processor.getParameters()[3]->setValueNotifyingHost (0.75f);
        const auto saved = chunkOf (processor);

        MoxduovexAudioProcessor other;
        other.setStateInformation (saved.getData(), (int)saved.getSize());
        EXPECT_EQ (other.parameters.state["presetName"].toString(), name) << name;
        EXPECT_EQ (other.parameters.state["presetPath"].toString(), "/presets/" + name + ".moxp") << name;
        EXPECT_EQ (rawValues (other), rawValues (processor)) << name;
        EXPECT_EQ (chunkOf (other), saved) << name;
    }
}

TEST (StateChunk, EnvelopeIsTheFrameworksBinaryXml)
{
    MoxduovexAudioProcessor processor;
    const auto chunk = chunkOf (processor);
    const auto* bytes = static_cast<const char*> (chunk.getData());

    // The chunk needs at least the 8-byte header plus the trailing zero byte.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The 32-bit little-endian value at offset 4 counts the bytes of XML text. The total is 8 +
    // length + 1, so a length of 1000 gives a 1009-byte chunk.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (chunk.getSize(), (size_t)length + 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    // The UTF-8 text starts at offset 8.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t)length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The chunk's XML is on one line, unlike a preset file with its CRLF line breaks.
    EXPECT_FALSE (text.containsChar ('\n'));
    // A fresh processor is named Init and already carries a presetPath attribute.
    EXPECT_TRUE (text.contains ("<MoxDuovex presetName=\"Init\" presetPath="));
    EXPECT_TRUE (text.contains ("<PARAM id=\"paramMidEQBand1Freq\" value=\""));
}

TEST (StateChunk, RootTagIsComparedWithoutRegardToCase)
{
    MoxduovexAudioProcessor processor;
    const auto chunk = chunkFromXml (R"(<moxduovex><PARAM id="paramMidDrive" value="4.5"/></moxduovex>)");
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    // The handle at channels[0].drive is the one that reads paramMidDrive here.
    EXPECT_FLOAT_EQ (processor.rawParameterValues[processor.handles.channels[0].drive.index]->load(), 4.5f);
}

TEST (StateChunk, PartialChunkResetsTheRestToDefaults)
{
    MoxduovexAudioProcessor processor;
    juce::Random random (7);
    setEveryParameter (processor, random);

    const auto chunk = chunkFromXml (R"(<MoxDuovex><PARAM id="paramMidInGain" value="6"/></MoxDuovex>)");
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    // Every parameter missing from the chunk goes back to its default, the working settings
    // included.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged->getParameterID() == "paramMidInGain")
            EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), 6.0f);
        else
            EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
    }

    // Properties absent from the chunk are removed, not kept from before.
    for (auto property : { "presetName", "presetPath", "activePanel", "knobsLinked" })
        EXPECT_FALSE (processor.parameters.state.hasProperty (property)) << property;
}

TEST (StateChunk, AChunkMarkedAsAPresetLoadsAsAPresetAndLeavesNoMark)
{
    // A whole state with the working settings at their defaults, as the LV2 presets hold them.
    MoxduovexAudioProcessor source;
    source.parameters.state.setProperty ("presetName", "Glue", nullptr);
    source.parameters.state.removeProperty ("presetPath", nullptr);
    source.parameters.getParameter ("paramMidDrive")->setValueNotifyingHost (0.5f);
    const auto whole = chunkOf (source);
    auto xml = juce::AudioProcessor::getXmlFromBinary (whole.getData(), (int)whole.getSize());
    ASSERT_NE (xml, nullptr);
    // The stateKind attribute set to "preset" is the mark under test.
    xml->setAttribute ("stateKind", "preset");
    juce::MemoryBlock marked;
    juce::AudioProcessor::copyXmlToBinary (*xml, marked);

    MoxduovexAudioProcessor processor;
    BroadcastRecorder recorder (processor);
    const char* const workingSettings[] = { "paramBypassGlobal", "paramOversampling", "paramOfflineQuality",
                                            "paramGhostCurves", "paramSpectrumAnalysers" };
    // Moves each working setting away from its default (to 0 when the default is above 0.5,
    // otherwise to 1), so keeping it is visible.
    for (auto id : workingSettings)
        processor.parameters.getParameter (id)->setValueNotifyingHost (
            processor.parameters.getParameter (id)->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    processor.parameters.state.setProperty ("activePanel", "compressors", nullptr);
    processor.parameters.state.setProperty ("knobsLinked", "linked", nullptr);
    const auto before = rawValues (processor);
    recorder.take();

    processor.setStateInformation (marked.getData(), (int)marked.getSize());

    // The sound comes from the chunk; the working settings, the page and the link state stay.
    EXPECT_FLOAT_EQ (processor.rawParameterValues[processor.handles.channels[0].drive.index]->load(),
                     source.rawParameterValues[source.handles.channels[0].drive.index]->load());
    for (auto id : workingSettings)
    {
        const auto index = processor.parameterIds.indexOf (id);
        EXPECT_EQ (processor.rawParameterValues[index]->load(), before[(size_t)index]) << id;
    }
    const auto& state = processor.parameters.state;
    EXPECT_EQ (state.getProperty ("presetName").toString(), "Glue");
    EXPECT_EQ (state.getProperty ("activePanel").toString(), "compressors");
    EXPECT_EQ (state.getProperty ("knobsLinked").toString(), "linked");
    // Both messages come out, StateInformationSet first and then PresetLoaded.
    EXPECT_EQ (recorder.take().joinIntoString (","), "StateInformationSet,PresetLoaded");

    // The state a host saves next is an ordinary one: restored elsewhere, it sets everything.
    const auto saved = chunkOf (processor);
    // The mark is never stored in the state tree, so the next chunk is unmarked.
    EXPECT_FALSE (state.hasProperty ("stateKind"));
    MoxduovexAudioProcessor elsewhere;
    elsewhere.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (rawValues (elsewhere), rawValues (processor));

    // Unmarked, the same whole state sets the working settings as any chunk does.
    processor.setStateInformation (whole.getData(), (int)whole.getSize());
    EXPECT_EQ (rawValues (processor), rawValues (source));
}

TEST (StateChunk, RestoringTheSameChunkTwiceChangesNothingTheSecondTime)
{
    MoxduovexAudioProcessor processor;
    BroadcastRecorder recorder (processor);
    juce::Random random (3);
    setEveryParameter (processor, random);
    const auto chunk = chunkOf (processor);

    // The first restore may change values; the counter only starts after it.
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    recorder.take();

    ChangeCounter counter (processor);
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    // When restored values equal the current ones, no change callbacks fire, but the restore is
    // still announced.
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (recorder.take().joinIntoString (","), "StateInformationSet");
}

TEST (StateChunk, BadChunksAreIgnoredWholeAndStillAnnounced)
{
    MoxduovexAudioProcessor processor;
    BroadcastRecorder recorder (processor);
    juce::Random random (11);
    setEveryParameter (processor, random);
    const auto before = rawValues (processor);
    const auto stateBefore = processor.parameters.copyState().toXmlString();

    const auto good = chunkOf (processor);
    // Builds an envelope whose length field need not match the text, so bad headers can be tried.
    // writeInt writes little-endian.
    auto withMagic = [] (juce::uint32 magic, juce::uint32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int)magic);
        out.writeInt ((int)length);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    const auto deep = juce::String::repeatedString ("<a>", 100000);

    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char)random.nextInt (256);
    // The same magic as the real envelope, written byte by byte in little-endian order.
    garbage[0] = 0x56, garbage[1] = 0x43, garbage[2] = 0x32, garbage[3] = 0x21; // right magic, garbage after

    const std::pair<const char*, juce::MemoryBlock> chunks[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "truncated in the text", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "wrong magic", withMagic (0x12345678, 20, "<MoxDuovex/>") },
        { "zero length", withMagic (0x21324356, 0, "<MoxDuovex/>") },
        { "negative length", withMagic (0x21324356, 0x80000000, "<MoxDuovex/>") },
        { "not xml", withMagic (0x21324356, 9, "hello you") },
        { "another plug-in", chunkFromXml ("<OtherPlugin><PARAM id=\"paramMidDrive\" value=\"5\"/></OtherPlugin>") },
        { "deeply nested", withMagic (0x21324356, (juce::uint32)deep.length(), deep) },
        { "binary garbage", garbage },
        { "unfinished reference",
          withMagic (0x21324356, 100, "<MoxDuovex><PARAM id=\"paramMidDrive\" value=\"9\"/>&#x") },
        { "self-expanding entity",
          withMagic (0x21324356, 100, "<!DOCTYPE MoxDuovex [<!ENTITY e \"&e;&e;\">]><MoxDuovex presetName=\"&e;\"/>") },
    };

    recorder.take();

    for (const auto& [name, chunk] : chunks)
    {
        processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
        EXPECT_EQ (rawValues (processor), before) << name;
        EXPECT_EQ (processor.parameters.copyState().toXmlString(), stateBefore) << name;
        // Every refused chunk leaves values and tree unchanged, and still announces
        // StateInformationSet exactly once.
        EXPECT_EQ (recorder.take (5).joinIntoString (","), "StateInformationSet") << name;
    }
}

TEST (StateChunk, OddValuesFallBackInsteadOfReachingTheAudio)
{
    MoxduovexAudioProcessor processor;
    const auto chunk = chunkFromXml (R"(<MoxDuovex>
        <PARAM id="paramMidInGain" value="nan"/>
        <PARAM id="paramSideInGain" value="inf"/>
        <PARAM id="paramMidDrive" value="500">stray text</PARAM>
        <PARAM id="paramSideDrive" value="loud"/>
        <PARAM id="paramMidOutGain"/>
        <PARAM id="paramSideOutGain" value="3"/>
        <PARAM id="paramSideOutGain" value="5"/>
        <PARAM id="paramNotOurs" value="1"/>
        <Extra note="kept"/>
    </MoxDuovex>)");

    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    auto raw = [&] (int index) { return processor.rawParameterValues[index]->load(); };
    // nan and inf both end at 0 rather than a non-finite value.
    EXPECT_EQ (raw (processor.handles.channels[0].inGain.index), 0.0f);
    EXPECT_EQ (raw (processor.handles.channels[1].inGain.index), 0.0f);
    EXPECT_EQ (raw (processor.handles.channels[0].drive.index), 10.0f);  // clamped to the range
    EXPECT_EQ (raw (processor.handles.channels[1].drive.index), 0.0f);   // not a number: reads as 0
    EXPECT_EQ (raw (processor.handles.channels[0].outGain.index), 0.0f); // no value: default
    // With the id given twice, either value is accepted.
    EXPECT_TRUE (raw (processor.handles.channels[1].outGain.index) == 3.0f ||
                 raw (processor.handles.channels[1].outGain.index) == 5.0f);

    // No non-finite value is left in any parameter.
    for (auto* value : processor.rawParameterValues)
        EXPECT_TRUE (std::isfinite (value->load()));

    // Unknown children travel on with the next chunk.
    const auto again = chunkOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int)again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByName ("Extra"), nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "paramNotOurs"), nullptr);
}

TEST (StateChunk, OddlyFormedChunksSaveAsTheyWereRestored)
{
    // Attributes given twice, text between tags, parameters in children of other types: whatever
    // a restore made of them, saving and restoring again must not change it.
    const char* const documents[] = {
        R"(<MoxDuovex><PARAM id="paramMidInGain" id="paramSideInGain" value="4"/></MoxDuovex>)",
        R"(<MoxDuovex presetName="a" presetName="b">text<PARAM id="paramMidDrive" value="3">x</PARAM></MoxDuovex>)",
        R"(<MoxDuovex><Other id="paramMidDrive" value="5"/><PARAM id="paramMidDrive" value="2"/></MoxDuovex>)",
    };

    for (const auto* document : documents)
    {
        MoxduovexAudioProcessor processor;
        const auto chunk = chunkFromXml (document);
        processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

        // After one restore the state is stable: saving, restoring and saving again gives the same
        // bytes.
        const auto saved = chunkOf (processor);
        processor.setStateInformation (saved.getData(), (int)saved.getSize());
        EXPECT_EQ (chunkOf (processor), saved) << document;
    }
}

TEST (StateChunk, HugeByteCountReadsOnlyWhatIsThere)
{
    MoxduovexAudioProcessor processor;
    juce::MemoryOutputStream out;
    const juce::String text = R"(<MoxDuovex><PARAM id="paramMidDrive" value="2"/></MoxDuovex>)";
    // The length field claims 0x7fffffff bytes, far beyond the data, and no trailing zero byte is
    // written.
    out.writeInt (0x21324356);
    out.writeInt (0x7fffffff);
    out << text;
    processor.setStateInformation (out.getData(), (int)out.getDataSize());
    // The restore reads only the bytes present and still applies the drive value of 2.
    EXPECT_FLOAT_EQ (processor.rawParameterValues[processor.handles.channels[0].drive.index]->load(), 2.0f);
}

//==============================================================================
// The A/B slots in the host's state.
namespace
{
// The values a settings slot holds for the parameters of the sound, in parameter order, and the
// same of the current parameters.
std::vector<float> slotValues (MoxduovexAudioProcessor& processor, const juce::ValueTree& slot)
{
    std::vector<float> values;
    for (const auto& id : processor.parameterIds)
        if (!ParameterIds::isLeftOutOfPresets (id))
            values.push_back ((float)(double)slot.getChildWithProperty ("id", id)["value"]);
    return values;
}

std::vector<float> soundValues (MoxduovexAudioProcessor& processor)
{
    std::vector<float> values;
    // Same order and the same ids as slotValues, taken from the live values.
    for (int i = 0; i < processor.parameterIds.size(); ++i)
        if (!ParameterIds::isLeftOutOfPresets (processor.parameterIds[i]))
            values.push_back (processor.rawParameterValues[i]->load());
    return values;
}
} // namespace

TEST (StateChunk, BothSettingsSlotsAndTheActiveOneComeBack)
{
    MoxduovexAudioProcessor processor;
    juce::Random random (3);
    setEveryParameter (processor, random);
    const auto soundA = soundValues (processor);
    // Slot A keeps the first random sound; the second randomisation lands in slot B.
    processor.switchSettingsSlot();
    setEveryParameter (processor, random);
    const auto valuesB = rawValues (processor);

    const auto saved = chunkOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("SettingsSlots"), nullptr);
    // The chunk names B as the active slot.
    EXPECT_EQ (xml->getChildByName ("SettingsSlots")->getStringAttribute ("active"), "B");

    MoxduovexAudioProcessor other;
    other.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (other.getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_EQ (rawValues (other), valuesB);
    EXPECT_EQ (slotValues (other, other.getOtherSettingsSlot()), soundA);
    // SettingsSlots is taken out of the tree when read, not left as a child of the state.
    EXPECT_FALSE (other.parameters.state.getChildWithName ("SettingsSlots").isValid());
    // A chunk saved from the restored instance equals the original byte for byte.
    EXPECT_EQ (chunkOf (other), saved);

    other.switchSettingsSlot();
    EXPECT_EQ (soundValues (other), soundA);
    EXPECT_EQ (other.getActiveSettingsSlot(), SettingsSlots::slotA);
}

TEST (StateChunk, AnOlderStateGivesBothSlotsItsSettingsAndLeavesNothingToUndo)
{
    MoxduovexAudioProcessor processor;
    processor.switchSettingsSlot();
    processor.parameters.getParameter ("paramSideDrive")->setValueNotifyingHost (0.7f);
    // Copying to the other slot leaves a step that can be undone.
    processor.copySettingsToOtherSlot();
    ASSERT_TRUE (processor.editHistory.canUndo());

    // As saved before there were slots.
    const auto chunk = chunkFromXml (R"(<MoxDuovex presetName="Old Song">
        <PARAM id="paramMidInGain" value="6"/>
        <PARAM id="paramMidDrive" value="2.5"/>
        <PARAM id="paramOversampling" value="2"/>
    </MoxDuovex>)");
    // A chunk with no SettingsSlots element, as written before slots existed.
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotA);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("paramMidDrive")->load(), 2.5f);
    // Both slots now hold the chunk's sound, and the slot also takes its presetName.
    EXPECT_EQ (slotValues (processor, processor.getOtherSettingsSlot()), soundValues (processor));
    EXPECT_EQ (processor.getOtherSettingsSlot()["presetName"].toString(), "Old Song");
    // The restore clears the undo and redo history.
    EXPECT_FALSE (processor.editHistory.canUndo());
    EXPECT_FALSE (processor.editHistory.canRedo());

    // Switching to the other slot changes nothing audible.
    const auto before = rawValues (processor);
    processor.switchSettingsSlot();
    EXPECT_EQ (rawValues (processor), before);
}

TEST (StateChunk, SlotsReadFromAChunkHoldEveryParameterOfTheSoundOnceInItsRange)
{
    MoxduovexAudioProcessor processor;
    const auto chunk = chunkFromXml (R"(<MoxDuovex>
        <PARAM id="paramMidInGain" value="1"/>
        <SettingsSlots active="B">
            <MoxDuovex presetName="Other">
                <PARAM id="paramMidDrive" value="nan"/>
                <PARAM id="paramSideDrive" value="50"/>
                <PARAM id="paramNotOurs" value="1"/>
                <PARAM id="paramOversampling" value="4"/>
                <PARAM id="paramSideOutGain" value="-3"/>
            </MoxDuovex>
        </SettingsSlots>
        <SettingsSlots active="A"/>
    </MoxDuovex>)");
    // The first SettingsSlots element is used; the second, which names A, has no effect.
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("paramMidInGain")->load(), 1.0f);
    EXPECT_FALSE (processor.parameters.state.getChildWithName ("SettingsSlots").isValid());

    const auto slot = processor.getOtherSettingsSlot();
    int sound = 0;
    for (const auto& id : processor.parameterIds)
        sound += ParameterIds::isLeftOutOfPresets (id) ? 0 : 1;
    // The slot holds exactly one child per sound parameter: unknown ids and working settings are
    // dropped, and missing ones are filled in.
    EXPECT_EQ (slot.getNumChildren(), sound);
    EXPECT_EQ (slot["presetName"].toString(), "Other");
    EXPECT_FALSE (slot.getChildWithProperty ("id", "paramNotOurs").isValid());
    EXPECT_FALSE (slot.getChildWithProperty ("id", "paramOversampling").isValid());

    processor.switchSettingsSlot();
    auto raw = [&] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    EXPECT_EQ (raw ("paramMidDrive"), 0.0f);   // not a number: the default
    EXPECT_EQ (raw ("paramSideDrive"), 10.0f); // limited to the range
    EXPECT_EQ (raw ("paramSideOutGain"), -3.0f);
    EXPECT_EQ (raw ("paramMidInGain"), 0.0f); // missing: the default
    // The slot's stored oversampling of 4 is not applied when switching.
    EXPECT_EQ (raw ("paramOversampling"), 0.0f);
}

TEST (StateChunk, ARefusedChunkLeavesTheSlotsAndWhatCanBeUndone)
{
    MoxduovexAudioProcessor processor;
    processor.parameters.getParameter ("paramSideDrive")->setValueNotifyingHost (0.7f);
    processor.switchSettingsSlot();
    const auto slot = processor.getOtherSettingsSlot();

    // The foreign root makes the restore refuse the whole chunk.
    const auto chunk = chunkFromXml (R"(<SomeoneElse><PARAM id="paramMidInGain" value="6"/></SomeoneElse>)");
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_TRUE (processor.getOtherSettingsSlot().isEquivalentTo (slot));
    // The refused chunk leaves the active slot, the other slot and the undo history as they were.
    EXPECT_TRUE (processor.editHistory.canUndo());
}
