/*
 * Crossfades the strip's whole output toward its input, delayed by the latency given with each
 * portion. takeInput must run on a portion before the processing: it pushes the input into the
 * delay line and, only while the fade is engaged, reads the delayed samples into dry. blend then
 * runs after the processing and mixes each output sample toward that dry copy.
 */
#include "dsp/strip/GlobalBypass.h"

void GlobalBypass::prepare (double sampleRate, int maximumLatency, int maximumBlockSize)
{
    Crossfades::prepare (fade, sampleRate);
    delay.prepare (2, maximumLatency, maximumBlockSize);
    dry.setSize (2, maximumBlockSize);
}

void GlobalBypass::takeInput (const float* channel0, const float* channel1, int n, int latency) noexcept
{
    const bool stereo = channel1 != nullptr;
    const float* const input[2] = { channel0, stereo ? channel1 : channel0 };
    delay.setDelay (latency);
    delay.push (input, stereo ? 2 : 1, n);

    // inUse is set here and read by blend, so the two must run in that order within a portion;
    // while it is false, dry is not filled and blend leaves the output untouched.
    inUse = Crossfades::isEngaged (fade);
    if (inUse)
        delay.read (dry.getArrayOfWritePointers(), stereo ? 2 : 1);
}

void GlobalBypass::blend (float* channel0, float* channel1, int n) noexcept
{
    if (!inUse)
        return;

    const auto* dry0 = dry.getReadPointer (0);
    const auto* dry1 = dry.getReadPointer (1);
    for (int i = 0; i < n; ++i)
    {
        // The fade advances one step on every sample, but a sample where it stands at 0 keeps the
        // processed value as it is.
        if (const auto v = fade.getNextValue(); v != 0.0f)
        {
            channel0[i] = Crossfades::blend (v, dry0[i], channel0[i]);
            if (channel1 != nullptr)
                channel1[i] = Crossfades::blend (v, dry1[i], channel1[i]);
        }
    }
}
