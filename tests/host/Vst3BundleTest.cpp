#include "EarlierParameters.h"
#include "PluginLoading.h"
#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterLayout.h"
#include "support/HeapCounter.h"
#include "support/MessagePump.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>
#include <malloc.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace
{
// Loads the built VST3 bundle as a host would: scan the file, then instantiate the description.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    static juce::VST3PluginFormat format;
    return instantiateFromFile (format, MOXDUOVEX_VST3_BUNDLE, sampleRate, blockSize);
}

// The plug-in's own state inside the host's: the IComponent block, which the wrapper ends with its
// private data (a 64-bit zero, the data, their 64-bit size and "JUCEPrivateData").
const juce::String privateDataMagic ("JUCEPrivateData");

struct ComponentState
{
    std::unique_ptr<juce::XmlElement> hostState;
    juce::XmlElement* component = nullptr;
    juce::MemoryBlock chunk; // the plug-in's own, without the wrapper's private data
};

ComponentState splitHostState (const juce::MemoryBlock& hostState)
{
    ComponentState state;
    state.hostState = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    if (state.hostState == nullptr)
        return state;

    state.component = state.hostState->getChildByName ("IComponent");
    juce::MemoryBlock block;
    if (state.component == nullptr || !block.fromBase64Encoding (state.component->getAllSubText()))
        return state;

    // Ours carries no private data.
    const auto tail = 8 + 8 + (size_t)privateDataMagic.length();
    if (block.getSize() > tail)
        state.chunk = juce::MemoryBlock (block.getData(), block.getSize() - tail);
    return state;
}

// The plug-in's own chunk as the XML it is.
std::unique_ptr<juce::XmlElement> chunkXml (const ComponentState& state)
{
    return juce::AudioProcessor::getXmlFromBinary (state.chunk.getData(), (int)state.chunk.getSize());
}

// The host's state with the plug-in's chunk and the wrapper's private data (none when invalid).
juce::MemoryBlock joinHostState (ComponentState& state, const juce::MemoryBlock& chunk,
                                 const juce::ValueTree& privateData = {})
{
    juce::MemoryOutputStream block;
    block.write (chunk.getData(), chunk.getSize());
    block.writeInt64 (0);
    const auto privateStart = block.getDataSize();
    if (privateData.isValid())
        privateData.writeToStream (block);
    block.writeInt64 ((juce::int64) (block.getDataSize() - privateStart));
    block << privateDataMagic;

    state.component->deleteAllTextElements();
    state.component->addTextElement (block.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (*state.hostState, hostState);
    return hostState;
}

// The plug-in as the VST3 interfaces show it to a host, without the framework's hosting in
// between: the module's factory, its component and edit controller, connected to each other as
// hosts connect them. Only what a host reads from the controller is needed here.
class Vst3Interfaces
{
public:
    Vst3Interfaces()
    {
        using namespace Steinberg;
        const auto binaries = juce::File (MOXDUOVEX_VST3_BUNDLE)
                                  .getChildFile ("Contents/x86_64-linux")
                                  .findChildFiles (juce::File::findFiles, false, "*.so");
        if (binaries.isEmpty() ||
            (module = dlopen (binaries[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) == nullptr)
            return;

        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (module, "GetPluginFactory"));
        if (entry == nullptr || !entry (module) || getFactory == nullptr || (factory = getFactory()) == nullptr)
            return;
        enteredModule = true;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info{};
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }
        TUID controllerId{};
        if (component == nullptr || component->initialize (nullptr) != kResultOk ||
            component->getControllerClassId (controllerId) != kResultOk ||
            factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) !=
                kResultOk ||
            controller->initialize (nullptr) != kResultOk)
            return;

        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentConnection));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerConnection));
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }
    }

    ~Vst3Interfaces()
    {
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
        for (auto* connection : { componentConnection, controllerConnection })
            if (connection != nullptr)
                connection->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (enteredModule)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();
        if (module != nullptr)
            dlclose (module);
    }

    Vst3Interfaces (const Vst3Interfaces&) = delete;
    Vst3Interfaces& operator= (const Vst3Interfaces&) = delete;

    Steinberg::Vst::IEditController* getController() const { return controller; }

private:
    void* module = nullptr;
    bool enteredModule = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};

juce::String fromVst3String (const Steinberg::Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

class Vst3Bundle : public ::testing::Test
{
protected:
    int indexOf (const juce::String& id) const
    {
        for (size_t index = 0; index < definitions.size(); ++index)
            if (definitions[index].id == id)
                return (int)index;
        ADD_FAILURE() << "no parameter " << id;
        return 0;
    }

    // Sets a parameter of the hosted plug-in to a value in its own units.
    void set (const juce::String& id, float value)
    {
        const auto index = indexOf (id);
        plugin->getParameters()[index]->setValueNotifyingHost (definitions[(size_t)index].range.convertTo0to1 (value));
    }

    ComponentState savedState() const
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        return splitHostState (hostState);
    }

    float get (const juce::String& id) const
    {
        const auto index = indexOf (id);
        return definitions[(size_t)index].range.convertFrom0to1 (plugin->getParameters()[index]->getValue());
    }

    void SetUp() override
    {
        plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr) << "cannot load " << MOXDUOVEX_VST3_BUNDLE;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    const std::vector<ParameterDefinition> definitions = ParameterLayout::makeDefinitions (EqBands::makeDefaultBands());
};
} // namespace

TEST_F (Vst3Bundle, DescribesItselfToTheHost)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Mox Duovex");
    EXPECT_EQ (description.manufacturerName, "Vantorel");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_F (Vst3Bundle, ShowsTheParametersInOrderWithTheirNamesAndTexts)
{
    const auto& parameters = plugin->getParameters();

    // VST3 needs a bypass parameter: ours is it, so the wrapper adds no second "Bypass".
    ASSERT_EQ (parameters.size(), (int)definitions.size());
    EXPECT_EQ (plugin->getBypassParameter(), parameters[indexOf ("paramBypassGlobal")]);

    for (size_t index = 0; index < definitions.size(); ++index)
    {
        const auto& definition = definitions[index];
        auto* parameter = parameters[(int)index];
        SCOPED_TRACE (definition.id.toStdString());

        EXPECT_EQ (parameter->getName (100), definition.name);
        const auto defaultNormalised = definition.range.convertTo0to1 (definition.defaultValue);
        EXPECT_NEAR (parameter->getDefaultValue(), defaultNormalised, 1.0e-6);
        EXPECT_NEAR (parameter->getValue(), defaultNormalised, 1.0e-6);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 100),
                   ParameterText::valueToText (definition.textFamily, definition.defaultValue));

        // VST3 identifies parameters by number: the wrapper derives it from our identifier's hash.
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String ((juce::int64) (definition.id.hashCode() & 0x7fffffff)));
    }
}

TEST (Vst3BundleInterfaces, OffersTheNamedChoicesAsListsAndTheSwitchesAsToggles)
{
    // Hosts build their generic controls from the edit controller's descriptions: a list is a
    // menu of the value texts, one step without the list flag a toggle, and anything else a
    // slider. The filter types, the oversampling factor, the mode and the offline quality name
    // their values and belong in a menu; the bypass, solo and display switches are toggles.
    using Steinberg::Vst::ParameterInfo;
    const Vst3Interfaces plugin;
    auto* controller = plugin.getController();
    ASSERT_NE (controller, nullptr) << "cannot set up " << MOXDUOVEX_VST3_BUNDLE;

    const auto definitions = ParameterLayout::makeDefinitions (EqBands::makeDefaultBands());
    ASSERT_EQ (controller->getParameterCount(), (Steinberg::int32)definitions.size());

    int lists = 0;
    for (Steinberg::int32 index = 0; index < controller->getParameterCount(); ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (index, info), Steinberg::kResultOk);
        const auto& definition = definitions[(size_t)index];
        SCOPED_TRACE (definition.id.toStdString());
        EXPECT_EQ (fromVst3String (info.title), definition.name);

        const auto isList = (info.flags & ParameterInfo::kIsList) != 0;
        const auto namesItsValues = definition.textFamily == TextFamily::filterType ||
                                    definition.textFamily == TextFamily::oversamplingFactor ||
                                    definition.textFamily == TextFamily::mode ||
                                    definition.textFamily == TextFamily::offlineQuality;
        EXPECT_EQ (isList, namesItsValues);
        EXPECT_NE (info.flags & ParameterInfo::kCanAutomate, 0);
        EXPECT_EQ ((info.flags & ParameterInfo::kIsBypass) != 0, definition.id == "paramBypassGlobal");

        const auto steps = (int)std::lround (definition.range.end - definition.range.start);
        EXPECT_EQ (info.stepCount, definition.discrete ? steps : 0);

        // What a host's menu shows: each step's own text.
        if (isList)
        {
            ++lists;
            for (int step = 0; step <= info.stepCount; ++step)
            {
                Steinberg::Vst::String128 text{};
                ASSERT_EQ (controller->getParamStringByValue (info.id, (double)step / info.stepCount, text),
                           Steinberg::kResultOk);
                EXPECT_EQ (fromVst3String (text),
                           ParameterText::valueToText (definition.textFamily, definition.range.start + (float)step));
            }
        }
    }
    EXPECT_EQ (lists, 8 + 3);
}

TEST_F (Vst3Bundle, AddsTheDetectorHighPassesAfterTheEarlierParametersWhichKeepTheirIndicesAndIdentifiers)
{
    // VST3 hosts store automation and sessions by parameter number, which the wrapper derives from
    // the identifier: every earlier parameter must sit where it sat, under the same number.
    const auto vst3Id = [] (const std::string& id)
    { return juce::String ((juce::int64) (juce::String (id).hashCode() & 0x7fffffff)); };
    const auto& parameters = plugin->getParameters();
    auto expected = earlierParameterIds();
    ASSERT_EQ (expected.size(), 78u);
    expected.insert (expected.end(), detectorHighPassIds.begin(), detectorHighPassIds.end());
    ASSERT_EQ (parameters.size(), 80);

    for (int index = 0; index < 80; ++index)
    {
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), vst3Id (expected[(size_t)index])) << "index " << index;
    }

    // The host's own text conversions: "Off" at the lowest position, hertz above it, and what a user
    // types into the host's box read as hertz.
    for (const auto* name : { "Mid Compressor High Pass", "Side Compressor High Pass" })
    {
        SCOPED_TRACE (name);
        auto* parameter = parameters[parameters.size() - (juce::String (name).startsWith ("Mid") ? 2 : 1)];
        EXPECT_EQ (parameter->getName (100), name);
        EXPECT_EQ (parameter->getText (0.0f, 100), "Off");
        EXPECT_EQ (parameter->getText (1.0f, 100), "500.0Hz");
        for (const auto& [typed, shown] : { std::pair ("150", "150.0Hz"), std::pair ("0.2kHz", "200.0Hz"),
                                            std::pair ("Off", "Off"), std::pair ("10", "Off") })
            EXPECT_EQ (parameter->getText (parameter->getValueForText (typed), 100), shown) << typed;
    }
}

TEST_F (Vst3Bundle, ASessionSavedBeforeTheDetectorHighPassesRestoresWithThemOff)
{
    // A state as earlier versions saved it: the same chunk without the two high passes' elements.
    // Restored into an instance whose high passes are on, it brings back its own values and turns
    // them off, as a project that never had them must sound.
    set ("paramMidInGain", 7.5f);
    set ("paramSideCompressorRatio", 4.0f);
    auto state = savedState();
    ASSERT_NE (state.component, nullptr);
    auto ours = chunkXml (state);
    ASSERT_NE (ours, nullptr);
    for (const auto& id : detectorHighPassIds)
    {
        auto* element = ours->getChildByAttribute ("id", id);
        ASSERT_NE (element, nullptr) << id;
        ours->removeChildElement (element, true);
    }
    auto* slots = ours->getChildByName ("SettingsSlots");
    ASSERT_NE (slots, nullptr);
    for (auto* slot : slots->getChildIterator())
        for (const auto& id : detectorHighPassIds)
            if (auto* element = slot->getChildByAttribute ("id", id))
                slot->removeChildElement (element, true);
    juce::MemoryBlock earlierChunk;
    juce::AudioProcessor::copyXmlToBinary (*ours, earlierChunk);
    const auto earlierState = joinHostState (state, earlierChunk);

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    std::swap (plugin, restored);
    set ("paramMidCompressorHighPass", 150.0f);
    set ("paramSideCompressorHighPass", 300.0f);
    plugin->setStateInformation (earlierState.getData(), (int)earlierState.getSize());

    EXPECT_NEAR (get ("paramMidInGain"), 7.5f, 1.0e-4f);
    EXPECT_NEAR (get ("paramSideCompressorRatio"), 4.0f, 1.0e-4f);
    EXPECT_EQ (get ("paramMidCompressorHighPass"), 20.0f);
    EXPECT_EQ (get ("paramSideCompressorHighPass"), 20.0f);
}

TEST_F (Vst3Bundle, ProcessesAudioAndRoundTripsItsState)
{
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i, 0.5f * std::sin ((float)(block * 512 + i) * 0.05f));
            buffer.setSample (1, i, 0.25f * std::sin ((float)(block * 512 + i) * 0.07f));
        }
        plugin->processBlock (buffer, midi);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_GT (buffer.getMagnitude (channel, 0, 512), 0.1f) << "channel " << channel << " came out silent";
        EXPECT_LT (buffer.getMagnitude (channel, 0, 512), 1.0f);
    }

    // Save, change a few parameters, restore: the saved values come back.
    auto& parameters = plugin->getParameters();
    parameters[1]->setValueNotifyingHost (0.75f); // Mid In Gain
    parameters[73]->setValueNotifyingHost (0.5f); // Oversampling
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    parameters[1]->setValueNotifyingHost (0.1f);
    parameters[73]->setValueNotifyingHost (1.0f);
    parameters[77]->setValueNotifyingHost (1.0f); // Mode
    plugin->setStateInformation (saved.getData(), (int)saved.getSize());

    EXPECT_NEAR (parameters[1]->getValue(), 0.75f, 1.0e-6);
    EXPECT_NEAR (parameters[73]->getValue(), 0.5f, 1.0e-6);
    EXPECT_NEAR (parameters[77]->getValue(), 0.0f, 1.0e-6);

    juce::MemoryBlock savedAgain;
    plugin->getStateInformation (savedAgain);
    EXPECT_EQ (saved, savedAgain);

    plugin->releaseResources();
}

TEST_F (Vst3Bundle, OpensAndClosesItsEditorAHundredTimesWithoutGrowing)
{
    // The editor is created and destroyed as a host does when the user opens and closes the
    // window, without showing it. The first openings fill the process-wide caches (typefaces,
    // parsed icons, the plug-in's own message thread); after them the heap must stay level.
    const auto openAndClose = [this]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Our editor at its design size, not a generic one.
        EXPECT_EQ (editor->getWidth(), 987);
        EXPECT_EQ (editor->getHeight(), 526);
    };

    for (int i = 0; i < 5; ++i)
        openAndClose();

    const auto heapBefore = mallinfo2().uordblks;

    for (int i = 0; i < 100; ++i)
    {
        openAndClose();
        if (HasFatalFailure())
            return;
    }

    // One editor holds far more than this; a few kilobytes of slack cover the allocator's own
    // bookkeeping and the plug-in's message thread running meanwhile.
    const auto growth = (long long)mallinfo2().uordblks - (long long)heapBefore;
    EXPECT_LT (growth, 64 * 1024) << "the heap grew by " << growth << " bytes over 100 editors";
}

TEST_F (Vst3Bundle, RestoresAStateSavedWhileTheWrapperAddedItsOwnBypass)
{
    // Before the global bypass became the host's bypass parameter, the wrapper appended its own
    // "Bypass" and stored it in a private block at the end of the state. Such a project must
    // restore what it saved, our global bypass included, and ignore that block.
    set ("paramBypassGlobal", 1.0f);
    set ("paramMidInGain", 7.5f);
    set ("paramOversampling", 3.0f);
    juce::MemoryBlock current;
    plugin->getStateInformation (current);
    auto state = splitHostState (current);
    ASSERT_NE (state.component, nullptr);
    ASSERT_FALSE (state.chunk.isEmpty());

    // The earlier wrapper carried its bypass switch in the private data.
    juce::ValueTree privateData (privateDataMagic);
    privateData.setProperty ("Bypass", false, nullptr);
    const auto earlierState = joinHostState (state, state.chunk, privateData);

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (earlierState.getData(), (int)earlierState.getSize());
    std::swap (plugin, restored);

    EXPECT_EQ (get ("paramBypassGlobal"), 1.0f);
    EXPECT_NEAR (get ("paramMidInGain"), 7.5f, 1.0e-4f);
    EXPECT_EQ (get ("paramOversampling"), 3.0f);
}

TEST_F (Vst3Bundle, KeepsBothSettingsSlotsAndGivesAnOlderStateItsSettingsInBoth)
{
    set ("paramMidDrive", 4.0f);
    auto state = savedState();
    ASSERT_NE (state.component, nullptr);
    auto ours = chunkXml (state);
    ASSERT_NE (ours, nullptr);

    const auto slotsIn = [] (const juce::MemoryBlock& hostState)
    {
        auto xml = chunkXml (splitHostState (hostState));
        return xml != nullptr && xml->getChildByName ("SettingsSlots") != nullptr
                   ? std::make_unique<juce::XmlElement> (*xml->getChildByName ("SettingsSlots"))
                   : nullptr;
    };
    const auto driveInSlot = [] (const juce::XmlElement& slots)
    {
        const auto* other = slots.getFirstChildElement();
        const auto* drive = other != nullptr ? other->getChildByAttribute ("id", "paramMidDrive") : nullptr;
        return drive != nullptr ? (float)drive->getDoubleAttribute ("value", -1.0) : -1.0f;
    };

    // Both slots started with the defaults; only the active one took the drive.
    auto* slots = ours->getChildByName ("SettingsSlots");
    ASSERT_NE (slots, nullptr);
    EXPECT_EQ (slots->getStringAttribute ("active"), "A");
    EXPECT_EQ (driveInSlot (*slots), 0.0f);

    // As an instance saves it after switching to B, with another drive in A.
    slots->setAttribute ("active", "B");
    slots->getFirstChildElement()->getChildByAttribute ("id", "paramMidDrive")->setAttribute ("value", 9.0);

    for (const auto olderState : { false, true })
    {
        SCOPED_TRACE (olderState ? "saved before the slots" : "with the slots");
        auto xml = std::make_unique<juce::XmlElement> (*ours);
        if (olderState)
            xml->deleteAllChildElementsWithTagName ("SettingsSlots");

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        const auto hostState = joinHostState (state, chunk);

        auto restored = loadPlugin();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (hostState.getData(), (int)hostState.getSize());
        juce::MemoryBlock saved;
        restored->getStateInformation (saved);
        std::swap (plugin, restored);

        EXPECT_EQ (get ("paramMidDrive"), 4.0f);
        const auto savedSlots = slotsIn (saved);
        ASSERT_NE (savedSlots, nullptr);
        EXPECT_EQ (savedSlots->getStringAttribute ("active"), olderState ? "A" : "B");
        EXPECT_EQ (driveInSlot (*savedSlots), olderState ? 4.0f : 9.0f);
    }
}

TEST_F (Vst3Bundle, BypassedChannelStaysAlignedAt16x)
{
    // M-S mode, Mid bypassed, a hard-left 5 kHz sine: the right output carries Mid minus Side, so
    // a bypassed Mid that skipped the oversampling filters would leak a comb filter into it. It
    // must leak no more at 16x than at 1x, where only the drive stage's fixed shelf differs.
    const auto leakAt = [this] (float oversamplingChoice)
    {
        set ("paramBypassMid", 1.0f);
        set ("paramOversampling", oversamplingChoice);
        plugin->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> right;
        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < 512; ++i)
                buffer.setSample (
                    0, i,
                    0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 5000.0 * (block * 512 + i) / 48000.0));
            buffer.clear (1, 0, 512);
            plugin->processBlock (buffer, midi);
            if (block >= 20)
                right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
        }
        plugin->releaseResources();
        return juce::Decibels::gainToDecibels (
            TestSupport::amplitudeAt (right.data(), (int)right.size(), 5000.0, 48000.0) / 0.5, -200.0);
    };

    const auto at1x = leakAt (0.0f);
    const auto at16x = leakAt (4.0f);
    EXPECT_LT (at1x, -50.0);
    EXPECT_LT (at16x, at1x + 0.5) << "1x: " << at1x << " dB";
}

TEST_F (Vst3Bundle, MonoBusReportsTheDelayAnImpulseReallyHas)
{
    // Only one saturator runs on a mono bus; a host compensating for two would play the track early.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (plugin->setBusesLayout (mono));

    for (const float choice : { 1.0f, 4.0f })
    {
        set ("paramOversampling", choice);
        plugin->prepareToPlay (48000.0, 512);
        const auto latency = plugin->getLatencySamples();
        EXPECT_GT (latency, 0);

        juce::AudioBuffer<float> buffer (1, 512);
        buffer.clear();
        buffer.setSample (0, 100, 0.5f);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        const auto* samples = buffer.getReadPointer (0);
        const auto peak = (int)(std::max_element (samples, samples + 512,
                                                  [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                                samples);
        EXPECT_NEAR (peak - 100, latency, 1) << "choice " << choice;
        plugin->releaseResources();
    }
}

TEST_F (Vst3Bundle, SwitchesTheOversamplingFactorWithoutTouchingTheHeapOnTheAudioThreadAndReportsTheLatency)
{
    // As a DAW plays automation: the factor changes between two blocks on the audio thread, here a
    // thread of the test's own, neither the host's message thread nor the plug-in's. The
    // framework's hosting makes the same heap operations in every block (its own); a block in
    // which the factor changes, 1x to 16x and back, must make no more.
    constexpr int blockSize = 256;
    plugin->prepareToPlay (48000.0, blockSize);
    auto* oversampling = plugin->getParameters()[indexOf ("paramOversampling")];
    auto* drive = plugin->getParameters()[indexOf ("paramMidDrive")];
    ASSERT_EQ (plugin->getLatencySamples(), 0);

    constexpr int numBlocks = 50, switchEvery = 10;
    std::vector<size_t> heapOperations (numBlocks, 0);
    const auto toSixteen = [] (int block) { return (block / switchEvery) % 2 == 0; };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int block = 0; block < numBlocks; ++block)
            {
                // The first block also sets up what the hosting keeps and, with a parameter change,
                // this thread's share of the plug-in's thread-local storage, which glibc allocates
                // when a thread first touches it in a loaded library.
                if (block == 0)
                    drive->setValue (0.5f);
                if (block % switchEvery == switchEvery / 2)
                    oversampling->setValue (toSixteen (block) ? 1.0f : 0.0f);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, 0.25f * std::sin ((float)(block * blockSize + i) * 0.03f));

                const ScopedHeapCounter counter;
                plugin->processBlock (buffer, midi);
                heapOperations[(size_t)block] = counter.getNumHeapOperations();
            }
        });
    audio.join();

    const auto usual = heapOperations[1];
    for (int block = 1; block < numBlocks; ++block)
        EXPECT_EQ (heapOperations[(size_t)block], usual)
            << "block " << block << (block % switchEvery == switchEvery / 2 ? ", the factor switched" : "");

    // The host still learns the latency of the last switch, to 16x. (It comes back to the host's
    // controller from the plug-in's output, where the latest value of each parameter wins; a change
    // made on the host's message thread meanwhile could be undone by an older value coming back.)
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return plugin->getLatencySamples() > 0; }, 10000))
        << "the host never heard of the latency at 16x";
    plugin->releaseResources();
}

TEST_F (Vst3Bundle, ReportsWhatItsReactivationAfterAFactorSwitchCosts)
{
    // A VST3 host deactivates and activates the plug-in whenever its latency changes, while the
    // audio waits; nothing but the factor changed, so the plug-in should take far less than a
    // block. Reported, not asserted: a busy machine slows it down.
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0;
    auto* oversampling = plugin->getParameters()[indexOf ("paramOversampling")];
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;

    double longest = 0.0;
    for (int round = 0; round < 8; ++round)
    {
        oversampling->setValue (round % 2 == 0 ? 1.0f : 0.0f);
        plugin->processBlock (buffer, midi);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
        longest = std::max (longest, juce::Time::getMillisecondCounterHiRes() - start);
        plugin->processBlock (buffer, midi);
    }
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    std::cout << "[ REPORT   ] re-activation after a factor switch: at most " << longest << " ms, " << longest / blockMs
              << " of a " << blockSize << "-sample block\n";
    plugin->releaseResources();
}
