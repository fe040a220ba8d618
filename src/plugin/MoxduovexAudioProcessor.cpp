#include "plugin/MoxduovexAudioProcessor.h"

#include "editor/shell/MoxduovexAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/BroadcastMessages.h"
#include "state/ProductFolders.h"
#include "state/SettingsFile.h"
#include "state/StateProperties.h"

MoxduovexAudioProcessor::MoxduovexAudioProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    parameters (*this, nullptr)
{
    // The band parameters take their defaults from the band records, so these come first.
    eqBandDisplays = EqBands::makeDefaultBands();

    createParameters();
    handles = ParameterHandles::build (parameters, eqBandDisplays);
    globalBypassParameter = parameters.getParameter (ParameterIds::bypassGlobal);
    applyAllToStrip();

    // Must follow the last parameter.
    parameters.state = juce::ValueTree (StateProperties::stateType);

    const auto dataFolder = ProductFolders::productDataFolder();
    const auto presetFolder = ProductFolders::presetsFolder();
    productDataFolder = dataFolder.getFullPathName();
    presetsFolder = presetFolder.getFullPathName();

    const auto prefix = ProductFolders::installPrefix();
    factoryPresetsFolder = ProductFolders::factoryPresetsFolder (prefix).getFullPathName();
    installedDocumentsFolder = ProductFolders::installedDocumentsFolder (prefix).getFullPathName();

    // A folder that cannot be created only means presets cannot be saved later.
    if (!presetFolder.isDirectory())
        (void)presetFolder.createDirectory();

    setInitialStateProperties();
    loadSettings();

    // Display coefficients are designed when the editor first asks for them.
    for (auto& outdated : bandDisplayOutdated)
        outdated.store (true);

    setUpEditHistory();
    // Both A/B slots start with the same settings.
    settingsSlots.set (SettingsSlots::slotA, captureSlot());
}

MoxduovexAudioProcessor::~MoxduovexAudioProcessor() { stopAnalysers(); }

void MoxduovexAudioProcessor::createParameters()
{
    for (const auto& definition : ParameterLayout::makeDefinitions (eqBandDisplays))
    {
        parameters.createAndAddParameter (
            ParameterLayout::createParameter (definition, logFreqValueToText, logFreqTextToValue));
        parameterIds.add (definition.id);
        isSmoothedParameter.add (definition.smoothed);
        rawParameterValues.add (parameters.getRawParameterValue (definition.id));
        parameters.addParameterListener (definition.id, this);
    }
}

void MoxduovexAudioProcessor::setInitialStateProperties()
{
    using namespace StateProperties;
    auto& state = parameters.state;
    state.setProperty (presetName, initPresetName, nullptr);
    state.setProperty (presetPath, presetsFolder + "/" + initPresetName + ProductFolders::presetExtension, nullptr);
    state.setProperty (activePanel, panelMidEQ, nullptr);
    state.setProperty (knobsLinked, unlinked, nullptr);
}

juce::String MoxduovexAudioProcessor::getBandDisplayName (int band) const
{
    return ParameterLayout::bandDisplayName (eqBandDisplays, band);
}

//==============================================================================
const juce::String MoxduovexAudioProcessor::getName() const { return "Mox Duovex"; }

double MoxduovexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MoxduovexAudioProcessor::acceptsMidi() const { return false; }
bool MoxduovexAudioProcessor::producesMidi() const { return false; }
bool MoxduovexAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* MoxduovexAudioProcessor::createEditor()
{
    return new MoxduovexAudioProcessorEditor (*this);
}

bool MoxduovexAudioProcessor::hasEditor() const { return true; }

// Hosts' own bypass buttons drive the global bypass, with its crossfade, instead of a second
// "Bypass" the wrapper would add and cut the sound with. The LV2 wrapper is the exception: it
// would write its "enabled" port into this parameter before every block, overriding the editor's
// and the host's own changes of it, so there the port reaches the global bypass through
// processBlockBypassed instead.
juce::AudioProcessorParameter* MoxduovexAudioProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : globalBypassParameter;
}

int MoxduovexAudioProcessor::getNumPrograms() { return 1; }
int MoxduovexAudioProcessor::getCurrentProgram() { return 0; }
void MoxduovexAudioProcessor::setCurrentProgram (int) {}
// Hosts and validators list programs by name; an empty one reads as a broken program list.
const juce::String MoxduovexAudioProcessor::getProgramName (int) { return "Default"; }
void MoxduovexAudioProcessor::changeProgramName (int, const juce::String&) {}

bool MoxduovexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new MoxduovexAudioProcessor(); }
