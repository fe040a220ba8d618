#pragma once

#include "dsp/Compressor.h"
#include "dsp/EqBandDisplay.h"
#include "dsp/SampleDelay.h"
#include "dsp/Saturator.h"
#include "dsp/StereoEq.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

// The whole signal chain of both processing channels, as one block: channel matrix (Mid/Side or
// Left/Right), input gain, four-band EQ, compressor, drive, output gain, solo, pan, channel bypass,
// decode and global bypass, with the glides of the continuous settings and the 25 ms crossfades of
// the switches. It knows nothing of parameters: settings come through the setters below, in the
// units their names say, from any thread; the audio thread takes them up at its next block, or for
// gliding settings at its next control tick (every controlInterval samples, about 1.16 ms).
//
// The output does not depend on how the signal is cut into blocks: the control ticks lie on one
// grid counted from the preparation, the EQ's decayed states are snapped to zero only at those
// ticks, and nothing else decides on block boundaries (the drive stage's linear stand-in follows
// the samples alone). Processing goes stage by stage over the stretches between ticks (the whole
// block while nothing glides), with the two channels side by side in SIMD lanes wherever they do
// the same work, and skips what cannot change a sample: a crossfade at rest, a band that is an
// identity at rest, a unity gain.
class StereoStrip
{
public:
    static constexpr int bandsPerChannel = StereoEq::numBands;

    StereoStrip();

    //==============================================================================
    // Not concurrent with process. Every glide and crossfade starts at its target.
    void prepare (double sampleRate, int maximumBlockSize);
    int getControlInterval() const noexcept { return controlInterval; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    // Every glide and crossfade jumps to its target and every band is designed afresh: after a
    // restored state. Not concurrent with process; other threads ask for it before the next block.
    void jumpToTargets();
    void requestJumpToTargets() noexcept { jumpRequested.store (true, std::memory_order_release); }

    //==============================================================================
    // Settings, any thread. Channel 0 is Mid or Left, channel 1 Side or Right.
    void setMidSideMode (bool midSide) noexcept;

    void setInputGainDb (int channel, float decibels) noexcept;              // glides
    void setEqBandType (int channel, int band, EqBands::Type type) noexcept; // next control tick, no glide
    void setEqBandFrequencyHz (int channel, int band, float hertz) noexcept; // glides on a log axis
    void setEqBandQ (int channel, int band, float q) noexcept;               // glides
    void setEqBandGainDb (int channel, int band, float decibels) noexcept;   // glides
    void setEqBandBypassed (int channel, int band, bool bypassed) noexcept;
    void setEqBypassed (int channel, bool bypassed) noexcept; // crossfades

    // Threshold at or below 0 dB; times in milliseconds. At once, without a glide.
    void setCompressorDynamics (int channel, float thresholdDb, float ratio, float attackMs, float releaseMs,
                                float kneeWidthDb) noexcept;
    void setCompressorMakeupGainDb (int channel, float decibels) noexcept; // glides
    void setCompressorMixPercent (int channel, float percent) noexcept;    // glides
    void setCompressorBypassed (int channel, bool bypassed) noexcept;      // crossfades

    void setDriveAmount (int channel, float amount) noexcept; // next block
    void setOversamplingFactor (int factor) noexcept;         // 1, 2, 4, 8 or 16; next block

    void setOutputGainDb (int channel, float decibels) noexcept; // glides
    // M-S mode: the pan of Mid and of Side, -100 (left) to 100 (right); glides.
    void setMidSidePanPercent (int channel, float pan) noexcept;
    // L-R mode: where the left input goes (-100 left to 0 right) and where the right one goes (0
    // left to 100 right); glide.
    void setLeftInputPanPercent (float pan) noexcept;
    void setRightInputPanPercent (float pan) noexcept;

    void setChannelBypassed (int channel, bool bypassed) noexcept; // crossfades to the channel's input
    void setSoloed (bool channel0, bool channel1) noexcept;        // crossfades; both on plays both
    void setBypassed (bool bypassed) noexcept;                     // the whole strip, crossfades

    // What the strip has been told, as the setters last left it (any thread); the audio thread may
    // not have taken all of it up yet. For diagnostics and tests.
    struct Settings
    {
        bool midSide = true;
        std::array<float, 2> inputGainDb{}, makeupGainDb{}, mixPercent{}, outputGainDb{}, midSidePanPercent{},
            driveAmount{};
        float leftInputPanPercent = -100.0f, rightInputPanPercent = 100.0f;
        std::array<std::array<EqBands::Type, bandsPerChannel>, 2> bandType{};
        std::array<std::array<float, bandsPerChannel>, 2> bandFrequencyHz{}, bandQ{}, bandGainDb{};
        std::array<std::array<bool, bandsPerChannel>, 2> bandBypassed{};
        std::array<Compressor::Settings, 2> compressorDynamics{}; // makeup and mix as set apart
        int oversamplingFactor = 1;
        // The crossfades' targets: 1 bypassed (or, for the solo gains, heard).
        std::array<float, 2> eqBypass{}, compressorBypass{}, channelBypass{}, soloGain{};
        float globalBypass = 0.0f;
    };
    Settings getSettings() const noexcept;

    //==============================================================================
    // How late the processed signal comes out at a factor: both oversampling passes on a stereo
    // pair, the first alone on one channel (rounded once).
    int getLatencyInSamples (int factor, int numChannels) const noexcept;
    int getRequestedFactor() const noexcept { return saturators[0].getRequestedFactor(); }

    //==============================================================================
    // What the meters read from the last processed block: the largest sample of Mid and Side (in
    // both modes, scaled as the M-S matrix scales them) after the solo gain, and of the outputs.
    struct Levels
    {
        float mid = 0.0f, side = 0.0f, left = 0.0f, right = 0.0f;
    };

    // Audio thread. numChannels is 2 (a stereo pair) or 1; host bypass is a host's own bypass
    // switch, which crossfades like the global bypass. Blocks longer than the prepared maximum are
    // processed in portions. Returns false when the processed signal of a portion was not finite
    // (NaN or infinite input, or a blow-up): the processing of that portion then comes out silent
    // and its states start afresh, while the bypasses' dry copies still pass the input.
    bool process (float* const* channels, int numChannels, int numSamples, bool hostBypass, Levels& levels) noexcept;

    // The analysers' taps: each channel right after its EQ, for the last processed block (of at
    // most the prepared size), kept only while wanted and only when the block was finite.
    void setAnalyserTapsWanted (bool wanted) noexcept { tapsWanted.store (wanted, std::memory_order_relaxed); }
    bool areAnalyserTapsFilled() const noexcept { return tapsFilled; }
    const float* getAnalyserTap (int channel) const noexcept { return taps.getReadPointer (channel); }

    // For the meters of the compressor panel, and for tests.
    const Compressor& getCompressor (int channel) const noexcept { return compressors[(size_t)channel]; }
    const Saturator& getSaturator (int channel) const noexcept { return saturators[(size_t)channel]; }
    // The design a band's audio runs with, and the smoothed value of a gliding setting; for tests.
    juce::IIRCoefficients getBandDesign (int channel, int band) const noexcept
    {
        return eq.getCoefficients (channel, band);
    }
    float getGlidingInputGainDb (int channel) const noexcept { return inputGain[(size_t)channel].getCurrentValue(); }

    // The targets of the two solo gains for the two solo switches: the soloed channels play; with
    // no solo, or both, both play.
    static std::pair<float, float> soloGainTargets (bool channel0Soloed, bool channel1Soloed) noexcept;

private:
    using Glide = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    enum Crossfade
    {
        globalBypass,
        channel0Bypass,
        channel1Bypass,
        channel0EqBypass,
        channel1EqBypass,
        channel0CompressorBypass,
        channel1CompressorBypass,
        channel0Solo,
        channel1Solo,
        numCrossfades
    };

    struct Band
    {
        Glide position, q, gainDb;
        EqBands::Type type = EqBands::Type::peak;
        // What the audio design was last made from (prepare designs every band).
        EqBands::Type designedType = EqBands::Type::peak;
        float designedPosition = 0.0f, designedQ = 0.0f, designedGainDb = 0.0f;
    };

    // Values that hold for one control interval: worked out at its tick.
    struct TickValues
    {
        float inputGain[2] = { 1.0f, 1.0f };
        float makeupGain[2] = { 1.0f, 1.0f };
        float mix[2] = { 1.0f, 1.0f };
        float outputGain[2] = { 1.0f, 1.0f };
        // Shares of channel 0 and channel 1 in the left and right outputs, from the pans.
        float toLeft[2] = { 1.0f, 1.0f }, toRight[2] = { 1.0f, 1.0f };
    };

    // False when the processed signal was not finite.
    bool processPortion (float* channel0, float* channel1, int numSamples, bool hostBypass, Levels& levels) noexcept;
    void takeUpBlockSettings (bool hostBypass) noexcept;
    void takeUpGlideTargets() noexcept;
    // At a tick of the control grid: the glides take up new targets and step; then the values of
    // the interval it starts, as tickValuesNow.
    void controlTick (TickValues& values, bool midSide) noexcept;
    // The values the glides give where they stand.
    void tickValuesNow (TickValues& values, bool midSide) noexcept;
    void designBand (int channel, int band) noexcept;

    // The stages over one control interval (first pass) and over the whole portion.
    void matrixAndInputGain (float* c0, float* c1, float* pre0, float* pre1, int n, const TickValues&,
                             bool midSide) noexcept;
    // The EQ over a stretch, cut at the ticks of the control grid, where its decayed states are
    // snapped to zero; it keeps the grid's count.
    void equaliseOnGrid (float* c0, float* c1, int n) noexcept;
    void equalise (float* c0, float* c1, int n) noexcept;
    void compress (float* c0, float* c1, int n, const TickValues&) noexcept;
    void drive (float* c0, float* c1, float* pre0, float* pre1, int n) noexcept;
    void outputGainAndSolo (float* c0, float* c1, int start, int n, const TickValues&, Levels&) noexcept;
    void panBypassAndDecode (float* c0, float* c1, int start, int n, const TickValues&, bool midSide, Levels&) noexcept;
    void globalBypassBlend (float* c0, float* c1, int n) noexcept;
    void mixOutputs (float* c0, float* c1, int n, int numStretches, bool midSide, Levels&) noexcept;
    void restartAfterNonFiniteBlock() noexcept;

    // The crossfade's value for each of n samples into values; false (and values untouched) when it
    // stands still, at its current value.
    bool rampValues (Crossfade, float* values, int n) noexcept;

    // A section's bypass crossfades over a stretch of both channels: how much of each channel the
    // section has to run on (all of it, none while bypassed at rest, up to the last sample the
    // fade leaves some of the section in while it moves), with a dry copy of a moving channel kept
    // for the blend afterwards.
    struct SectionFade
    {
        float* channels[2] = {};
        float* ramps[2] = {};
        bool moving[2] = {};
        int lengths[2] = {};
    };
    SectionFade beginSectionFade (Crossfade firstChannelsBypass, float* c0, float* c1, int n) noexcept;
    void endSectionFade (const SectionFade&) noexcept;

    double sampleRate = 0.0;
    int maximumBlockSize = 0;
    int controlInterval = 1;
    // Samples since the last control tick: the grid of ticks runs on across blocks from the
    // preparation, whatever their lengths.
    int intervalPhase = 0;

    // Targets, written by the setters on any thread; the audio thread reads each once per block or
    // tick. A change of a gliding target bumps the version, so a tick without one reads nothing.
    std::array<std::atomic<float>, 2> inputGainTarget{}, makeupTarget{}, mixTarget{}, outputGainTarget{}, panTarget{},
        driveTarget{};
    std::atomic<float> leftInputPanTarget{ -100.0f }, rightInputPanTarget{ 100.0f };
    std::array<std::array<std::atomic<float>, bandsPerChannel>, 2> positionTarget{}, qTarget{}, bandGainTarget{};
    std::array<std::array<std::atomic<EqBands::Type>, bandsPerChannel>, 2> typeTarget{};
    std::array<std::array<std::atomic<bool>, bandsPerChannel>, 2> bandBypassed{};
    std::array<std::atomic<float>, numCrossfades> crossfadeTarget{};
    // Threshold, ratio, attack, release and knee of each compressor, for its next preparation.
    std::array<std::array<std::atomic<float>, 5>, 2> dynamics{};
    std::atomic<bool> midSideMode{ true };
    std::atomic<unsigned int> glideVersion{ 1 };
    unsigned int glideVersionTakenUp = 0;
    std::atomic<bool> jumpRequested{ false };
    std::atomic<bool> tapsWanted{ false };

    // Audio-thread state.
    std::array<Glide, 2> inputGain, makeup, mix, outputGain, midSidePan;
    Glide leftInputPan, rightInputPan;
    std::array<std::array<Band, bandsPerChannel>, 2> bands;
    std::array<Glide, numCrossfades> crossfades;
    bool anyGliding = false;
    // The values of the last tick worked out, which stand while nothing glides.
    TickValues lastTickValues;
    bool lastTickValuesValid = false, lastTickMidSide = true;
    bool globalBypassInUse = false, keepChannelInputs = false;
    // Whether a solo gain moved over the current stretch (its values are then in soloGains).
    std::array<bool, 2> soloMoving{};
    bool midSideInBlock = true;
    std::array<std::array<bool, bandsPerChannel>, 2> bandBypassedInBlock{};

    StereoEq eq;
    std::array<Compressor, 2> compressors;
    std::array<Saturator, 2> saturators;
    SampleDelay globalBypassDelay;

    // dry: the input, delayed for the global bypass; fadeDry: a section's input while its bypass
    // crossfades; pre: the channels before the input gain, for the channel bypass.
    juce::AudioBuffer<float> dry, fadeDry, pre, taps, soloGains, work;
    std::vector<float> envelopes;
    std::vector<TickValues> tickValues;
    std::vector<int> stretchLengths;
    bool tapsFilled = false;
};
