/*
 * Catches non-finite output and puts the output crossfades, the meters and the dry copies back
 * where a portion can be mixed again from them. noteOutputState saves the fades and levels before
 * the output passes. When isFinite fails on the result, rewind restores them, silences the
 * processed signal and cleans the dry buffers. If the second mix is still not finite, silence
 * clears the output and restores the meters again.
 */
#include "dsp/strip/NonFiniteGuard.h"

#include "dsp/core/SimdSupport.h"

#include <cmath>

namespace
{
bool allFinite (const float* samples, int numSamples) noexcept
{
    // The sum of finite samples times 0 stays 0; NaN and infinity do not wash out. Four partial
    // sums, so the additions do not wait for each other.
    using Lanes = SimdSupport::Floats4;
    constexpr auto width = (int)Lanes::size;
    auto sums = Lanes (0.0f);
    const auto zero = Lanes (0.0f);
    int i = 0;
    for (; i + width <= numSamples; i += width)
        sums = sums + SimdSupport::load<Lanes> (samples + i) * zero;

    float sum = SimdSupport::sumOfLanes (sums);
    for (; i < numSamples; ++i)
        sum += samples[i] * 0.0f;
    // Example: samples {1, -3} add up to 0 and pass; one NaN makes the sum NaN, and an infinity
    // times 0 is NaN, so the comparison is false.
    return sum == 0.0f;
}

void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (!std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

void clear (float* channel0, float* channel1, int n) noexcept
{
    for (auto* channel : { channel0, channel1 })
        if (channel != nullptr)
            juce::FloatVectorOperations::clear (channel, n);
}
} // namespace

bool NonFiniteGuard::isFinite (const float* channel0, const float* channel1, int n) noexcept
{
    // A mono bus has channel1 null, which counts as finite.
    return allFinite (channel0, n) && (channel1 == nullptr || allFinite (channel1, n));
}

void NonFiniteGuard::noteOutputState (const OutputStage& output, const GlobalBypass& globalBypass,
                                      const OutputStage::Levels& levelsBefore) noexcept
{
    outputFades = output.getFades();
    globalBypassFade = globalBypass.getFade();
    levels = levelsBefore;
}

void NonFiniteGuard::rewind (OutputStage& output, GlobalBypass& globalBypass, OutputStage::Levels& levelsNow,
                             float* channel0, float* channel1, int n) noexcept
{
    output.setFades (outputFades);
    globalBypass.setFade (globalBypassFade);
    levelsNow = levels;

    clear (channel0, channel1, n);
    // Both channels of each dry buffer are cleaned, even on a mono bus.
    for (int c = 0; c < 2; ++c)
    {
        replaceNonFinite (output.getInput (c), n);
        replaceNonFinite (globalBypass.getDelayedInput (c), n);
    }
}

void NonFiniteGuard::silence (OutputStage::Levels& levelsNow, float* channel0, float* channel1, int n) noexcept
{
    clear (channel0, channel1, n);
    // Only the meters go back; the fades keep the position the second mix left them in, and the
    // discarded mix leaves no peak on the meters.
    levelsNow = levels;
}
