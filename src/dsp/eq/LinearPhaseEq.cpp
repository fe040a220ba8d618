#include "dsp/eq/LinearPhaseEq.h"

#include "dsp/core/SimdSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
using Floats = SimdSupport::Floats4;
constexpr int lanes = (int)Floats::size;

// How long the design thread sleeps when no response waits: the audio thread cannot wake it
// (waking takes a lock), so it looks this often while responses keep coming (a band gliding), and
// less often once they have stopped for a while, so that idle instances cost little.
constexpr int pollMilliseconds = 2, idlePollMilliseconds = 20, pollsBeforeIdle = 250;

int fftOrder (int size) { return juce::roundToInt (std::log2 (size)); }
} // namespace

LinearPhaseEq::LinearPhaseEq() : juce::Thread ("Linear-Phase EQ Design") {}

LinearPhaseEq::~LinearPhaseEq() { release(); }

void LinearPhaseEq::release() { stopThread (10000); }

void LinearPhaseEq::prepare (double sampleRate)
{
    release();

    rate = sampleRate;
    length = LinearPhaseDesign::filterLength (sampleRate);
    partition = LinearPhaseDesign::partitionSize (sampleRate);
    latency = LinearPhaseDesign::latencyInSamples (sampleRate);
    numPartitions = length / partition;
    paddedBins = (partition + 1 + lanes - 1) / lanes * lanes;

    fft = std::make_unique<juce::dsp::FFT> (fftOrder (2 * partition));
    timeBuffer.assign ((size_t)(2 * partition), {});
    frequencyBuffer.assign ((size_t)(2 * partition), {});
    outputBuffer.assign ((size_t)(2 * partition), {});
    inputSpectra.assign ((size_t)(numPartitions * 4 * paddedBins), 0.0f);
    accumulated.assign ((size_t)(4 * paddedBins), 0.0f);
    for (auto* channels : { &output, &fadeTo })
        for (auto& channel : *channels)
            channel.assign ((size_t)partition, 0.0f);

    for (auto& kernel : kernels)
    {
        kernel.spectra.assign ((size_t)(numPartitions * 4 * paddedBins), 0.0f);
        kernel.response = 0;
    }
    current = 0;
    spare = 1;
    middle.store (2);
    back = 3;

    prepareDesigning (threadDesigning, sampleRate);
    prepareDesigning (inlineDesigning, sampleRate);

    // Flat; responses asked for before are forgotten.
    threadRequests.update();
    inlineRequests.update();
    setCascadesNow ({});
    reset();

    startThread (juce::Thread::Priority::low);
}

void LinearPhaseEq::prepareDesigning (Designing& designing, double sampleRate) const
{
    designing.designer.prepare (sampleRate);
    designing.fft = std::make_unique<juce::dsp::FFT> (fftOrder (2 * partition));
    designing.time.assign ((size_t)(2 * partition), {});
    designing.frequency.assign ((size_t)(2 * partition), {});
}

void LinearPhaseEq::reset() noexcept
{
    std::fill (timeBuffer.begin(), timeBuffer.end(), juce::dsp::Complex<float>{});
    std::fill (inputSpectra.begin(), inputSpectra.end(), 0.0f);
    for (auto& channel : output)
        std::fill (channel.begin(), channel.end(), 0.0f);
    position = 0;
    newestSlot = 0;
}

std::uint64_t LinearPhaseEq::setCascadesNow (const SectionCascades& cascades)
{
    const Request request{ cascades, ++requestNumbers };
    design (inlineDesigning, request, kernels[(size_t)current]);
    return request.number;
}

std::uint64_t LinearPhaseEq::setCascades (const SectionCascades& cascades) noexcept
{
    const Request request{ cascades, ++requestNumbers };
    threadRequests.publish (request);
    inlineRequests.publish (request);
    return request.number;
}

void LinearPhaseEq::design (Designing& designing, const Request& request, Kernel& kernel) const noexcept
{
    designing.designer.design (request.cascades);

    // Each partition of both channels' taps in one transform (channel 0 real, channel 1 imaginary),
    // zero-padded to twice its length for overlap-save.
    std::fill (designing.time.begin(), designing.time.end(), juce::dsp::Complex<float>{});
    const auto* taps0 = designing.designer.getTaps (0);
    const auto* taps1 = designing.designer.getTaps (1);

    for (int p = 0; p < numPartitions; ++p)
    {
        for (int i = 0; i < partition; ++i)
            designing.time[(size_t)i] = { taps0[p * partition + i], taps1[p * partition + i] };

        designing.fft->perform (designing.time.data(), designing.frequency.data(), false);
        splitChannels (designing.frequency.data(), spectrum (kernel.spectra, p, 0, 0),
                       spectrum (kernel.spectra, p, 0, 1), spectrum (kernel.spectra, p, 1, 0),
                       spectrum (kernel.spectra, p, 1, 1));
    }

    kernel.response = request.number;
}

void LinearPhaseEq::splitChannels (const juce::dsp::Complex<float>* packed, float* real0, float* imaginary0,
                                   float* real1, float* imaginary1) const noexcept
{
    // Z = X0 + j X1 with X0 and X1 the spectra of real signals: X0[k] = (Z[k] + conj Z[-k]) / 2,
    // X1[k] = (Z[k] - conj Z[-k]) / 2j.
    const auto size = 2 * partition;
    for (int k = 0; k <= partition; ++k)
    {
        const auto z = packed[k];
        const auto mirror = packed[(size - k) % size];
        real0[k] = 0.5f * (z.real() + mirror.real());
        imaginary0[k] = 0.5f * (z.imag() - mirror.imag());
        real1[k] = 0.5f * (z.imag() + mirror.imag());
        imaginary1[k] = 0.5f * (mirror.real() - z.real());
    }
}

void LinearPhaseEq::run()
{
    for (int idlePolls = 0; !threadShouldExit();)
    {
        // A finished filter not yet taken up: the audio thread takes one per partition at most, so
        // designing more before it does would only be thrown away; the newest response waits.
        const auto waitingToBeTaken = (middle.load (std::memory_order_acquire) & freshFlag) != 0;

        if (designInline.load() || waitingToBeTaken || !threadRequests.update())
        {
            idlePolls = std::min (idlePolls + 1, pollsBeforeIdle);
            wait (idlePolls < pollsBeforeIdle ? pollMilliseconds : idlePollMilliseconds);
            continue;
        }

        idlePolls = 0;

        const auto request = threadRequests.current();
        auto& kernel = kernels[(size_t)back];
        design (threadDesigning, request, kernel);

        back = (int)(middle.exchange ((std::uint32_t)back | freshFlag, std::memory_order_acq_rel) & indexMask);
        newestDesigned.store (request.number);
    }
}

void LinearPhaseEq::process (float* channel0, float* channel1, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto count = std::min (numSamples - done, partition - position);
        auto* gathered = timeBuffer.data() + partition + position;

        for (int i = 0; i < count; ++i)
        {
            gathered[i] = { channel0[done + i], channel1 != nullptr ? channel1[done + i] : 0.0f };
            channel0[done + i] = output[0][(size_t)(position + i)];
        }
        if (channel1 != nullptr)
            std::copy_n (output[1].data() + position, count, channel1 + done);

        position += count;
        done += count;

        if (position == partition)
        {
            runPartition();
            position = 0;
        }
    }
}

void LinearPhaseEq::runPartition() noexcept
{
    fft->perform (timeBuffer.data(), frequencyBuffer.data(), false);
    std::copy_n (timeBuffer.data() + partition, partition, timeBuffer.data());

    newestSlot = (newestSlot + numPartitions - 1) % numPartitions;
    splitChannels (frequencyBuffer.data(), spectrum (inputSpectra, newestSlot, 0, 0),
                   spectrum (inputSpectra, newestSlot, 0, 1), spectrum (inputSpectra, newestSlot, 1, 0),
                   spectrum (inputSpectra, newestSlot, 1, 1));

    const auto incoming = takeUpNewKernel();
    filter (kernels[(size_t)current], output[0].data(), output[1].data());

    if (incoming < 0)
        return;

    // The whole partition fades from the old filter's output to the new one's.
    filter (kernels[(size_t)incoming], fadeTo[0].data(), fadeTo[1].data());
    const auto step = 1.0f / (float)partition;
    for (auto c = 0u; c < 2; ++c)
        for (int i = 0; i < partition; ++i)
        {
            auto& out = output[c][(size_t)i];
            out += (float)(i + 1) * step * (fadeTo[c][(size_t)i] - out);
        }

    spare = current;
    current = incoming;
}

int LinearPhaseEq::takeUpNewKernel() noexcept
{
    const auto running = kernels[(size_t)current].response;

    if (designInline.load())
    {
        if (!inlineRequests.update() || inlineRequests.current().number <= running)
            return -1;

        design (inlineDesigning, inlineRequests.current(), kernels[(size_t)spare]);
        return spare;
    }

    if ((middle.load (std::memory_order_acquire) & freshFlag) == 0)
        return -1;

    const auto taken = (int)(middle.exchange ((std::uint32_t)spare, std::memory_order_acq_rel) & indexMask);
    if (kernels[(size_t)taken].response <= running)
    {
        spare = taken;
        return -1;
    }
    return taken;
}

void LinearPhaseEq::filter (const Kernel& kernel, float* output0, float* output1) noexcept
{
    // The output spectrum of each channel: the sum over partitions of the input spectrum that
    // many partitions ago times that partition of the filter, a register of bins at a time.
    for (int c = 0; c < 2; ++c)
    {
        auto* sumReal = accumulated.data() + (size_t)(c * 2) * (size_t)paddedBins;
        auto* sumImaginary = sumReal + paddedBins;

        for (int k = 0; k < paddedBins; k += lanes)
        {
            Floats real (0.0f), imaginary (0.0f);
            for (int p = 0; p < numPartitions; ++p)
            {
                const auto slot = (newestSlot + p) % numPartitions;
                const auto xr = SimdSupport::load<Floats> (spectrum (inputSpectra, slot, c, 0) + k);
                const auto xi = SimdSupport::load<Floats> (spectrum (inputSpectra, slot, c, 1) + k);
                const auto hr = SimdSupport::load<Floats> (spectrum (kernel.spectra, p, c, 0) + k);
                const auto hi = SimdSupport::load<Floats> (spectrum (kernel.spectra, p, c, 1) + k);
                real = real + (xr * hr - xi * hi);
                imaginary = imaginary + (xr * hi + xi * hr);
            }
            SimdSupport::store (real, sumReal + k);
            SimdSupport::store (imaginary, sumImaginary + k);
        }
    }

    // Back into one transform: Y0 + j Y1, whose inverse is channel 0 real and channel 1 imaginary.
    const auto* real0 = accumulated.data();
    const auto* imaginary0 = real0 + paddedBins;
    const auto* real1 = imaginary0 + paddedBins;
    const auto* imaginary1 = real1 + paddedBins;
    const auto size = 2 * partition;

    for (int k = 0; k <= partition; ++k)
    {
        frequencyBuffer[(size_t)k] = { real0[k] - imaginary1[k], imaginary0[k] + real1[k] };
        if (k > 0 && k < partition)
            frequencyBuffer[(size_t)(size - k)] = { real0[k] + imaginary1[k], real1[k] - imaginary0[k] };
    }

    fft->perform (frequencyBuffer.data(), outputBuffer.data(), true);

    // Overlap-save: the second half is the linear convolution.
    for (int i = 0; i < partition; ++i)
    {
        output0[i] = outputBuffer[(size_t)(partition + i)].real();
        output1[i] = outputBuffer[(size_t)(partition + i)].imag();
    }
}
