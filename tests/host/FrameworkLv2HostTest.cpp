// The LV2 as the framework's own LV2 host runs it, the way hosts built on the framework do: found by
// its URI, prepared (which makes a new instance and restores the state of the one before), its
// control ports set through the host's parameters, processed. The VST3 given the same calls is the
// reference. This host carries the framework's own copy of lilv, so it lives in a binary of its own,
// apart from the tests that host the LV2 through Debian's lilv.
#include "PluginLoading.h"
#include "support/MessagePump.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Formats live as long as the instances they made.
juce::LV2PluginFormat& lv2Format()
{
    static juce::LV2PluginFormat format;
    return format;
}

juce::VST3PluginFormat& vst3Format()
{
    static juce::VST3PluginFormat format;
    return format;
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    auto& format = lv2Format();
    format.searchPathsForPlugins (
        juce::FileSearchPath (juce::File (MOXDUOVEX_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);
    return instantiateFromFile (format, MOXDUOVEX_LV2_URI, sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    return instantiateFromFile (vst3Format(), MOXDUOVEX_VST3_BUNDLE, sampleRate, blockSize);
}

// A parameter by our identifier: the LV2 host names it after the port's symbol, the VST3 host after
// the number the wrapper derives from the identifier.
juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const juce::StringArray names{ "sym:" + id, juce::String ((juce::int64) (id.hashCode() & 0x7fffffff)) };
    for (auto* candidate : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (candidate))
            if (names.contains (hosted->getParameterID()))
                return candidate;
    ADD_FAILURE() << "no parameter " << id;
    return nullptr;
}

// Sets a parameter as a user types it into the host's box: "-12" (dB), "16x".
void set (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text)
{
    if (auto* found = parameter (plugin, id))
        found->setValueNotifyingHost (found->getValueForText (text));
}

struct Levels
{
    double leftDb = 0.0, rightDb = 0.0;
};

// Processes `seconds` of a 1 kHz sine on the left and a 1.5 kHz sine on the right (each 0.25) and
// gives each output's level of its tone over the last quarter second, relative to the input.
Levels process (juce::AudioPluginInstance& plugin, double seconds, int& position)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto total = (int)(seconds * sampleRate), measured = (int)(0.25 * sampleRate);
    std::vector<float> left, right;

    for (int done = 0; done < total; done += blockSize, position += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double)(position + i) / sampleRate;
            buffer.setSample (0, i, 0.25f * (float)std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
            buffer.setSample (1, i, 0.25f * (float)std::sin (juce::MathConstants<double>::twoPi * 1500.0 * t));
        }
        plugin.processBlock (buffer, midi);
        if (done + blockSize > total - measured)
        {
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }
    }

    const auto db = [] (const std::vector<float>& samples, double frequency)
    {
        return juce::Decibels::gainToDecibels (
            TestSupport::amplitudeAt (samples.data(), (int)samples.size(), frequency, sampleRate) / 0.25, -200.0);
    };
    return { db (left, 1000.0), db (right, 1500.0) };
}

// The reported latency once it is `expected`, or what it is after five seconds: a VST3's latency
// change reaches the host through the message thread.
int latencyOnceItIs (juce::AudioPluginInstance& plugin, int expected)
{
    TestSupport::pumpMessagesUntil ([&] { return plugin.getLatencySamples() == expected; }, 5000);
    return plugin.getLatencySamples();
}

class FrameworkLv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The framework's host also reads the system's LV2 folders; an installed copy of the
        // plug-in would be found there before the build's.
        for (const auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2" })
            if (juce::File (folder).getChildFile ("Mox Duovex.lv2").exists())
                GTEST_SKIP() << "an installed LV2 in " << folder << " would be tested instead of the build's";
    }
};
} // namespace

TEST_F (FrameworkLv2Host, PlaysThePortsSetBeforeAndAfterTheFirstBlockAsTheVst3Does)
{
    // Mid and Side input gain -12 dB and 16x oversampling, set once the host has prepared the plug-in,
    // before its first block or after one: the LV2 plays what the VST3 plays, with its latency, and
    // two seconds later still does.
    for (const auto afterOneBlock : { false, true })
    {
        SCOPED_TRACE (afterOneBlock ? "set after one block" : "set before the first block");
        Levels levels[2];
        int latencies[2] = {};

        for (const auto format : { 0, 1 })
        {
            auto plugin = format == 0 ? loadVst3() : loadLv2();
            ASSERT_NE (plugin, nullptr) << (format == 0 ? "VST3" : "LV2");
            plugin->enableAllBuses();
            plugin->prepareToPlay (sampleRate, blockSize);
            int position = 0;
            if (afterOneBlock)
                process (*plugin, (double)blockSize / sampleRate, position);

            set (*plugin, "paramMidInGain", "-12");
            set (*plugin, "paramSideInGain", "-12");
            set (*plugin, "paramOversampling", "16x");
            levels[format] = process (*plugin, 2.0, position);
            latencies[format] = latencyOnceItIs (*plugin, TestSupport::oversamplingLatency (4, 2));
            plugin->releaseResources();
        }

        EXPECT_NEAR (levels[0].leftDb, -12.0, 0.2);
        EXPECT_NEAR (levels[0].rightDb, -12.0, 0.2);
        EXPECT_NEAR (levels[1].leftDb, levels[0].leftDb, 0.01);
        EXPECT_NEAR (levels[1].rightDb, levels[0].rightDb, 0.01);
        EXPECT_EQ (latencies[0], TestSupport::oversamplingLatency (4, 2));
        EXPECT_EQ (latencies[1], latencies[0]);
    }
}

TEST_F (FrameworkLv2Host, AStateRestoredBesideOlderPortValuesStandsAndPortsSetAfterItPlay)
{
    // The host restores a state whose Mid input gain is -12 dB but keeps its own older port value
    // (0 dB) beside it, as hosts do with projects saved before the ports existed: the state stands.
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (sampleRate, blockSize);
    int position = 0;
    set (*plugin, "paramMidInGain", "-12");
    process (*plugin, 0.1, position);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    set (*plugin, "paramMidInGain", "0");
    EXPECT_NEAR (process (*plugin, 0.5, position).leftDb, 0.0, 0.2);

    // The host's state keeps the ports' values beside the plug-in's own state; the port keeps 0 dB.
    auto text = saved.toString();
    const auto symbolAt = text.indexOf ("\"paramMidInGain\"");
    const auto valueAt = text.indexOf (symbolAt, "pset:value");
    ASSERT_TRUE (symbolAt > 0 && valueAt > symbolAt) << text;
    const auto valueEnd = text.indexOfAnyOf ("\n];", valueAt + 10);
    ASSERT_GT (valueEnd, valueAt);
    text = text.substring (0, valueAt) + "pset:value 0.0" + text.substring (valueEnd);
    plugin->setStateInformation (text.toRawUTF8(), (int)text.getNumBytesAsUTF8());

    // Each side's tone comes out at the mean of the Mid and Side gains: (-12 dB + 0 dB) / 2.
    const auto restored = process (*plugin, 0.5, position);
    const auto midAtMinus12 = juce::Decibels::gainToDecibels ((juce::Decibels::decibelsToGain (-12.0) + 1.0) / 2.0);
    EXPECT_NEAR (restored.leftDb, midAtMinus12, 0.2) << "the older port undid the restored state";
    EXPECT_NEAR (parameter (*plugin, "paramMidInGain")->getValue(),
                 parameter (*plugin, "paramMidInGain")->getValueForText ("0"), 1.0e-6)
        << "the host keeps its own port value";

    // A port the host sets after the restore is the host's again, before the next block as after it.
    set (*plugin, "paramMidInGain", "-6");
    set (*plugin, "paramSideInGain", "-6");
    const auto afterSet = process (*plugin, 0.5, position);
    EXPECT_NEAR (afterSet.leftDb, -6.0, 0.2);
    EXPECT_NEAR (afterSet.rightDb, -6.0, 0.2);
}
