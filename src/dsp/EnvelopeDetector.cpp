#include "dsp/EnvelopeDetector.h"

#include "dsp/SimdSupport.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr double timeConstantNumerator = -4.605;
// Smallest normal float: below it the decaying envelope would turn denormal and slow every
// sample down on hosts that do not flush denormals.
constexpr float denormalBound = 1.175494351e-38f;
} // namespace

float EnvelopeDetector::timeCoefficient (float sampleRate, float milliseconds) noexcept
{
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
    return envelopeValue == 0.0f ? levelFloorDb : 20.0f * std::log10 (envelopeValue);
}

void EnvelopeDetector::processEnvelopes (EnvelopeDetector& first, const float* input0, EnvelopeDetector& second,
                                         const float* input1, float* envelopes, int numSamples) noexcept
{
    using SimdSupport::Lanes;
    const auto pair = [] (float a, float b)
    {
        alignas (sizeof (Lanes)) float lanes[Lanes::size()] = { a, b };
        return Lanes::fromRawArray (lanes);
    };

    const auto attack = pair (first.attackCoefficient, second.attackCoefficient);
    const auto release = pair (first.releaseCoefficient, second.releaseCoefficient);
    const auto bound = Lanes::expand (denormalBound), ceiling = Lanes::expand (envelopeCeiling);
    auto envelope = pair (first.envelope, second.envelope);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = SimdSupport::absolute (SimdSupport::loadPair (input0, input1, i));
        const auto coefficient = SimdSupport::select (Lanes::greaterThan (magnitude, envelope), attack, release);
        envelope = coefficient * (envelope - magnitude) + magnitude;
        // Denormal, negative and NaN envelopes restart from 0; the ceiling as in processSample.
        envelope = Lanes::min (envelope & Lanes::greaterThanOrEqual (envelope, bound), ceiling);
        SimdSupport::storeInterleaved (envelope, envelopes + 2 * i);
    }

    first.envelope = envelope.get (0);
    second.envelope = envelope.get (1);
}

float EnvelopeDetector::processSample (float input) noexcept
{
    const float magnitude = std::abs (input);
    const float coefficient = magnitude > envelope ? attackCoefficient : releaseCoefficient;

    envelope = coefficient * (envelope - magnitude) + magnitude;

    // Denormal, negative and NaN envelopes all restart from 0; one stray NaN sample must not
    // silence the compressor for good.
    if (!(envelope >= denormalBound))
        envelope = 0.0f;
    else if (envelope > envelopeCeiling)
        envelope = envelopeCeiling;

    return levelOf (envelope);
}
