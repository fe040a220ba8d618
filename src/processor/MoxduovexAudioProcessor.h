#pragma once

#include "dsp/Analyser.h"
#include "dsp/Compressor.h"
#include "dsp/DoublePrecisionBiquad.h"
#include "dsp/EqBandDisplay.h"
#include "dsp/SampleDelay.h"
#include "dsp/Saturator.h"
#include "processor/BroadcastRelay.h"
#include "processor/GoniometerStore.h"
#include "processor/LogFrequencyText.h"
#include "processor/ParameterLayout.h"
#include "processor/PeakFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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

    // Writes settingsTree to the settings file; false when the file could not be written.
    bool saveSettings();

    // Every smoother, ramp and per-parameter value jumps to the current raw values without ramping.
    // Not concurrent with processBlock: other threads use requestSmoothingReset().
    void resetSmoothingState();
    // Asks the audio thread to reset the smoothing state and redesign every band before its next block.
    void requestSmoothingReset() noexcept;

    // Designs a band's audio coefficients from its smoothed values and installs them. Audio thread,
    // or while processBlock cannot run; other threads use requestBandAudioUpdate().
    void updateBandAudio (int band);
    void requestBandAudioUpdate (int band) noexcept;
    // The band's display coefficients from its raw values. Computed at once on the message thread;
    // elsewhere the band is marked and getBandDisplay() computes it on the message thread.
    void updateBandDisplay (int band);
    // Message thread: the band's record with display coefficients that follow the latest values.
    const EqBandDisplay& getBandDisplay (int band);
    // The rate the response display designs and evaluates at: the prepared rate, or 44.1 kHz while
    // the processor has not been prepared yet (an editor may open before that).
    double getDisplaySampleRate() const noexcept
    {
        const auto rate = sampleRate.load (std::memory_order_relaxed);
        return rate > 0.0 ? rate : 44100.0;
    }
    // The control-tick check: redesigns every band whose smoothed Freq, Q or Gain moved.
    void checkEqChanges();

    // Chooses the oversampling factor for both saturators and reports the latency.
    void applyOversamplingChoice();
    int chooseOversamplingFactor() const;
    // What the strip delays by at a factor: both saturators' oversamplers in stereo, the first
    // one's alone on a mono bus, where the second never runs.
    int latencyForFactor (int factor) const;

    // Message thread: the largest sample since the previous call (0 when nothing came), per feed.
    float takeMeterPeakMid() noexcept { return meterPeakMid.take(); }
    float takeMeterPeakSide() noexcept { return meterPeakSide.take(); }
    float takeMeterPeakLeft() noexcept { return meterPeakLeft.take(); }
    float takeMeterPeakRight() noexcept { return meterPeakRight.take(); }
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
    // Signal chain. Written by prepareToPlay and the audio thread; other threads hand over targets
    // and requests through the atomics below.
    std::atomic<double> sampleRate{ 0.0 };
    double previousSampleRate = 0.0;
    int controlInterval = 1;
    int maximumBlockSize = 0;

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    juce::OwnedArray<Smoother> parameterSmoothers;
    juce::Array<float> smoothedValues;
    juce::Array<float> appliedEqValues;

    Smoother globalBypassRamp, midBypassRamp, sideBypassRamp, midEqBypassRamp, sideEqBypassRamp,
        midCompressorBypassRamp, sideCompressorBypassRamp, midSoloGainRamp, sideSoloGainRamp;

    juce::AudioBuffer<float> dryBuffer, preMidBuffer, preSideBuffer, analyserFeedMid, analyserFeedSide;
    // Each sample's solo gain of channel 0 and channel 1, from the second pass for the third.
    juce::AudioBuffer<float> soloGains;
    // Delays the global bypass's dry copy by as much as the drive stage delays the processed signal.
    SampleDelay globalBypassDelay;

    // Only the audio thread (or prepareToPlay, which never runs beside it) installs coefficients, so
    // the filters need no lock of their own. Their state is kept in double precision: low bands in
    // float add rounding noise their poles amplify.
    std::array<DoublePrecisionBiquad, EqBands::numBands> eqFilters;

    Compressor midCompressor, sideCompressor;
    Saturator midSaturator, sideSaturator;

    PeakFeed meterPeakMid, meterPeakSide, meterPeakLeft, meterPeakRight;
    GoniometerStore goniometerStore;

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

    // Their threads are stopped by the destructor before any member goes.
    Analyser<float> midAnalyser, sideAnalyser;

private:
    void createParameters();
    void recordIndexMembers();
    void setInitialStateProperties();
    void loadSettings();

    void createSmoothers();
    void stopAnalysers();
    void prepareSignalChain (double newSampleRate, int maximumExpectedSamplesPerBlock);
    void processWholeBlock (juce::AudioBuffer<float>& buffer);
    void processSubBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void controlTick();
    void applyPendingRequests();
    void recoverFromNonFiniteBlock() noexcept;
    // The seven values of a compressor's parameters, converted for the Compressor.
    Compressor::Settings compressorSettings (int channel) const noexcept;
    float smoothed (int index) const noexcept;
    float raw (int index) const noexcept
    {
        return rawParameterValues.getUnchecked (index)->load (std::memory_order_relaxed);
    }
    void sendMessage (const char* message);

    // Targets set by parameterChanged on any thread, applied by the audio thread at its control ticks.
    std::array<std::atomic<float>, ParameterLayout::numParameters> smootherTargets{};
    enum RampIndex
    {
        globalBypass,
        midBypass,
        sideBypass,
        midEqBypass,
        sideEqBypass,
        midCompressorBypass,
        sideCompressorBypass,
        midSoloGain,
        sideSoloGain,
        numRamps
    };
    std::array<Smoother*, numRamps> ramps{};
    std::array<std::atomic<float>, numRamps> rampTargets{};
    std::array<std::atomic<bool>, EqBands::numBands> bandAudioUpdateRequested{};
    std::array<std::atomic<bool>, EqBands::numBands> bandDisplayOutdated{};
    std::atomic<bool> smoothingResetRequested{ false };
    // Set by the audio thread when the host bypasses the plug-in with its own switch.
    bool hostBypassed = false;

    // The targets of the two solo gains for the raw "paramSoloMid" and "paramSoloSide": the soloed
    // channels play; with no solo, or both, both channels play.
    static std::pair<float, float> soloGainTargets (float soloMidValue, float soloSideValue) noexcept;

    juce::AudioProcessorParameter* globalBypassParameter = nullptr;

    // The smoothed values the second and third passes use, captured at each control tick of the
    // first pass: by the time those passes run, the smoothers already stand at the block's last
    // tick, and reading them there would move output gains and pans once per block instead of
    // once per tick. Sized in prepareToPlay for the ticks of the longest block.
    struct LaterPassValues
    {
        float midOutGain = 1.0f, sideOutGain = 1.0f;
        float midPan = 0.0f, sidePan = 0.0f, leftPan = -100.0f, rightPan = 100.0f;
    };
    std::vector<LaterPassValues> laterPassValues;

    BroadcastRelay broadcastRelay{ *this };

    void completeIncomingState (juce::ValueTree& incoming) const;
    juce::File getSettingsFile() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoxduovexAudioProcessor)
};
