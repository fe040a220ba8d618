#pragma once

// Peak envelope follower of the compressor: one-pole smoothing of |x| with separate attack and
// release times, reporting the envelope level in dB.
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

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept { envelope = 0.0f; }

    // Both recompute their coefficient only when the time actually changes.
    void setAttackTime (float newAttackMs) noexcept;
    void setReleaseTime (float newReleaseMs) noexcept;

    // Advances the envelope by one sample and returns its level in dB (levelFloorDb for silence).
    float processSample (float input) noexcept;

    void setEnvelope (float value) noexcept { envelope = value; }

    // The level in dB of an envelope value, as processSample reports it.
    static float levelOf (float envelopeValue) noexcept;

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
