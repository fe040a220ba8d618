#include "dsp/Compressor.h"

#include <juce_core/juce_core.h>

#include <cmath>

Compressor::Compressor() = default;

Compressor::Settings Compressor::sanitised (Settings settings) noexcept
{
    // Out-of-range values would otherwise divide by zero in the gain computer or knee.
    settings.thresholdDb = juce::jmin (settings.thresholdDb, 0.0f);
    settings.ratio = juce::jmax (settings.ratio, 1.0f);
    settings.kneeWidthDb = juce::jmax (settings.kneeWidthDb, 0.0f);
    return settings;
}

void Compressor::prepare (double newSampleRate, float thresholdDb, float ratio, float attackMs, float releaseMs,
                          float kneeWidthDb, float newMakeupGain, float newMix) noexcept
{
    sampleRate = newSampleRate;
    detector.prepare (sampleRate);

    publishedSettings.publish (
        sanitised ({ thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb, newMakeupGain, newMix }));

    // The audio thread is not running, so this thread may take the reader's part here.
    makeupGainSetForNextSample = false;
    mixSetForNextSample = false;
    publishedSettings.update();
    applyNewSettings();
    detector.reset();
}

void Compressor::setParameters (float thresholdDb, float ratio, float attackMs, float releaseMs, float kneeWidthDb,
                                float newMakeupGain, float newMix) noexcept
{
    publishedSettings.publish (
        sanitised ({ thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb, newMakeupGain, newMix }));
}

void Compressor::setMakeupGain (float newMakeupGain) noexcept
{
    makeupGain = newMakeupGain;
    makeupGainSetForNextSample = true;
}

void Compressor::setMix (float newMix) noexcept
{
    mix = newMix;
    mixSetForNextSample = true;
}

void Compressor::applyNewSettings() noexcept
{
    const auto& settings = publishedSettings.current();

    detector.setAttackTime (settings.attackMs);
    detector.setReleaseTime (settings.releaseMs);

    if (!makeupGainSetForNextSample)
        makeupGain = settings.makeupGain;

    if (!mixSetForNextSample)
        mix = settings.mix;
}

float Compressor::computeGainDb (float levelDb, float thresholdDb, float ratio, float kneeWidthDb) noexcept
{
    const double slope = 1.0 - 1.0 / ratio;
    const double overshoot = (double)levelDb - thresholdDb;
    const double halfKnee = kneeWidthDb * 0.5;

    if (overshoot <= -halfKnee)
        return 0.0f;

    // Inside the knee the curve is the parabola that joins the 1:1 line below it to the ratio
    // line above it with matching slopes, so the static curve is smooth and never falls as the
    // level rises, whatever the ratio.
    if (overshoot < halfKnee)
    {
        const auto intoKnee = overshoot + halfKnee;
        return static_cast<float> (-slope * intoKnee * intoKnee / (2.0 * kneeWidthDb));
    }

    return static_cast<float> (-overshoot * slope);
}

void Compressor::processSample (float& sample) noexcept
{
    if (publishedSettings.update())
        applyNewSettings();

    makeupGainSetForNextSample = false;
    mixSetForNextSample = false;

    const auto& settings = publishedSettings.current();
    const float levelDb = detector.processSample (sample);
    const float gainDb = computeGainDb (levelDb, settings.thresholdDb, settings.ratio, settings.kneeWidthDb);
    // Below the threshold there is nothing to reduce, and 10^0 needs no power function.
    const float gain = gainDb == 0.0f ? 1.0f : std::pow (10.0f, gainDb / 20.0f);

    sample = (1.0f - mix) * sample + mix * sample * gain * makeupGain;

    detectorLevel.store (levelDb, std::memory_order_relaxed);
    gainReduction.store (gain, std::memory_order_relaxed);
}
