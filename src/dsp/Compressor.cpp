#include "dsp/Compressor.h"

#include "dsp/SimdSupport.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
// A gain in dB as a factor; at 0 dB (below the knee) exactly 1, without a power function.
float gainFactor (float gainDb) noexcept { return gainDb == 0.0f ? 1.0f : std::pow (10.0f, gainDb / 20.0f); }
} // namespace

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
    detectorHighPass.prepare (sampleRate);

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
    takeNewSettings();

    const auto& settings = publishedSettings.current();
    const auto heard = detectorHighPass.takeUpCutoff() ? detectorHighPass.processSample (sample) : sample;
    const float levelDb = detector.processSample (heard);
    const float gain = gainFactor (computeGainDb (levelDb, settings.thresholdDb, settings.ratio, settings.kneeWidthDb));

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

    // What the detectors hear: the inputs, or where a detector's high pass is on, the input filtered
    // a stretch at a time into a buffer of its own; the audio path is never filtered.
    const bool filtering[2] = { running[0] && first.detectorHighPass.takeUpCutoff(),
                                running[1] && second.detectorHighPass.takeUpCutoff() };

    if (!filtering[0] && !filtering[1])
        detectAndApply (first, second, inputs, inputs, outputs, scratch, numSamples, makeupGains, mixes);
    else
    {
        constexpr int stretch = 128;
        float filtered[2][stretch];

        for (int start = 0; start < numSamples; start += stretch)
        {
            const auto length = juce::jmin (stretch, numSamples - start);
            const float* const from[2] = { inputs[0] + start, inputs[1] + start };
            float* const to[2] = { outputs[0] + start, outputs[1] + start };
            if (filtering[0] && filtering[1])
                DetectorHighPass::processPair (first.detectorHighPass, from[0], filtered[0], second.detectorHighPass,
                                               from[1], filtered[1], length);
            else
            {
                const auto only = filtering[0] ? 0 : 1;
                compressors[only]->detectorHighPass.process (from[only], filtered[only], length);
            }

            const float* const heard[2] = { filtering[0] ? filtered[0] : from[0],
                                            filtering[1] ? filtered[1] : from[1] };
            // Frames are processed alike wherever a call starts, so the stretches change no sample.
            detectAndApply (first, second, from, heard, to, scratch + 2 * start, length, makeupGains, mixes);
        }
    }

    for (int c = 0; c < 2; ++c)
        if (!running[c])
            compressors[c]->detector.setEnvelope (envelopesBefore[c]);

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
        compressor.gainReduction.store (gainFactor (lastGainDb), std::memory_order_relaxed);
    }
}

float Compressor::gainFor (float envelope, float makeupFactor, float mixAmount, float sample) const noexcept
{
    const auto& settings = publishedSettings.current();
    const auto gainDb = envelope > kneeStartEnvelope
                            ? computeGainDb (EnvelopeDetector::levelOf (envelope), settings.thresholdDb, settings.ratio,
                                             settings.kneeWidthDb)
                            : 0.0f;
    const auto gain = gainFactor (gainDb);
    return (1.0f - mixAmount) * sample + mixAmount * sample * gain * makeupFactor;
}

void Compressor::detectAndApply (Compressor& first, Compressor& second, const float* const (&inputs)[2],
                                 const float* const (&heard)[2], float* const (&outputs)[2], float* envelopes,
                                 int numSamples, const float (&makeupGains)[2], const float (&mixes)[2]) noexcept
{
    int i = 0;

#if MOXDUOVEX_SSE_REGISTERS
    // Two frames per register, the lanes alternating between the channels: [0, 1, 0, 1]. The
    // detectors step one frame at a time in lanes 0 and 1; the gain computer then takes both
    // frames at once, and its work overlaps the detectors' next steps.
    const auto& a = first.publishedSettings.current();
    const auto& b = second.publishedSettings.current();
    const auto lanes = [] (float forFirst, float forSecond)
    { return _mm_setr_ps (forFirst, forSecond, forFirst, forSecond); };

    const auto attack = lanes (first.detector.getAttackCoefficient(), second.detector.getAttackCoefficient());
    const auto release = lanes (first.detector.getReleaseCoefficient(), second.detector.getReleaseCoefficient());
    const auto bound = _mm_set1_ps (EnvelopeDetector::denormalBound);
    const auto ceiling = _mm_set1_ps (EnvelopeDetector::envelopeCeiling);
    const auto signBit = _mm_set1_ps (-0.0f);
    auto envelope = lanes (first.detector.getEnvelope(), second.detector.getEnvelope());

    // The detector's step of processSample, lane by lane.
    const auto detect = [&] (__m128 previous, __m128 magnitude)
    {
        const auto rising = _mm_cmpgt_ps (magnitude, previous);
        const auto coefficient = _mm_or_ps (_mm_and_ps (rising, attack), _mm_andnot_ps (rising, release));
        const auto next = _mm_add_ps (_mm_mul_ps (coefficient, _mm_sub_ps (previous, magnitude)), magnitude);
        // Denormal, negative and NaN envelopes restart from 0; the ceiling as in processSample.
        return _mm_min_ps (_mm_and_ps (next, _mm_cmpge_ps (next, bound)), ceiling);
    };

    // The gain computer of computeGainDb, lane by lane, worked in base-2 logarithms: a level of L dB
    // is log2 (envelope) = L / 6.0206, and a gain of G dB is 2^(G / 6.0206). Above the knee the
    // exponent is -slope (l - t); inside it -slope 6.0206 (l - t + w/2)^2 / (2 w) (t and w the
    // threshold and the knee width in the same units); below it 0, so 2^0 = 1 exactly. Silence
    // (an envelope of 0) reads far below every knee.
    constexpr float decibelsPerOctave = 6.02059991f;
    const auto slopeOf = [] (const Settings& settings) { return 1.0f - 1.0f / settings.ratio; };
    const auto kneeFactorOf = [&] (const Settings& settings) {
        return settings.kneeWidthDb > 0.0f ? slopeOf (settings) * decibelsPerOctave / (2.0f * settings.kneeWidthDb)
                                           : 0.0f;
    };
    const auto threshold = lanes (a.thresholdDb / decibelsPerOctave, b.thresholdDb / decibelsPerOctave);
    const auto slope = lanes (slopeOf (a), slopeOf (b));
    const auto halfKnee = lanes (a.kneeWidthDb * 0.5f / decibelsPerOctave, b.kneeWidthDb * 0.5f / decibelsPerOctave);
    const auto minusHalfKnee = _mm_sub_ps (_mm_setzero_ps(), halfKnee);
    const auto kneeFactor = lanes (kneeFactorOf (a), kneeFactorOf (b));
    const auto kneeStart = lanes (first.kneeStartEnvelope, second.kneeStartEnvelope);
    const auto dry = lanes (1.0f - mixes[0], 1.0f - mixes[1]);
    const auto wet = lanes (mixes[0], mixes[1]);
    const auto makeup = lanes (makeupGains[0], makeupGains[1]);
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);

    const auto gainOf = [&] (__m128 envelopes4)
    {
        if (_mm_movemask_ps (_mm_cmpgt_ps (envelopes4, kneeStart)) == 0)
            return one;

        const auto overshoot =
            _mm_sub_ps (SimdSupport::log2 (SimdSupport::Lanes::fromNative (envelopes4)).value, threshold);
        const auto intoKnee = _mm_add_ps (overshoot, halfKnee);
        const auto inKnee = _mm_sub_ps (zero, _mm_mul_ps (_mm_mul_ps (kneeFactor, intoKnee), intoKnee));
        const auto aboveKnee = _mm_sub_ps (zero, _mm_mul_ps (slope, overshoot));
        const auto insideKnee = _mm_cmplt_ps (overshoot, halfKnee);
        const auto exponent =
            _mm_and_ps (_mm_or_ps (_mm_and_ps (insideKnee, inKnee), _mm_andnot_ps (insideKnee, aboveKnee)),
                        _mm_cmpgt_ps (overshoot, minusHalfKnee));
        return SimdSupport::exp2 (SimdSupport::Lanes::fromNative (exponent)).value;
    };

    for (; i + 2 <= numSamples; i += 2)
    {
        // [x0 (i), x1 (i), x0 (i + 1), x1 (i + 1)], and back out by channel.
        const auto pairOf = [i] (const float* const(&channels)[2])
        {
            return _mm_unpacklo_ps (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (channels[0] + i))),
                                    _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (channels[1] + i))));
        };
        const auto x = pairOf (inputs);
        const auto magnitude = _mm_andnot_ps (signBit, pairOf (heard));
        const auto firstFrame = detect (envelope, magnitude);
        envelope = detect (firstFrame, _mm_movehl_ps (magnitude, magnitude));
        const auto both = _mm_movelh_ps (firstFrame, envelope);
        _mm_storeu_ps (envelopes + 2 * i, both);

        const auto gain = gainOf (both);
        const auto y = _mm_add_ps (_mm_mul_ps (dry, x), _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (wet, x), gain), makeup));
        const auto byChannel = _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (outputs[0] + i), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (outputs[1] + i), byChannel);
    }

    // A frame left over takes the same steps in lanes 0 and 1, so how a signal is cut into
    // stretches never changes a sample.
    if (i < numSamples)
    {
        const auto x = _mm_unpacklo_ps (_mm_load_ss (inputs[0] + i), _mm_load_ss (inputs[1] + i));
        const auto h = _mm_unpacklo_ps (_mm_load_ss (heard[0] + i), _mm_load_ss (heard[1] + i));
        envelope = detect (envelope, _mm_andnot_ps (signBit, h));
        _mm_storel_pi (reinterpret_cast<__m64*> (envelopes + 2 * i), envelope);

        const auto gain = gainOf (_mm_movelh_ps (envelope, envelope));
        const auto y = _mm_add_ps (_mm_mul_ps (dry, x), _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (wet, x), gain), makeup));
        _mm_store_ss (outputs[0] + i, y);
        _mm_store_ss (outputs[1] + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        ++i;
    }

    alignas (16) float last[4];
    _mm_store_ps (last, envelope);
    first.detector.setEnvelope (last[0]);
    second.detector.setEnvelope (last[1]);
#endif

    // Without SSE, every frame one at a time with the exact steps.
    for (; i < numSamples; ++i)
    {
        const auto x0 = inputs[0][i], x1 = inputs[1][i];
        first.detector.processSample (heard[0][i]);
        second.detector.processSample (heard[1][i]);
        envelopes[2 * i] = first.detector.getEnvelope();
        envelopes[2 * i + 1] = second.detector.getEnvelope();
        outputs[0][i] = first.gainFor (envelopes[2 * i], makeupGains[0], mixes[0], x0);
        outputs[1][i] = second.gainFor (envelopes[2 * i + 1], makeupGains[1], mixes[1], x1);
    }
}
