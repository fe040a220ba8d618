#pragma once

#include "dsp/core/SimdSupport.h"

// Peak envelope follower of the compressor: one-pole smoothing of |x| with separate attack and
// release times. The class keeps the coefficients and the envelope; the step is written once, for
// every sample type, and the compressor runs it on registers.
class EnvelopeDetector
{
public:
    static constexpr float levelFloorDb = -96.0f;
    // Below it a decaying envelope would turn denormal and slow every sample down on hosts that do
    // not flush denormals: it drops to 0 instead.
    static constexpr float denormalBound = 1.175494351e-38f;
    // Input and EQ gains can take the signal far above full scale before it reaches the detector,
    // and the compressor must keep working there. The ceiling (+96 dB, a factor of about 63096)
    // only keeps an infinite input from turning the level infinite.
    static constexpr float levelCeilingDb = 96.0f;
    static constexpr float envelopeCeiling = 63095.734f;

    // One-pole coefficient that covers 99 % of a step (ln 0.01 is about -4.605) in the given time.
    static float timeCoefficient (float sampleRate, float milliseconds) noexcept;

    // The envelope after one more sample of the given magnitude: towards it with the attack
    // coefficient when it is above the envelope, with the release coefficient otherwise.
    // Denormal, negative and NaN envelopes all restart from 0 (one stray NaN sample must not
    // silence the compressor for good), and the envelope stops at the ceiling.
    template <typename T>
    static T step (T envelope, T magnitude, T attackCoefficient, T releaseCoefficient) noexcept
    {
        const T coefficient = SimdSupport::select (magnitude > envelope, attackCoefficient, releaseCoefficient);
        const T next = coefficient * (envelope - magnitude) + magnitude;
        return SimdSupport::min (SimdSupport::select (next >= T (denormalBound), next, T (0.0f)), T (envelopeCeiling));
    }

    // The level in dB of an envelope value (levelFloorDb for silence).
    static float levelOf (float envelopeValue) noexcept;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept { envelope = 0.0f; }

    // Both recompute their coefficient only when the time actually changes.
    void setAttackTime (float newAttackMs) noexcept;
    void setReleaseTime (float newReleaseMs) noexcept;

    void setEnvelope (float value) noexcept { envelope = value; }
    float getEnvelope() const noexcept { return envelope; }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    float sampleRate = 44100.0f;
    float attackMs = 0.0f;
    float releaseMs = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;
};
