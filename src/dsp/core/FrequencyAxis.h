#pragma once

#include <algorithm>
#include <cmath>

// The logarithmic 20 Hz - 20 kHz axis shared by the EQ frequency parameters, their texts and the
// response display. A position of 0 is 20 Hz, 1 is 20 kHz. Both ways stop at the ends of the axis,
// as a band's frequency does: a frequency below 20 Hz (0 Hz, a negative one, a NaN from a host)
// is position 0, not the logarithm's minus infinity or NaN, and one above 20 kHz is position 1.
namespace FrequencyAxis
{
inline constexpr double minFrequency = 20.0;
inline constexpr double maxFrequency = 20000.0;

inline double logMinFrequency() { return std::log (minFrequency); }
inline double logMaxFrequency() { return std::log (maxFrequency); }

inline double positionToFrequency (double position)
{
    // Written so that a NaN lands on the low end too.
    const auto onAxis = position > 0.0 ? std::min (position, 1.0) : 0.0;
    return std::exp (logMinFrequency() + onAxis * (logMaxFrequency() - logMinFrequency()));
}

inline double frequencyToPosition (double frequency)
{
    const auto onAxis = frequency > minFrequency ? std::min (frequency, maxFrequency) : minFrequency;
    return (std::log (onAxis) - logMinFrequency()) / (logMaxFrequency() - logMinFrequency());
}
} // namespace FrequencyAxis
