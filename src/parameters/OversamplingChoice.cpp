/*
 * Maps the raw choice index to a factor by thresholds halfway between indexes: 0→1, 1→2, 2→4, 3→8,
 * 4→16. Offline quality forces 16 only when the host renders non-realtime.
 */
#include "parameters/OversamplingChoice.h"

int chooseOversamplingFactor (float oversamplingValue, float offlineQualityValue, bool nonRealtime) noexcept
{
    if (oversamplingValue > 3.5f)
        return 16;

    if (nonRealtime && offlineQualityValue > 0.5f)
        return 16;

    if (oversamplingValue > 2.5f)
        return 8;

    if (oversamplingValue > 1.5f)
        return 4;

    if (oversamplingValue > 0.5f)
        return 2;

    return 1;
}
