/*
 * Applies each channel's output gain and solo gain, taps the meters, pans, blends in the channel
 * bypasses' dry copies and decodes into the output pair, one stretch at a time. process runs
 * gainAndSolo first, which records the per-sample solo gains that the bypass blend reads later. On
 * a stereo bus, while both bypasses rest at 0, whole groups of four samples go through the vector
 * path, and panBypassAndDecode does the rest, or the whole stretch, sample by sample. The fades
 * are held in one Fades value, so the guard can save and restore them together.
 */
#include "dsp/strip/OutputStage.h"

#include "dsp/core/SimdSupport.h"
#include "dsp/strip/PanLaw.h"

namespace
{
// Running maximum starting from peak, first four lanes at a time, then the tail. It is signed, so
// negative samples never raise it. Example: peak 0.2 and samples {-0.9, 0.5} give 0.5.
float peakOf (const float* samples, int numSamples, float peak) noexcept
{
    using Lanes = SimdSupport::Floats4;
    constexpr auto width = (int)Lanes::size;
    auto peaks = Lanes (peak);
    int i = 0;
    for (; i + width <= numSamples; i += width)
        peaks = SimdSupport::max (peaks, SimdSupport::load<Lanes> (samples + i));

    peak = SimdSupport::maxOfLanes (peaks);
    for (; i < numSamples; ++i)
        peak = juce::jmax (peak, samples[i]);
    return peak;
}

// True only when the fade has finished at 0, so skipping its per-sample steps changes nothing.
bool isAtRestAtZero (const Crossfade& crossfade) noexcept
{
    return !crossfade.isSmoothing() && crossfade.getCurrentValue() == 0.0f;
}

// A channel's bypass crossfades its contributions to its dry copy, faded by the same solo gain:
// to its own side always, to the other side too in M-S mode, where the dry copy is Mid or Side
// and decodes into both. The fade moves only while the channel is heard.
inline void blendDryCopy (Crossfade& bypass, float soloGain, float dry, bool midSide, float& ownSide,
                          float& otherSide) noexcept
{
    // Returning before getNextValue is what holds the fade in place.
    if (!OutputStage::bypassFadeMoves (soloGain))
        return;

    if (const auto v = bypass.getNextValue(); v != 0.0f)
    {
        // Example: v 0.25, solo gain 1, dry 0.8, ownSide 0.4: ownSide becomes 0.75 * 0.4 + 0.2 =
        // 0.5. In L-R mode otherSide is only scaled by 0.75.
        const auto d = v * soloGain * dry;
        ownSide = (1.0f - v) * ownSide + d;
        otherSide = (1.0f - v) * otherSide + (midSide ? d : 0.0f);
    }
}
} // namespace

void OutputStage::prepare (double sampleRate, int maximumBlockSize)
{
    for (auto* fade : { &fades.bypass[0], &fades.bypass[1], &fades.solo[0], &fades.solo[1] })
        Crossfades::prepare (*fade, sampleRate);
    inputs.setSize (2, maximumBlockSize);
    soloGains.setSize (2, maximumBlockSize);
}

void OutputStage::setTargets (float bypass0, float bypass1, float solo0, float solo1) noexcept
{
    fades.bypass[0].setTargetValue (bypass0);
    fades.bypass[1].setTargetValue (bypass1);
    fades.solo[0].setTargetValue (solo0);
    fades.solo[1].setTargetValue (solo1);
}

void OutputStage::jumpToTargets (float bypass0, float bypass1, float solo0, float solo1) noexcept
{
    fades.bypass[0].setCurrentAndTargetValue (bypass0);
    fades.bypass[1].setCurrentAndTargetValue (bypass1);
    fades.solo[0].setCurrentAndTargetValue (solo0);
    fades.solo[1].setCurrentAndTargetValue (solo1);
}

bool OutputStage::beginPortion (bool stereo, bool oversampled) noexcept
{
    // A mono bus never keeps inputs, since the bypass blend runs only on the stereo path.
    keepingInputs =
        stereo && (oversampled || Crossfades::isEngaged (fades.bypass[0]) || Crossfades::isEngaged (fades.bypass[1]));
    return keepingInputs;
}

void OutputStage::process (float* channel0, float* channel1, int start, int n, const TickValues& values, bool midSide,
                           Levels& levels) noexcept
{
    // Both pointers are offset to the stretch, while start is passed on separately for the
    // per-stretch buffers.
    float* const channels[2] = { channel0 + start, channel1 != nullptr ? channel1 + start : nullptr };
    gainAndSolo (channels, start, n, values, levels);
    if (channel1 == nullptr)
        return;

    // This is judged once for the whole stretch. done is a multiple of four: for example, n = 10
    // while unbypassed gives 8 vector samples and 2 scalar ones, and 0 when a bypass is engaged.
    const bool unbypassed = isAtRestAtZero (fades.bypass[0]) && isAtRestAtZero (fades.bypass[1]);
    const auto done = unbypassed ? panAndDecodeUnbypassed (channels[0], channels[1], n, values, midSide, levels) : 0;
    panBypassAndDecode (channels[0], channels[1], done, start, n, values, midSide, levels);
}

void OutputStage::gainAndSolo (float* const (&channels)[2], int start, int n, const TickValues& values,
                               Levels& levels) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        auto* x = channels[c];
        auto& solo = fades.solo[(size_t)c];
        if (x == nullptr)
        {
            // Skipping keeps the missing channel's solo fade in time with the other one.
            solo.skip (n);
            continue;
        }

        if (values.outputGain[c] != 1.0f)
            juce::FloatVectorOperations::multiply (x, values.outputGain[c], n);

        // A moving solo gain is kept sample by sample: the channel bypass fades its dry copy with
        // it. One at rest is one number for the stretch.
        auto* gains = soloGains.getWritePointer (c, start);
        // The gains are written at offset start, the same offset panBypassAndDecode reads from.
        // soloMoving tells it whether to read them or use the resting value.
        soloMoving[(size_t)c] = Crossfades::ramp (solo, gains, n);
        if (soloMoving[(size_t)c])
        {
            for (int i = 0; i < n; ++i)
                if (gains[i] != 1.0f)
                    x[i] *= gains[i];
        }
        else if (const auto gain = solo.getCurrentValue(); gain != 1.0f)
        {
            juce::FloatVectorOperations::multiply (x, gain, n);
        }
    }

    // On a stereo pair the level taps before the pan are taken with the pan, in the same pass.
    if (channels[1] == nullptr)
    {
        levels.mid = peakOf (channels[0], n, levels.mid);
        levels.side = peakOf (channels[0], n, levels.side);
    }
}

int OutputStage::panAndDecodeUnbypassed (float* x0, float* x1, int n, const TickValues& values, bool midSide,
                                         Levels& levels) noexcept
{
    // The pan law's decode on four frames at a time. Mid and Side are tapped scaled alike in both
    // modes.
    using Lanes = SimdSupport::Floats4;
    constexpr auto width = (int)Lanes::size;
    const auto half = Lanes (0.5f);
    const auto left0 = Lanes (values.toLeft[0]), left1 = Lanes (values.toLeft[1]);
    const auto right0 = Lanes (values.toRight[0]), right1 = Lanes (values.toRight[1]);
    auto mids = Lanes (levels.mid), sides = Lanes (levels.side);
    auto lefts = Lanes (levels.left), rights = Lanes (levels.right);

    int i = 0;
    for (; i + width <= n; i += width)
    {
        const auto a = SimdSupport::load<Lanes> (x0 + i), b = SimdSupport::load<Lanes> (x1 + i);
        mids = SimdSupport::max (mids, midSide ? a : half * (a + b));
        sides = SimdSupport::max (sides, midSide ? b : half * (a - b));

        Lanes left, right;
        PanLaw::decode (a * left0, a * right0, b * left1, b * right1, midSide, left, right);
        lefts = SimdSupport::max (lefts, left);
        rights = SimdSupport::max (rights, right);
        SimdSupport::store (left, x0 + i);
        SimdSupport::store (right, x1 + i);
    }

    // All four levels are replaced, so the scalar pass that follows carries on from these maxima.
    levels = { SimdSupport::maxOfLanes (mids), SimdSupport::maxOfLanes (sides), SimdSupport::maxOfLanes (lefts),
               SimdSupport::maxOfLanes (rights) };
    return i;
}

void OutputStage::panBypassAndDecode (float* x0, float* x1, int from, int start, int n, const TickValues& values,
                                      bool midSide, Levels& levels) noexcept
{
    const auto l0 = values.toLeft[0], l1 = values.toLeft[1], r0 = values.toRight[0], r1 = values.toRight[1];
    const auto* input0 = inputs.getReadPointer (0, start);
    const auto* input1 = inputs.getReadPointer (1, start);
    const auto* soloGains0 = soloGains.getReadPointer (0, start);
    const auto* soloGains1 = soloGains.getReadPointer (1, start);
    // Read once, which holds because a fade that was not moving keeps one value over the stretch.
    const auto soloAtRest0 = fades.solo[0].getCurrentValue();
    const auto soloAtRest1 = fades.solo[1].getCurrentValue();

    // This starts where the vector path stopped, so no sample is panned twice.
    for (int i = from; i < n; ++i)
    {
        const auto a = x0[i], b = x1[i];
        levels.mid = juce::jmax (levels.mid, midSide ? a : 0.5f * (a + b));
        levels.side = juce::jmax (levels.side, midSide ? b : 0.5f * (a - b));

        PanLaw::Contributions c{ a * l0, a * r0, b * l1, b * r1 };

        blendDryCopy (fades.bypass[0], soloMoving[0] ? soloGains0[i] : soloAtRest0, input0[i], midSide, c.channel0Left,
                      c.channel0Right);
        // Channel 1's own side is the right one, so the arguments swap. In M-S mode decode then
        // subtracts the Side copy on the right, just like the processed Side.
        blendDryCopy (fades.bypass[1], soloMoving[1] ? soloGains1[i] : soloAtRest1, input1[i], midSide, c.channel1Right,
                      c.channel1Left);

        const auto out = PanLaw::decode (c, midSide);
        x0[i] = out.left;
        x1[i] = out.right;
        levels.left = juce::jmax (levels.left, out.left);
        levels.right = juce::jmax (levels.right, out.right);
    }
}
