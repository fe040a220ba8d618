#pragma once

#include "dsp/core/DoublePrecisionBiquad.h"
#include "dsp/drive/PolyphaseOversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Drive stage of one processing channel: a fixed pre-emphasis shelf, a rational-tanh shaper that
// may run oversampled, the matching de-emphasis shelf and a fixed low shelf.
//
// One oversampler per factor is built and prepared in advance, so changing the factor on the audio
// thread costs neither an allocation nor a re-preparation. Each oversampler processes every channel
// of the buffer, up to maximumChannels (only this saturator's channel is shaped), so the latency of
// a chain of two saturators is the sum of both oversamplers' latencies, and signals that ride along
// unshaped (the other processing channel, the dry copies of a channel bypass) come out delayed and
// phase-shifted exactly as the shaped one.
class Saturator
{
public:
    static constexpr float minimumDrive = 0.001f;

    // The two processing channels and the dry copy of each.
    static constexpr int maximumChannels = PolyphaseOversampler::maximumChannels;

    Saturator();

    // Not concurrent with process. Designs the filters, prepares every oversampler for
    // maximumBlockSize, starts from silence and requests factor from the next block on.
    void prepare (int maximumBlockSize, int factor, double sampleRate, float drive);

    // Audio thread, before process. Drives at or below minimumDrive use minimumDrive, so the
    // shaper's normalisation never divides by zero.
    void setDrive (float newDrive) noexcept;
    float getDrive() const noexcept { return drive; }

    // Any thread: the factor process switches to at its next call (1, 2, 4, 8 or 16; others are
    // rounded up to the next supported one).
    void setRequestedFactor (int factor) noexcept;
    int getRequestedFactor() const noexcept { return requestedFactor.load (std::memory_order_relaxed); }
    int getCurrentFactor() const noexcept { return currentFactor; }

    // Audio thread: takes up the requested factor, as process does first thing; callers that must
    // know the factor of the coming block (to delay other signals by as much) call it before.
    void switchToRequestedFactor() noexcept;

    // Audio thread: runs the drive stage on one channel of the buffer, in place; the buffer's other
    // channels (at most maximumChannels in all) pass through the oversampling filters unshaped.
    void process (juce::AudioBuffer<float>& buffer, int channel) noexcept;

    // Audio thread: two saturators without oversampling (both at factor 1) on their channels at
    // once, each in a lane of one register, every filter and the shaper per sample. The result is
    // what process gives for each of them.
    //
    // With both drives at their minimum, the emphasis pair and the shaper around it are linear to
    // within linearTolerance for inputs up to a peak worked out in prepare; once the input of both
    // channels has stayed below that for some time (quietRunToStandIn samples), they are left out
    // and only the gain they amount to and the low shelf are applied, up to the next louder
    // sample. Their states are rebuilt from the kept input when they are next needed. Where the
    // stand-in starts and ends depends on the samples alone, not on where blocks begin, so the
    // output does not either.
    static void processPairAtBaseRate (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                       int numSamples) noexcept;

    // Audio thread: clears every filter and oversampler state.
    void reset() noexcept;

    // Audio thread, after a block that was not finite: clears every state as reset does, except
    // that the oversamplers' channels from firstRidingChannel on, which only ride along unshaped
    // (the channel bypass's dry copies), keep theirs where they are finite.
    void resetKeepingRidingChannels (int firstRidingChannel) noexcept;

    // Latency of this saturator's oversampler for a factor, in (fractional) samples; 0 for 1.
    float getLatencyForFactor (int factor) const noexcept;

    // What the processor reports for two saturators in series: the sum, rounded once.
    static int combinedLatencyInSamples (const Saturator& first, const Saturator& second, int factor) noexcept;

    static constexpr int numOversamplers = 4;

    // How far the drive stage at its minimum drive may be from linear where processPairAtBaseRate
    // leaves its emphasis pair and shaper out: 10 dB below the -100 dBFS by which the strip may
    // differ from its kept reference renders.
    static constexpr float linearTolerance = 3.16e-6f; // -110 dBFS

    // The largest input peak for which that holds at the prepared sample rate (0: never).
    float getLinearPeakLimit() const noexcept { return linearPeakLimit; }

private:
    // The emphasis filters, shapers and low shelves of two saturators in the lanes of registers.
    class LowShelves;
    class Pipeline;

    static int slotForFactor (int factor) noexcept;
    void processOversampled (juce::AudioBuffer<float>& buffer, int channel) noexcept;

    static void processPairWholeWay (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                     int numSamples) noexcept;
    static void applyLinearStandIn (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                    int numSamples) noexcept;
    // The stand-in from a completed quiet run up to the first loud sample, and the whole way up
    // to where the quiet run is complete (a limit of 0 when no stand-in may follow); each returns
    // how many samples it took and keeps the run counted on.
    static int standInWhileQuiet (Saturator& first, float* channel0, Saturator& second, float* channel1, int numSamples,
                                  float limit, int& run) noexcept;
    static int wholeWayUntilQuiet (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                   int numSamples, float limit, int needed, int& run) noexcept;
    // The index of the first or last sample at which either channel's magnitude is above the
    // limit; numSamples or -1 when there is none.
    static int firstLoudSample (const float* channel0, const float* channel1, int numSamples, float limit) noexcept;
    static int lastLoudSample (const float* channel0, const float* channel1, int numSamples, float limit) noexcept;
    // How many samples it takes for the run of quiet samples (counted on in run) to reach needed,
    // or numSamples if it does not get there.
    static int untilQuietFor (const float* channel0, const float* channel1, int numSamples, float limit, int needed,
                              int& run) noexcept;
    void measureLinearRange (const BiquadDesign& pre, const BiquadDesign& de) noexcept;
    void noteInput (const float* samples, int numSamples) noexcept;
    void restoreEmphasisState() noexcept;

    float drive = minimumDrive;
    double sampleRate = 0.0;
    int maximumBlockSize = 0;
    int currentFactor = 1;
    std::atomic<int> requestedFactor{ 1 };

    std::array<std::unique_ptr<PolyphaseOversampler>, numOversamplers> oversamplers;
    // This saturator's lane of the oversampled signal, gathered so the shaper runs on it in a row.
    std::vector<float> shapedLane;
    // Two stretches of both channels for processPairAtBaseRate.
    static constexpr int pairStretch = 32;
    std::vector<float> pairScratch;

    // The last inputs at base rate, oldest first from historyWrite, and how many of them the
    // emphasis pair remembers at the prepared rate (the stretch its states are rebuilt from, and
    // over which a peak still reaches the output).
    static constexpr int maximumHistoryLength = 512;
    std::array<float, maximumHistoryLength> history{};
    std::array<float, maximumHistoryLength> historyScratch{};
    int historyWrite = 0;
    int historyLength = maximumHistoryLength;
    // For how many samples in a row up to now the input has been quiet enough for the stand-in
    // at the minimum drive (counted up to quietRunToStandIn), and how many it takes: the memory
    // would do, but rebuilding the states on the way out costs as much as some 2.5 memories of
    // the whole way, so short quiet gaps in loud programme are left to the whole way.
    static constexpr int standInAfterMemories = 4;
    int quietRun = 0;
    int quietRunToStandIn = standInAfterMemories * maximumHistoryLength;
    // The linear stand-in for emphasis pair and shaper at the minimum drive, and where it holds.
    float linearGain = 1.0f;
    float linearPeakLimit = 0.0f;
    // Set while the emphasis states were left behind by the stand-in.
    bool emphasisStale = false;

    // Only prepare (never concurrent with process) and process touch these, so they need no lock.
    SinglePrecisionBiquad preEmphasis;
    SinglePrecisionBiquad deEmphasis;
    DoublePrecisionBiquad lowShelf;
};
