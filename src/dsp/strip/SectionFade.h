#pragma once

#include "dsp/core/Crossfade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A section's bypass crossfades (the EQ's or the compressor's) over a stretch of both channels.
// Around the section's run: begin() says how much of each channel the section has to run on (all
// of it; none while bypassed at rest; while the fade moves, up to the last sample it leaves some
// of the section in) and keeps a dry copy of a moving channel, which end() blends back in.
class SectionFade
{
public:
    struct Stretch
    {
        float* channels[2] = {};
        const float* ramps[2] = {};
        bool moving[2] = {};
        int lengths[2] = {};
    };

    // Not concurrent with the others.
    void prepare (double sampleRate, int maximumBlockSize);
    void setTargets (float channel0, float channel1) noexcept;
    void jumpToTargets (float channel0, float channel1) noexcept;

    // channel1 null on a mono bus, when its fade still keeps time.
    Stretch begin (float* channel0, float* channel1, int n) noexcept;
    void end (const Stretch&) noexcept;

private:
    std::array<Crossfade, 2> fades;
    juce::AudioBuffer<float> ramps, dry;
};
