/*
 * Checks the processor's fixed answers to a host: its identity, MIDI and precision flags, the
 * single program, which bus layouts it accepts, the state tree a fresh instance starts with, where
 * its data folders land, and how quickly an unprepared instance is destroyed. Each test builds its
 * own processor, and the layout helper supplies the one-input, one-output layouts that the layout
 * test asks about.
 */
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with exactly one input bus and one output bus, the only shape the layout checks
// below put to the processor.
Layout layout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    Layout l;
    l.inputBuses.add (input);
    l.outputBuses.add (output);
    return l;
}
} // namespace

TEST (ProcessorShell, IdentityAndFixedAnswers)
{
    MoxduovexAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Mox Duovex");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // Hosts' bypass buttons drive the global bypass rather than a second one the wrapper adds.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("paramBypassGlobal"));

    // One program, "Default" (validators expect a name), which cannot be switched or renamed.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Program 3 does not exist and program 0 may not be renamed, so both calls must be ignored:
    // the checks after them still see index 0 and the name "Default".
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorShell, BusesAreStereoByDefault)
{
    MoxduovexAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (ProcessorShell, SupportedLayouts)
{
    MoxduovexAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool supported;
    };
    // Only matching mono or matching stereo is accepted; a change of channel count between input
    // and output, surround or quad sets, and a disabled input are all refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layout (c.input, c.output)), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();

    // Applying an accepted layout must really change the channel count, not merely be reported as
    // supported.
    EXPECT_TRUE (processor.setBusesLayout (layout (Set::mono(), Set::mono())));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorShell, FreshInstanceHasTheConstructionState)
{
    MoxduovexAudioProcessor processor;
    const auto& state = processor.parameters.state;

    EXPECT_EQ (state.getType().toString(), "MoxDuovex");
    // Exactly four properties, in this order; an extra or reordered property fails here even when
    // every value is right.
    ASSERT_EQ (state.getNumProperties(), 4);
    EXPECT_EQ (state.getPropertyName (0).toString(), "presetName");
    EXPECT_EQ (state.getPropertyName (1).toString(), "presetPath");
    EXPECT_EQ (state.getPropertyName (2).toString(), "activePanel");
    EXPECT_EQ (state.getPropertyName (3).toString(), "knobsLinked");
    EXPECT_EQ (state["presetName"].toString(), "Init");
    // The path points into the presets folder even though, as the folder test shows, no Init file
    // is written there on construction.
    EXPECT_EQ (state["presetPath"].toString(), processor.presetsFolder + "/Init.moxp");
    EXPECT_EQ (state["activePanel"].toString(), "midEQ");
    EXPECT_EQ (state["knobsLinked"].toString(), "unlinked");

    // Compared as normalised values; getName (100) labels whichever parameter fails.
    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (100);
}

TEST (ProcessorShell, ProductFoldersFollowXdgDataHome)
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The constructor creates folders under this variable, so it must point into a temporary
    // directory before any processor is built.
    ASSERT_TRUE (dataHome.startsWith ("/tmp/")) << "tests must never run against the real user folder";

    MoxduovexAudioProcessor processor;
    EXPECT_EQ (processor.productDataFolder, dataHome + "/Vantorel/Mox Duovex");
    EXPECT_EQ (processor.presetsFolder, dataHome + "/Vantorel/Mox Duovex/Presets");
    // Construction creates the presets folder itself but writes no preset file into it.
    EXPECT_TRUE (juce::File (processor.presetsFolder).isDirectory());
    EXPECT_FALSE (juce::File (processor.presetsFolder).getChildFile ("Init.moxp").exists());
}

TEST (ProcessorShell, DestroyingAnUnpreparedInstanceIsPrompt)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Five instances are constructed and destroyed in turn, none of them ever prepared.
    for (int i = 0; i < 5; ++i)
        MoxduovexAudioProcessor processor;

    // Generous bound: the failure this guards against is a 1 s wait per analyser thread.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
}
