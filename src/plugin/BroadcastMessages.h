#pragma once

// The texts the processor sends through its action broadcaster. Receivers compare them exactly.
namespace BroadcastMessages
{
inline constexpr const char* midEQParameterChanged = "MidEQParameterChanged";
inline constexpr const char* sideEQParameterChanged = "SideEQParameterChanged";
inline constexpr const char* midCompressorParameterChanged = "MidCompressorParameterChanged";
inline constexpr const char* sideCompressorParameterChanged = "SideCompressorParameterChanged";
inline constexpr const char* ghostCurvesToggled = "GhostCurvesToggled";
inline constexpr const char* spectrumAnalysersToggled = "SpectrumAnalysersToggled";
inline constexpr const char* modeChanged = "ModeChanged";
inline constexpr const char* sampleRateChanged = "SampleRateChanged";
inline constexpr const char* stateInformationSet = "StateInformationSet";
inline constexpr const char* presetSaved = "PresetSaved";
inline constexpr const char* presetLoaded = "PresetLoaded";

// Every message above, for code that handles them all alike.
inline constexpr const char* all[] = {
    midEQParameterChanged,
    sideEQParameterChanged,
    midCompressorParameterChanged,
    sideCompressorParameterChanged,
    ghostCurvesToggled,
    spectrumAnalysersToggled,
    modeChanged,
    sampleRateChanged,
    stateInformationSet,
    presetSaved,
    presetLoaded,
};
} // namespace BroadcastMessages
