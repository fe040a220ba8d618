#include "dsp/dynamics/Compressor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
using SimdSupport::Floats4;

// The compressor works its curve in octaves of the envelope: a level of L dB is log2 (envelope) =
// L / 6.0206, and a gain of G octaves is 2^G.
constexpr float decibelsPerOctave = 6.02059991f;

// A gain in dB as a factor; at 0 dB (below the knee) exactly 1, without a power function.
float gainFactor (float gainDb) noexcept { return gainDb == 0.0f ? 1.0f : std::pow (10.0f, gainDb / 20.0f); }

// Lanes [first, second, first, second]: two frames of both channels.
Floats4 inLanes (float forFirst, float forSecond) noexcept { return { forFirst, forSecond, forFirst, forSecond }; }
} // namespace

class Compressor::Lanes
{
public:
    static_assert (Floats4::size == 4, "two frames of both channels");

    Lanes (const Compressor& a, const Compressor& b, const float (&makeups)[2], const float (&mixes)[2]) noexcept :
        attack (inLanes (a.detector.getAttackCoefficient(), b.detector.getAttackCoefficient())),
        release (inLanes (a.detector.getReleaseCoefficient(), b.detector.getReleaseCoefficient())),
        kneeStart (inLanes (a.kneeStartEnvelope, b.kneeStartEnvelope)),
        dry (inLanes (1.0f - mixes[0], 1.0f - mixes[1])), wet (inLanes (mixes[0], mixes[1])),
        makeup (inLanes (makeups[0], makeups[1])), curve{
            inLanes (a.curveInOctaves.threshold, b.curveInOctaves.threshold),
            inLanes (a.curveInOctaves.halfKnee, b.curveInOctaves.halfKnee),
            inLanes (a.curveInOctaves.slope, b.curveInOctaves.slope),
            inLanes (a.curveInOctaves.kneeFactor, b.curveInOctaves.kneeFactor)
        }
    {
    }

    // Every frame of both channels, the detectors hearing heard; when they hear the inputs
    // themselves (no detector high pass), each frame is read once.
    template <bool hearingTheInputs>
    void allFrames (const float* const (&inputs)[2], const float* const (&heard)[2], float* const (&outputs)[2],
                    int numSamples, Floats4& envelope, float* envelopes) const noexcept
    {
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            fourFrames<hearingTheInputs> (inputs[0] + i, inputs[1] + i, heard[0] + i, heard[1] + i, outputs[0] + i,
                                          outputs[1] + i, envelope, envelopes + 2 * i);

        if (i < numSamples)
            lastFrames (inputs[0] + i, inputs[1] + i, heard[0] + i, heard[1] + i, outputs[0] + i, outputs[1] + i,
                        numSamples - i, envelope, envelopes + 2 * i);
    }

private:
    // Four frames of both channels, the detectors hearing heard. The detectors step a frame at a
    // time in lanes 0 and 1; the gain computer then takes two frames at once, and its work overlaps
    // the detectors' next steps.
    template <bool hearingTheInputs>
    void fourFrames (const float* in0, const float* in1, const float* heard0, const float* heard1, float* out0,
                     float* out1, Floats4& envelope, float* envelopes) const noexcept
    {
        Floats4 early, late, earlyHeard, lateHeard, y0, y1;
        SimdSupport::toFrames (SimdSupport::load<Floats4> (in0), SimdSupport::load<Floats4> (in1), early, late);
        if constexpr (hearingTheInputs)
        {
            earlyHeard = early;
            lateHeard = late;
        }
        else
            SimdSupport::toFrames (SimdSupport::load<Floats4> (heard0), SimdSupport::load<Floats4> (heard1), earlyHeard,
                                   lateHeard);
        early = twoFrames (early, earlyHeard, envelope, envelopes);
        late = twoFrames (late, lateHeard, envelope, envelopes + 4);
        SimdSupport::fromFrames (early, late, y0, y1);
        SimdSupport::store (y0, out0);
        SimdSupport::store (y1, out1);
    }

    // The frames left over (fewer than four) take the same steps, with silence after them; the
    // envelope goes back to where the last of them left it.
    void lastFrames (const float* in0, const float* in1, const float* heard0, const float* heard1, float* out0,
                     float* out1, int count, Floats4& envelope, float* envelopes) const noexcept
    {
        float x0[4] = {}, x1[4] = {}, h0[4] = {}, h1[4] = {}, y0[4], y1[4], e[8];
        std::copy (in0, in0 + count, x0);
        std::copy (in1, in1 + count, x1);
        std::copy (heard0, heard0 + count, h0);
        std::copy (heard1, heard1 + count, h1);
        fourFrames<false> (x0, x1, h0, h1, y0, y1, envelope, e);
        std::copy (y0, y0 + count, out0);
        std::copy (y1, y1 + count, out1);
        std::copy (e, e + 2 * count, envelopes);
        envelope = inLanes (e[2 * count - 2], e[2 * count - 1]);
    }

    // [x0 (i), x1 (i), x0 (i + 1), x1 (i + 1)] in, the same out, the detectors hearing heard in the
    // same lanes; both frames' envelopes to envelopes.
    Floats4 twoFrames (const Floats4& x, const Floats4& heard, Floats4& envelope, float* envelopes) const noexcept
    {
        const auto magnitude = SimdSupport::abs (heard);
        const auto early = EnvelopeDetector::step (envelope, magnitude, attack, release);
        envelope = EnvelopeDetector::step (early, SimdSupport::highHalves (magnitude, magnitude), attack, release);
        const auto both = SimdSupport::lowHalves (early, envelope);
        SimdSupport::store (both, envelopes);
        return dry * x + wet * x * gainOf (both) * makeup;
    }

    // Below the knee the gain is exactly 1, without the logarithm and the power. Silence (an
    // envelope of 0) reads far below every knee.
    Floats4 gainOf (const Floats4& envelopes) const noexcept
    {
        if (!SimdSupport::any (envelopes > kneeStart))
            return Floats4 (1.0f);
        return SimdSupport::exp2 (GainComputer::gainAt (SimdSupport::log2 (envelopes), curve));
    }

    Floats4 attack, release, kneeStart, dry, wet, makeup;
    GainComputer::Curve<Floats4> curve;
};

Compressor::Settings Compressor::sanitised (Settings settings) noexcept
{
    // Out-of-range values would otherwise divide by zero in the gain computer or knee.
    settings.thresholdDb = juce::jmin (settings.thresholdDb, 0.0f);
    settings.ratio = juce::jmax (settings.ratio, 1.0f);
    settings.kneeWidthDb = juce::jmax (settings.kneeWidthDb, 0.0f);
    return settings;
}

void Compressor::prepare (double newSampleRate, float thresholdDb, float ratio, float attackMs, float releaseMs,
                          float kneeWidthDb) noexcept
{
    detector.prepare (newSampleRate);
    detectorHighPass.prepare (newSampleRate);
    setParameters (thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb);
    detector.reset();
}

void Compressor::setParameters (float thresholdDb, float ratio, float attackMs, float releaseMs,
                                float kneeWidthDb) noexcept
{
    apply (sanitised ({ thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb }));
}

void Compressor::apply (const Settings& s) noexcept
{
    detector.setAttackTime (s.attackMs);
    detector.setReleaseTime (s.releaseMs);
    curveInDecibels = GainComputer::Curve<float>::from (s.thresholdDb, s.ratio, s.kneeWidthDb);
    curveInOctaves = GainComputer::Curve<float>::from (s.thresholdDb, s.ratio, s.kneeWidthDb, decibelsPerOctave);
    // A little below the knee's start, so rounding can never put a level the gain computer would
    // reduce under it.
    kneeStartEnvelope = (float)std::pow (10.0, (s.thresholdDb - s.kneeWidthDb * 0.5 - 0.001) / 20.0);
}

void Compressor::processPair (Compressor& first, float* channel0, Compressor& second, float* channel1, int numSamples,
                              const float (&makeupGains)[2], const float (&mixes)[2], const bool (&running)[2],
                              float* scratch) noexcept
{
    if (numSamples <= 0 || (!running[0] && !running[1]))
        return;

    Compressor* const compressors[2] = { &first, &second };
    // Both lanes always run; a channel that does not run reads the other's samples, writes
    // nowhere that matters, and keeps its detector as it was.
    float* const discard = scratch + 2 * numSamples;
    const float* const inputs[2] = { running[0] ? channel0 : channel1, running[1] ? channel1 : channel0 };
    float* const outputs[2] = { running[0] ? channel0 : discard, running[1] ? channel1 : discard };
    const float envelopesBefore[2] = { first.detector.getEnvelope(), second.detector.getEnvelope() };

    detectHeard (first, second, inputs, outputs, scratch, numSamples, makeupGains, mixes, running);

    for (int c = 0; c < 2; ++c)
    {
        if (running[c])
            compressors[c]->publishMeters (scratch[2 * (numSamples - 1) + c]);
        else
            compressors[c]->detector.setEnvelope (envelopesBefore[c]);
    }
}

void Compressor::detectHeard (Compressor& first, Compressor& second, const float* const (&inputs)[2],
                              float* const (&outputs)[2], float* envelopes, int numSamples,
                              const float (&makeupGains)[2], const float (&mixes)[2], const bool (&running)[2]) noexcept
{
    // What the detectors hear: the inputs, or where a detector's high pass is on, the input filtered
    // a stretch at a time into a buffer of its own; the audio path is never filtered.
    const bool filtering[2] = { running[0] && first.detectorHighPass.takeUpCutoff(),
                                running[1] && second.detectorHighPass.takeUpCutoff() };

    if (!filtering[0] && !filtering[1])
    {
        detectAndApply (first, second, inputs, inputs, outputs, envelopes, numSamples, makeupGains, mixes);
        return;
    }

    constexpr int stretch = 128;
    float filtered[2][stretch];
    DetectorHighPass* const filters[2] = { &first.detectorHighPass, &second.detectorHighPass };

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
            filters[only]->process (from[only], filtered[only], length);
        }

        const float* const heard[2] = { filtering[0] ? filtered[0] : from[0], filtering[1] ? filtered[1] : from[1] };
        // Frames are processed alike wherever a call starts, so the stretches change no sample.
        detectAndApply (first, second, from, heard, to, envelopes + 2 * start, length, makeupGains, mixes);
    }
}

void Compressor::detectAndApply (Compressor& first, Compressor& second, const float* const (&inputs)[2],
                                 const float* const (&heard)[2], float* const (&outputs)[2], float* envelopes,
                                 int numSamples, const float (&makeupGains)[2], const float (&mixes)[2]) noexcept
{
    const Lanes lanes (first, second, makeupGains, mixes);
    auto envelope = inLanes (first.detector.getEnvelope(), second.detector.getEnvelope());

    if (heard[0] == inputs[0] && heard[1] == inputs[1])
        lanes.allFrames<true> (inputs, heard, outputs, numSamples, envelope, envelopes);
    else
        lanes.allFrames<false> (inputs, heard, outputs, numSamples, envelope, envelopes);

    first.detector.setEnvelope (SimdSupport::lane (envelope, 0));
    second.detector.setEnvelope (SimdSupport::lane (envelope, 1));
}

void Compressor::publishMeters (float envelope) noexcept
{
    const auto level = EnvelopeDetector::levelOf (envelope);
    detectorLevel.store (level, std::memory_order_relaxed);
    gainReduction.store (gainFactor (GainComputer::gainAt (level, curveInDecibels)), std::memory_order_relaxed);
}
