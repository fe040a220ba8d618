#pragma once

#include "dsp/core/SnapshotExchange.h"
#include "dsp/dynamics/Compressor.h"
#include "dsp/eq/EqBandDesign.h"

#include <array>
#include <atomic>
#include <utility>

// What the strip has been told, as its setters last left it. Channel 0 is Mid or Left, channel 1
// Side or Right.
struct StripSettings
{
    static constexpr int bandsPerChannel = 4;

    bool midSide = true;
    std::array<float, 2> inputGainDb{}, makeupGainDb{}, mixPercent{}, outputGainDb{}, midSidePanPercent{},
        driveAmount{};
    float leftInputPanPercent = -100.0f, rightInputPanPercent = 100.0f;
    std::array<std::array<EqBands::Type, bandsPerChannel>, 2> bandType{};
    std::array<std::array<float, bandsPerChannel>, 2> bandFrequencyHz{}, bandQ{}, bandGainDb{};
    std::array<std::array<bool, bandsPerChannel>, 2> bandBypassed{};
    std::array<Compressor::Settings, 2> compressorDynamics{}; // makeup and mix as set apart
    std::array<float, 2> detectorHighPassHz{ DetectorHighPass::offHz, DetectorHighPass::offHz };
    int oversamplingFactor = 1;
    // The crossfades' targets: 1 bypassed (or, for the solo gains, heard).
    std::array<float, 2> eqBypass{}, compressorBypass{}, channelBypass{}, soloGain{};
    float globalBypass = 0.0f;
};

// The strip's one way in for settings, from any thread to the audio thread, which takes them up in
// one place: everything but the glides at the start of a block, the gliding settings at a control
// tick. A setting that stands alone (a gain, a switch, a factor) is an atomic; a set that must
// arrive whole (the compressor's dynamics: half an old and half a new set could reduce by neither's
// amount) goes through a SnapshotExchange, whose slots the setter fills and the audio thread only
// swaps. Whole designed filter sets made away from the audio thread go the same way, filled in
// place (SnapshotExchange::publishWith). A change of a gliding setting bumps a version, so a tick
// that finds the version it has already taken up reads nothing else.
class SettingsMailbox
{
public:
    static constexpr int bandsPerChannel = StripSettings::bandsPerChannel;

    SettingsMailbox() noexcept;

    //==============================================================================
    // Any thread.
    void setMidSideMode (bool midSide) noexcept { midSideMode.store (midSide, std::memory_order_relaxed); }

    void setInputGainDb (int channel, float decibels) noexcept { glide (inputGain[(size_t)channel], decibels); }
    void setEqBandType (int channel, int band, EqBands::Type type) noexcept;
    // The frequency as a position on the logarithmic axis, on which it glides as the ear hears it.
    void setEqBandPosition (int channel, int band, float position) noexcept
    {
        glide (bands[(size_t)channel][(size_t)band].position, position);
    }
    void setEqBandQ (int channel, int band, float q) noexcept { glide (bands[(size_t)channel][(size_t)band].q, q); }
    void setEqBandGainDb (int channel, int band, float decibels) noexcept
    {
        glide (bands[(size_t)channel][(size_t)band].gainDb, decibels);
    }
    void setEqBandBypassed (int channel, int band, bool bypassed) noexcept
    {
        bands[(size_t)channel][(size_t)band].bypassed.store (bypassed, std::memory_order_relaxed);
    }

    void setCompressorDynamics (int channel, float thresholdDb, float ratio, float attackMs, float releaseMs,
                                float kneeWidthDb) noexcept;
    void setDetectorHighPassHz (int channel, float hertz) noexcept
    {
        detectorHighPass[(size_t)channel].store (hertz, std::memory_order_relaxed);
    }
    void setOversamplingFactor (int factor) noexcept { oversampling.store (factor, std::memory_order_relaxed); }
    void setCompressorMakeupGainDb (int channel, float decibels) noexcept { glide (makeup[(size_t)channel], decibels); }
    void setCompressorMixPercent (int channel, float percent) noexcept { glide (mix[(size_t)channel], percent); }
    void setDriveAmount (int channel, float amount) noexcept
    {
        drive[(size_t)channel].store (amount, std::memory_order_relaxed);
    }

    void setOutputGainDb (int channel, float decibels) noexcept { glide (outputGain[(size_t)channel], decibels); }
    void setMidSidePanPercent (int channel, float pan) noexcept { glide (midSidePan[(size_t)channel], pan); }
    void setLeftInputPanPercent (float pan) noexcept { glide (leftInputPan, pan); }
    void setRightInputPanPercent (float pan) noexcept { glide (rightInputPan, pan); }

    // The crossfades' targets.
    void setEqBypassed (int channel, bool bypassed) noexcept { set (eqBypass[(size_t)channel], bypassed); }
    void setCompressorBypassed (int channel, bool bypassed) noexcept
    {
        set (compressorBypass[(size_t)channel], bypassed);
    }
    void setChannelBypassed (int channel, bool bypassed) noexcept { set (channelBypass[(size_t)channel], bypassed); }
    void setSoloed (bool channel0, bool channel1) noexcept;
    void setBypassed (bool bypassed) noexcept { set (globalBypass, bypassed); }

    void requestJumpToTargets() noexcept { jumpRequested.store (true, std::memory_order_release); }

    // Everything as last set.
    StripSettings read() const noexcept;

    // The targets of the two solo gains for the two solo switches: the soloed channels play; with
    // no solo, or both, both play.
    static std::pair<float, float> soloGainTargets (bool channel0Soloed, bool channel1Soloed) noexcept;

    //==============================================================================
    // The audio thread's side.
    unsigned int glideVersion() const noexcept { return version.load (std::memory_order_acquire); }
    bool takeJumpRequest() noexcept { return jumpRequested.exchange (false, std::memory_order_acq_rel); }
    void forgetJumpRequest() noexcept { jumpRequested.store (false); }

    bool isMidSide() const noexcept { return midSideMode.load (std::memory_order_relaxed); }
    float inputGainDb (int channel) const noexcept { return get (inputGain[(size_t)channel]); }
    float makeupGainDb (int channel) const noexcept { return get (makeup[(size_t)channel]); }
    float mixPercent (int channel) const noexcept { return get (mix[(size_t)channel]); }
    float outputGainDb (int channel) const noexcept { return get (outputGain[(size_t)channel]); }
    float midSidePanPercent (int channel) const noexcept { return get (midSidePan[(size_t)channel]); }
    float leftInputPanPercent() const noexcept { return get (leftInputPan); }
    float rightInputPanPercent() const noexcept { return get (rightInputPan); }
    float driveAmount (int channel) const noexcept { return get (drive[(size_t)channel]); }

    EqBands::Type bandType (int channel, int band) const noexcept
    {
        return EqBands::typeFromIndex (bands[(size_t)channel][(size_t)band].type.load (std::memory_order_relaxed));
    }
    float bandPosition (int channel, int band) const noexcept
    {
        return get (bands[(size_t)channel][(size_t)band].position);
    }
    float bandQ (int channel, int band) const noexcept { return get (bands[(size_t)channel][(size_t)band].q); }
    float bandGainDb (int channel, int band) const noexcept
    {
        return get (bands[(size_t)channel][(size_t)band].gainDb);
    }
    bool isBandBypassed (int channel, int band) const noexcept
    {
        return bands[(size_t)channel][(size_t)band].bypassed.load (std::memory_order_relaxed);
    }

    // A channel's dynamics (threshold, ratio, attack, release and knee) when a set has arrived
    // since the last take-up: true, and the set whole in settings.
    bool takeCompressorDynamics (int channel, Compressor::Settings& settings) noexcept
    {
        auto& exchange = dynamicsSets[(size_t)channel];
        if (!exchange.update())
            return false;
        settings = exchange.current();
        return true;
    }
    // The newest set, taken up, for a compressor's preparation.
    Compressor::Settings latestCompressorDynamics (int channel) noexcept
    {
        dynamicsSets[(size_t)channel].update();
        return dynamicsSets[(size_t)channel].current();
    }
    float detectorHighPassHz (int channel) const noexcept { return get (detectorHighPass[(size_t)channel]); }
    int oversamplingFactor() const noexcept { return oversampling.load (std::memory_order_relaxed); }

    float eqBypassTarget (int channel) const noexcept { return get (eqBypass[(size_t)channel]); }
    float compressorBypassTarget (int channel) const noexcept { return get (compressorBypass[(size_t)channel]); }
    float channelBypassTarget (int channel) const noexcept { return get (channelBypass[(size_t)channel]); }
    float soloGainTarget (int channel) const noexcept { return get (soloGain[(size_t)channel]); }
    float globalBypassTarget() const noexcept { return get (globalBypass); }

private:
    using Value = std::atomic<float>;

    struct Band
    {
        Value position{ 0.5f }, q{ 0.8f }, gainDb{ 0.0f };
        std::atomic<int> type{ EqBands::indexOf (EqBands::Type::peak) };
        std::atomic<bool> bypassed{ false };
    };

    static float get (const Value& value) noexcept { return value.load (std::memory_order_relaxed); }
    static void set (Value& value, bool on) noexcept { value.store (on ? 1.0f : 0.0f, std::memory_order_relaxed); }
    void glide (Value& target, float value) noexcept
    {
        target.store (value, std::memory_order_relaxed);
        version.fetch_add (1, std::memory_order_release);
    }

    std::atomic<bool> midSideMode{ true };
    std::array<Value, 2> inputGain{}, makeup{}, mix{}, outputGain{}, midSidePan{}, drive{};
    Value leftInputPan{ -100.0f }, rightInputPan{ 100.0f };
    std::array<std::array<Band, bandsPerChannel>, 2> bands;
    std::array<SnapshotExchange<Compressor::Settings>, 2> dynamicsSets;
    std::array<std::array<Value, 5>, 2> dynamicsAsSet{}; // for read(), which any thread may call
    std::array<Value, 2> detectorHighPass{ { { DetectorHighPass::offHz }, { DetectorHighPass::offHz } } };
    std::atomic<int> oversampling{ 1 };
    std::array<Value, 2> eqBypass{}, compressorBypass{}, channelBypass{}, soloGain{};
    Value globalBypass{ 0.0f };
    std::atomic<unsigned int> version{ 1 };
    std::atomic<bool> jumpRequested{ false };
};
