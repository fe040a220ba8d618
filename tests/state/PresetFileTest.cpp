/*
 * Tests the processor's preset files, which savePreset writes and loadPreset reads back. The
 * fixture owns one processor, a BroadcastRecorder built on it whose take() hands over the messages
 * announced so far, and a random generator with a fixed seed. TearDown deletes the presets folder
 * after every test. The tests check four things: what a saved file holds, which state properties a
 * load replaces or keeps, that the working settings in leftOut are neither written nor restored,
 * and that a failed load or save changes nothing and announces nothing.
 */
#include "plugin/MoxduovexAudioProcessor.h"
#include "support/BroadcastRecorder.h"

#include <gtest/gtest.h>

namespace
{
// The five working settings that presets must leave out. Saving never writes them, and loading a
// preset never changes them.
const juce::StringArray leftOut{ "paramBypassGlobal", "paramOversampling", "paramOfflineQuality", "paramGhostCurves",
                                 "paramSpectrumAnalysers" };

class PresetFiles : public ::testing::Test
{
protected:
    // The name becomes the file's stem with the .moxp extension, inside the processor's presets
    // folder. The tests expect that stem to come back as presetName.
    juce::File presetFile (const juce::String& name) const
    {
        return juce::File (processor.presetsFolder).getChildFile (name + ".moxp");
    }

    // Reads the value in the parameter's own range, not normalised 0..1, through the atomic the
    // tree state exposes. The id must be one the tree state knows.
    float raw (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Takes a value in the parameter's own range, so setRaw ("paramMidDrive", 3.5f) later reads
    // back as 3.5 through raw().
    void setRaw (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // The host-facing setter takes a normalised value, so the range value is converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Removing the folder after each test stops a file left by one test from satisfying another.
    void TearDown() override { juce::File (processor.presetsFolder).deleteRecursively(); }

    MoxduovexAudioProcessor processor;
    // Members are built in declaration order, so the recorder is built from a processor that
    // already exists.
    BroadcastRecorder recorder{ processor };
    // The fixed seed gives the same "random" parameter values on every run.
    juce::Random random{ 99 };
};
} // namespace

TEST_F (PresetFiles, SavedFileHoldsTheSoundAndNothingElse)
{
    setRaw ("paramMidDrive", 3.5f);
    const auto file = presetFile ("Warm Bass");

    // A save announces only PresetSaved. It records the file stem as presetName and the full path
    // as presetPath in the state tree.
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));
    EXPECT_EQ (recorder.take().joinIntoString (","), "PresetSaved");
    EXPECT_EQ (processor.parameters.state["presetName"].toString(), "Warm Bass");
    EXPECT_EQ (processor.parameters.state["presetPath"].toString(), file.getFullPathName());

    const auto text = file.loadFileAsString();
    // The file begins with the XML declaration followed by CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Every line break is a CRLF pair: with all CRLFs removed, no bare LF remains.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MoxDuovex"));
    // The root holds only presetName, so presetPath stays in the state tree and out of the file.
    ASSERT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getAttributeName (0), "presetName");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Warm Bass");
    EXPECT_EQ (xml->getNumChildElements(), 75); // the 80 parameters but the five working settings

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        // The streamed id names the offending child if the check fails.
        EXPECT_FALSE (leftOut.contains (child->getStringAttribute ("id"))) << child->getStringAttribute ("id");
    }
    // The stored value is in the parameter's own range, 3.5, not its normalised form.
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "paramMidDrive")->getDoubleAttribute ("value"), 3.5);
}

TEST_F (PresetFiles, LoadingBringsTheSoundBackAndKeepsWorkingSettings)
{
    // Every parameter gets a random normalised value, the working settings included.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    std::map<juce::String, float> saved;
    for (auto& id : processor.parameterIds)
        saved[id] = raw (id);

    const auto file = presetFile ("Snapshot");
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));

    // A second randomisation makes the values at load time differ from the saved ones.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    std::map<juce::String, float> changed;
    // These are the working settings just before the load; the load must leave them at these
    // values.
    for (auto& id : leftOut)
        changed[id] = raw (id);
    // A load must keep activePanel and knobsLinked but replace presetName.
    processor.parameters.state.setProperty ("activePanel", "compressors", nullptr);
    processor.parameters.state.setProperty ("knobsLinked", "linked", nullptr);
    processor.parameters.state.setProperty ("presetName", "Something else", nullptr);
    // Clearing the recorder leaves only the load's own messages to check.
    recorder.take();

    ASSERT_TRUE (processor.loadPreset (file.getFullPathName()));

    // Each sound parameter returns to its saved value, and each working setting keeps its changed
    // one.
    for (auto& id : processor.parameterIds)
        EXPECT_EQ (raw (id), leftOut.contains (id) ? changed[id] : saved[id]) << id;

    const auto& state = processor.parameters.state;
    EXPECT_EQ (state["activePanel"].toString(), "compressors");
    EXPECT_EQ (state["knobsLinked"].toString(), "linked");
    EXPECT_EQ (state["presetName"].toString(), "Snapshot");
    EXPECT_EQ (state["presetPath"].toString(), file.getFullPathName());
    const auto messages = recorder.take();
    // PresetLoaded is the last message, and PresetSaved never appears during a load.
    EXPECT_EQ (messages.indexOf ("PresetLoaded"), messages.size() - 1);
    EXPECT_EQ (messages.indexOf ("PresetSaved"), -1);
}

TEST_F (PresetFiles, HandEditedPresets)
{
    // One case is a hand-written file, the parameter to check after loading it, and the value that
    // parameter should read.
    struct Case
    {
        const char* name;
        const char* content;
        const char* id;
        float expected;
    };
    // There are three cases. A parameter absent from the file goes to 0, not to the 5 set just
    // before. A file that stores paramOversampling leaves it reading 2. A root tag in lower case
    // still loads.
    const Case cases[] = {
        { "missing drive", R"(<MoxDuovex presetName="A"><PARAM id="paramMidInGain" value="3"/></MoxDuovex>)",
          "paramMidDrive", 0.0f },
        { "stored oversampling", R"(<MoxDuovex presetName="B"><PARAM id="paramOversampling" value="2"/></MoxDuovex>)",
          "paramOversampling", 2.0f },
        { "lower-case root", R"(<moxduovex presetName="C"><PARAM id="paramSideDrive" value="7"/></moxduovex>)",
          "paramSideDrive", 7.0f },
    };

    for (const auto& c : cases)
    {
        // Setting drive to 5 before each case proves the missing-drive case was reset by the load
        // rather than left untouched.
        setRaw ("paramMidDrive", 5.0f);
        const auto file = presetFile (c.name);
        // The hand-written text has no XML declaration; the load accepts it without one.
        ASSERT_TRUE (file.replaceWithText (c.content));
        ASSERT_TRUE (processor.loadPreset (file.getFullPathName())) << c.name;
        EXPECT_EQ (raw (c.id), c.expected) << c.name;
    }
}

TEST_F (PresetFiles, AbsentPanelPropertyBecomesPresentAndEmpty)
{
    const auto file = presetFile ("P");
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));
    // With activePanel removed, the load adds it back with an empty string as its value.
    processor.parameters.state.removeProperty ("activePanel", nullptr);

    ASSERT_TRUE (processor.loadPreset (file.getFullPathName()));
    EXPECT_TRUE (processor.parameters.state.hasProperty ("activePanel"));
    EXPECT_EQ (processor.parameters.state["activePanel"].toString(), "");
}

TEST_F (PresetFiles, WorkingSettingsStayOutWhateverTheirElementIsCalled)
{
    // The framework binds a parameter to any child carrying its id, so a restored chunk may hold
    // one under another tag.
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (
        *juce::parseXML (R"(<MoxDuovex><Other id="paramOversampling" value="2"/></MoxDuovex>)"), chunk);
    // The restore binds the Other element to paramOversampling by its id, so the value becomes 2.
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    ASSERT_EQ (raw ("paramOversampling"), 2.0f);

    const auto file = presetFile ("Tagged");
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));
    // The save still leaves the setting out, so it filters by id and not by tag name.
    EXPECT_FALSE (file.loadFileAsString().contains ("paramOversampling"));
}

TEST_F (PresetFiles, NameWithAControlCharacterLoadsAgain)
{
    setRaw ("paramMidDrive", 2.5f);
    // The name holds an ESC control character, which lands in both the file name and the
    // presetName attribute.
    const auto file = presetFile (juce::String::fromUTF8 ("Odd\x1bName"));
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));
    setRaw ("paramMidDrive", 0.0f);

    ASSERT_TRUE (processor.loadPreset (file.getFullPathName()));
    EXPECT_EQ (raw ("paramMidDrive"), 2.5f);
    // After the load, presetName is the file stem with the control character intact.
    EXPECT_EQ (processor.parameters.state["presetName"].toString(), file.getFileNameWithoutExtension());
}

TEST_F (PresetFiles, UnloadableFilesChangeNothing)
{
    setRaw ("paramMidDrive", 4.0f);
    // The whole state as XML text; after every failed load it must still match exactly.
    const auto stateBefore = processor.parameters.copyState().toXmlString();

    const auto folder = juce::File (processor.presetsFolder);
    const auto notXml = presetFile ("Broken");
    notXml.replaceWithText ("<MoxDuovex presetName=\"Broken\"><PARAM id=");
    const auto otherRoot = presetFile ("Foreign");
    otherRoot.replaceWithText (R"(<Settings><PARAM id="paramMidDrive" value="9"/></Settings>)");
    const auto binary = presetFile ("Binary");
    binary.replaceWithData ("\xff\xfe\x00\x01\x80\x81", 6);
    const auto deep = juce::String::repeatedString ("<MoxDuovex>", 100000);
    const auto deeplyNested = presetFile ("Deep");
    deeplyNested.replaceWithText (deep);
    const auto unfinishedReference = presetFile ("Unfinished");
    unfinishedReference.replaceWithText (R"(<MoxDuovex><PARAM id="paramMidDrive" value="9"/>&#x)");
    const auto withDefinition = presetFile ("Definition");
    withDefinition.replaceWithText (R"(<!DOCTYPE MoxDuovex [<!ENTITY e "&e;">]><MoxDuovex presetName="&e;"/>)");

    // The paths are: empty, a folder, a missing file, truncated XML, a foreign root, raw non-text
    // bytes, 100000 unclosed opening tags, an unfinished character reference, and a DTD whose
    // entity refers to itself.
    for (const auto& path :
         { juce::String(), folder.getFullPathName(), presetFile ("Missing").getFullPathName(), notXml.getFullPathName(),
           otherRoot.getFullPathName(), binary.getFullPathName(), deeplyNested.getFullPathName(),
           unfinishedReference.getFullPathName(), withDefinition.getFullPathName() })
    {
        EXPECT_FALSE (processor.loadPreset (path)) << path;
        EXPECT_EQ (processor.parameters.copyState().toXmlString(), stateBefore) << path;
        // A refused load announces nothing.
        EXPECT_TRUE (recorder.take (5).isEmpty()) << path;
    }
}

TEST_F (PresetFiles, FailedSaveKeepsThePreviousName)
{
    const auto good = presetFile ("Good");
    ASSERT_TRUE (processor.savePreset (good.getFullPathName()));
    recorder.take();

    // The subfolders do not exist, so the save must fail without creating them.
    const auto unwritable = juce::File (processor.presetsFolder).getChildFile ("no/such/folder/Bad.moxp");
    EXPECT_FALSE (processor.savePreset (unwritable.getFullPathName()));
    // An empty path fails as well.
    EXPECT_FALSE (processor.savePreset ({}));
    EXPECT_FALSE (unwritable.exists());
    // After the failures, name and path still come from the last successful save.
    EXPECT_EQ (processor.parameters.state["presetName"].toString(), "Good");
    EXPECT_EQ (processor.parameters.state["presetPath"].toString(), good.getFullPathName());
    EXPECT_TRUE (recorder.take (5).isEmpty());
}

TEST_F (PresetFiles, SavesTheLatestKnobPositionAtOnce)
{
    setRaw ("paramMidInGain", -7.5f);
    const auto file = presetFile ("Immediate");
    // The save runs straight after the value is set, with no message-loop pass in between, and
    // must still write the new value.
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));
    const auto xml = juce::parseXML (file);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "paramMidInGain")->getDoubleAttribute ("value"), -7.5);
}

TEST_F (PresetFiles, PresetFromOneInstanceLoadsInAnotherAndHostChunksStillRestore)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    const auto file = presetFile ("Shared");
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));

    // A second, fresh instance; its chunk is taken before the preset is loaded into it.
    MoxduovexAudioProcessor other;
    juce::MemoryBlock chunkBefore;
    other.getStateInformation (chunkBefore);

    ASSERT_TRUE (other.loadPreset (file.getFullPathName()));
    for (auto& id : processor.parameterIds)
    {
        // Only sound parameters are compared; the other instance keeps its own working settings.
        if (!leftOut.contains (id))
        {
            EXPECT_EQ (other.parameters.getRawParameterValue (id)->load(), raw (id)) << id;
        }
    }

    // The project the host saved before the preset load comes back exactly.
    other.setStateInformation (chunkBefore.getData(), (int)chunkBefore.getSize());
    juce::MemoryBlock chunkAfter;
    other.getStateInformation (chunkAfter);
    // Restoring the earlier chunk reproduces it byte for byte, so a preset load leaves nothing
    // behind that a later chunk would carry.
    EXPECT_EQ (chunkAfter, chunkBefore);
}

TEST_F (PresetFiles, APresetOrAStateFromBeforeTheDetectorHighPassesTurnsThemOff)
{
    // Files and projects saved before the high passes existed hold no element for them; loaded
    // into an instance where they are on, they turn them off, as their sound had them.
    const char* highPasses[] = { "paramMidCompressorHighPass", "paramSideCompressorHighPass" };
    // Removes both high-pass elements from the root and from every child of a SettingsSlots
    // element. The while loop removes repeated elements too.
    const auto withoutHighPasses = [&] (juce::XmlElement& xml)
    {
        std::vector<juce::XmlElement*> holders{ &xml };
        if (auto* slots = xml.getChildByName ("SettingsSlots"))
            for (auto* slot : slots->getChildIterator())
                holders.push_back (slot);
        for (auto* holder : holders)
            for (const auto* id : highPasses)
                while (auto* element = holder->getChildByAttribute ("id", id))
                    holder->removeChildElement (element, true);
    };
    // Puts both high passes at values that differ from what an absent element gives.
    const auto turnOn = [&]
    {
        setRaw (highPasses[0], 150.0f);
        setRaw (highPasses[1], 300.0f);
    };

    setRaw ("paramMidDrive", 2.5f);
    turnOn();
    const auto file = presetFile ("Before The High Pass");
    ASSERT_TRUE (processor.savePreset (file.getFullPathName()));
    auto preset = juce::parseXML (file);
    ASSERT_NE (preset, nullptr);
    withoutHighPasses (*preset);
    // Writes the parsed file back without the high-pass elements, so it looks like an older
    // preset.
    ASSERT_TRUE (preset->writeTo (file));
    ASSERT_FALSE (file.loadFileAsString().contains ("HighPass"));

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (state, nullptr);
    withoutHighPasses (*state);
    // The same stripping is applied to the host chunk, which is then packed back into its binary
    // envelope.
    juce::AudioProcessor::copyXmlToBinary (*state, chunk);

    setRaw ("paramMidDrive", 0.0f);
    ASSERT_TRUE (processor.loadPreset (file.getFullPathName()));
    EXPECT_EQ (raw ("paramMidDrive"), 2.5f);
    // An absent high-pass element gives 20, not the 150 or 300 that were current before the load.
    for (const auto* id : highPasses)
        EXPECT_EQ (raw (id), 20.0f) << "preset, " << id;

    turnOn();
    setRaw ("paramMidDrive", 0.0f);
    // The stripped host chunk must turn the high passes off in the same way the preset did.
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    EXPECT_EQ (raw ("paramMidDrive"), 2.5f);
    for (const auto* id : highPasses)
        EXPECT_EQ (raw (id), 20.0f) << "state, " << id;
}
