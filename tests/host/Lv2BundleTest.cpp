#include "EarlierParameters.h"
#include "Lv2Host.h"
#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterLayout.h"
#include "plugin/lv2/Lv2ControlPorts.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
std::unique_ptr<Lv2Host> loadPlugin (int blockSize = 256)
{
    Lv2Host::Settings settings;
    settings.pluginUri = MOXDUOVEX_LV2_URI;
    settings.bundlePath = MOXDUOVEX_LV2_BUNDLE;
    settings.sampleRate = 48000.0;
    settings.maximumBlockSize = blockSize;

    std::string error;
    auto host = Lv2Host::load (settings, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}
// The bundle's description as lilv reads it, for the checks hosts and linters make.
struct Description
{
    Description()
    {
        std::string path = MOXDUOVEX_LV2_BUNDLE;
        path += "/";
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        LilvNode* uri = lilv_new_uri (world, MOXDUOVEX_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin != nullptr)
            lilv_plugin_get_num_ports (plugin); // loads the data files
    }

    ~Description()
    {
        for (auto* found : keep)
            lilv_nodes_free (found);
        for (auto* node : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }

    // Every object of subject's predicate.
    std::vector<const LilvNode*> objects (const LilvNode* subject, const char* predicateUri)
    {
        LilvNode* predicate = lilv_new_uri (world, predicateUri);
        LilvNodes* found = lilv_world_find_nodes (world, subject, predicate, nullptr);
        lilv_node_free (predicate);
        keep.push_back (found);
        std::vector<const LilvNode*> result;
        LILV_FOREACH (nodes, i, found)
        result.push_back (lilv_nodes_get (found, i));
        return result;
    }

    const LilvNode* parameterNode (const std::string& id)
    {
        nodes.push_back (lilv_new_uri (world, (std::string (MOXDUOVEX_LV2_URI) + ":" + id).c_str()));
        return nodes.back();
    }

    Description (const Description&) = delete;
    Description& operator= (const Description&) = delete;

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    std::vector<LilvNodes*> keep;
    std::vector<LilvNode*> nodes;
};

// Runs stereo blocks of 256 through the host: the input from a function of the sample index and
// channel, the outputs kept from sample `from` on.
struct Run
{
    std::vector<float> left, right;
};

template <typename Input>
Run run (Lv2Host& host, int numSamples, Input&& input, int from = 0)
{
    constexpr int blockSize = 256;
    std::vector<float> inLeft (blockSize), inRight (blockSize), outLeft (blockSize), outRight (blockSize);
    const float* inputs[] = { inLeft.data(), inRight.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };
    Run result;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            inLeft[(size_t)i] = input (start + i, 0);
            inRight[(size_t)i] = input (start + i, 1);
        }
        host.process (inputs, outputs, blockSize);
        for (int i = 0; i < blockSize; ++i)
            if (start + i >= from)
            {
                result.left.push_back (outLeft[(size_t)i]);
                result.right.push_back (outRight[(size_t)i]);
            }
    }
    return result;
}

float sineAt (double frequency, int index, float amplitude = 0.5f)
{
    return amplitude * (float)std::sin (6.283185307179586 * frequency * index / 48000.0);
}
} // namespace

TEST (Lv2Bundle, DescribesItselfAsAnEqualiserAndDynamicsWithALicenceAndDecimalRanges)
{
    Description description;
    ASSERT_NE (description.plugin, nullptr);
    const auto* pluginUri = lilv_plugin_get_uri (description.plugin);

    std::vector<std::string> classes;
    for (const auto* node : description.objects (pluginUri, LILV_NS_RDF "type"))
        classes.emplace_back (lilv_node_as_uri (node));
    for (const auto* expected : { LILV_NS_LV2 "EQPlugin", LILV_NS_LV2 "DynamicsPlugin" })
        EXPECT_NE (std::find (classes.begin(), classes.end(), expected), classes.end()) << expected;

    EXPECT_EQ (description.objects (pluginUri, LILV_NS_DOAP "license").size(), 1u);

    // The bundle offers no preset of its own: the processor's single program changes nothing, and
    // the factory presets live in their own bundle.
    LilvNode* presetClass = lilv_new_uri (description.world, "http://lv2plug.in/ns/ext/presets#Preset");
    LilvNodes* presets = lilv_plugin_get_related (description.plugin, presetClass);
    EXPECT_EQ (presets == nullptr ? 0u : lilv_nodes_size (presets), 0u);
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);

    // Parameters are floats: ranges, defaults and scale point values are written as decimals.
    for (const auto& definition : ParameterLayout::makeDefinitions (EqBands::makeDefaultBands()))
    {
        SCOPED_TRACE (definition.id.toStdString());
        const auto* parameter = description.parameterNode (definition.id.toStdString());
        for (const auto* predicate : { LILV_NS_LV2 "minimum", LILV_NS_LV2 "maximum", LILV_NS_LV2 "default" })
        {
            const auto values = description.objects (parameter, predicate);
            ASSERT_EQ (values.size(), 1u) << predicate;
            EXPECT_TRUE (lilv_node_is_float (values[0])) << predicate << " " << lilv_node_as_string (values[0]);
        }
    }
}

TEST (Lv2Bundle, EveryLabelledChoiceSetsTheChoiceItNames)
{
    // A host that offers a choice's labels sends the value written beside the label. The values are
    // in the parameter's own units; normalised ones (0.25 for "2x") would select the wrong choice.
    Description description;
    ASSERT_NE (description.plugin, nullptr);

    const auto labelledValues = [&] (const std::string& id)
    {
        std::map<std::string, float> result;
        for (const auto* point : description.objects (description.parameterNode (id), LILV_NS_LV2 "scalePoint"))
        {
            const auto labels = description.objects (point, LILV_NS_RDFS "label");
            const auto values = description.objects (point, LILV_NS_RDF "value");
            if (labels.size() == 1 && values.size() == 1)
                result[lilv_node_as_string (labels[0])] = lilv_node_as_float (values[0]);
        }
        return result;
    };

    // Each factor has its own latency: the sum of the two oversamplers', rounded once.
    const auto oversampling = labelledValues ("paramOversampling");
    ASSERT_EQ (oversampling.size(), 5u);
    for (const auto& [label, stages] : { std::pair{ "1x", 0 }, std::pair{ "2x", 1 }, std::pair{ "4x", 2 },
                                         std::pair{ "8x", 3 }, std::pair{ "16x", 4 } })
    {
        auto host = loadPlugin (256);
        ASSERT_NE (host, nullptr);
        ASSERT_EQ (oversampling.count (label), 1u) << label;
        EXPECT_TRUE (host->set ("paramOversampling", oversampling.at (label)));
        host->activate();
        run (*host, 256, [] (int, int) { return 0.0f; });
        EXPECT_EQ (host->getReportedLatency(), (float)TestSupport::oversamplingLatency (stages, 2)) << label;
    }

    // Band 4 of the left channel (L-R mode) at 12 kHz, +12 dB: each type has its own response at
    // 1 kHz and 20 kHz.
    const auto types = labelledValues ("paramMidEQBand4Type");
    ASSERT_EQ (types.size(), 5u);
    for (const auto& [label, value] : types)
    {
        SCOPED_TRACE (label);
        auto host = loadPlugin (256);
        ASSERT_NE (host, nullptr);
        EXPECT_TRUE (host->set ("paramMode", 1.0f));
        EXPECT_TRUE (host->set ("paramMidEQBand4Gain", 12.0f));
        EXPECT_TRUE (host->set ("paramMidEQBand4Type", value));
        host->activate();

        const auto gainAt = [&] (double frequency)
        {
            const auto out = run (
                *host, 9600, [&] (int i, int channel) { return channel == 0 ? sineAt (frequency, i, 0.1f) : 0.0f; },
                4800);
            return juce::Decibels::gainToDecibels (
                TestSupport::amplitudeAt (out.left.data(), (int)out.left.size(), frequency, 48000.0) / 0.1);
        };
        const auto at1k = gainAt (1000.0), at20k = gainAt (20000.0);

        if (label == "High Pass")
        {
            EXPECT_LT (at1k, -30.0);
            EXPECT_NEAR (at20k, 0.0, 3.0);
        }
        else if (label == "Low Shelf")
        {
            EXPECT_NEAR (at1k, 12.0, 1.0);
            EXPECT_NEAR (at20k, 0.0, 1.0);
        }
        else if (label == "Peak")
        {
            EXPECT_NEAR (at1k, 0.0, 1.0);
            EXPECT_LT (at20k, 6.0);
        }
        else if (label == "High Shelf")
        {
            EXPECT_NEAR (at1k, 0.0, 1.0);
            EXPECT_NEAR (at20k, 12.0, 1.0);
        }
        else if (label == "Low Pass")
        {
            EXPECT_NEAR (at1k, 0.0, 1.0);
            EXPECT_LT (at20k, -12.0);
        }
        else
        {
            ADD_FAILURE() << "unexpected label";
        }
    }
}

TEST (Lv2Bundle, FreewheelingRendersAtBestQualityAndEndsWithIt)
{
    // LV2 hosts export by freewheeling: the wrapper only passes the flag on, it never prepares
    // again. "Offline Oversampling Quality: Best" must still take the factor to 16x for it.
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);
    EXPECT_TRUE (host->set ("paramOversampling", 1.0f));
    EXPECT_TRUE (host->set ("paramOfflineQuality", 1.0f));
    host->activate();

    const auto latencyWith = [&] (float freeWheeling)
    {
        EXPECT_TRUE (host->set ("freeWheeling", freeWheeling));
        run (*host, 512, [] (int i, int) { return sineAt (440.0, i); });
        return host->getReportedLatency();
    };

    const auto realtime = latencyWith (0.0f);
    const auto freewheeling = latencyWith (1.0f);
    EXPECT_GT (realtime, 0.0f);
    EXPECT_GT (freewheeling, realtime);
    EXPECT_EQ (latencyWith (0.0f), realtime);
}

TEST (Lv2Bundle, EnabledPortBypassesToTheInputDelayedByTheLatency)
{
    // The host's own bypass (the "enabled" port) crossfades to the input, which comes out as late
    // as the processed signal would: a host compensating the reported latency keeps the bypassed
    // track in time. The plug-in's own bypass switch keeps working beside it.
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);
    EXPECT_TRUE (host->set ("paramOversampling", 4.0f));
    EXPECT_TRUE (host->set ("paramMidInGain", 9.0f));
    EXPECT_TRUE (host->set ("paramMidDrive", 6.0f));
    host->activate();
    const auto input = [] (int i, int channel) { return sineAt (channel == 0 ? 440.0 : 620.0, i); };
    run (*host, 2560, input);
    const auto latency = (int)host->getReportedLatency();
    ASSERT_GT (latency, 0);

    // Runs 4096 samples of the input from sample `start` on and gives the largest difference, past
    // the first 2048 (the crossfade), between the output and the input `latency` samples earlier.
    const auto worstAgainstDelayedInput = [&] (int start)
    {
        const auto out = run (
            *host, 4096, [&] (int i, int channel) { return input (start + i, channel); }, 2048);
        float worst = 0.0f;
        for (size_t k = 0; k < out.left.size(); ++k)
        {
            const auto i = start + 2048 + (int)k - latency;
            worst = std::max ({ worst, std::abs (out.left[k] - input (i, 0)), std::abs (out.right[k] - input (i, 1)) });
        }
        return worst;
    };

    EXPECT_TRUE (host->set ("enabled", 0.0f));
    EXPECT_LT (worstAgainstDelayedInput (2560), 1.0e-6f) << "enabled port";

    // Enabled again, and the plug-in's global bypass switched on instead: the same result.
    EXPECT_TRUE (host->set ("enabled", 1.0f));
    EXPECT_TRUE (host->set ("paramBypassGlobal", 1.0f));
    EXPECT_LT (worstAgainstDelayedInput (6656), 1.0e-6f) << "global bypass";
}

TEST (Lv2Bundle, BypassedChannelStaysAlignedAt16x)
{
    // M-S mode, Mid bypassed, a hard-left 5 kHz sine: the right output must not leak more at 16x
    // than at 1x, where only the drive stage's fixed shelf tells Mid from Side.
    double leakDb[2] = {};
    for (const int stages : { 0, 4 })
    {
        SCOPED_TRACE (testing::Message() << (1 << stages) << "x");
        auto host = loadPlugin (256);
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (host->set ("paramBypassMid", 1.0f));
        ASSERT_TRUE (host->set ("paramOversampling", (float)stages));
        host->activate();
        const auto out = run (
            *host, 9728, [] (int i, int channel) { return channel == 0 ? sineAt (5000.0, i) : 0.0f; }, 4864);
        EXPECT_EQ (host->getReportedLatency(), (float)TestSupport::oversamplingLatency (stages, 2));
        leakDb[stages == 0 ? 0 : 1] = juce::Decibels::gainToDecibels (
            TestSupport::amplitudeAt (out.right.data(), (int)out.right.size(), 5000.0, 48000.0) / 0.5, -200.0);
    }

    EXPECT_LT (leakDb[0], -50.0);
    EXPECT_LT (leakDb[1], leakDb[0] + 0.5) << "1x: " << leakDb[0] << " dB";
}

TEST (Lv2Bundle, DeclaresEveryParameterAsAControlPortWithItsRangeAndDefault)
{
    // Hosts show, follow, save and automate control ports; the parameters are not listed as patch
    // properties too, which would show them twice.
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    EXPECT_TRUE (host->getParameters().empty());

    std::map<std::string, Lv2Host::ControlPort> declared;
    for (const auto& port : host->getControlInputs())
        declared[port.symbol] = port;

    const auto definitions = ParameterLayout::makeDefinitions (EqBands::makeDefaultBands());
    for (const auto& definition : definitions)
    {
        SCOPED_TRACE (definition.id.toStdString());
        const auto found = declared.find (definition.id.toStdString());
        ASSERT_NE (found, declared.end());
        const auto expected = Lv2ControlPorts::describe (definition);
        EXPECT_EQ (found->second.name, definition.name.toStdString());
        EXPECT_FLOAT_EQ (found->second.minimum, expected.minimum);
        EXPECT_FLOAT_EQ (found->second.maximum, expected.maximum);
        EXPECT_NEAR (found->second.defaultValue, expected.defaultValue, 1.0e-3f);
    }
    // The parameters and the host's free-wheeling and enabled ports.
    EXPECT_EQ (declared.size(), definitions.size() + 2);

    // Sessions restore control ports by index: the earlier parameters keep theirs, in their order,
    // and the detector high passes follow them.
    auto expectedOrder = earlierParameterIds();
    expectedOrder.insert (expectedOrder.end(), detectorHighPassIds.begin(), detectorHighPassIds.end());
    std::vector<std::string> parameterPorts;
    for (const auto& port : host->getControlInputs())
        if (port.symbol.rfind ("param", 0) == 0)
            parameterPorts.push_back (port.symbol);
    EXPECT_EQ (parameterPorts, expectedOrder);

    EXPECT_EQ (host->getNumAudioInputs(), 2);
    EXPECT_EQ (host->getNumAudioOutputs(), 2);
}

TEST (Lv2Bundle, HostPortsReachThePluginInTheirUnitsAndStalePortsNeverUndoARestoredState)
{
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);
    host->activate();
    const auto silence = [] (int, int) { return 0.0f; };
    const auto stored = [&] (const char* id)
    {
        const auto properties = host->storeState();
        EXPECT_EQ (properties.size(), 1u);
        juce::MemoryBlock chunk;
        chunk.fromBase64Encoding (juce::String::fromUTF8 (properties[0].value.c_str()));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");
        return -1.0e9;
    };

    const auto defaults = host->storeState();
    ASSERT_TRUE (host->set ("paramMidEQBand1Freq", 1000.0f));
    ASSERT_TRUE (host->set ("paramMidCompressorThreshold", -12.0f));
    ASSERT_TRUE (host->set ("paramLeftPan", 0.0f));
    run (*host, 256, silence);
    EXPECT_NEAR (stored ("paramMidEQBand1Freq"), (std::log (1000.0) - std::log (20.0)) / std::log (1000.0), 1.0e-4);
    EXPECT_NEAR (stored ("paramMidCompressorThreshold"), 12.0, 1.0e-4);
    EXPECT_NEAR (stored ("paramLeftPan"), -50.0, 1.0e-4);

    // The host restores the defaults but keeps its ports as they were: the state stands.
    std::string error;
    ASSERT_TRUE (host->restoreState (defaults, error)) << error;
    run (*host, 512, silence);
    EXPECT_NEAR (stored ("paramMidCompressorThreshold"), 0.0, 1.0e-6);
    EXPECT_NEAR (stored ("paramLeftPan"), -100.0, 1.0e-6);
    // The restore changed parameters; the framework's messages about them stay out of the output.
    EXPECT_EQ (host->countOutputParameterMessages(), 0);

    // A later change of a port is the host's again.
    ASSERT_TRUE (host->set ("paramMidCompressorThreshold", -24.0f));
    run (*host, 256, silence);
    EXPECT_NEAR (stored ("paramMidCompressorThreshold"), 24.0, 1.0e-4);
}

TEST (Lv2Bundle, PortsSetWhileTheHostDoesNotProcessAreInTheStateItSaves)
{
    // A host's form writes the ports while the track is stopped, then the project is saved: the
    // plug-in's state says what the host shows, also beside a restored state.
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);
    const auto stored = [&] (const char* id)
    {
        const auto properties = host->storeState();
        EXPECT_EQ (properties.size(), 1u);
        juce::MemoryBlock chunk;
        chunk.fromBase64Encoding (juce::String::fromUTF8 (properties[0].value.c_str()));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
        const auto* param = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
        return param != nullptr ? param->getDoubleAttribute ("value") : -1.0e9;
    };

    ASSERT_TRUE (host->set ("paramMidInGain", 3.0f));
    ASSERT_TRUE (host->set ("paramMidEQBand2Freq", 1000.0f));
    EXPECT_NEAR (stored ("paramMidInGain"), 3.0, 1.0e-6);
    EXPECT_NEAR (stored ("paramMidEQBand2Freq"), (std::log (1000.0) - std::log (20.0)) / std::log (1000.0), 1.0e-4);

    // A project's state restored; the host sets a port after it, still without processing.
    const auto project = host->storeState();
    ASSERT_TRUE (host->set ("paramMidInGain", -6.0f));
    std::string error;
    ASSERT_TRUE (host->restoreState (project, error)) << error;
    EXPECT_NEAR (stored ("paramMidInGain"), 3.0, 1.0e-6) << "the port held before the restore is older";
    ASSERT_TRUE (host->set ("paramMidInGain", 1.5f));
    EXPECT_NEAR (stored ("paramMidInGain"), 1.5, 1.0e-6);

    // Processing takes the same values up.
    host->activate();
    run (*host, 256, [] (int, int) { return 0.0f; });
    EXPECT_NEAR (stored ("paramMidInGain"), 1.5, 1.0e-6);
    EXPECT_NEAR (stored ("paramMidEQBand2Freq"), (std::log (1000.0) - std::log (20.0)) / std::log (1000.0), 1.0e-4);
}

TEST (Lv2Bundle, ASessionSavedBeforeTheDetectorHighPassesRestoresWithThemOff)
{
    // The state as earlier versions stored it: the chunk without the two high passes' elements.
    // Restored into an instance whose host ports have the high passes on, the project's own values
    // come back and the high passes are off; the ports, which the project did not set, do not
    // undo that.
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);
    host->activate();
    const auto silence = [] (int, int) { return 0.0f; };
    ASSERT_TRUE (host->set ("paramMidInGain", 6.0f));
    run (*host, 256, silence);

    auto properties = host->storeState();
    ASSERT_EQ (properties.size(), 1u);
    juce::MemoryBlock chunk;
    ASSERT_TRUE (chunk.fromBase64Encoding (juce::String::fromUTF8 (properties[0].value.c_str())));
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (xml, nullptr);
    std::vector<juce::XmlElement*> holders{ xml.get() };
    if (auto* slots = xml->getChildByName ("SettingsSlots"))
        for (auto* slot : slots->getChildIterator())
            holders.push_back (slot);
    for (auto* holder : holders)
        for (const auto& id : detectorHighPassIds)
            if (auto* element = holder->getChildByAttribute ("id", id))
                holder->removeChildElement (element, true);
    ASSERT_EQ (xml->getChildByAttribute ("id", detectorHighPassIds[0]), nullptr);
    juce::MemoryBlock earlierChunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, earlierChunk);
    properties[0].value = earlierChunk.toBase64Encoding().toStdString();

    auto fresh = loadPlugin (256);
    ASSERT_NE (fresh, nullptr);
    fresh->activate();
    ASSERT_TRUE (fresh->set ("paramMidCompressorHighPass", 150.0f));
    ASSERT_TRUE (fresh->set ("paramSideCompressorHighPass", 300.0f));
    run (*fresh, 256, silence);
    std::string error;
    ASSERT_TRUE (fresh->restoreState (properties, error)) << error;
    run (*fresh, 512, silence);

    const auto restored = fresh->storeState();
    ASSERT_EQ (restored.size(), 1u);
    juce::MemoryBlock restoredChunk;
    ASSERT_TRUE (restoredChunk.fromBase64Encoding (juce::String::fromUTF8 (restored[0].value.c_str())));
    const auto restoredXml =
        juce::AudioProcessor::getXmlFromBinary (restoredChunk.getData(), (int)restoredChunk.getSize());
    ASSERT_NE (restoredXml, nullptr);
    const auto value = [&] (const std::string& id)
    {
        const auto* element = restoredXml->getChildByAttribute ("id", id);
        return element != nullptr ? element->getDoubleAttribute ("value") : -1.0e9;
    };
    EXPECT_NEAR (value ("paramMidInGain"), 6.0, 1.0e-4);
    for (const auto& id : detectorHighPassIds)
        EXPECT_EQ (value (id), 20.0) << id;
}

TEST (Lv2Bundle, ProcessesBlocksWithParameterChanges)
{
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);

    EXPECT_TRUE (host->set ("paramMidInGain", -6.0f));
    EXPECT_TRUE (host->set ("paramMode", 1.0f));
    EXPECT_FALSE (host->set ("paramDoesNotExist", 1.0f));

    std::vector<float> left (256), right (256), outLeft (256), outRight (256);
    const float* inputs[] = { left.data(), right.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };

    host->activate();
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 0.5f * std::sin (0.03f * (float)(block * 256 + (int)i));
            right[i] = -left[i];
        }
        // Odd sizes, as hosts with sample-accurate automation send them.
        host->process (inputs, outputs, block % 3 == 0 ? 256 : 97);
        for (size_t i = 0; i < 97; ++i)
        {
            ASSERT_TRUE (std::isfinite (outLeft[i]) && std::isfinite (outRight[i]));
            peak = std::max (peak, std::abs (outLeft[i]));
        }
    }
    host->deactivate();

    EXPECT_GT (peak, 0.05f);
    EXPECT_EQ (host->getReportedLatency(), 0.0f);
}
