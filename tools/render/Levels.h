#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// What the renderer's report says about a file: its sample peak, its true peak (the peak between
// samples, as a converter would reconstruct it) and its integrated loudness after EBU R128, all as
// Debian's libebur128 measures them.
namespace Levels
{
struct Measurement
{
    double samplePeak = 0.0; // linear, largest over the channels
    double truePeak = 0.0;   // linear, largest over the channels
    double loudness = 0.0;   // LUFS; minus infinity for silence or audio too short to gate
};

// Reads the whole file through the reader from its first sample.
juce::Result measure (juce::AudioFormatReader& reader, Measurement& result);

// "-1.2", or "-inf" for silence; "+1.2" with withSign above 0 dB.
juce::String decibelText (double linear, bool withSign = false);
juce::String loudnessText (double lufs);
} // namespace Levels
