#pragma once

// Names and values of the state tree and its properties that are not parameters.
namespace StateProperties
{
inline constexpr const char* stateType = "MoxDuovex";

inline constexpr const char* presetName = "presetName";
inline constexpr const char* presetPath = "presetPath";
inline constexpr const char* activePanel = "activePanel";
inline constexpr const char* knobsLinked = "knobsLinked";

inline constexpr const char* initPresetName = "Init";

inline constexpr const char* panelMidEQ = "midEQ";
inline constexpr const char* panelSideEQ = "sideEQ";
inline constexpr const char* panelCompressors = "compressors";

inline constexpr const char* linked = "linked";
inline constexpr const char* unlinked = "unlinked";
} // namespace StateProperties
