#pragma once

#include "dsp/drive/Saturator.h"
#include "dsp/dynamics/Compressor.h"
#include "dsp/eq/StereoEq.h"
#include "dsp/strip/ControlGrid.h"
#include "dsp/strip/GlobalBypass.h"
#include "dsp/strip/NonFiniteGuard.h"
#include "dsp/strip/OutputStage.h"
#include "dsp/strip/SectionFade.h"
#include "dsp/strip/SettingsMailbox.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

// The whole signal chain of both processing channels, as one block: channel matrix (Mid/Side or
// Left/Right), input gain, four-band EQ, compressor, drive, output gain, solo, pan, channel bypass,
// decode and global bypass, with the glides of the continuous settings and the 25 ms crossfades of
// the switches. It knows nothing of parameters: settings come through the setters below, in the
// units their names say, from any thread, into the settings mailbox and only there; the audio
// thread takes them up in one place (takeUpBlockSettings) at its next block, or for gliding
// settings at its next control tick (ControlGrid). No stage is set from another thread.
//
// The strip orders its stages (StereoStrip.cpp reads in that order) and owns none of their state.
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
    using Settings = StripSettings;
    using Levels = OutputStage::Levels;

    //==============================================================================
    // Not concurrent with process. Every glide and crossfade starts at its target.
    void prepare (double sampleRate, int maximumBlockSize);
    int getControlInterval() const noexcept { return grid.getInterval(); }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    // Every glide and crossfade jumps to its target and every band is designed afresh: after a
    // restored state. Not concurrent with process; other threads ask for it before the next block.
    void jumpToTargets();
    void requestJumpToTargets() noexcept { mailbox.requestJumpToTargets(); }

    //==============================================================================
    // Settings, any thread. Channel 0 is Mid or Left, channel 1 Side or Right.
    void setMidSideMode (bool midSide) noexcept { mailbox.setMidSideMode (midSide); }

    // Glides.
    void setInputGainDb (int channel, float decibels) noexcept { mailbox.setInputGainDb (channel, decibels); }
    // At the next control tick, without a glide.
    void setEqBandType (int channel, int band, EqBands::Type type) noexcept
    {
        mailbox.setEqBandType (channel, band, type);
    }
    // Glides on a logarithmic axis.
    void setEqBandFrequencyHz (int channel, int band, float hertz) noexcept;
    void setEqBandQ (int channel, int band, float q) noexcept { mailbox.setEqBandQ (channel, band, q); }
    void setEqBandGainDb (int channel, int band, float decibels) noexcept
    {
        mailbox.setEqBandGainDb (channel, band, decibels);
    }
    void setEqBandBypassed (int channel, int band, bool bypassed) noexcept
    {
        mailbox.setEqBandBypassed (channel, band, bypassed);
    }
    void setEqBypassed (int channel, bool bypassed) noexcept { mailbox.setEqBypassed (channel, bypassed); }

    // Threshold at or below 0 dB; times in milliseconds. At the next block, the five as one set,
    // without a glide.
    void setCompressorDynamics (int channel, float thresholdDb, float ratio, float attackMs, float releaseMs,
                                float kneeWidthDb) noexcept
    {
        mailbox.setCompressorDynamics (channel, thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb);
    }
    void setCompressorMakeupGainDb (int channel, float decibels) noexcept // glides
    {
        mailbox.setCompressorMakeupGainDb (channel, decibels);
    }
    void setCompressorMixPercent (int channel, float percent) noexcept // glides
    {
        mailbox.setCompressorMixPercent (channel, percent);
    }
    void setCompressorBypassed (int channel, bool bypassed) noexcept // crossfades
    {
        mailbox.setCompressorBypassed (channel, bypassed);
    }

    // The high pass on what the compressor's detector hears, at the next block; 20 Hz and below: off.
    void setCompressorDetectorHighPassHz (int channel, float hertz) noexcept
    {
        mailbox.setDetectorHighPassHz (channel, hertz);
    }

    void setDriveAmount (int channel, float amount) noexcept { mailbox.setDriveAmount (channel, amount); } // next block
    // 1, 2, 4, 8 or 16 (others rounded up); next block.
    void setOversamplingFactor (int factor) noexcept
    {
        mailbox.setOversamplingFactor (Saturator::supportedFactor (factor));
    }

    void setOutputGainDb (int channel, float decibels) noexcept { mailbox.setOutputGainDb (channel, decibels); }
    // M-S mode: the pan of Mid and of Side, -100 (left) to 100 (right); glides.
    void setMidSidePanPercent (int channel, float pan) noexcept { mailbox.setMidSidePanPercent (channel, pan); }
    // L-R mode: where the left input goes (-100 left to 0 right) and where the right one goes (0
    // left to 100 right); glide.
    void setLeftInputPanPercent (float pan) noexcept { mailbox.setLeftInputPanPercent (pan); }
    void setRightInputPanPercent (float pan) noexcept { mailbox.setRightInputPanPercent (pan); }

    // Crossfade: to the channel's input; soloed channels are heard (both on plays both); the whole
    // strip.
    void setChannelBypassed (int channel, bool bypassed) noexcept { mailbox.setChannelBypassed (channel, bypassed); }
    void setSoloed (bool channel0, bool channel1) noexcept { mailbox.setSoloed (channel0, channel1); }
    void setBypassed (bool bypassed) noexcept { mailbox.setBypassed (bypassed); }

    // What the strip has been told, as the setters last left it (any thread); the audio thread may
    // not have taken all of it up yet. For diagnostics and tests.
    Settings getSettings() const noexcept;

    //==============================================================================
    // How late the processed signal comes out at a factor: both oversampling passes on a stereo
    // pair, the first alone on one channel (rounded once).
    int getLatencyInSamples (int factor, int numChannels) const noexcept;
    int getRequestedFactor() const noexcept { return mailbox.oversamplingFactor(); }

    //==============================================================================
    // Audio thread. numChannels is 2 (a stereo pair) or 1; host bypass is a host's own bypass
    // switch, which crossfades like the global bypass. Blocks longer than the prepared maximum are
    // processed in portions. Returns false when the processed signal of a portion was not finite
    // (NaN or infinite input, or a blow-up): the processing of that portion then comes out silent
    // and its states start afresh, while the bypasses' dry copies still pass the input. levels
    // are what the meters read from the block.
    bool process (float* const* channels, int numChannels, int numSamples, bool hostBypass, Levels& levels) noexcept;

    // The analysers' taps: each channel right after its EQ, for the last processed block (of at
    // most the prepared size), kept only while wanted and only when the block was finite.
    void setAnalyserTapsWanted (bool wanted) noexcept { tapsWanted.store (wanted, std::memory_order_relaxed); }
    bool areAnalyserTapsFilled() const noexcept { return tapsFilled; }
    const float* getAnalyserTap (int channel) const noexcept { return taps.getReadPointer (channel); }

    // For the meters of the compressor panel.
    const Compressor& getCompressor (int channel) const noexcept { return compressors[(size_t)channel]; }

    static std::pair<float, float> soloGainTargets (bool channel0Soloed, bool channel1Soloed) noexcept
    {
        return SettingsMailbox::soloGainTargets (channel0Soloed, channel1Soloed);
    }

private:
    // Tests look at the stages' state through it.
    friend struct StereoStripInternals;

    // A stretch of a portion: up to the next control tick while something glides, else the whole
    // portion, with the values of its tick.
    struct Stretch
    {
        int length = 0;
        TickValues values;
    };

    bool processPortion (float* c0, float* c1, int n, bool hostBypass, Levels&) noexcept;
    void takeUpBlockSettings (bool hostBypass) noexcept;
    int processStretches (float* c0, float* c1, int n, bool midSide) noexcept;
    void matrixAndInputGain (float* c0, float* c1, int start, int n, const TickValues&, bool midSide) noexcept;
    void equaliseOnGrid (float* c0, float* c1, int n) noexcept;
    void equalise (float* c0, float* c1, int n) noexcept;
    void tapAnalysers (const float* c0, const float* c1, int start, int n) noexcept;
    void compress (float* c0, float* c1, int n, const TickValues&) noexcept;
    void drive (float* c0, float* c1, int n) noexcept;
    void mixOutputs (float* c0, float* c1, int n, int numStretches, bool midSide, Levels&) noexcept;
    void restartAfterNonFinitePortion() noexcept;

    double sampleRate = 0.0;
    int maximumBlockSize = 0;

    SettingsMailbox mailbox;
    ControlGrid grid;
    StereoEq eq;
    SectionFade eqFade, compressorFade;
    std::array<Compressor, 2> compressors;
    std::array<Saturator, 2> saturators;
    OutputStage output;
    GlobalBypass globalBypass;
    NonFiniteGuard guard;

    // Taken up once per block.
    bool midSideInBlock = true;
    std::array<std::array<bool, bandsPerChannel>, 2> bandBypassedInBlock{};

    std::atomic<bool> tapsWanted{ false };
    bool tapping = false, tapsFilled = false;
    juce::AudioBuffer<float> taps;
    // A silent channel 0 for the EQ while channel 1 runs alone; the compressor's working space.
    std::vector<float> idleChannel, envelopes;
    std::vector<Stretch> stretches;
};
