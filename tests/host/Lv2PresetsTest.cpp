// The factory presets as LV2 hosts see them: lilv finds them in the preset bundle beside the
// plug-in's, and applying one through lilv's state API leaves the plug-in with the parameter values
// that loading the preset file in the plug-in itself gives, working settings left alone as the
// plug-in's own browser leaves them; a project's state restores all of it as before.
#include "Lv2Host.h"
#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterLayout.h"
#include "plugin/lv2/Lv2ControlPorts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
std::unique_ptr<Lv2Host> loadPluginWithPresets()
{
    Lv2Host::Settings settings;
    settings.pluginUri = MOXDUOVEX_LV2_URI;
    settings.bundlePath = MOXDUOVEX_LV2_BUNDLE;
    settings.extraBundlePaths = { MOXDUOVEX_LV2_PRESETS_BUNDLE };
    settings.maximumBlockSize = 256;

    std::string error;
    auto host = Lv2Host::load (settings, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

// Every factory preset file, from every folder by use, by its name (which is its LV2 label).
std::map<std::string, juce::File> factoryPresets()
{
    std::map<std::string, juce::File> files;
    for (const auto& file :
         juce::File (MOXDUOVEX_PRESETS_FOLDER).findChildFiles (juce::File::findFiles, true, "*.moxp"))
        files[file.getFileNameWithoutExtension().toStdString()] = file;
    return files;
}

// The plug-in's state as its state interface hands it to the host: the framework's chunk, as text.
std::unique_ptr<juce::XmlElement> storedState (Lv2Host& host)
{
    const auto properties = host.storeState();
    if (properties.size() != 1)
        return nullptr;

    const auto& text = properties[0].value;
    juce::MemoryBlock chunk;
    if (!chunk.fromBase64Encoding (juce::String::fromUTF8 (text.data(), (int)strnlen (text.data(), text.size()))))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
}

// The state after the plug-in's own preset loading, the way its preset browser loads a file: the
// renderer loads the preset and writes the state chunk.
std::unique_ptr<juce::XmlElement> stateAfterLoadingFile (const juce::File& preset)
{
    const auto chunkFile = juce::File::createTempFile (".state");
    juce::ChildProcess renderer;
    const juce::StringArray command{ MOXDUOVEX_RENDERER, "--preset", preset.getFullPathName(), "--save-state",
                                     chunkFile.getFullPathName() };
    if (!renderer.start (command, 0) || !renderer.waitForProcessToFinish (60000) || renderer.getExitCode() != 0)
        return nullptr;

    juce::MemoryBlock chunk;
    chunkFile.loadFileAsData (chunk);
    (void)chunkFile.deleteFile();
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
}

std::map<juce::String, double> parameterValues (const juce::XmlElement& state)
{
    std::map<juce::String, double> values;
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

// The settings a preset leaves alone, each away from its default: bypassed, 4x, offline quality
// Best, ghost curves and analysers off.
const std::map<juce::String, double> workingSettings{ { "paramBypassGlobal", 1.0 },
                                                      { "paramOversampling", 2.0 },
                                                      { "paramOfflineQuality", 1.0 },
                                                      { "paramGhostCurves", 0.0 },
                                                      { "paramSpectrumAnalysers", 0.0 } };

// Moves the working settings and one sound parameter the way a host does while audio runs.
void changeSettings (Lv2Host& host)
{
    std::vector<float> left (256), right (256);
    float* channels[] = { left.data(), right.data() };
    for (const auto& [id, value] : workingSettings)
        EXPECT_TRUE (host.set (id.toStdString(), (float)value)) << id;
    EXPECT_TRUE (host.set ("paramMidDrive", 7.0f));
    host.activate();
    host.process (channels, channels, 256);
    host.deactivate();
}
} // namespace

TEST (Lv2Presets, LilvListsTheFactoryPresetsForThePlugin)
{
    auto host = loadPluginWithPresets();
    ASSERT_NE (host, nullptr);

    // Names are unique across the folders, so each is a label of its own.
    std::vector<std::string> labels, expected;
    for (const auto& preset : host->getPresets())
        labels.push_back (preset.label);
    for (const auto& [name, file] : factoryPresets())
        expected.push_back (name);

    EXPECT_GE (expected.size(), 24u);
    EXPECT_EQ (labels, expected);
}

TEST (Lv2Presets, ApplyingOneGivesTheValuesOfLoadingItsFile)
{
    std::vector<Lv2Host::Preset> presets;
    if (auto lister = loadPluginWithPresets())
        presets = lister->getPresets();
    const auto files = factoryPresets();
    ASSERT_EQ (presets.size(), files.size());

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.label);
        auto host = loadPluginWithPresets();
        ASSERT_NE (host, nullptr);

        // Something the preset must undo, a parameter moved by the host while audio runs, and the
        // working settings, which it must keep.
        changeSettings (*host);
        const auto before = storedState (*host);
        ASSERT_NE (before, nullptr);
        ASSERT_EQ (parameterValues (*before)["paramMidDrive"], 7.0);

        std::string error;
        ASSERT_TRUE (host->applyPreset (preset.uri, error)) << error;
        const auto applied = storedState (*host);
        ASSERT_NE (applied, nullptr);

        ASSERT_EQ (files.count (preset.label), 1u);
        const auto file = files.at (preset.label);
        const auto loaded = stateAfterLoadingFile (file);
        ASSERT_NE (loaded, nullptr) << "the renderer could not load " << file.getFullPathName();

        auto expected = parameterValues (*loaded);
        for (const auto& [id, value] : workingSettings)
            expected[id] = value;
        const auto actual = parameterValues (*applied);
        EXPECT_EQ (expected.size(), 80u);
        EXPECT_EQ (actual.size(), expected.size());
        for (const auto& [id, value] : expected)
        {
            const auto found = actual.find (id);
            ASSERT_NE (found, actual.end()) << id;
            EXPECT_DOUBLE_EQ (found->second, value) << id;
        }
        EXPECT_EQ (applied->getStringAttribute ("presetName").toStdString(), preset.label);

        // The preset sets the host's control ports to the values its state gives.
        for (const auto& definition : ParameterLayout::makeDefinitions (EqBands::makeDefaultBands()))
            EXPECT_NEAR (host->getControlValue (definition.id.toStdString()),
                         Lv2ControlPorts::toPort (definition, (float)expected.at (definition.id)), 1.0e-3f)
                << definition.id;
    }
}

TEST (Lv2Presets, AProjectSavedAfterAPresetRestoresEverythingIntoAFreshInstance)
{
    std::vector<Lv2Host::Preset> presets;
    if (auto lister = loadPluginWithPresets())
        presets = lister->getPresets();
    ASSERT_FALSE (presets.empty());

    auto host = loadPluginWithPresets();
    ASSERT_NE (host, nullptr);
    changeSettings (*host);
    std::string error;
    ASSERT_TRUE (host->applyPreset (presets.front().uri, error)) << error;
    const auto project = host->storeState();
    const auto saved = storedState (*host);
    ASSERT_NE (saved, nullptr);

    // The project's state is a plain state again: a fresh instance, whose working settings are at
    // their defaults, takes every value from it, working settings included.
    auto fresh = loadPluginWithPresets();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->restoreState (project, error)) << error;
    const auto restored = storedState (*fresh);
    ASSERT_NE (restored, nullptr);

    const auto values = parameterValues (*restored);
    EXPECT_EQ (values, parameterValues (*saved));
    for (const auto& [id, value] : workingSettings)
        EXPECT_EQ (values.at (id), value) << id;
}
