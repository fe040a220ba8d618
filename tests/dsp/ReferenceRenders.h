#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <utility>
#include <vector>

// Renders of the whole strip for a fixed set of cases, set up as a host sets the plug-in's
// parameters (StripParameters).
// The renders of one version are kept as a fixture (tools/reference-renders writes them), so a
// later change that must not alter the sound is checked against them sample for sample.
namespace ReferenceRenders
{
struct Change
{
    int atSample; // applied at this sample: a block that would run past it ends there, as a host
                  // with sample-accurate automation cuts it
    juce::String id;
    float value;
};

struct Case
{
    const char* name;
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    std::vector<int> blockSizes = { 512 }; // repeated to the end of the render
    int length = 4096;
    float inputLevel = 0.5f;
    bool mono = false;
    std::vector<std::pair<juce::String, float>> settings = {}; // before preparation
    std::vector<Change> changes = {};
    int silentFrom = -1; // the input is silent from this sample on, so that tails ring out
};

const std::vector<Case>& cases();

// The input every case starts from: noise and tones, different on the two channels.
juce::AudioBuffer<float> input (const Case&);

// The case's output, rendered by a new strip.
juce::AudioBuffer<float> render (const Case&);
// The same with other block sizes (repeated to the end of the render).
juce::AudioBuffer<float> render (const Case&, const std::vector<int>& blockSizes);

// The case's blocks: buffer (the input) processed in place in the given sizes, cut where a setting
// changes, with each change set before the block it starts.
void renderWith (const Case&, const std::vector<int>& blockSizes, juce::AudioBuffer<float>& buffer,
                 const std::function<void (const juce::String&, float)>& set,
                 const std::function<void (juce::AudioBuffer<float>&)>& process);

// The fixture: one 24-bit FLAC file per case, scaled by a power of two so that it fits, and a list
// of the scales.
juce::File fixtureFolder();
bool writeFixture (const Case&, const juce::AudioBuffer<float>& output, const juce::File& folder, juce::String& scales);
// Empty when the fixture has no render for the case.
juce::AudioBuffer<float> readFixture (const Case&, const juce::File& folder);
} // namespace ReferenceRenders
