/*
 * Runs a section's bypass crossfade per channel around the section's processing. begin fills a
 * ramp for each channel, works out how many leading samples the section must process, and copies a
 * moving channel's input as its dry signal. The caller runs the section on those lengths, then end
 * blends the processed samples toward the dry copy by the ramp. A channel at rest needs neither a
 * copy nor a blend.
 */
#include "dsp/strip/SectionFade.h"

namespace
{
// The number of leading samples for which a section runs: up to the first sample at which its
// bypass crossfade stands exactly at 1 (it only ever gets there at the end of a fade).
int runningLength (const float* ramp, int n) noexcept
{
    // Example: ramp {0.5, 0.75, 1, 1} with n 4 gives 2. The samples from the first 1 onward are
    // left as input, which is what a fully bypassed sample is.
    int length = 0;
    while (length < n && ramp[length] != 1.0f)
        ++length;
    return length;
}
} // namespace

void SectionFade::prepare (double sampleRate, int maximumBlockSize)
{
    for (auto& fade : fades)
        Crossfades::prepare (fade, sampleRate);
    ramps.setSize (2, maximumBlockSize);
    dry.setSize (2, maximumBlockSize);
}

void SectionFade::setTargets (float channel0, float channel1) noexcept
{
    fades[0].setTargetValue (channel0);
    fades[1].setTargetValue (channel1);
}

void SectionFade::jumpToTargets (float channel0, float channel1) noexcept
{
    fades[0].setCurrentAndTargetValue (channel0);
    fades[1].setCurrentAndTargetValue (channel1);
}

SectionFade::Stretch SectionFade::begin (float* channel0, float* channel1, int n) noexcept
{
    Stretch stretch;
    stretch.channels[0] = channel0;
    stretch.channels[1] = channel1;

    for (int c = 0; c < 2; ++c)
    {
        auto& fade = fades[(size_t)c];
        if (stretch.channels[c] == nullptr)
        {
            fade.skip (n);
            continue;
        }

        auto* ramp = ramps.getWritePointer (c);
        stretch.ramps[c] = ramp;
        stretch.moving[c] = Crossfades::ramp (fade, ramp, n);
        // At rest: 0 samples when bypassed (value 1), all n otherwise.
        stretch.lengths[c] = stretch.moving[c] ? runningLength (ramp, n) : (fade.getCurrentValue() == 1.0f ? 0 : n);

        // The copy is taken before the caller runs the section, so it holds the unprocessed input
        // that end needs.
        if (stretch.moving[c])
            dry.copyFrom (c, 0, stretch.channels[c], n);
    }

    return stretch;
}

void SectionFade::end (const Stretch& stretch) noexcept
{
    for (int c = 0; c < 2; ++c)
        if (stretch.moving[c])
        {
            const auto* d = dry.getReadPointer (c);
            const auto* g = stretch.ramps[c];
            auto* x = stretch.channels[c];
            for (int i = 0; i < stretch.lengths[c]; ++i)
                if (g[i] != 0.0f)
                    x[i] = Crossfades::blend (g[i], d[i], x[i]);
        }
}
