#include "dsp/ReferenceRenders.h"
#include "dsp/StripParameters.h"
#include "plugin/ChainTestSupport.h"

#include <gtest/gtest.h>

// The reference renders run on the strip alone, set the way the plug-in's parameters set it
// (tests/dsp/StripParameters). Through the processor, with its parameters, its routing and its
// handing of blocks to the strip, every case must come out the same, sample for sample: otherwise
// the kept renders would no longer say how the plug-in sounds.
TEST (ReferenceRenders, ThroughTheProcessorEveryCaseComesOutAsOnTheStrip)
{
    for (const auto& c : ReferenceRenders::cases())
    {
        SCOPED_TRACE (c.name);
        MoxduovexAudioProcessor processor;
        if (c.mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }

        for (const auto& [id, value] : c.settings)
            ChainTest::setRaw (processor, id, value);
        processor.prepareToPlay (c.sampleRate, c.maximumBlockSize);

        auto output = ReferenceRenders::input (c);
        juce::MidiBuffer midi;
        ReferenceRenders::renderWith (
            c, c.blockSizes, output,
            [&] (const juce::String& id, float value) { ChainTest::setRaw (processor, id, value); },
            [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
        processor.releaseResources();

        const auto expected = ReferenceRenders::render (c);
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            EXPECT_EQ (ChainTest::firstMismatch (output.getReadPointer (channel), expected.getReadPointer (channel), 0,
                                                 c.length),
                       -1)
                << "channel " << channel;
    }
}

// The reference cases name their settings by parameter and raw value, as a host would; the strip
// alone reads them through its own table of ranges and defaults. That table must be the plug-in's:
// with another range or default a case would describe a sound the plug-in never makes.
TEST (ReferenceRenders, TheirParametersHaveThePluginsRangesAndDefaults)
{
    StereoStrip strip;
    const StripParameters stripParameters (strip);
    MoxduovexAudioProcessor processor;

    for (const auto& id : stripParameters.ids())
    {
        SCOPED_TRACE (id);
        const auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr);

        const auto& expected = parameter->getNormalisableRange();
        const auto& range = stripParameters.rangeOf (id);
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);
        // The value the processor starts from, as its routing hears it.
        EXPECT_EQ (stripParameters.get (id), processor.parameters.getRawParameterValue (id)->load());
    }
}
