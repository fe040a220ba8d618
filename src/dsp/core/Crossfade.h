#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A switch's click-free crossfade: 25 ms linear from 0 (the processed signal) to 1 (the dry
// signal, or for a solo gain the channel heard), one step per sample.
using Crossfade = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

namespace Crossfades
{
inline constexpr double seconds = 0.025;

inline void prepare (Crossfade& crossfade, double sampleRate)
{
    crossfade.reset ((int)std::floor (seconds * sampleRate));
}

inline float target (bool switchedOn) noexcept { return switchedOn ? 1.0f : 0.0f; }

// Moving, or resting anywhere but at 0: the dry side has to be there.
inline bool isEngaged (const Crossfade& crossfade) noexcept
{
    return crossfade.isSmoothing() || crossfade.getCurrentValue() != 0.0f;
}

// The crossfade's value for each of n samples into values; false (and values untouched) when it
// stands still, at its current value.
inline bool ramp (Crossfade& crossfade, float* values, int n) noexcept
{
    if (!crossfade.isSmoothing())
        return false;

    for (int i = 0; i < n; ++i)
        values[i] = crossfade.getNextValue();
    return true;
}

// The one sample of a crossfade: dry when the ramp is at 1, wet at 0.
inline float blend (float ramp, float dry, float wet) noexcept { return ramp * dry + (1.0f - ramp) * wet; }
} // namespace Crossfades
