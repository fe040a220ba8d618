#pragma once

#include <cmath>

// The logarithmic 20 Hz - 20 kHz axis shared by the EQ frequency parameters, their texts and the
// response display. A position of 0 is 20 Hz, 1 is 20 kHz.
namespace FrequencyAxis
{
inline constexpr double minFrequency = 20.0;
inline constexpr double maxFrequency = 20000.0;

inline double logMinFrequency() { return std::log (minFrequency); }
inline double logMaxFrequency() { return std::log (maxFrequency); }

inline double positionToFrequency (double position)
{
    return std::exp (logMinFrequency() + position * (logMaxFrequency() - logMinFrequency()));
}

inline double frequencyToPosition (double frequency)
{
    return (std::log (frequency) - logMinFrequency()) / (logMaxFrequency() - logMinFrequency());
}
} // namespace FrequencyAxis
