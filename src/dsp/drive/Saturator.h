#pragma once

#include "dsp/core/DoublePrecisionBiquad.h"
#include "dsp/drive/PolyphaseOversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

// Drive stage of one processing channel: a fixed pre-emphasis shelf, a rational-tanh shaper that
// may run oversampled, the matching de-emphasis shelf and a fixed low shelf.
//
// The stage has one way through, written once (processPair): two saturators, the strip's two
// processing channels, side by side in the lanes of shared registers. One channel alone (mono) is
// its saturator paired with itself, both lanes doing the same work.
//
// One oversampler per factor is built and prepared in advance, so changing the factor on the audio
// thread costs neither an allocation nor a re-preparation. Each saturator's oversampler carries
// both processing channels and the riding ones (only its own channel is shaped), so the latency of
// the pair is the sum of both oversamplers' latencies, and signals that ride along unshaped (the
// dry copies of a channel bypass) come out delayed and phase-shifted exactly as the shaped ones.
class Saturator
{
public:
    static constexpr float minimumDrive = 0.001f;

    // The two processing channels and the dry copy of each.
    static constexpr int maximumChannels = PolyphaseOversampler::maximumChannels;

    Saturator();

    // Not concurrent with processing. Designs the filters, prepares every oversampler for
    // maximumBlockSize, starts from silence and requests factor from the next block on.
    void prepare (int maximumBlockSize, int factor, double sampleRate, float drive);

    // Audio thread, before processing. Drives at or below minimumDrive use minimumDrive, so the
    // shaper's normalisation never divides by zero.
    void setDrive (float newDrive) noexcept;
    float getDrive() const noexcept { return drive; }

    // The supported factor for a requested one: 1, 2, 4, 8 or 16, others rounded up to the next.
    static int supportedFactor (int factor) noexcept;

    // Not concurrent with processing: the factor processing switches to at its next call.
    void setRequestedFactor (int factor) noexcept { requestedFactor = supportedFactor (factor); }
    int getRequestedFactor() const noexcept { return requestedFactor; }
    int getCurrentFactor() const noexcept { return currentFactor; }

    // Audio thread: takes up the requested factor, as processing does first thing; callers that must
    // know the factor of the coming block (to delay other signals by as much) call it before.
    void switchToRequestedFactor() noexcept;

    // Audio thread: the drive stage of two saturators on their channels, in place, each in a lane
    // of one register; both take up their requested factor first. While oversampling, each
    // saturator's oversampler also carries the riding channels (at most maximumChannels - 2, of
    // numSamples each) unshaped; without it they are left alone.
    //
    // With both drives at their minimum and no oversampling, the emphasis pair and the shaper
    // around it are linear to within linearTolerance for inputs up to a peak worked out in
    // prepare; once the input of both channels has stayed below that for some time
    // (quietRunToStandIn samples), they are left out and only the gain they amount to and the low
    // shelf are applied, up to the next louder sample. Their states are rebuilt from the kept
    // input when they are next needed. Where the stand-in starts and ends depends on the samples
    // alone, not on where blocks begin, so the output does not either.
    static void processPair (Saturator& first, float* channel0, Saturator& second, float* channel1,
                             float* const* riding, int numRiding, int numSamples) noexcept;

    // Audio thread: the drive stage of this saturator alone on one channel (mono), in place.
    void processMono (float* samples, int numSamples) noexcept;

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

    // How far the drive stage at its minimum drive may be from linear where processPair leaves its
    // emphasis pair and shaper out: 10 dB below the -100 dBFS by which the strip may
    // differ from its kept reference renders.
    static constexpr float linearTolerance = 3.16e-6f; // -110 dBFS

private:
    // Tests look at the stand-in's limits through it.
    friend struct SaturatorInternals;

    // The emphasis filters, shapers and low shelves of two saturators in the lanes of registers.
    class LowShelves;
    class Pipeline;

    // Tells a pair from a saturator paired with itself (one channel).
    static bool isAlone (const Saturator& first, const Saturator& second) noexcept { return &first == &second; }

    static int slotForFactor (int factor) noexcept;
    // Up through the current factor's oversampler, this saturator's lane shaped, and back down.
    void shapeOversampled (float* const* channels, int numChannels, int lane, int numSamples) noexcept;

    static void processPairWholeWay (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                     float* const* riding, int numRiding, int numSamples) noexcept;
    // The pipeline over both channels (active -1) or over one, the other passing unchanged.
    static void runPipeline (Saturator& first, float* channel0, Saturator& second, float* channel1,
                             float* const* riding, int numRiding, int numSamples, int active) noexcept;
    static void applyLinearStandIn (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                    int numSamples) noexcept;
    // The stand-in from a completed quiet run up to the first loud sample, and the whole way up
    // to where the quiet run is complete (a limit of 0 when no stand-in may follow); each returns
    // how many samples it took and keeps the run counted on.
    static int standInWhileQuiet (Saturator& first, float* channel0, Saturator& second, float* channel1, int numSamples,
                                  float limit, int& run) noexcept;
    static int wholeWayUntilQuiet (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                   float* const* riding, int numRiding, int numSamples, float limit, int needed,
                                   int& run) noexcept;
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
    int requestedFactor = 1;

    std::array<std::unique_ptr<PolyphaseOversampler>, numOversamplers> oversamplers;
    // This saturator's lane of the oversampled signal, gathered so the shaper runs on it in a row.
    std::vector<float> shapedLane;
    // Two stretches of both channels, interleaved, for processPair (the first saturator's), and
    // the pre-emphasised stretch laid out per channel for the oversamplers. Without oversampling a
    // stretch is pairStretch samples, so the emphasis of one overlaps the de-emphasis of the one
    // before; oversampled, it is the prepared block, each oversampler going over it in one pass.
    static constexpr int pairStretch = 32;
    std::vector<float> pairScratch;
    std::vector<float> planarScratch;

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

    // Only prepare (never concurrent with processing) and processing touch these, so they need no lock.
    SinglePrecisionBiquad preEmphasis;
    SinglePrecisionBiquad deEmphasis;
    DoublePrecisionBiquad lowShelf;
};
