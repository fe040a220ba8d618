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
                              float* scratch) noexcept
{
    if (numSamples <= 0 || (!running[0] && !running[1]))
        return;

    Compressor* const compressors[2] = { &first, &second };
    for (int c = 0; c < 2; ++c)
        if (running[c])
            compressors[c]->takeNewSettings();

    // Both lanes always run; a channel that does not run reads the other's samples, writes
    // nowhere that matters, and keeps its detector as it was.
    float* const discard = scratch + 2 * numSamples;
    const float* const inputs[2] = { running[0] ? channel0 : channel1, running[1] ? channel1 : channel0 };
    float* const outputs[2] = { running[0] ? channel0 : discard, running[1] ? channel1 : discard };
    const float envelopesBefore[2] = { first.detector.getEnvelope(), second.detector.getEnvelope() };

    // The detectors side by side, their envelopes interleaved: sample i of channel c at 2 i + c.
    EnvelopeDetector::processEnvelopes (first.detector, inputs[0], second.detector, inputs[1], scratch, numSamples);
    for (int c = 0; c < 2; ++c)
        if (!running[c])
            compressors[c]->detector.setEnvelope (envelopesBefore[c]);

    applyGains (first, second, inputs, outputs, scratch, numSamples, makeupGains, mixes);

    // What the meters show: the last sample's level and gain.
    for (int c = 0; c < 2; ++c)
    {
        if (!running[c])
            continue;
        auto& compressor = *compressors[c];
        const auto& settings = compressor.publishedSettings.current();
        const auto lastLevel = EnvelopeDetector::levelOf (scratch[2 * (numSamples - 1) + c]);
        const auto lastGainDb = computeGainDb (lastLevel, settings.thresholdDb, settings.ratio, settings.kneeWidthDb);
        compressor.detectorLevel.store (lastLevel, std::memory_order_relaxed);
        compressor.gainReduction.store (lastGainDb == 0.0f ? 1.0f : std::pow (10.0f, lastGainDb / 20.0f),
                                        std::memory_order_relaxed);
    }
}

float Compressor::gainFor (float envelope, float makeupFactor, float mixAmount, float sample) const noexcept
{
    const auto& settings = publishedSettings.current();
    const auto gainDb = envelope > kneeStartEnvelope
                            ? computeGainDb (EnvelopeDetector::levelOf (envelope), settings.thresholdDb, settings.ratio,
                                             settings.kneeWidthDb)
                            : 0.0f;
    const auto gain = gainDb == 0.0f ? 1.0f : std::pow (10.0f, gainDb / 20.0f);
    return (1.0f - mixAmount) * sample + mixAmount * sample * gain * makeupFactor;
}

void Compressor::applyGains (const Compressor& first, const Compressor& second, const float* const (&inputs)[2],
                             float* const (&outputs)[2], const float* envelopes, int numSamples,
                             const float (&makeupGains)[2], const float (&mixes)[2]) noexcept
{
    int i = 0;

#if MOXDUOVEX_SSE_REGISTERS
    // Two frames per register, the lanes alternating between the channels: [0, 1, 0, 1].
    const auto& a = first.publishedSettings.current();
    const auto& b = second.publishedSettings.current();
    const auto lanes = [] (float forFirst, float forSecond)
    { return _mm_setr_ps (forFirst, forSecond, forFirst, forSecond); };

    // The gain computer of computeGainDb, lane by lane.
    const auto threshold = lanes (a.thresholdDb, b.thresholdDb);
    const auto slope = lanes (1.0f - 1.0f / a.ratio, 1.0f - 1.0f / b.ratio);
    const auto halfKnee = lanes (a.kneeWidthDb * 0.5f, b.kneeWidthDb * 0.5f);
    const auto minusHalfKnee = _mm_sub_ps (_mm_setzero_ps(), halfKnee);
    const auto overTwiceKnee =
        lanes (0.5f / juce::jmax (a.kneeWidthDb, 1.0e-6f), 0.5f / juce::jmax (b.kneeWidthDb, 1.0e-6f));
    const auto kneeStart = lanes (first.kneeStartEnvelope, second.kneeStartEnvelope);
    const auto dry = lanes (1.0f - mixes[0], 1.0f - mixes[1]);
    const auto wet = lanes (mixes[0], mixes[1]);
    const auto makeup = lanes (makeupGains[0], makeupGains[1]);
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const auto floor = _mm_set1_ps (EnvelopeDetector::levelFloorDb);

    const auto gainOf = [&] (__m128 envelope)
    {
        if (_mm_movemask_ps (_mm_cmpgt_ps (envelope, kneeStart)) == 0)
            return one;

        // 20 log10 (envelope) = log2 (envelope) 20 log10 (2); silence reads the floor.
        const auto silent = _mm_cmpeq_ps (envelope, zero);
        const auto logarithm =
            _mm_mul_ps (SimdSupport::log2 (SimdSupport::Lanes::fromNative (envelope)).value, _mm_set1_ps (6.02059991f));
        const auto level = _mm_or_ps (_mm_and_ps (silent, floor), _mm_andnot_ps (silent, logarithm));
        const auto overshoot = _mm_sub_ps (level, threshold);
        const auto intoKnee = _mm_add_ps (overshoot, halfKnee);
        const auto inKnee =
            _mm_sub_ps (zero, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (slope, intoKnee), intoKnee), overTwiceKnee));
        const auto aboveKnee = _mm_sub_ps (zero, _mm_mul_ps (overshoot, slope));
        const auto insideKnee = _mm_cmplt_ps (overshoot, halfKnee);
        auto gainDb = _mm_or_ps (_mm_and_ps (insideKnee, inKnee), _mm_andnot_ps (insideKnee, aboveKnee));
        gainDb = _mm_and_ps (gainDb, _mm_cmpgt_ps (overshoot, minusHalfKnee));
        // 10^(dB / 20) = 2^(dB log2 (10) / 20).
        const auto power =
            SimdSupport::exp2 (SimdSupport::Lanes::fromNative (_mm_mul_ps (gainDb, _mm_set1_ps (0.166096404f)))).value;
        const auto unity = _mm_cmpeq_ps (gainDb, zero);
        return _mm_or_ps (_mm_and_ps (unity, one), _mm_andnot_ps (unity, power));
    };

    // [x0 (i), x1 (i), x0 (i + 1), x1 (i + 1)], and back out by channel.
    const auto load = [&] (int index)
    {
        return _mm_unpacklo_ps (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (inputs[0] + index))),
                                _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (inputs[1] + index))));
    };
    const auto store = [&] (__m128 y, int index)
    {
        const auto byChannel = _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (outputs[0] + index), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (outputs[1] + index), byChannel);
    };
    const auto apply = [&] (__m128 x, __m128 gain)
    { return _mm_add_ps (_mm_mul_ps (dry, x), _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (wet, x), gain), makeup)); };

    // Four frames at a time: two registers whose work does not wait on each other.
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto gainA = gainOf (_mm_loadu_ps (envelopes + 2 * i));
        const auto gainB = gainOf (_mm_loadu_ps (envelopes + 2 * i + 4));
        const auto xA = load (i), xB = load (i + 2);
        store (apply (xA, gainA), i);
        store (apply (xB, gainB), i + 2);
    }

    for (; i + 2 <= numSamples; i += 2)
    {
        const auto x = load (i);
        store (apply (x, gainOf (_mm_loadu_ps (envelopes + 2 * i))), i);
    }
#endif

    for (; i < numSamples; ++i)
    {
        const auto x0 = inputs[0][i], x1 = inputs[1][i];
        outputs[0][i] = first.gainFor (envelopes[2 * i], makeupGains[0], mixes[0], x0);
        outputs[1][i] = second.gainFor (envelopes[2 * i + 1], makeupGains[1], mixes[1], x1);
    }
}
