#pragma once

#include "dsp/core/SnapshotExchange.h"
#include "dsp/eq/LinearPhaseDesign.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Both channels' equalisers as one linear-phase FIR filter each (LinearPhaseDesign), run by a
// uniformly partitioned overlap-save convolution on the framework's FFT. The two channels always
// have the same latency, so Mid and Side (or Left and Right) stay in phase whatever their curves.
//
// Timing. The input is gathered into partitions counted from the last prepare or reset; each full
// partition is transformed, multiplied with the filter's partition spectra and transformed back,
// and comes out during the next partition. The output therefore does not depend on how the signal
// is cut into blocks, and getLatencyInSamples() is the filter's centre tap plus one partition.
//
// Changes. A new response (setCascades, any thread, the audio thread included) is designed away
// from the audio thread, on the engine's design thread, and taken up at the next partition
// boundary after it is ready: that partition's output is computed with the old and the new filter
// and crossfaded linearly over its whole length (43 ms), so a gliding band morphs from design to
// design without steps. Offline (setDesigningInline), the newest response is designed at the
// partition boundary itself, on the processing thread, so that when a change is heard depends on
// the signal alone, as it must for a render that nulls against another in other block sizes.
//
// Switching a strip between minimum and linear phase: see the README (developer notes).
class LinearPhaseEq : private juce::Thread
{
public:
    LinearPhaseEq();
    ~LinearPhaseEq() override;

    // Allocates, starts the design thread, installs a flat response and starts from silence. Not
    // concurrent with process.
    void prepare (double sampleRate);
    // Stops the design thread; prepare starts it again.
    void release();

    int getLatencyInSamples() const noexcept { return latency; }
    int getFilterLength() const noexcept { return length; }
    int getPartitionSize() const noexcept { return partition; }
    // Samples from a reset until the output is the whole filter applied to a signal that was
    // there before the reset (until then, the part of the filter reaching back before the reset
    // hears silence): what a strip fading in from another path must wait for.
    int getWarmUpSamples() const noexcept { return latency + length / 2; }

    // Silence in the filter's history and its output; the filter stays. Not concurrent with process.
    void reset() noexcept;

    // Designs and installs at once, without a crossfade; after prepare, or a restored state. Not
    // concurrent with process. Returns the response's number (see setCascades).
    std::uint64_t setCascadesNow (const SectionCascades& cascades);

    // Any thread. Returns the response's number: numbers rise with every call, and the engine
    // never goes back to a response older than the one it runs.
    std::uint64_t setCascades (const SectionCascades& cascades) noexcept;

    // Any thread. Inline: responses are designed at the partition boundaries on the processing
    // thread (an offline render); otherwise on the design thread (real time).
    void setDesigningInline (bool inlineDesigns) noexcept { designInline.store (inlineDesigns); }

    // The number of the newest response the design thread has finished; the engine takes it up at
    // its next partition boundary. For tests and diagnostics.
    std::uint64_t getNewestDesigned() const noexcept { return newestDesigned.load(); }
    // The number of the response the output now follows (the one faded to); processing thread.
    std::uint64_t getRunningResponse() const noexcept { return kernels[(size_t)current].response; }

    // Audio thread, in place; channel1 may be null (one channel).
    void process (float* channel0, float* channel1, int numSamples) noexcept;

private:
    struct Request
    {
        SectionCascades cascades;
        std::uint64_t number = 0;
    };

    // One filter's partition spectra, channel by channel, real and imaginary parts apart
    // (bins 0 to partition, padded to whole registers).
    struct Kernel
    {
        std::vector<float> spectra;
        std::uint64_t response = 0;
    };

    // What designing takes, one per thread that designs.
    struct Designing
    {
        LinearPhaseDesigner designer;
        std::unique_ptr<juce::dsp::FFT> fft;
        std::vector<juce::dsp::Complex<float>> time, frequency;
    };

    void run() override;
    void prepareDesigning (Designing&, double sampleRate) const;
    void design (Designing&, const Request&, Kernel&) const noexcept;

    float* spectrum (std::vector<float>& spectra, int slot, int channel, int part) const noexcept
    {
        return spectra.data() + ((size_t)slot * 4 + (size_t)channel * 2 + (size_t)part) * (size_t)paddedBins;
    }
    const float* spectrum (const std::vector<float>& spectra, int slot, int channel, int part) const noexcept
    {
        return spectra.data() + ((size_t)slot * 4 + (size_t)channel * 2 + (size_t)part) * (size_t)paddedBins;
    }

    void runPartition() noexcept;
    int takeUpNewKernel() noexcept;
    void filter (const Kernel&, float* output0, float* output1) noexcept;

    // Spectra of one partition of two real channels, from the transform of channel 0 + j channel 1.
    void splitChannels (const juce::dsp::Complex<float>* packed, float* real0, float* imaginary0, float* real1,
                        float* imaginary1) const noexcept;

    double rate = 0.0;
    int length = 0, partition = 0, latency = 0, numPartitions = 0, paddedBins = 0;

    // The audio thread's: input gathered for the next partition (channel 0 + j channel 1, the
    // partition before it in the first half), the spectra of the latest partitions (a ring,
    // newest at newestSlot), the output of the last partition.
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<juce::dsp::Complex<float>> timeBuffer, frequencyBuffer, outputBuffer;
    std::vector<float> inputSpectra, accumulated;
    std::array<std::vector<float>, 2> output, fadeTo;
    int position = 0, newestSlot = 0;

    // Four filters: the one running and a spare (the audio thread's), the newest finished one in
    // the middle, and the one the design thread writes. Indexes swap as in a triple buffer.
    static constexpr std::uint32_t freshFlag = 8, indexMask = 7;
    std::array<Kernel, 4> kernels;
    int current = 0, spare = 1, back = 3;
    std::atomic<std::uint32_t> middle{ 2 };

    Designing threadDesigning, inlineDesigning;
    SnapshotExchange<Request> threadRequests, inlineRequests;
    std::atomic<std::uint64_t> requestNumbers{ 0 }, newestDesigned{ 0 };
    std::atomic<bool> designInline{ false };

    JUCE_DECLARE_NON_COPYABLE (LinearPhaseEq)
};
