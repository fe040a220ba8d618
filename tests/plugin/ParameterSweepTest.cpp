// Host automation in 512-sample blocks must not be heard as steps: every smoothed parameter, swept
// across its range block by block under a 1 kHz sine, moves the output only by the small steps of
// its control-rate glide.

#include "plugin/ChainTestSupport.h"

#include "parameters/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double omega = juce::MathConstants<double>::twoPi * 1000.0 / rate;

// The largest second difference of the output, relative to the local amplitude, beyond what the
// sine itself produces (omega squared). A gain stepping by a fraction s shows as a spike of about s.
// The sweep below moves a parameter by a hundredth of its range per 512-sample block: glided, the
// worst spike stays at or below 0.03 for every parameter; applied as block-wise jumps (smoothing
// reset at each block) it reaches 0.07 to 0.3 for every parameter that audibly changes a 1 kHz
// tone (all but the two 100 Hz shelves' Q and gain).
double worstStep (const juce::AudioBuffer<float>& buffer, int start)
{
    double worst = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* y = buffer.getReadPointer (channel);
        const auto n = buffer.getNumSamples();

        for (int i = juce::jmax (2, start); i < n - 60; ++i)
        {
            float local = 0.0f;
            for (int j = i - 60; j <= i + 60; ++j)
                local = juce::jmax (local, std::abs (y[juce::jmax (0, j)]));
            // Near silence a relative measure means nothing; the signals here are around 0.1.
            local = juce::jmax (local, 0.01f);

            const auto secondDifference = std::abs ((double)y[i] - 2.0 * y[i - 1] + y[i - 2]);
            worst = juce::jmax (worst, secondDifference / local - omega * omega);
        }
    }

    return worst;
}
} // namespace

TEST (ParameterSweep, BlockWiseAutomationOfEverySmoothedParameterGlides)
{
    MoxduovexAudioProcessor reference;

    for (int index = 0; index < reference.parameterIds.size(); ++index)
    {
        if (!reference.isSmoothedParameter[index])
            continue;

        const auto id = reference.parameterIds[index];
        SCOPED_TRACE (id.toStdString());
        auto* parameter = reference.parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();

        PreparedChain chain (rate, blockSize);
        using namespace ParameterIds;

        // Every stage that the parameter could act through is audible: the bands lift their
        // frequencies, the compressors compress, and the pans of the right mode are in use.
        for (int band = 0; band < EqBands::numBands; ++band)
            chain.set (ParameterIds::band (chain.processor.eqBandDisplays[(size_t)band].name, bandGain), 6.0f);
        for (int channel = 0; channel < 2; ++channel)
        {
            chain.set (compressor (channel, compressorThreshold), 20.0f);
            chain.set (compressor (channel, compressorRatio), 3.0f);
        }
        chain.set (mode, id == leftPan || id == rightPan ? 1.0f : 0.0f);
        chain.set (id, range.start);
        chain.processor.prepareToPlay (rate, blockSize);

        constexpr int warmUpBlocks = 6, sweepBlocks = 100, tailBlocks = 10;
        constexpr int totalBlocks = warmUpBlocks + sweepBlocks + tailBlocks;
        juce::AudioBuffer<float> signal (2, totalBlocks * blockSize);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            signal.setSample (0, i, 0.25f * (float)std::sin (omega * i));
            signal.setSample (1, i, 0.1f * (float)std::sin (omega * i + 1.0));
        }

        for (int block = 0; block < totalBlocks; ++block)
        {
            const auto step = block - warmUpBlocks + 1;
            if (step >= 1 && step <= sweepBlocks)
                chain.set (id, range.start + (range.end - range.start) * (float)step / (float)sweepBlocks);

            chain.process (signal, blockSize, block * blockSize, (block + 1) * blockSize);
        }

        ASSERT_TRUE (allFinite (signal));
        EXPECT_LT (worstStep (signal, warmUpBlocks * blockSize), 0.04);
    }
}
