#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short stereo test signal for trying out presets: four bars of drums at 120 bpm (kick, snare,
// hi-hats) under a sustained chord (A minor 7, then F major 7), with the hats and the chord's
// voices spread across the stereo field so that both Mid and Side have something to do. The same
// every time (the noise has a fixed seed); peaks at -3 dBFS.
namespace DemoSignal
{
inline constexpr double sampleRate = 48000.0;
inline constexpr double lengthSeconds = 8.0;
inline constexpr int bitsPerSample = 24;

juce::AudioBuffer<float> make();
} // namespace DemoSignal
