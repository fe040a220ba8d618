#pragma once

// The oversampling factor (1, 2, 4, 8 or 16) for the raw "paramOversampling" choice index, the raw
// "paramOfflineQuality" switch and the host's offline flag. Offline quality only ever raises the
// factor, and only while the host renders offline.
int chooseOversamplingFactor (float oversamplingValue, float offlineQualityValue, bool nonRealtime) noexcept;
