/*
 * Oversamples up to four channels at once, one channel per lane of a four-float register. The
 * constructor builds one stage per factor of two from the framework's filter designs, each with an
 * up pass and a down pass. prepare sizes the buffers and must run before processing.
 * processSamplesUp packs the channels into lanes, then runs the up passes in series, each doubling
 * the length. processSamplesDown runs the down passes in reverse over the same stage buffers, so
 * it must follow processSamplesUp on the same block.
 */
#include "dsp/drive/PolyphaseOversampler.h"

#include "dsp/drive/HalfBandKernel.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
using Lanes = PolyphaseOversampler::Lanes;

// Both wrappers share the Kernel signature so one function pointer fits either direction; the up
// pass ignores the delay register.
template <size_t direct, size_t delayed>
void up (const float* coefficients, Lanes* state, Lanes*, const Lanes* input, Lanes* output, int numSamples) noexcept
{
    HalfBand::up<direct, delayed> (coefficients, state, input, output, numSamples);
}

template <size_t direct, size_t delayed>
void down (const float* coefficients, Lanes* state, Lanes* delay, const Lanes* input, Lanes* output,
           int numSamples) noexcept
{
    // Only the down pass carries the delayed path's last output from one block to the next, passed
    // by reference.
    HalfBand::down<direct, delayed> (coefficients, state, *delay, input, output, numSamples);
}

template <size_t direct, size_t delayed>
PolyphaseOversampler::Kernel kernel (bool isUp) noexcept
{
    return isUp ? &up<direct, delayed> : &down<direct, delayed>;
}

// One channel's lane of a register.
Lanes withLane (const Lanes& lanes, int channel, float value) noexcept
{
    // A lane is changed by storing the register to memory, overwriting one float and loading it
    // back.
    float values[Lanes::size];
    SimdSupport::store (lanes, values);
    values[channel] = value;
    return SimdSupport::load<Lanes> (values);
}
} // namespace

// The two counts are packed into one key, direct * 10 + delayed, so three direct and two delayed
// sections give 32. This only works while each count stays below 10. Any pair not listed yields
// nullptr, which the constructor's assertion catches.
PolyphaseOversampler::Kernel PolyphaseOversampler::kernelFor (int direct, int delayed, bool up) noexcept
{
    // Every section count the framework's designs give for factors up to 16 with the lower quality
    // (and some room around them).
    switch (direct * 10 + delayed)
    {
        case 10:
            return kernel<1, 0> (up);
        case 11:
            return kernel<1, 1> (up);
        case 21:
            return kernel<2, 1> (up);
        case 22:
            return kernel<2, 2> (up);
        case 31:
            return kernel<3, 1> (up);
        case 32:
            return kernel<3, 2> (up);
        case 33:
            return kernel<3, 3> (up);
        case 43:
            return kernel<4, 3> (up);
        case 44:
            return kernel<4, 4> (up);
        default:
            return nullptr;
    }
}

PolyphaseOversampler::PolyphaseOversampler (int numStages)
{
    jassert (numStages >= 1 && numStages <= 4);

    // The stage designs of juce::dsp::Oversampling with half-band polyphase IIR filters and the
    // lower quality: the first stage steeper, each later one with 8 dB more stopband attenuation.
    for (int n = 0; n < numStages; ++n)
    {
        // The first stage gets half the transition width: 0.06 up and 0.075 down, against 0.12 and
        // 0.15 later. For n = 2 the attenuations are -54 dB up and -44 dB down.
        const auto widthUp = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto widthDown = 0.15f * (n == 0 ? 0.5f : 1.0f);
        const auto up = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            widthUp, -70.0f + 8.0f * (float)n);
        const auto down = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            widthDown, -60.0f + 8.0f * (float)n);

        Stage stage;
        const auto collect = [] (const auto& structure, Pass& pass, bool isUp)
        {
            for (auto* section : structure.directPath)
                pass.coefficients.push_back (section->coefficients[0]);
            pass.direct = (int)pass.coefficients.size();
            // Starting at 1 leaves the delayed path's first entry out, so the delayed count below
            // is the total minus the direct count.
            for (int i = 1; i < structure.delayedPath.size(); ++i)
                pass.coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
            // One state register per collected coefficient, matching the kernel's sections.
            pass.state.resize (pass.coefficients.size());
            pass.kernel = kernelFor (pass.direct, (int)pass.coefficients.size() - pass.direct, isUp);
            jassert (pass.kernel != nullptr);
        };
        collect (up, stage.up, true);
        collect (down, stage.down, false);
        stages.push_back (std::move (stage));
    }

    // The latency the framework works out for the same stages.
    latency = juce::dsp::Oversampling<float> (1, (size_t)numStages,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false)
                  .getLatencyInSamples();
}

void PolyphaseOversampler::prepare (int maximumBlockSize)
{
    // At least one sample, so buffer sizes are never zero even for a non-positive block size.
    const auto size = (size_t)juce::jmax (1, maximumBlockSize);
    input.resize (size);

    for (size_t n = 0; n < stages.size(); ++n)
        stages[n].buffer.resize (size << (n + 1));

    reset();
}

void PolyphaseOversampler::reset() noexcept
{
    for (auto& stage : stages)
        for (auto* pass : { &stage.up, &stage.down })
        {
            std::fill (pass->state.begin(), pass->state.end(), Lanes (0.0f));
            pass->delay = Lanes (0.0f);
        }
}

// Only the given lane is zeroed in every state and delay register; the other channels keep their
// filter memory.
void PolyphaseOversampler::resetChannel (int channel) noexcept
{
    for (auto& stage : stages)
        for (auto* pass : { &stage.up, &stage.down })
        {
            for (auto& state : pass->state)
                state = withLane (state, channel, 0.0f);
            pass->delay = withLane (pass->delay, channel, 0.0f);
        }
}

bool PolyphaseOversampler::isChannelFinite (int channel) const noexcept
{
    for (const auto& stage : stages)
        for (const auto* pass : { &stage.up, &stage.down })
        {
            for (const auto& state : pass->state)
                if (!std::isfinite (SimdSupport::lane (state, (size_t)channel)))
                    return false;
            if (!std::isfinite (SimdSupport::lane (pass->delay, (size_t)channel)))
                return false;
        }
    return true;
}

float* PolyphaseOversampler::processSamplesUp (const float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numSamples <= (int)input.size() && numChannels <= maximumChannels);

    // Zeroed once, so lanes at or beyond numChannels stay zero in every frame and are fed silence.
    float frame[lanes] = {};
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = channels[c][i];
        input[(size_t)i] = SimdSupport::load<Lanes> (frame);
    }

    const Lanes* stageInput = input.data();
    auto length = numSamples;
    for (auto& stage : stages)
    {
        stage.up.kernel (stage.up.coefficients.data(), stage.up.state.data(), &stage.up.delay, stageInput,
                         stage.buffer.data(), length);
        stageInput = stage.buffer.data();
        length *= 2;
    }

    // The last stage's registers read as floats give the interleaved layout: sample j of lane k at
    // j * lanes + k.
    return reinterpret_cast<float*> (stages.back().buffer.data());
}

void PolyphaseOversampler::processSamplesDown (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Each stage reads back its own buffer and writes the one before it; the first writes the
    // block itself.
    const auto runDown = [] (Stage& stage, Lanes* output, int length)
    {
        stage.down.kernel (stage.down.coefficients.data(), stage.down.state.data(), &stage.down.delay,
                           stage.buffer.data(), output, length);
    };

    // The length is the output count of the last stage's down pass. With four stages and 64
    // samples, stage 3 reads 1024 and writes 512 into stage 2's buffer. Each step halves this
    // until stage 0 writes 64 into input.
    auto length = numSamples << (stages.size() - 1);
    // The loop stops before stage 0 because that stage's output goes to input, not to a stage
    // buffer.
    for (auto n = stages.size() - 1; n > 0; --n)
    {
        runDown (stages[n], stages[n - 1].buffer.data(), length);
        length /= 2;
    }

    runDown (stages.front(), input.data(), numSamples);

    // Only the first numChannels lanes go back to the channels; the rest are dropped.
    float frame[lanes];
    for (int i = 0; i < numSamples; ++i)
    {
        SimdSupport::store (input[(size_t)i], frame);
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = frame[c];
    }
}
