#include "dsp/core/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The axis from 20 Hz to 20 kHz, both ways, and what lies off it: a host or a caller may hand over
// 0 Hz, a negative frequency, a NaN or a position outside 0-1, and gets the nearer end of the
// axis, never the logarithm's minus infinity or a NaN.
TEST (FrequencyAxis, MapsTheAxisBothWaysAndStopsAtItsEnds)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        double position, frequency;
    };
    const Case onTheAxis[] = { { 0.0, 20.0 }, { 0.5, 632.4555320336759 }, { 1.0, 20000.0 }, { 0.1, 39.90524 } };
    for (const auto& c : onTheAxis)
    {
        EXPECT_NEAR (FrequencyAxis::positionToFrequency (c.position), c.frequency, 1.0e-4 * c.frequency) << c.position;
        EXPECT_NEAR (FrequencyAxis::frequencyToPosition (c.frequency), c.position, 1.0e-6) << c.frequency;
    }

    for (const double below : { 19.999, 0.0, -5.0, -infinity, nan })
        EXPECT_EQ (FrequencyAxis::frequencyToPosition (below), 0.0) << below;
    for (const double above : { 20000.001, 96000.0, infinity })
        EXPECT_EQ (FrequencyAxis::frequencyToPosition (above), 1.0) << above;

    for (const double before : { -0.001, -3.0, -infinity, nan })
        EXPECT_EQ (FrequencyAxis::positionToFrequency (before), FrequencyAxis::positionToFrequency (0.0)) << before;
    for (const double after : { 1.001, 7.0, infinity })
        EXPECT_EQ (FrequencyAxis::positionToFrequency (after), FrequencyAxis::positionToFrequency (1.0)) << after;
}
