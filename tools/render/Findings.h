#pragma once

#include <juce_core/juce_core.h>

// What a render found wrong with the audio, beyond failing: positions are sample indexes of the
// input (and output, which lines up with it), -1 when there is none.
struct Findings
{
    juce::int64 nonFiniteSamples = 0; // NaN or infinite samples of the input, all channels counted
    juce::int64 firstNonFiniteSample = -1;
    int firstNonFiniteChannel = -1;    // 0-based
    juce::int64 mutedBlocks = 0;       // blocks the processor silenced after non-finite audio
    juce::int64 firstMutedSample = -1; // where the first of them lands in the output

    juce::int64 samplesWritten = 0; // all channels counted
    juce::int64 clippedSamples = 0; // beyond full scale, clipped by an integer output file
    double peak = 0.0;              // linear: the rendered audio's, before the file's clipping
};
