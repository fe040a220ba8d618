#include "dsp/strip/StereoStrip.h"

#include "dsp/core/FrequencyAxis.h"

// The stages in the order the signal meets them. Per portion of a block (process):
//   1. everything in the settings mailbox but the glides taken up (takeUpBlockSettings): the
//      switches, the compressor's dynamics and detector high pass, the drive and the oversampling
//      factor, which is switched to; the input handed to the global bypass's delay line;
//   2. a first pass over the stretches of the control grid: channel matrix and input gain, the
//      EQ (under its section fade, its states snapped at the grid's ticks), the analyser taps,
//      the compressor (under its section fade);
//   3. the drive stage over the whole portion;
//   4. the output stage over the same stretches (output gain, solo, level taps, pan, channel
//      bypass, decode), then the global bypass's blend;
//   5. the non-finite guard, which mixes the outputs again from their dry copies when the
//      processed signal was not finite.

//==============================================================================
void StereoStrip::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = juce::jmax (1, newMaximumBlockSize);

    grid.prepare (sampleRate);
    // A block may start and end inside an interval: one stretch more than it holds whole.
    const auto interval = grid.getInterval();
    stretches.assign ((size_t)((maximumBlockSize + interval - 1) / interval + 1), {});

    eqFade.prepare (sampleRate, maximumBlockSize);
    compressorFade.prepare (sampleRate, maximumBlockSize);
    output.prepare (sampleRate, maximumBlockSize);
    taps.setSize (2, maximumBlockSize);
    idleChannel.assign ((size_t)maximumBlockSize, 0.0f);
    envelopes.assign (3 * (size_t)maximumBlockSize, 0.0f);

    // Not concurrent with processing, so this takes the audio thread's part of the mailbox.
    for (int c = 0; c < 2; ++c)
    {
        const auto d = mailbox.latestCompressorDynamics (c);
        compressors[(size_t)c].prepare (sampleRate, d.thresholdDb, d.ratio, d.attackMs, d.releaseMs, d.kneeWidthDb);
        compressors[(size_t)c].setDetectorHighPassHz (mailbox.detectorHighPassHz (c));
        saturators[(size_t)c].prepare (maximumBlockSize, mailbox.oversamplingFactor(), sampleRate,
                                       mailbox.driveAmount (c));
    }

    globalBypass.prepare (sampleRate, getLatencyInSamples (16, 2), maximumBlockSize);

    // A host prepares again when it starts a new stream (a new rate or block size, the engine
    // started again): nothing of the audio before it may ring on into the new one. The compressors
    // and saturators start from silence in their own preparation; the EQ's states are the strip's.
    eq.reset();

    mailbox.forgetJumpRequest();
    jumpToTargets();
}

void StereoStrip::jumpToTargets()
{
    grid.jumpToTargets (mailbox, eq);
    eqFade.jumpToTargets (mailbox.eqBypassTarget (0), mailbox.eqBypassTarget (1));
    compressorFade.jumpToTargets (mailbox.compressorBypassTarget (0), mailbox.compressorBypassTarget (1));
    output.jumpToTargets (mailbox.channelBypassTarget (0), mailbox.channelBypassTarget (1), mailbox.soloGainTarget (0),
                          mailbox.soloGainTarget (1));
    globalBypass.jumpToTarget (mailbox.globalBypassTarget());
}

//==============================================================================
void StereoStrip::setEqBandFrequencyHz (int channel, int band, float hertz) noexcept
{
    mailbox.setEqBandPosition (channel, band, (float)FrequencyAxis::frequencyToPosition ((double)hertz));
}

StereoStrip::Settings StereoStrip::getSettings() const noexcept { return mailbox.read(); }

int StereoStrip::getLatencyInSamples (int factor, int channels) const noexcept
{
    if (channels < 2)
        return juce::roundToInt (saturators[0].getLatencyForFactor (factor));

    return Saturator::combinedLatencyInSamples (saturators[0], saturators[1], factor);
}

//==============================================================================
bool StereoStrip::process (float* const* channels, int numChannels, int numSamples, bool hostBypass,
                           Levels& levels) noexcept
{
    levels = {};
    tapsFilled = false;

    if (numSamples <= 0 || maximumBlockSize <= 0)
        return true;

    float* const channel0 = channels[0];
    float* const channel1 = numChannels == 2 ? channels[1] : nullptr;

    // A host that sends more than it announced gets the block in announced portions, each as if it
    // were a block of its own, so nothing is allocated here.
    bool finite = true;
    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        const auto n = juce::jmin (maximumBlockSize, numSamples - start);
        finite = processPortion (channel0 + start, channel1 != nullptr ? channel1 + start : nullptr, n, hostBypass,
                                 levels) &&
                 finite;
    }

    return finite;
}

bool StereoStrip::processPortion (float* c0, float* c1, int n, bool hostBypass, Levels& levels) noexcept
{
    const bool stereo = c1 != nullptr;
    takeUpBlockSettings (hostBypass);
    const bool midSide = midSideInBlock;

    // The factor of this portion decides how late the processed signal comes out; the global
    // bypass's dry copy waits as long.
    for (auto& saturator : saturators)
        saturator.switchToRequestedFactor();
    const auto factor = saturators[0].getCurrentFactor();
    globalBypass.takeInput (c0, c1, n, getLatencyInSamples (factor, stereo ? 2 : 1));
    output.beginPortion (stereo, factor > 1 || saturators[1].getCurrentFactor() > 1);
    tapping = tapsWanted.load (std::memory_order_relaxed);

    const auto numStretches = processStretches (c0, c1, n, midSide);
    tapsFilled = tapping;
    drive (c0, c1, n);

    guard.noteOutputState (output, globalBypass, levels);
    mixOutputs (c0, c1, n, numStretches, midSide, levels);
    if (NonFiniteGuard::isFinite (c0, c1, n))
        return true;

    guard.rewind (output, globalBypass, levels, c0, c1, n);
    mixOutputs (c0, c1, n, numStretches, midSide, levels);
    if (!NonFiniteGuard::isFinite (c0, c1, n))
        guard.silence (levels, c0, c1, n);

    restartAfterNonFinitePortion();
    return false;
}

void StereoStrip::takeUpBlockSettings (bool hostBypass) noexcept
{
    if (mailbox.takeJumpRequest())
        jumpToTargets();

    eqFade.setTargets (mailbox.eqBypassTarget (0), mailbox.eqBypassTarget (1));
    compressorFade.setTargets (mailbox.compressorBypassTarget (0), mailbox.compressorBypassTarget (1));
    output.setTargets (mailbox.channelBypassTarget (0), mailbox.channelBypassTarget (1), mailbox.soloGainTarget (0),
                       mailbox.soloGainTarget (1));
    globalBypass.setTarget (hostBypass ? 1.0f : mailbox.globalBypassTarget());
    midSideInBlock = mailbox.isMidSide();

    for (int c = 0; c < 2; ++c)
    {
        for (int b = 0; b < bandsPerChannel; ++b)
            bandBypassedInBlock[(size_t)c][(size_t)b] = mailbox.isBandBypassed (c, b);

        auto& compressor = compressors[(size_t)c];
        if (Compressor::Settings d; mailbox.takeCompressorDynamics (c, d))
            compressor.setParameters (d.thresholdDb, d.ratio, d.attackMs, d.releaseMs, d.kneeWidthDb);
        compressor.setDetectorHighPassHz (mailbox.detectorHighPassHz (c));

        auto& saturator = saturators[(size_t)c];
        saturator.setDrive (mailbox.driveAmount (c));
        saturator.setRequestedFactor (mailbox.oversamplingFactor());
    }
}

int StereoStrip::processStretches (float* c0, float* c1, int n, bool midSide) noexcept
{
    // Glides move only at the ticks of the control grid, which runs on from block to block, so a
    // tick (with every change of a gliding value and every snap of the EQ's states) falls on the
    // same sample however the host cuts the signal into blocks; a block that starts inside an
    // interval carries on with the values of the tick before it. While something glides or waits
    // to, the stretches are the grid's intervals; otherwise every tick would hand back the same
    // values, so the stages take the portion whole and only the EQ stops at the ticks (a setting
    // that arrives meanwhile from another thread waits for the first tick of the next portion).
    const bool gliding = grid.isGliding (mailbox);
    int numStretches = 0;
    for (int start = 0; start < n; ++numStretches)
    {
        auto& stretch = stretches[(size_t)numStretches];
        stretch.length = gliding ? grid.lengthToNextTick (n - start) : n - start;
        if (gliding && grid.isAtTick())
            grid.tick (mailbox, eq, midSide, stretch.values);
        else
            grid.valuesNow (midSide, stretch.values);

        float* const a = c0 + start;
        float* const b = c1 != nullptr ? c1 + start : nullptr;
        matrixAndInputGain (a, b, start, stretch.length, stretch.values, midSide);
        equaliseOnGrid (a, b, stretch.length);
        tapAnalysers (a, b, start, stretch.length);
        compress (a, b, stretch.length, stretch.values);
        start += stretch.length;
    }

    return numStretches;
}

//==============================================================================
void StereoStrip::matrixAndInputGain (float* c0, float* c1, int start, int n, const TickValues& values,
                                      bool midSide) noexcept
{
    if (c1 != nullptr)
    {
        if (midSide)
            for (int i = 0; i < n; ++i)
            {
                const auto left = c0[i];
                const auto right = c1[i];
                c0[i] = 0.5f * (left + right);
                c1[i] = 0.5f * (left - right);
            }

        // The channel bypass blends these in: the channels before anything else is done to them.
        if (output.isKeepingInputs())
        {
            juce::FloatVectorOperations::copy (output.getInput (0) + start, c0, n);
            juce::FloatVectorOperations::copy (output.getInput (1) + start, c1, n);
        }

        if (values.inputGain[1] != 1.0f)
            juce::FloatVectorOperations::multiply (c1, values.inputGain[1], n);
    }

    if (values.inputGain[0] != 1.0f)
        juce::FloatVectorOperations::multiply (c0, values.inputGain[0], n);
}

void StereoStrip::equaliseOnGrid (float* c0, float* c1, int n) noexcept
{
    // Decayed states are snapped to zero at the grid's ticks, never at the ends of blocks.
    for (int start = 0; start < n;)
    {
        const auto length = grid.lengthToNextTick (n - start);
        equalise (c0 + start, c1 != nullptr ? c1 + start : nullptr, length);
        start += length;
        if (grid.advance (length))
            eq.snapDecayedStatesToZero();
    }
}

void StereoStrip::equalise (float* c0, float* c1, int n) noexcept
{
    const auto fade = eqFade.begin (c0, c1, n);
    const auto* const lengths = fade.lengths;

    // Run both channels over the part where both run, then the longer one alone.
    StereoEq::Running running{};
    const auto common = juce::jmin (lengths[0], c1 != nullptr ? lengths[1] : lengths[0]);
    for (size_t c = 0; c < 2; ++c)
        for (size_t b = 0; b < bandsPerChannel; ++b)
            running[c][b] = lengths[c] > 0 && !bandBypassedInBlock[c][b];

    if (common > 0)
        eq.process (c0, c1, common, running);

    if (lengths[0] > common)
    {
        StereoEq::Running alone{};
        alone[0] = running[0];
        eq.process (c0 + common, nullptr, lengths[0] - common, alone);
    }
    else if (c1 != nullptr && lengths[1] > common)
    {
        // Channel 0 passes through a silent copy that runs nothing.
        StereoEq::Running alone{};
        alone[1] = running[1];
        juce::FloatVectorOperations::clear (idleChannel.data(), lengths[1] - common);
        eq.process (idleChannel.data(), c1 + common, lengths[1] - common, alone);
    }

    eqFade.end (fade);
}

void StereoStrip::tapAnalysers (const float* c0, const float* c1, int start, int n) noexcept
{
    if (!tapping)
        return;

    taps.copyFrom (0, start, c0, n);
    taps.copyFrom (1, start, c1 != nullptr ? c1 : c0, n);
}

void StereoStrip::compress (float* c0, float* c1, int n, const TickValues& values) noexcept
{
    const auto fade = compressorFade.begin (c0, c1, n);
    const auto* const lengths = fade.lengths;

    // Both compressors in one pass where both run the same length; otherwise each alone.
    if (lengths[0] > 0 && lengths[0] == lengths[1])
    {
        const bool running[2] = { true, true };
        Compressor::processPair (compressors[0], c0, compressors[1], c1, lengths[0], values.makeupGain, values.mix,
                                 running, envelopes.data());
    }
    else
    {
        for (int c = 0; c < 2; ++c)
        {
            if (lengths[c] <= 0)
                continue;
            bool running[2] = {};
            running[c] = true;
            Compressor::processPair (compressors[0], c0, compressors[1], c1, lengths[c], values.makeupGain, values.mix,
                                     running, envelopes.data());
        }
    }

    compressorFade.end (fade);
}

void StereoStrip::drive (float* c0, float* c1, int n) noexcept
{
    if (c1 == nullptr)
    {
        saturators[0].processMono (c0, n);
        return;
    }

    // Oversampled, the channel bypass's dry copies ride through both saturators' oversamplers
    // unshaped, so they stay aligned with the shaped channels, phase included.
    float* const riding[2] = { output.getInput (0), output.getInput (1) };
    Saturator::processPair (saturators[0], c0, saturators[1], c1, riding, 2, n);
}

void StereoStrip::mixOutputs (float* c0, float* c1, int n, int numStretches, bool midSide, Levels& levels) noexcept
{
    for (int start = 0, s = 0; s < numStretches; ++s)
    {
        const auto& stretch = stretches[(size_t)s];
        output.process (c0, c1, start, stretch.length, stretch.values, midSide, levels);
        start += stretch.length;
    }

    globalBypass.blend (c0, c1, n);
}

void StereoStrip::restartAfterNonFinitePortion() noexcept
{
    // The processing starts afresh; what only carries the input along (the global bypass's delay
    // line, the channel bypass's dry copies riding through the oversamplers) keeps its history,
    // but for samples that were not finite themselves.
    eq.reset();
    for (auto& compressor : compressors)
        compressor.reset();
    for (auto& saturator : saturators)
        saturator.resetKeepingRidingChannels (2);
    globalBypass.replaceNonFiniteHistory();
    tapsFilled = false;
}
