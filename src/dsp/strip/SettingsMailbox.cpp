/*
 * Holds every setting the strip can be given in atomics that any thread writes and the audio
 * thread reads, and builds a StripSettings snapshot on request. Gliding settings go through glide,
 * which bumps version after the store. Compressor dynamics go both to a SnapshotExchange for the
 * audio thread and to plain atomics for read(). read() loads each value on its own, so it can mix
 * values from before and after a concurrent setter.
 */
#include "dsp/strip/SettingsMailbox.h"

#include "dsp/core/FrequencyAxis.h"

SettingsMailbox::SettingsMailbox() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        // Defaults: mix at 100 percent, solo gains heard, and dynamics at 0 dB threshold, ratio 1,
        // 10 ms attack, 100 ms release and no knee.
        mix[(size_t)c].store (100.0f);
        soloGain[(size_t)c].store (1.0f);
        setCompressorDynamics (c, 0.0f, 1.0f, 10.0f, 100.0f, 0.0f);
    }
}

void SettingsMailbox::setEqBandType (int channel, int band, EqBands::Type type) noexcept
{
    // Not a glide, but taken up at a control tick with the others.
    bands[(size_t)channel][(size_t)band].type.store (EqBands::indexOf (type), std::memory_order_relaxed);
    // The release on the bump after the relaxed store lets a tick that acquires the new version
    // also see the new type.
    version.fetch_add (1, std::memory_order_release);
}

void SettingsMailbox::setCompressorDynamics (int channel, float thresholdDb, float ratio, float attackMs,
                                             float releaseMs, float kneeWidthDb) noexcept
{
    dynamicsSets[(size_t)channel].publish ({ thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb });
    // The copy for read() is stored field by field, so a reader can see half a set; only the
    // exchange delivers the set whole.
    const float values[] = { thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb };
    for (size_t i = 0; i < dynamicsAsSet[(size_t)channel].size(); ++i)
        dynamicsAsSet[(size_t)channel][i].store (values[i], std::memory_order_relaxed);
}

void SettingsMailbox::setSoloed (bool channel0, bool channel1) noexcept
{
    const auto targets = soloGainTargets (channel0, channel1);
    soloGain[0].store (targets.first, std::memory_order_relaxed);
    soloGain[1].store (targets.second, std::memory_order_relaxed);
}

std::pair<float, float> SettingsMailbox::soloGainTargets (bool channel0Soloed, bool channel1Soloed) noexcept
{
    // Examples: (true, false) gives (1, 0), (false, false) gives (1, 1), and (true, true) gives
    // (1, 1).
    return { channel0Soloed || !channel1Soloed ? 1.0f : 0.0f, channel1Soloed || !channel0Soloed ? 1.0f : 0.0f };
}

StripSettings SettingsMailbox::read() const noexcept
{
    StripSettings settings;
    settings.midSide = isMidSide();
    for (int c = 0; c < 2; ++c)
    {
        const auto i = (size_t)c;
        settings.inputGainDb[i] = inputGainDb (c);
        settings.makeupGainDb[i] = makeupGainDb (c);
        settings.mixPercent[i] = mixPercent (c);
        settings.outputGainDb[i] = outputGainDb (c);
        settings.midSidePanPercent[i] = midSidePanPercent (c);
        settings.driveAmount[i] = driveAmount (c);

        for (int b = 0; b < bandsPerChannel; ++b)
        {
            const auto j = (size_t)b;
            settings.bandType[i][j] = bandType (c, b);
            // The band is stored as a position on the axis and turned into hertz only here.
            settings.bandFrequencyHz[i][j] = (float)FrequencyAxis::positionToFrequency ((double)bandPosition (c, b));
            settings.bandQ[i][j] = bandQ (c, b);
            settings.bandGainDb[i][j] = bandGainDb (c, b);
            settings.bandBypassed[i][j] = isBandBypassed (c, b);
        }

        const auto& d = dynamicsAsSet[i];
        // The order threshold, ratio, attack, release, knee matches values[] in
        // setCompressorDynamics.
        settings.compressorDynamics[i] = { get (d[0]), get (d[1]), get (d[2]), get (d[3]), get (d[4]) };
        settings.detectorHighPassHz[i] = detectorHighPassHz (c);
        settings.eqBypass[i] = eqBypassTarget (c);
        settings.compressorBypass[i] = compressorBypassTarget (c);
        settings.channelBypass[i] = channelBypassTarget (c);
        settings.soloGain[i] = soloGainTarget (c);
    }

    settings.leftInputPanPercent = leftInputPanPercent();
    settings.rightInputPanPercent = rightInputPanPercent();
    settings.globalBypass = globalBypassTarget();
    settings.oversamplingFactor = oversamplingFactor();
    return settings;
}
