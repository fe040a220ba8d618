#include "dsp/Compressor.h"

#include "dsp/SimdSupport.h"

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
    // A little below the knee's start, so rounding can never put a level the gain computer would
    // reduce under it.
    kneeStartEnvelope = (float)std::pow (10.0, (settings.thresholdDb - settings.kneeWidthDb * 0.5 - 0.001) / 20.0);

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

void Compressor::takeNewSettings() noexcept
{
    if (publishedSettings.update())
        applyNewSettings();

    makeupGainSetForNextSample = false;
    mixSetForNextSample = false;
}

void Compressor::processPair (Compressor& first, float* channel0, Compressor& second, float* channel1, int numSamples,
                              const float (&makeupGains)[2], const float (&mixes)[2], const bool (&running)[2],
                              float* envelopes) noexcept
{
    if (numSamples <= 0)
        return;

    Compressor* const compressors[2] = { &first, &second };
    float* const channels[2] = { channel0, channel1 };
    float* const envelopesOf[2] = { envelopes, envelopes + numSamples };

    for (int c = 0; c < 2; ++c)
        if (running[c])
            compressors[c]->takeNewSettings();

    if (running[0] && running[1])
        EnvelopeDetector::processEnvelopes (first.detector, channel0, envelopesOf[0], second.detector, channel1,
                                            envelopesOf[1], numSamples);
    else
        for (int c = 0; c < 2; ++c)
            if (running[c])
                compressors[c]->detector.processEnvelopes (channels[c], envelopesOf[c], numSamples);

    for (int c = 0; c < 2; ++c)
        if (running[c])
            compressors[c]->applyGains (channels[c], envelopesOf[c], numSamples, makeupGains[c], mixes[c]);
}

void Compressor::applyGains (float* samples, const float* envelopes, int numSamples, float makeupFactor,
                             float mixAmount) noexcept
{
    using SimdSupport::Lanes;
    constexpr auto width = (int)Lanes::size();
    const auto& settings = publishedSettings.current();

    // The gain computer of computeGainDb, lane by lane.
    const auto threshold = Lanes::expand (settings.thresholdDb);
    const auto slope = Lanes::expand (1.0f - 1.0f / settings.ratio);
    const auto halfKnee = Lanes::expand (settings.kneeWidthDb * 0.5f);
    const auto twiceKnee = Lanes::expand (juce::jmax (settings.kneeWidthDb, 1.0e-6f) * 2.0f);
    const auto kneeStart = Lanes::expand (kneeStartEnvelope);
    const auto zero = Lanes::expand (0.0f), one = Lanes::expand (1.0f);
    const auto dry = Lanes::expand (1.0f - mixAmount), wet = Lanes::expand (mixAmount);
    const auto makeup = Lanes::expand (makeupFactor);
    const auto noReduction = juce::dsp::SIMDRegister<uint32_t>::expand (0);

    int i = 0;
    for (; i + width <= numSamples; i += width)
    {
        const auto envelope = SimdSupport::load (envelopes + i);
        auto gain = one;

        if (!(Lanes::greaterThan (envelope, kneeStart) == noReduction))
        {
            // 20 log10 (envelope) = log2 (envelope) 20 log10 (2); silence reads the floor.
            const auto level =
                SimdSupport::select (Lanes::equal (envelope, zero), Lanes::expand (EnvelopeDetector::levelFloorDb),
                                     SimdSupport::log2 (envelope) * 6.02059991f);
            const auto overshoot = level - threshold;
            const auto intoKnee = overshoot + halfKnee;
            const auto inKnee = SimdSupport::divide (Lanes::expand (0.0f) - slope * intoKnee * intoKnee, twiceKnee);
            const auto aboveKnee = Lanes::expand (0.0f) - overshoot * slope;
            auto gainDb = SimdSupport::select (Lanes::lessThan (overshoot, halfKnee), inKnee, aboveKnee);
            gainDb = gainDb & Lanes::greaterThan (overshoot, zero - halfKnee);
            // 10^(dB / 20) = 2^(dB log2 (10) / 20).
            gain = SimdSupport::select (Lanes::equal (gainDb, zero), one, SimdSupport::exp2 (gainDb * 0.166096404f));
        }

        const auto x = SimdSupport::load (samples + i);
        SimdSupport::store (dry * x + wet * x * gain * makeup, samples + i);
    }

    for (; i < numSamples; ++i)
    {
        const auto gainDb = envelopes[i] > kneeStartEnvelope
                                ? computeGainDb (EnvelopeDetector::levelOf (envelopes[i]), settings.thresholdDb,
                                                 settings.ratio, settings.kneeWidthDb)
                                : 0.0f;
        const auto gain = gainDb == 0.0f ? 1.0f : std::pow (10.0f, gainDb / 20.0f);
        samples[i] = (1.0f - mixAmount) * samples[i] + mixAmount * samples[i] * gain * makeupFactor;
    }

    // What the meters show: the last sample's level and gain.
    const auto lastLevel = EnvelopeDetector::levelOf (envelopes[numSamples - 1]);
    const auto lastGainDb = computeGainDb (lastLevel, settings.thresholdDb, settings.ratio, settings.kneeWidthDb);
    detectorLevel.store (lastLevel, std::memory_order_relaxed);
    gainReduction.store (lastGainDb == 0.0f ? 1.0f : std::pow (10.0f, lastGainDb / 20.0f), std::memory_order_relaxed);
}
