#pragma once

#include "dsp/analysis/Analyser.h"
#include "dsp/strip/StereoStrip.h"
#include "history/EditHistory.h"
#include "history/SettingsSlots.h"
#include "parameters/EqBandDisplay.h"
#include "parameters/LogFrequencyText.h"
#include "parameters/ParameterHandles.h"
#include "parameters/ParameterLayout.h"
#include "plugin/BroadcastRelay.h"
#include "plugin/GoniometerStore.h"
#include "plugin/PeakFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

// The object the host talks to: parameters, state, presets, settings and the signal chain. The
// editor and its panels hear about changes through the action broadcaster (see BroadcastMessages).
// Its definitions sit with what they are about: the shell here, the audio callback in
// ProcessorSignalChain.cpp, where parameter changes go in ProcessorRouting.cpp, the EQ display
// designs in ProcessorEqBands.cpp, the state chunk, presets and settings in
// src/state/ProcessorState.cpp, the A/B compare and what undo names in
// src/history/ProcessorCompare.cpp.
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
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    juce::AudioProcessorParameter* getBypassParameter() const override;
    // Hosts that render faster than real time may say so here instead of preparing again.
    void setNonRealtime (bool isNonRealtime) noexcept override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // A mono bus delays less than a stereo one; hosts may change the layout after preparing.
    void numChannelsChanged() override;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::String getBandDisplayName (int band) const;

    // Presets: full paths, message thread. Both broadcast on success.
    bool savePreset (const juce::String& path);
    bool loadPreset (const juce::String& path);

    // A/B compare, message thread. The active slot (SettingsSlots::slotA or slotB) is the current
    // settings; the other slot keeps its own until the next switch. A switch or a copy is one step
    // of the edit history.
    int getActiveSettingsSlot() const { return settingsSlots.getActive(); }
    // Keeps the current settings in the active slot and glides to the other slot's.
    void switchSettingsSlot();
    // The other slot takes the current settings.
    void copySettingsToOtherSlot();
    juce::ValueTree getOtherSettingsSlot() const { return settingsSlots.getOther(); }

    // Writes settingsTree to the settings file; false when the file could not be written.
    bool saveSettings();

    // Every glide and crossfade of the strip jumps to the current raw values and every band is
    // designed afresh. Not concurrent with processBlock: other threads use requestSmoothingReset().
    void resetSmoothingState();
    // Asks the audio thread to do the same before its next block.
    void requestSmoothingReset() noexcept;

    // Any thread: the band's values changed, so its display coefficients must be designed again.
    // They are designed by the next getBandDisplay().
    void updateBandDisplay (int band);
    // The editor's thread: the band's record with display coefficients designed from the latest
    // values at getDisplaySampleRate().
    const EqBandDisplay& getBandDisplay (int band);
    // The rate the response display designs and evaluates at: the prepared rate, or 44.1 kHz while
    // the processor has not been prepared yet (an editor may open before that).
    double getDisplaySampleRate() const noexcept
    {
        const auto rate = sampleRate.load (std::memory_order_relaxed);
        return rate > 0.0 ? rate : 44100.0;
    }

    // Chooses the oversampling factor and reports the latency (see reportLatency).
    void applyOversamplingChoice();
    int chooseOversamplingFactor() const;
    // What the strip delays by at a factor: both oversampling passes in stereo, the first alone on
    // a mono bus.
    int latencyForFactor (int factor) const;

    // The compressor of a processing channel, for its meters.
    const Compressor& getCompressor (int channel) const noexcept { return strip.getCompressor (channel); }

    // Message thread: the largest sample since the previous call (0 when nothing came), per feed.
    float takeMeterPeakMid() noexcept { return meterPeakMid.take(); }
    float takeMeterPeakSide() noexcept { return meterPeakSide.take(); }
    float takeMeterPeakLeft() noexcept { return meterPeakLeft.take(); }
    float takeMeterPeakRight() noexcept { return meterPeakRight.take(); }
    // How many blocks (or portions of a block larger than prepared) the strip has silenced because
    // they were not finite, since construction; any thread.
    juce::int64 getMutedBlockCount() const noexcept { return mutedBlocks.load (std::memory_order_relaxed); }

    // Message thread: the output pairs collected since the previous snapshot; false when none.
    bool takeGoniometerSnapshot (std::vector<std::pair<double, double>>& destination)
    {
        return goniometerStore.takeSnapshot (destination);
    }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree settingsTree;

    juce::StringArray parameterIds;
    juce::Array<std::atomic<float>*> rawParameterValues;
    juce::Array<bool> isSmoothedParameter;

    std::vector<EqBandDisplay> eqBandDisplays;

    //==============================================================================
    // The signal chain: every stage, glide and crossfade lives in the strip; the processor turns
    // parameter values into its settings and hands it the host's blocks.
    std::atomic<double> sampleRate{ 0.0 };
    StereoStrip strip;
    ParameterHandles handles;

    PeakFeed meterPeakMid, meterPeakSide, meterPeakLeft, meterPeakRight;
    GoniometerStore goniometerStore;

    static constexpr int firstEqParameterIndex = ParameterLayout::firstEqParameterIndex;
    static constexpr int parametersPerBand = ParameterLayout::parametersPerBand;
    static constexpr int firstCompressorParameterIndex = ParameterLayout::firstCompressorParameterIndex;

    LogFreqValueToTextHelper logFreqValueToText;
    LogFreqTextToValueHelper logFreqTextToValue;

    juce::String presetsFolder;
    juce::String productDataFolder;
    // What a package installed beside the plug-in, read-only: the factory presets and the folder
    // with the user guide. Empty when the plug-in does not sit under an installation prefix.
    juce::String factoryPresetsFolder;
    juce::String installedDocumentsFolder;

    // Undo and redo of what the user does in the editor; the editor records into it.
    EditHistory editHistory;

    // Their threads are stopped by the destructor before any member goes.
    Analyser<float> midAnalyser, sideAnalyser;

private:
    void createParameters();
    void setInitialStateProperties();
    void loadSettings();

    void stopAnalysers();
    void processWholeBlock (juce::AudioBuffer<float>& buffer, bool hostBypass);
    // Hands one parameter's raw value to the strip, as its role says.
    void applyToStrip (int index, float value) noexcept;
    void applyAllToStrip() noexcept;
    float raw (int index) const noexcept
    {
        return rawParameterValues.getUnchecked (index)->load (std::memory_order_relaxed);
    }
    void sendMessage (const char* message);
    void designBandDisplay (int band);

    // Set by whoever changes a band, cleared by the reader that designs it. The reader is the
    // editor, on whichever thread the host runs it: the plug-in wrappers move the framework's
    // message thread (from a thread of their own to the host's GUI thread once an editor is
    // attached), so the writers cannot tell the reader's thread and never design the band
    // themselves.
    std::array<std::atomic<bool>, EqBands::numBands> bandDisplayOutdated{};
    std::atomic<juce::int64> mutedBlocks{ 0 };

    juce::AudioProcessorParameter* globalBypassParameter = nullptr;

    // Tells the host the latency of the requested factor: at once where that is safe, otherwise
    // from the message thread, through the relay's task.
    void reportLatency();
    void reportLatencyNow();
    BroadcastRelay broadcastRelay{ *this, [this] { reportLatencyNow(); } };

    // Between prepareToPlay and releaseResources, while an audio thread may run.
    std::atomic<bool> activated{ false };
    // The rate the analysers were last prepared for (0: not yet).
    double analysersRate = 0.0;

    void completeIncomingState (juce::ValueTree& incoming) const;
    void applyPreset (juce::ValueTree& incoming);
    juce::File getSettingsFile() const;

    // The A/B slots and what they hold: the sound as a preset holds it, the state tree without the
    // editor's panel and link and without the working settings (see ParameterIds::leftOutOfPresets).
    SettingsSlots settingsSlots;
    juce::ValueTree captureSettings();
    // The current settings as a slot holds them.
    juce::ValueTree captureSlot();
    juce::ValueTree cleanSettings (const juce::ValueTree& stored) const;
    static juce::ValueTree takeSettingsSlots (juce::ValueTree& incoming);
    void restoreSettingsSlots (const juce::ValueTree& slots);

    void setUpEditHistory();
    // The preset's name and path and the A/B slots, which preset loads and A/B switches change
    // along with the parameters.
    juce::ValueTree captureEditSession() const;
    void restoreEditSession (const juce::ValueTree& session);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoxduovexAudioProcessor)
};
