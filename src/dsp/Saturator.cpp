#include "dsp/Saturator.h"

#include "dsp/SimdSupport.h"

#include <cmath>

namespace
{
// The emphasis pair lifts the top end into the shaper and takes it back out afterwards, so the
// highs saturate earlier; where the shaper is linear the two shelves cancel.
constexpr double emphasisFrequency = 10500.0;
constexpr double emphasisQ = 0.5;
constexpr float emphasisGainDb = 13.2f;

constexpr double lowShelfFrequency = 20.0;
constexpr double lowShelfQ = 0.65;
constexpr float lowShelfGain = 0.398107f; // -8 dB

constexpr int maximumFactor = 16;
} // namespace

int chooseOversamplingFactor (float oversamplingValue, float offlineQualityValue, bool nonRealtime) noexcept
{
    if (oversamplingValue > 3.5f)
        return 16;

    if (nonRealtime && offlineQualityValue > 0.5f)
        return 16;

    if (oversamplingValue > 2.5f)
        return 8;

    if (oversamplingValue > 1.5f)
        return 4;

    if (oversamplingValue > 0.5f)
        return 2;

    return 1;
}

Saturator::Saturator()
{
    for (size_t slot = 0; slot < oversamplers.size(); ++slot)
        oversamplers[slot] = std::make_unique<PolyphaseOversampler> ((int)slot + 1);
}

void Saturator::prepare (int newMaximumBlockSize, int factor, double newSampleRate, float newDrive)
{
    setDrive (newDrive);
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    setRequestedFactor (factor);

    const auto emphasisGain = juce::Decibels::decibelsToGain (emphasisGainDb);
    preEmphasis.setCoefficients (
        juce::IIRCoefficients::makeHighShelf (sampleRate, emphasisFrequency, emphasisQ, emphasisGain));
    deEmphasis.setCoefficients (
        juce::IIRCoefficients::makeHighShelf (sampleRate, emphasisFrequency, emphasisQ, 1.0f / emphasisGain));
    lowShelf.setCoefficients (
        juce::IIRCoefficients::makeLowShelf (sampleRate, lowShelfFrequency, lowShelfQ, lowShelfGain));

    for (auto& oversampler : oversamplers)
        oversampler->prepare (maximumBlockSize);
    shapedLane.assign ((size_t)juce::jmax (1, maximumBlockSize) * (size_t)maximumFactor, 0.0f);
}

void Saturator::setDrive (float newDrive) noexcept { drive = newDrive > minimumDrive ? newDrive : minimumDrive; }

void Saturator::setRequestedFactor (int factor) noexcept
{
    jassert (factor == 1 || slotForFactor (factor) >= 0);
    requestedFactor.store (juce::jlimit (1, maximumFactor, juce::nextPowerOfTwo (factor)), std::memory_order_relaxed);
}

int Saturator::slotForFactor (int factor) noexcept
{
    switch (factor)
    {
        case 2:
            return 0;
        case 4:
            return 1;
        case 8:
            return 2;
        case 16:
            return 3;
        default:
            return -1;
    }
}

float Saturator::getLatencyForFactor (int factor) const noexcept
{
    const auto slot = slotForFactor (factor);
    return slot < 0 ? 0.0f : oversamplers[static_cast<size_t> (slot)]->getLatencyInSamples();
}

int Saturator::combinedLatencyInSamples (const Saturator& first, const Saturator& second, int factor) noexcept
{
    return juce::roundToInt (first.getLatencyForFactor (factor) + second.getLatencyForFactor (factor));
}

float Saturator::shapeSample (float input, float driveAmount) noexcept
{
    using juce::dsp::FastMathApproximations;
    const float compensation = 1.0f - juce::jmin (0.66f, driveAmount / 5.0f * 0.66f);
    const float u = juce::jlimit (-maximumShaperArgument, maximumShaperArgument, driveAmount * input);
    return FastMathApproximations::tanh (u) / FastMathApproximations::tanh (driveAmount) * compensation;
}

void Saturator::shapeBlock (float* samples, int numSamples, float driveAmount) noexcept
{
    using SimdSupport::Lanes;
    constexpr auto width = (int)Lanes::size();

    // The same steps as shapeSample, in the same order, with the per-block terms hoisted: the
    // framework's rational tanh of the limited argument, divided by its value at the drive, times
    // the compensation. Whole registers first, the rest one at a time.
    const float normaliser = juce::dsp::FastMathApproximations::tanh (driveAmount);
    const float compensation = 1.0f - juce::jmin (0.66f, driveAmount / 5.0f * 0.66f);
    const auto d = Lanes::expand (driveAmount);
    const auto lowest = Lanes::expand (-maximumShaperArgument), highest = Lanes::expand (maximumShaperArgument);

    int i = 0;
    for (; i + width <= numSamples; i += width)
    {
        // min (highest, max (lowest, u)) keeps a NaN a NaN, as the scalar limit does.
        const auto u = Lanes::min (highest, Lanes::max (lowest, d * SimdSupport::load (samples + i)));
        const auto u2 = u * u;
        const auto numerator =
            u * (Lanes::expand (135135.0f) + u2 * (Lanes::expand (17325.0f) + u2 * (Lanes::expand (378.0f) + u2)));
        const auto denominator =
            Lanes::expand (135135.0f) +
            u2 * (Lanes::expand (62370.0f) + u2 * (Lanes::expand (3150.0f) + Lanes::expand (28.0f) * u2));
        const auto shaped =
            SimdSupport::divide (SimdSupport::divide (numerator, denominator), Lanes::expand (normaliser)) *
            compensation;
        SimdSupport::store (shaped, samples + i);
    }

    for (; i < numSamples; ++i)
    {
        const float u = juce::jlimit (-maximumShaperArgument, maximumShaperArgument, driveAmount * samples[i]);
        samples[i] = juce::dsp::FastMathApproximations::tanh (u) / normaliser * compensation;
    }
}

void Saturator::reset() noexcept
{
    preEmphasis.reset();
    deEmphasis.reset();
    lowShelf.reset();

    for (auto& oversampler : oversamplers)
        oversampler->reset();
}

void Saturator::switchToRequestedFactor() noexcept
{
    const auto requested = getRequestedFactor();

    if (requested == currentFactor)
        return;

    // The oversampler being left is cleared now, so whenever it is used again it starts from
    // silence instead of replaying the tail of an old block.
    if (const auto slot = slotForFactor (currentFactor); slot >= 0)
        oversamplers[static_cast<size_t> (slot)]->reset();

    currentFactor = requested;
}

void Saturator::process (juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const int numSamples = buffer.getNumSamples();
    auto* samples = buffer.getWritePointer (channel);

    preEmphasis.processSamples (samples, numSamples);
    switchToRequestedFactor();

    if (currentFactor == 1 || maximumBlockSize <= 0)
        shapeBlock (samples, numSamples, drive);
    else
        processOversampled (buffer, channel);

    deEmphasis.processSamples (samples, numSamples);
    lowShelf.processSamples (samples, numSamples);
}

void Saturator::processPairAtBaseRate (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                       int numSamples) noexcept
{
    using SimdSupport::Lanes;
    using Pair = juce::dsp::SIMDRegister<double>;
    jassert (first.currentFactor == 1 && second.currentFactor == 1);

    const auto lanesOf = [] (float a, float b)
    {
        alignas (sizeof (Lanes)) float lanes[Lanes::size()] = { a, b };
        return Lanes::fromRawArray (lanes);
    };
    const auto pairOf = [] (double a, double b)
    {
        alignas (sizeof (Pair)) double lanes[Pair::size()] = { a, b };
        return Pair::fromRawArray (lanes);
    };

    Lanes pre[5], de[5];
    Pair shelf[5];
    for (int i = 0; i < 5; ++i)
    {
        pre[i] = lanesOf (first.preEmphasis.c[i], second.preEmphasis.c[i]);
        de[i] = lanesOf (first.deEmphasis.c[i], second.deEmphasis.c[i]);
        shelf[i] = pairOf (first.lowShelf.c[i], second.lowShelf.c[i]);
    }

    auto preV1 = lanesOf (first.preEmphasis.v1, second.preEmphasis.v1);
    auto preV2 = lanesOf (first.preEmphasis.v2, second.preEmphasis.v2);
    auto deV1 = lanesOf (first.deEmphasis.v1, second.deEmphasis.v1);
    auto deV2 = lanesOf (first.deEmphasis.v2, second.deEmphasis.v2);
    auto shelfV1 = pairOf (first.lowShelf.v1, second.lowShelf.v1);
    auto shelfV2 = pairOf (first.lowShelf.v2, second.lowShelf.v2);

    // The shaper's terms per lane, as shapeBlock works them out.
    const auto drives = lanesOf (first.drive, second.drive);
    const auto normalisers = lanesOf (juce::dsp::FastMathApproximations::tanh (first.drive),
                                      juce::dsp::FastMathApproximations::tanh (second.drive));
    const auto compensations = lanesOf (1.0f - juce::jmin (0.66f, first.drive / 5.0f * 0.66f),
                                        1.0f - juce::jmin (0.66f, second.drive / 5.0f * 0.66f));
    const auto lowest = Lanes::expand (-maximumShaperArgument), highest = Lanes::expand (maximumShaperArgument);

    // (P (u) / P (d)) (1 - c) as P's numerator times (1 - c) / P (d), over its denominator: one
    // division instead of two.
    const auto scales = SimdSupport::divide (compensations, normalisers);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = SimdSupport::loadPair (channel0, channel1, i);

        // The framework's steps, with the state's own term added first: the loop-carried path is
        // then one multiply and two additions instead of one and three.
        const auto emphasised = pre[0] * x + preV1;
        preV1 = (pre[1] * x + preV2) - pre[3] * emphasised;
        preV2 = pre[2] * x - pre[4] * emphasised;

        const auto u = Lanes::min (highest, Lanes::max (lowest, drives * emphasised));
        const auto u2 = u * u;
        const auto numerator =
            u * (Lanes::expand (135135.0f) + u2 * (Lanes::expand (17325.0f) + u2 * (Lanes::expand (378.0f) + u2)));
        const auto denominator =
            Lanes::expand (135135.0f) +
            u2 * (Lanes::expand (62370.0f) + u2 * (Lanes::expand (3150.0f) + Lanes::expand (28.0f) * u2));
        const auto shaped = SimdSupport::divide (numerator * scales, denominator);

        const auto restored = de[0] * shaped + deV1;
        deV1 = (de[1] * shaped + deV2) - de[3] * restored;
        deV2 = de[2] * shaped - de[4] * restored;

        const auto in = SimdSupport::widen (restored);
        const auto shelved = shelf[0] * in + shelfV1;
        shelfV1 = (shelf[1] * in + shelfV2) - shelf[3] * shelved;
        shelfV2 = shelf[2] * in - shelf[4] * shelved;

        SimdSupport::storePair (SimdSupport::narrow (shelved), channel0, channel1, i);
    }

    Saturator* const saturators[2] = { &first, &second };
    for (size_t lane = 0; lane < 2; ++lane)
    {
        auto& s = *saturators[lane];
        s.preEmphasis.v1 = preV1.get (lane);
        s.preEmphasis.v2 = preV2.get (lane);
        s.deEmphasis.v1 = deV1.get (lane);
        s.deEmphasis.v2 = deV2.get (lane);
        s.lowShelf.v1 = shelfV1.get (lane);
        s.lowShelf.v2 = shelfV2.get (lane);
        for (auto* filter : { &s.preEmphasis, &s.deEmphasis })
            filter->snapStateToZero();
        s.lowShelf.snapStateToZero();
    }
}

void Saturator::processOversampled (juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    auto& oversampler = *oversamplers[static_cast<size_t> (slotForFactor (currentFactor))];
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maximumChannels);
    jassert (channel < numChannels);

    // The oversampler's buffers hold maximumBlockSize input samples; a host that sends more gets
    // its block processed in pieces rather than written past their end. The result is the same.
    for (int start = 0; start < buffer.getNumSamples(); start += maximumBlockSize)
    {
        const auto length = juce::jmin (maximumBlockSize, buffer.getNumSamples() - start);
        float* channels[maximumChannels] = {};
        for (int c = 0; c < numChannels; ++c)
            channels[c] = buffer.getWritePointer (c, start);

        auto* upsampled = oversampler.processSamplesUp (channels, numChannels, length);

        // Only this saturator's lane is shaped; the others ride along unshaped.
        const auto numUpsampled = length * currentFactor;
        constexpr auto stride = PolyphaseOversampler::lanes;
        auto* lane = shapedLane.data();
        for (int j = 0; j < numUpsampled; ++j)
            lane[j] = upsampled[j * stride + channel];
        shapeBlock (lane, numUpsampled, drive);
        for (int j = 0; j < numUpsampled; ++j)
            upsampled[j * stride + channel] = lane[j];

        oversampler.processSamplesDown (channels, numChannels, length);
    }
}
