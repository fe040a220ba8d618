#include "dsp/strip/GlobalBypass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Engaged, the strip puts out its input as late as the processed signal would come out; switched
// on from rest, it crossfades there from the processed signal without a gap.
TEST (GlobalBypass, TheInputComesOutAsLateAsTheProcessedSignal)
{
    constexpr int blockSize = 64, latency = 37, numBlocks = 40;
    const int fadeLength = (int)std::floor (Crossfades::seconds * 48000.0);
    GlobalBypass bypass;
    bypass.prepare (48000.0, 100, blockSize);
    bypass.jumpToTarget (0.0f);

    const auto input = [] (int channel, int i) { return (float)std::sin (0.05 * i + channel); };
    for (int block = 0; block < numBlocks; ++block)
    {
        if (block == 10)
            bypass.setTarget (1.0f);

        float in[2][blockSize], out[2][blockSize];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                in[c][i] = input (c, block * blockSize + i);
                out[c][i] = 0.5f; // the processed signal
            }

        bypass.takeInput (in[0], in[1], blockSize, latency);
        bypass.blend (out[0], out[1], blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = block * blockSize + i;
                const auto fade = juce::jlimit (0.0f, 1.0f, (float)(t - 10 * blockSize + 1) / (float)fadeLength);
                const auto dry = t >= latency ? input (c, t - latency) : 0.0f;
                ASSERT_NEAR (out[c][i], fade * dry + (1.0f - fade) * 0.5f, 1.0e-4f) << c << ", " << t;
            }
    }
}
