/*
 * Works out the detector's one-pole coefficients from times in milliseconds and converts envelope
 * values to decibels. The stored times let the setters skip the exponential when nothing changed,
 * and prepare recomputes both coefficients for a new rate.
 */
#include "dsp/dynamics/EnvelopeDetector.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr double timeConstantNumerator = -4.605;
} // namespace

float EnvelopeDetector::timeCoefficient (float sampleRate, float milliseconds) noexcept
{
    // For example, 10 ms at 48 kHz gives 480 samples and a coefficient of exp(-4.605 / 480), about
    // 0.9904.
    const float samples = sampleRate * milliseconds;

    // A zero or negative time means "follow at once" rather than a division by zero.
    if (samples <= 0.0f)
        return 0.0f;

    return static_cast<float> (std::exp (timeConstantNumerator / (samples * 0.001)));
}

void EnvelopeDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = static_cast<float> (newSampleRate);
    attackCoefficient = timeCoefficient (sampleRate, attackMs);
    releaseCoefficient = timeCoefficient (sampleRate, releaseMs);
    reset();
}

void EnvelopeDetector::setAttackTime (float newAttackMs) noexcept
{
    if (newAttackMs == attackMs)
        return;

    attackMs = newAttackMs;
    attackCoefficient = timeCoefficient (sampleRate, attackMs);
}

void EnvelopeDetector::setReleaseTime (float newReleaseMs) noexcept
{
    if (newReleaseMs == releaseMs)
        return;

    releaseMs = newReleaseMs;
    releaseCoefficient = timeCoefficient (sampleRate, releaseMs);
}

float EnvelopeDetector::levelOf (float envelopeValue) noexcept
{
    // Only an exact 0 takes the floor; a tiny nonzero envelope gives a level below it.
    return envelopeValue == 0.0f ? levelFloorDb : 20.0f * std::log10 (envelopeValue);
}
