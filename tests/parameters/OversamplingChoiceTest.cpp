/*
 * Checks chooseOversamplingFactor against a table of cases. The choice index, rounded to the
 * nearest whole index, picks a factor of 1, 2, 4, 8 or 16. The table also shows that an offline
 * quality of 1 gives 16 when the host reports non-realtime processing, whatever the choice.
 */
#include "parameters/OversamplingChoice.h"

#include <gtest/gtest.h>

TEST (OversamplingChoice, FactorForTheChoiceTheOfflineQualityAndTheHostsOfflineFlag)
{
    struct Case
    {
        float oversampling, offlineQuality;
        bool nonRealtime;
        int expected;
    };

    // Some cases trace the edges. 3.51 rounds to index 4 and gives 16. With an offline quality of
    // 0.5 and non-realtime set, the choice of 2 still gives 4, so 0.5 does not count as the
    // offline setting.
    const Case cases[] = {
        { 0.0f, 0.0f, false, 1 },
        { 1.0f, 0.0f, false, 2 },
        { 2.0f, 0.0f, false, 4 },
        { 3.0f, 0.0f, false, 8 },
        { 4.0f, 0.0f, false, 16 },
        { 4.0f, 0.0f, true, 16 },
        { 4.0f, 1.0f, false, 16 },
        { 1.0f, 1.0f, true, 16 },
        { 1.0f, 1.0f, false, 2 },
        { 0.0f, 1.0f, true, 16 },
        { 3.0f, 0.0f, true, 8 },
        { 0.0f, 0.0f, true, 1 },
        // Raw values between the choice indexes round to the nearer index.
        { 0.49f, 0.0f, false, 1 },
        { 0.51f, 0.0f, false, 2 },
        { 3.51f, 0.0f, false, 16 },
        { 2.0f, 0.5f, true, 4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chooseOversamplingFactor (c.oversampling, c.offlineQuality, c.nonRealtime), c.expected)
            << "oversampling " << c.oversampling << ", offline quality " << c.offlineQuality << ", non-realtime "
            << c.nonRealtime;
}
