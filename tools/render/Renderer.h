#pragma once

#include "AudioFiles.h"
#include "Findings.h"
#include "plugin/MoxduovexAudioProcessor.h"

#include <functional>

// Offline rendering of a whole file through the processor, done the way a host bounces a track.
namespace Renderer
{
// What a host does before the first block of an offline render: a bus layout that matches the
// file (mono or stereo), the non-realtime flag (so "Offline Oversampling Quality" applies), the
// rate and block size, then prepareToPlay. Parameters set before this take effect at once,
// without gliding, because preparing jumps every smoother to its target.
juce::Result prepare (MoxduovexAudioProcessor& processor, double sampleRate, int numChannels, int blockSize);

struct Settings
{
    int blockSize = 512;
    juce::int64 tailSamples = 0; // rendered after the end of the input
};

// Streams the reader's audio through the prepared processor into the writer, in blocks of the
// prepared size. The processor delays its output by the latency it reports; the input is followed
// by that much silence and the first that many output samples are dropped, so the output lines up
// with the input sample for sample and ends with the input's last sample (plus the tail).
// progress gets the fraction written, now and then; findings get what was wrong with the audio,
// the writer's clipping included.
juce::Result run (MoxduovexAudioProcessor& processor, juce::AudioFormatReader& reader, AudioFiles::Writer& writer,
                  const Settings& settings, const std::function<void (double)>& progress, Findings& findings);
} // namespace Renderer
