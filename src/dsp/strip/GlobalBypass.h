#pragma once

#include "dsp/core/Crossfade.h"
#include "dsp/core/SampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The whole strip's bypass: a crossfade to the input, delayed as long as the processed signal
// comes out late, so that nothing combs or jumps ahead. The input goes into the delay line always,
// so its history is there when the bypass starts; it is read out only while the bypass is engaged
// or fading.
class GlobalBypass
{
public:
    // Not concurrent with the others.
    void prepare (double sampleRate, int maximumLatency, int maximumBlockSize);
    void setTarget (float target) noexcept { fade.setTargetValue (target); }
    void jumpToTarget (float target) noexcept { fade.setCurrentAndTargetValue (target); }

    // Per portion, before the processing: the input (channel1 null on a mono bus), and how late
    // the processed signal comes out.
    void takeInput (const float* channel0, const float* channel1, int n, int latency) noexcept;
    // After the processing: the crossfade between it and the delayed input.
    void blend (float* channel0, float* channel1, int n) noexcept;

    Crossfade getFade() const noexcept { return fade; }
    void setFade (const Crossfade& newFade) noexcept { fade = newFade; }

    // For the guard: the delayed input of the portion, and the history still to come out with
    // samples that are not finite as silence.
    float* getDelayedInput (int channel) noexcept { return dry.getWritePointer (channel); }
    void replaceNonFiniteHistory() noexcept { delay.replaceNonFinite(); }

private:
    Crossfade fade;
    SampleDelay delay;
    juce::AudioBuffer<float> dry;
    bool inUse = false;
};
