#pragma once

#include "dsp/core/SimdSupport.h"

#include <vector>

// Oversampling by 2, 4, 8 or 16 with the framework's half-band polyphase IIR stages (the lower
// quality design), for up to four channels at once: each channel is a lane of one register of four
// floats, so four channels cost what one costs. Every lane runs the half-band kernel, the
// framework's arithmetic step for step; unlike the framework, it never snaps decayed states to zero
// at the end of a block, so the output does not depend on how the signal is cut into blocks.
//
// The oversampled signal lies interleaved: sample j of lane k is element j * lanes + k.
class PolyphaseOversampler
{
public:
    using Lanes = SimdSupport::Floats4;
    static constexpr int maximumChannels = 4;
    static constexpr int lanes = (int)Lanes::size;
    static_assert (lanes == maximumChannels, "one lane per channel");

    // numStages 1 to 4: factors 2 to 16.
    explicit PolyphaseOversampler (int numStages);

    // Not concurrent with processing. Also resets.
    void prepare (int maximumBlockSize);
    void reset() noexcept;
    // One channel's states only, the others keeping theirs; and whether they are all finite.
    void resetChannel (int channel) noexcept;
    bool isChannelFinite (int channel) const noexcept;

    int getFactor() const noexcept { return 1 << (int)stages.size(); }
    float getLatencyInSamples() const noexcept { return latency; }

    // Up to maximumChannels channels of numSamples samples (at most the prepared block size) into
    // the oversampled buffer, which the returned pointer addresses: numSamples * factor samples of
    // `lanes` floats each. Channels beyond numChannels are fed silence.
    float* processSamplesUp (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Back down from the oversampled buffer, as processed in place, into the channels.
    void processSamplesDown (float* const* channels, int numChannels, int numSamples) noexcept;

    // One pass of a stage: the allpass sections of the direct path, then those of the delayed one.
    using Kernel = void (*) (const float* coefficients, Lanes* state, Lanes* delay, const Lanes* input, Lanes* output,
                             int numSamples) noexcept;

private:
    struct Pass
    {
        std::vector<float> coefficients; // direct path first, then delayed
        int direct = 0;
        std::vector<Lanes> state;
        Lanes delay; // the delayed path's last output, on the way down
        Kernel kernel = nullptr;
    };

    struct Stage
    {
        Pass up, down;
        std::vector<Lanes> buffer; // this stage's output: twice its input
    };

    static Kernel kernelFor (int direct, int delayed, bool up) noexcept;

    std::vector<Stage> stages;
    std::vector<Lanes> input;
    float latency = 0.0f;
};
