#pragma once

#include "dsp/EqBandDisplay.h"
#include "processor/LogFrequencyText.h"
#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// The object the host talks to: parameters, state, presets, settings and the signal chain. The
// editor and its panels hear about changes through the action broadcaster (see BroadcastMessages).
class MoxduovexAudioProcessor : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener,
                                public juce::ActionBroadcaster
{
public:
    MoxduovexAudioProcessor();
    ~MoxduovexAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::String getBandDisplayName (int band) const;

    // Presets: full paths, message thread. Both broadcast on success.
    bool savePreset (const juce::String& path);
    bool loadPreset (const juce::String& path);

    // Writes settingsTree to the settings file; false when the file could not be written.
    bool saveSettings();

    // Every smoother, ramp and per-parameter value jumps to the current raw values without ramping.
    void resetSmoothingState();
    void updateBandAudio (int band);
    void updateBandDisplay (int band);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree settingsTree;

    juce::StringArray parameterIds;
    juce::Array<std::atomic<float>*> rawParameterValues;
    juce::Array<bool> isSmoothedParameter;

    std::vector<EqBandDisplay> eqBandDisplays;

    // Creation indexes of the parameters outside the band block, recorded as they are created.
    int bypassGlobalIndex = -1;
    int midInGainIndex = -1;
    int sideInGainIndex = -1;
    int bypassMidEQIndex = -1;
    int bypassSideEQIndex = -1;
    int bypassMidCompressorIndex = -1;
    int bypassSideCompressorIndex = -1;
    int midDriveIndex = -1;
    int sideDriveIndex = -1;
    int midPanIndex = -1;
    int sidePanIndex = -1;
    int leftPanIndex = -1;
    int rightPanIndex = -1;
    int midOutGainIndex = -1;
    int sideOutGainIndex = -1;
    int bypassMidIndex = -1;
    int bypassSideIndex = -1;
    int soloMidIndex = -1;
    int soloSideIndex = -1;
    int oversamplingIndex = -1;
    int offlineQualityIndex = -1;
    int ghostCurvesIndex = -1;
    int spectrumAnalysersIndex = -1;
    int modeIndex = -1;

    static constexpr int firstEqParameterIndex = ParameterLayout::firstEqParameterIndex;
    static constexpr int parametersPerBand = ParameterLayout::parametersPerBand;
    static constexpr int firstCompressorParameterIndex = ParameterLayout::firstCompressorParameterIndex;

    LogFreqValueToTextHelper logFreqValueToText;
    LogFreqTextToValueHelper logFreqTextToValue;

    juce::String presetsFolder;
    juce::String productDataFolder;

private:
    void createParameters();
    void recordIndexMembers();
    void setInitialStateProperties();
    void loadSettings();
    void completeIncomingState (juce::XmlElement& incoming) const;
    juce::File getSettingsFile() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoxduovexAudioProcessor)
};
