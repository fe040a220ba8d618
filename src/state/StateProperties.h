#pragma once

// Names and values of the state tree and its properties that are not parameters.
namespace StateProperties
{
inline constexpr const char* stateType = "MoxDuovex";

inline constexpr const char* presetName = "presetName";
inline constexpr const char* presetPath = "presetPath";
inline constexpr const char* activePanel = "activePanel";
inline constexpr const char* knobsLinked = "knobsLinked";

// Marks a state chunk made to be a preset (the LV2 presets): restoring it loads it as a preset,
// keeping the working settings, the open page and the link state. It never stays in the tree.
inline constexpr const char* stateKind = "stateKind";
inline constexpr const char* presetStateKind = "preset";

inline constexpr const char* initPresetName = "Init";

inline constexpr const char* panelMidEQ = "midEQ";
inline constexpr const char* panelSideEQ = "sideEQ";
inline constexpr const char* panelCompressors = "compressors";

inline constexpr const char* linked = "linked";
inline constexpr const char* unlinked = "unlinked";
} // namespace StateProperties
