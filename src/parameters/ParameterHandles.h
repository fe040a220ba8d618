#pragma once

#include "parameters/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <unordered_map>

// One parameter as the audio side reads it: its index in the table and its raw value.
struct ParameterHandle
{
    int index = -1;
    std::atomic<float>* raw = nullptr;

    float get() const noexcept { return raw->load (std::memory_order_relaxed); }
    bool isOn() const noexcept { return get() >= 0.5f; }
};

// Typed handles on every parameter, built once from the parameter table and grouped the way the
// strip is: per channel its gains, switches, four bands and compressor. A parameter change is
// dispatched by the index's role, never by taking the identifier apart.
struct ParameterHandles
{
    struct Band
    {
        ParameterHandle type, freq, q, gain, bypass;
    };

    struct Compressor
    {
        ParameterHandle threshold, ratio, attack, release, knee, makeup, mix;
        // In hertz, after the rest of the table.
        ParameterHandle highPass;
    };

    struct Channel
    {
        // pan is "paramMidPan" or "paramSidePan"; the L-R mode's pans are global.
        ParameterHandle inGain, eqBypass, compressorBypass, drive, pan, outGain, bypass, solo;
        std::array<Band, 4> bands;
        Compressor compressor;
    };

    std::array<Channel, 2> channels;
    ParameterHandle bypassGlobal, leftPan, rightPan, oversampling, offlineQuality, ghostCurves, spectrumAnalysers, mode;

    enum class Kind
    {
        inputGain,
        bandType,
        bandFrequency,
        bandQ,
        bandGain,
        bandBypass,
        eqBypass,
        compressorDynamics, // threshold, ratio, attack, release or knee
        compressorMakeup,
        compressorMix,
        compressorBypass,
        compressorHighPass,
        drive,
        midSidePan,
        leftPan,
        rightPan,
        outputGain,
        channelBypass,
        solo,
        globalBypass,
        oversampling,
        offlineQuality,
        ghostCurves,
        spectrumAnalysers,
        mode
    };

    // What the parameter at an index is, and whose.
    struct Role
    {
        Kind kind = Kind::mode;
        int channel = 0;
        int band = 0;
    };

    std::array<Role, ParameterLayout::numParameters> roles{};

    // The index of an identifier, or -1; no allocation.
    int indexOf (const juce::String& id) const noexcept;

    // Every handle from the parameters, which must hold every row of the table.
    static ParameterHandles build (juce::AudioProcessorValueTreeState& parameters,
                                   const std::vector<EqBandDisplay>& bandRecords);

private:
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t)s.hashCode64(); }
    };
    std::unordered_map<juce::String, int, StringHash> indexes;
};
