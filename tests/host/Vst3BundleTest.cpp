#include "dsp/EqBandDisplay.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

namespace
{
// Loads the built VST3 bundle as a host would: scan the file, then instantiate the description.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, MOXDUOVEX_VST3_BUNDLE);
    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

class Vst3Bundle : public ::testing::Test
{
protected:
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

    // VST3 needs a bypass parameter; the wrapper appends its own after ours.
    ASSERT_EQ (parameters.size(), (int)definitions.size() + 1);
    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());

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
