#pragma once

#include <juce_core/juce_core.h>

// Parameter identifiers. Hosts store these in projects and presets store them in files, so they
// are written here once and everything else refers to them.
namespace ParameterIds
{
inline constexpr const char* bypassGlobal = "paramBypassGlobal";
inline constexpr const char* midInGain = "paramMidInGain";
inline constexpr const char* sideInGain = "paramSideInGain";
inline constexpr const char* bypassMidEQ = "paramBypassMidEQ";
inline constexpr const char* bypassSideEQ = "paramBypassSideEQ";
inline constexpr const char* bypassMidCompressor = "paramBypassMidCompressor";
inline constexpr const char* bypassSideCompressor = "paramBypassSideCompressor";
inline constexpr const char* midDrive = "paramMidDrive";
inline constexpr const char* sideDrive = "paramSideDrive";
inline constexpr const char* midPan = "paramMidPan";
inline constexpr const char* sidePan = "paramSidePan";
inline constexpr const char* leftPan = "paramLeftPan";
inline constexpr const char* rightPan = "paramRightPan";
inline constexpr const char* midOutGain = "paramMidOutGain";
inline constexpr const char* sideOutGain = "paramSideOutGain";
inline constexpr const char* bypassMid = "paramBypassMid";
inline constexpr const char* bypassSide = "paramBypassSide";
inline constexpr const char* soloMid = "paramSoloMid";
inline constexpr const char* soloSide = "paramSoloSide";
inline constexpr const char* oversampling = "paramOversampling";
inline constexpr const char* offlineQuality = "paramOfflineQuality";
inline constexpr const char* ghostCurves = "paramGhostCurves";
inline constexpr const char* spectrumAnalysers = "paramSpectrumAnalysers";
inline constexpr const char* mode = "paramMode";
// The high pass on what each compressor's detector hears; added after the others, so every earlier
// parameter keeps its index.
inline constexpr const char* midCompressorHighPass = "paramMidCompressorHighPass";
inline constexpr const char* sideCompressorHighPass = "paramSideCompressorHighPass";
inline constexpr const char* compressorHighPasses[2] = { midCompressorHighPass, sideCompressorHighPass };

// Working settings rather than sound: presets neither store nor change them.
inline constexpr const char* leftOutOfPresets[] = { bypassGlobal, oversampling, offlineQuality, ghostCurves,
                                                    spectrumAnalysers };

inline constexpr const char* prefix = "param";
inline constexpr const char* midEQPrefix = "paramMidEQ";
inline constexpr const char* sideEQPrefix = "paramSideEQ";
inline constexpr const char* midCompressorPrefix = "paramMidCompressor";
inline constexpr const char* sideCompressorPrefix = "paramSideCompressor";

// The five parameters of an EQ band, in creation order.
enum BandField
{
    bandType = 0,
    bandFreq,
    bandQ,
    bandGain,
    bandBypass,
    numBandFields
};

inline constexpr const char* bandFieldSuffixes[numBandFields] = { "Type", "Freq", "Q", "Gain", "Bypass" };

// The seven parameters of a compressor, in creation order.
enum CompressorField
{
    compressorThreshold = 0,
    compressorRatio,
    compressorAttack,
    compressorRelease,
    compressorKnee,
    compressorMakeup,
    compressorMix,
    numCompressorFields
};

inline constexpr const char* compressorFieldSuffixes[numCompressorFields] = { "Threshold", "Ratio", "Attack",
                                                                              "Release",   "Knee",  "Makeup",
                                                                              "Mix" };

// Channel words of the identifiers: channel 0 is always "Mid" and channel 1 "Side", whatever the mode.
inline constexpr const char* channelWords[2] = { "Mid", "Side" };

// "param" + band record name + field, e.g. "paramMidEQBand1Freq".
inline juce::String band (const juce::String& bandRecordName, int field)
{
    return juce::String (prefix) + bandRecordName + bandFieldSuffixes[field];
}

// "param" + "Mid"/"Side" + "Compressor" + field, e.g. "paramSideCompressorRatio".
inline juce::String compressor (int channel, int field)
{
    return juce::String (prefix) + channelWords[channel] + "Compressor" + compressorFieldSuffixes[field];
}

// Whether a parameter is one of the working settings, which neither presets nor the A/B slots hold.
inline bool isLeftOutOfPresets (const juce::String& id)
{
    for (auto* setting : leftOutOfPresets)
        if (id == setting)
            return true;

    return false;
}
} // namespace ParameterIds
