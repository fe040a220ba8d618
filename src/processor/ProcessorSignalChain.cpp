// The audio-thread half of the processor: preparation, the per-block strip and control-rate
// smoothing.
//
// Stage order per channel: channel matrix, input gain, EQ (bypass crossfade), analyser tap,
// compressor (bypass crossfade), drive, output gain, solo gain, level tap, pan, channel bypass,
// decode, output level tap, global bypass, goniometer tap.

#include "processor/BroadcastMessages.h"
#include "processor/MoxduovexAudioProcessor.h"

#include "dsp/PanLaw.h"

#include <cmath>

namespace
{
constexpr double smoothingSeconds = 0.1;
constexpr double rampSeconds = 0.025;

float gainOf (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }

bool allFinite (const float* samples, int numSamples) noexcept
{
    // The sum of finite samples of audio level stays finite; NaN and infinity do not wash out.
    float sum = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        sum += samples[i] * 0.0f;
    return sum == 0.0f;
}

// The one sample of a crossfade: dry when the ramp is at 1, wet at 0.
float blend (float ramp, float dry, float wet) noexcept { return ramp * dry + (1.0f - ramp) * wet; }
} // namespace

void MoxduovexAudioProcessor::createSmoothers()
{
    for (int index = 0; index < parameterIds.size(); ++index)
    {
        parameterSmoothers.add (isSmoothedParameter[index] ? new Smoother() : nullptr);
        smoothedValues.add (0.0f);
        appliedEqValues.add (0.0f);
    }

    ramps = { &globalBypassRamp,         &midBypassRamp,    &sideBypassRamp,
              &midEqBypassRamp,          &sideEqBypassRamp, &midCompressorBypassRamp,
              &sideCompressorBypassRamp, &midSoloGainRamp,  &sideSoloGainRamp };

    for (int index = 0; index < parameterIds.size(); ++index)
        smootherTargets[(size_t)index].store (raw (index));
}

float MoxduovexAudioProcessor::smoothed (int index) const noexcept
{
    // A value the table does not hold counts as 0, which a dB gain turns into unity.
    return juce::isPositiveAndBelow (index, smoothedValues.size()) ? smoothedValues.getUnchecked (index) : 0.0f;
}

//==============================================================================
void MoxduovexAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    prepareSignalChain (newSampleRate, juce::jmax (1, maximumExpectedSamplesPerBlock));

    // The display designs follow the rate too; on the first preparation as well, since no band
    // would otherwise have display coefficients at this rate until its parameters moved.
    if (previousSampleRate != newSampleRate)
        for (int band = 0; band < EqBands::numBands; ++band)
            updateBandDisplay (band);

    if (previousSampleRate > 0.0 && previousSampleRate != newSampleRate)
        sendMessage (BroadcastMessages::sampleRateChanged);

    previousSampleRate = newSampleRate;

    // Both told first, so their waits for the exit overlap instead of adding up.
    midAnalyser.signalThreadShouldExit();
    sideAnalyser.signalThreadShouldExit();
    midAnalyser.prepareAnalyser (newSampleRate);
    sideAnalyser.prepareAnalyser (newSampleRate);
}

void MoxduovexAudioProcessor::prepareSignalChain (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate.store (newSampleRate);
    maximumBlockSize = maximumExpectedSamplesPerBlock;
    controlInterval = (int)std::ceil (newSampleRate / 44100.0 * 51.0);
    laterPassValues.assign ((size_t)((maximumExpectedSamplesPerBlock + controlInterval - 1) / controlInterval), {});

    const auto smootherSteps = (int)std::floor ((smoothingSeconds / controlInterval) * newSampleRate);
    for (auto* smoother : parameterSmoothers)
        if (smoother != nullptr)
            smoother->reset (smootherSteps);

    const auto rampSteps = (int)std::floor (rampSeconds * newSampleRate);
    for (auto* ramp : ramps)
        ramp->reset (rampSteps);

    const auto inputChannels = juce::jmax (1, getTotalNumInputChannels());
    dryBuffer.setSize (inputChannels, maximumExpectedSamplesPerBlock);
    preMidBuffer.setSize (1, maximumExpectedSamplesPerBlock);
    preSideBuffer.setSize (1, maximumExpectedSamplesPerBlock);
    analyserFeedMid.setSize (1, maximumExpectedSamplesPerBlock);
    analyserFeedSide.setSize (1, maximumExpectedSamplesPerBlock);
    soloGains.setSize (2, maximumExpectedSamplesPerBlock);

    // Whatever was requested before is covered by the full reset below.
    smoothingResetRequested.store (false);
    for (auto& requested : bandAudioUpdateRequested)
        requested.store (false);

    resetSmoothingState();

    for (int band = 0; band < EqBands::numBands; ++band)
        updateBandAudio (band);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto s = compressorSettings (channel);
        (channel == 0 ? midCompressor : sideCompressor)
            .prepare (newSampleRate, s.thresholdDb, s.ratio, s.attackMs, s.releaseMs, s.kneeWidthDb, s.makeupGain,
                      s.mix);
    }

    const auto factor = chooseOversamplingFactor();
    midSaturator.prepare (maximumExpectedSamplesPerBlock, factor, newSampleRate, raw (midDriveIndex));
    sideSaturator.prepare (maximumExpectedSamplesPerBlock, factor, newSampleRate, raw (sideDriveIndex));
    setLatencySamples (latencyForFactor (factor));

    // The global bypass's dry signal waits as long as the processed one.
    globalBypassDelay.prepare (inputChannels, Saturator::combinedLatencyInSamples (midSaturator, sideSaturator, 16),
                               maximumExpectedSamplesPerBlock);

    goniometerStore.prepare (maximumExpectedSamplesPerBlock);
}

void MoxduovexAudioProcessor::releaseResources() { stopAnalysers(); }

void MoxduovexAudioProcessor::stopAnalysers()
{
    midAnalyser.stopAnalyser();
    sideAnalyser.stopAnalyser();
}

//==============================================================================
void MoxduovexAudioProcessor::resetSmoothingState()
{
    for (int index = 0; index < parameterIds.size(); ++index)
    {
        const auto value = raw (index);
        smootherTargets[(size_t)index].store (value, std::memory_order_relaxed);

        if (auto* smoother = parameterSmoothers[index])
            smoother->setCurrentAndTargetValue (value);

        smoothedValues.set (index, value);
        appliedEqValues.set (index, value);
    }

    const auto solo = soloGainTargets (raw (soloMidIndex), raw (soloSideIndex));
    const float rampValues[numRamps] = { raw (bypassGlobalIndex),
                                         raw (bypassMidIndex),
                                         raw (bypassSideIndex),
                                         raw (bypassMidEQIndex),
                                         raw (bypassSideEQIndex),
                                         raw (bypassMidCompressorIndex),
                                         raw (bypassSideCompressorIndex),
                                         solo.first,
                                         solo.second };

    for (size_t i = 0; i < numRamps; ++i)
    {
        rampTargets[i].store (rampValues[i], std::memory_order_relaxed);
        ramps[i]->setCurrentAndTargetValue (rampValues[i]);
    }

    checkEqChanges();
}

void MoxduovexAudioProcessor::requestSmoothingReset() noexcept
{
    smoothingResetRequested.store (true, std::memory_order_release);
}

// Start of every block: whatever other threads asked for since the last one.
void MoxduovexAudioProcessor::applyPendingRequests()
{
    if (smoothingResetRequested.exchange (false, std::memory_order_acq_rel))
    {
        resetSmoothingState();
        for (int band = 0; band < EqBands::numBands; ++band)
            bandAudioUpdateRequested[(size_t)band].store (true, std::memory_order_relaxed);
    }

    for (size_t i = 0; i < numRamps; ++i)
    {
        auto target = rampTargets[i].load (std::memory_order_relaxed);
        if (i == globalBypass && hostBypassed)
            target = 1.0f;
        if (target != ramps[i]->getTargetValue())
            ramps[i]->setTargetValue (target);
    }
}

void MoxduovexAudioProcessor::controlTick()
{
    for (int index = 0; index < parameterSmoothers.size(); ++index)
    {
        if (auto* smoother = parameterSmoothers.getUnchecked (index))
        {
            const auto target = smootherTargets[(size_t)index].load (std::memory_order_relaxed);
            if (target != smoother->getTargetValue())
                smoother->setTargetValue (target);

            smoothedValues.setUnchecked (index, smoother->getNextValue());
        }
    }

    for (int band = 0; band < EqBands::numBands; ++band)
        if (bandAudioUpdateRequested[(size_t)band].exchange (false, std::memory_order_acq_rel))
            updateBandAudio (band);

    checkEqChanges();
}

//==============================================================================
void MoxduovexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    hostBypassed = false;
    processWholeBlock (buffer);
}

// A host that bypasses the plug-in with its own switch (the LV2 "enabled" port) gets the global
// bypass: the same crossfade, and the dry signal as late as the processed one would have been.
void MoxduovexAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    hostBypassed = true;
    processWholeBlock (buffer);
}

void MoxduovexAudioProcessor::processWholeBlock (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples <= 0 || maximumBlockSize <= 0)
        return;

    // A host that sends more than it announced gets the block in announced portions, each as if it
    // were a block of its own, so nothing is allocated here.
    for (int start = 0; start < numSamples; start += maximumBlockSize)
        processSubBlock (buffer, start, juce::jmin (maximumBlockSize, numSamples - start));
}

void MoxduovexAudioProcessor::processSubBlock (juce::AudioBuffer<float>& wholeBuffer, int startSample, int n)
{
    const auto numInputs = juce::jlimit (1, dryBuffer.getNumChannels(), getTotalNumInputChannels());
    const auto numOutputs = juce::jmin (wholeBuffer.getNumChannels(), getTotalNumOutputChannels());
    const bool stereo = numOutputs == 2 && wholeBuffer.getNumChannels() >= 2;

    // One mode for the whole block: a change arriving meanwhile must not encode a sample one way
    // and decode it the other.
    const bool midSide = raw (modeIndex) < 0.5f;

    auto* preMid = preMidBuffer.getWritePointer (0);
    auto* preSide = preSideBuffer.getWritePointer (0);
    auto* feedMid = analyserFeedMid.getWritePointer (0);
    auto* feedSide = analyserFeedSide.getWritePointer (0);
    auto* soloMid = soloGains.getWritePointer (0);
    auto* soloSide = soloGains.getWritePointer (1);

    // The drive stage's view of the block: the two processing channels and, in stereo, the dry
    // copies the channel bypass blends in, which ride through the oversampling filters unshaped so
    // that they stay aligned with the processed channels, phase included.
    float* channelPointers[4] = { wholeBuffer.getWritePointer (0, startSample),
                                  stereo ? wholeBuffer.getWritePointer (1, startSample)
                                         : wholeBuffer.getWritePointer (0, startSample),
                                  preMid, preSide };
    juce::AudioBuffer<float> buffer (channelPointers, stereo ? 4 : 1, n);
    float* const ch0 = channelPointers[0];
    float* const ch1 = channelPointers[1];

    for (int channel = 0; channel < numInputs; ++channel)
        dryBuffer.copyFrom (channel, 0, wholeBuffer, juce::jmin (channel, wholeBuffer.getNumChannels() - 1),
                            startSample, n);

    applyPendingRequests();

    // The factors of this block decide how late the processed signal comes out; the global
    // bypass's dry copy waits as long.
    midSaturator.switchToRequestedFactor();
    auto processedDelay = midSaturator.getLatencyForFactor (midSaturator.getCurrentFactor());
    if (stereo)
    {
        sideSaturator.switchToRequestedFactor();
        processedDelay += sideSaturator.getLatencyForFactor (sideSaturator.getCurrentFactor());
    }
    globalBypassDelay.setDelay (juce::roundToInt (processedDelay));
    globalBypassDelay.process (dryBuffer.getArrayOfWritePointers(), numInputs, n);

    const bool midEqBandBypassed[4] = { raw (firstEqParameterIndex + 4) >= 0.5f,
                                        raw (firstEqParameterIndex + 1 * parametersPerBand + 4) >= 0.5f,
                                        raw (firstEqParameterIndex + 2 * parametersPerBand + 4) >= 0.5f,
                                        raw (firstEqParameterIndex + 3 * parametersPerBand + 4) >= 0.5f };
    const bool sideEqBandBypassed[4] = { raw (firstEqParameterIndex + 4 * parametersPerBand + 4) >= 0.5f,
                                         raw (firstEqParameterIndex + 5 * parametersPerBand + 4) >= 0.5f,
                                         raw (firstEqParameterIndex + 6 * parametersPerBand + 4) >= 0.5f,
                                         raw (firstEqParameterIndex + 7 * parametersPerBand + 4) >= 0.5f };

    const auto midMakeupIndex = firstCompressorParameterIndex + 5;
    const auto midMixIndex = firstCompressorParameterIndex + 6;
    const auto sideMakeupIndex = firstCompressorParameterIndex + 7 + 5;
    const auto sideMixIndex = firstCompressorParameterIndex + 7 + 6;

    // Smoothed values only move at control ticks, so their gain factors are worked out there once.
    float midInGain = 1.0f, sideInGain = 1.0f, midMakeupGain = 1.0f, sideMakeupGain = 1.0f, midMix = 1.0f,
          sideMix = 1.0f;

    // First pass: matrix, input gain, EQ, analyser tap, compressor.
    for (int i = 0; i < n; ++i)
    {
        if (i % controlInterval == 0)
        {
            controlTick();
            midInGain = gainOf (smoothed (midInGainIndex));
            sideInGain = gainOf (smoothed (sideInGainIndex));
            midMakeupGain = gainOf (smoothed (midMakeupIndex));
            sideMakeupGain = gainOf (smoothed (sideMakeupIndex));
            midMix = smoothed (midMixIndex) * 0.01f;
            sideMix = smoothed (sideMixIndex) * 0.01f;
            laterPassValues[(size_t)(i / controlInterval)] = { gainOf (smoothed (midOutGainIndex)),
                                                               gainOf (smoothed (sideOutGainIndex)),
                                                               smoothed (midPanIndex),
                                                               smoothed (sidePanIndex),
                                                               smoothed (leftPanIndex),
                                                               smoothed (rightPanIndex) };
        }

        if (stereo)
        {
            if (midSide)
            {
                const auto left = ch0[i];
                const auto right = ch1[i];
                ch0[i] = 0.5f * (left + right);
                ch1[i] = 0.5f * (left - right);
            }

            preMid[i] = ch0[i];
            preSide[i] = ch1[i];
        }

        ch0[i] *= midInGain;
        if (stereo)
            ch1[i] *= sideInGain;

        if (const auto g = midEqBypassRamp.getNextValue(); g != 1.0f)
        {
            const auto dry = ch0[i];
            auto sample = dry;
            for (int band = 0; band < 4; ++band)
                if (!midEqBandBypassed[band])
                    sample = eqFilters[(size_t)band].processSingleSample (sample);
            ch0[i] = g != 0.0f ? blend (g, dry, sample) : sample;
        }

        if (const auto g = sideEqBypassRamp.getNextValue(); g != 1.0f && stereo)
        {
            const auto dry = ch1[i];
            auto sample = dry;
            for (int band = 0; band < 4; ++band)
                if (!sideEqBandBypassed[band])
                    sample = eqFilters[(size_t)band + 4].processSingleSample (sample);
            ch1[i] = g != 0.0f ? blend (g, dry, sample) : sample;
        }

        feedMid[i] = ch0[i];
        feedSide[i] = ch1[i];

        if (const auto g = midCompressorBypassRamp.getNextValue(); g != 1.0f)
        {
            const auto dry = ch0[i];
            auto sample = dry;
            midCompressor.setMakeupGain (midMakeupGain);
            midCompressor.setMix (midMix);
            midCompressor.processSample (sample);
            ch0[i] = g != 0.0f ? blend (g, dry, sample) : sample;
        }

        if (const auto g = sideCompressorBypassRamp.getNextValue(); g != 1.0f && stereo)
        {
            const auto dry = ch1[i];
            auto sample = dry;
            sideCompressor.setMakeupGain (sideMakeupGain);
            sideCompressor.setMix (sideMix);
            sideCompressor.processSample (sample);
            ch1[i] = g != 0.0f ? blend (g, dry, sample) : sample;
        }
    }

    // Drive, block-wise. Each saturator's oversampler runs over every channel of the view (see
    // Saturator).
    midSaturator.setDrive (raw (midDriveIndex));
    midSaturator.process (buffer, 0);
    if (stereo)
    {
        sideSaturator.setDrive (raw (sideDriveIndex));
        sideSaturator.process (buffer, 1);
    }

    // Second pass: output gain, solo, level taps before the pan. The solo gains are kept per
    // sample: the channel bypass fades its dry copy with them too.
    float peakMid = 0.0f, peakSide = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto& tick = laterPassValues[(size_t)(i / controlInterval)];

        ch0[i] *= tick.midOutGain;
        soloMid[i] = midSoloGainRamp.getNextValue();
        if (soloMid[i] != 1.0f)
            ch0[i] *= soloMid[i];

        if (stereo)
        {
            ch1[i] *= tick.sideOutGain;
            soloSide[i] = sideSoloGainRamp.getNextValue();
            if (soloSide[i] != 1.0f)
                ch1[i] *= soloSide[i];
        }

        // The M and S meters read Mid and Side in both modes, scaled as the M-S matrix scales them.
        const auto a = ch0[i];
        const auto b = ch1[i];
        peakMid = juce::jmax (peakMid, midSide ? a : 0.5f * (a + b));
        peakSide = juce::jmax (peakSide, midSide ? b : 0.5f * (a - b));
    }
    meterPeakMid.raiseTo (peakMid);
    meterPeakSide.raiseTo (peakSide);

    // Third pass: pan, channel bypass, decode, output level tap, global bypass.
    float peakLeft = 0.0f, peakRight = 0.0f;
    const auto* dry0 = dryBuffer.getReadPointer (0);
    const auto* dry1 = dryBuffer.getReadPointer (juce::jmin (1, numInputs - 1));

    for (int i = 0; i < n; ++i)
    {
        if (stereo)
        {
            const auto& tick = laterPassValues[(size_t)(i / controlInterval)];
            auto c = midSide ? PanLaw::panMidSide (ch0[i], ch1[i], tick.midPan, tick.sidePan)
                             : PanLaw::panLeftRight (ch0[i], ch1[i], tick.leftPan, tick.rightPan);

            if (soloMid[i] != 0.0f)
            {
                if (const auto v = midBypassRamp.getNextValue(); v != 0.0f)
                {
                    const auto dry = v * soloMid[i] * preMid[i];
                    c.channel0Left = (1.0f - v) * c.channel0Left + dry;
                    c.channel0Right = (1.0f - v) * c.channel0Right + (midSide ? dry : 0.0f);
                }
            }

            if (soloSide[i] != 0.0f)
            {
                if (const auto v = sideBypassRamp.getNextValue(); v != 0.0f)
                {
                    const auto dry = v * soloSide[i] * preSide[i];
                    c.channel1Left = (1.0f - v) * c.channel1Left + (midSide ? dry : 0.0f);
                    c.channel1Right = (1.0f - v) * c.channel1Right + dry;
                }
            }

            const auto out = PanLaw::decode (c, midSide);
            ch0[i] = out.left;
            ch1[i] = out.right;
            peakLeft = juce::jmax (peakLeft, out.left);
            peakRight = juce::jmax (peakRight, out.right);
        }

        if (const auto v = globalBypassRamp.getNextValue(); v != 0.0f)
        {
            ch0[i] = blend (v, dry0[i], ch0[i]);
            if (stereo)
                ch1[i] = blend (v, dry1[i], ch1[i]);
        }
    }

    if (stereo)
    {
        meterPeakLeft.raiseTo (peakLeft);
        meterPeakRight.raiseTo (peakRight);
    }

    // A block of NaN or infinity from the host (or a blow-up) would otherwise stay in every
    // recursive state and silence the track until the plug-in is reloaded. Such a block comes out
    // silent, and the next finite block starts from cleared states; finite blocks are untouched.
    if (!allFinite (ch0, n) || !allFinite (ch1, n))
    {
        recoverFromNonFiniteBlock();
        juce::FloatVectorOperations::clear (ch0, n);
        juce::FloatVectorOperations::clear (ch1, n);
        return;
    }

    goniometerStore.append (ch0, ch1, n);

    // The analysers average their frames, so a single non-finite sample would stay in the display.
    if (allFinite (feedMid, n) && allFinite (feedSide, n))
    {
        midAnalyser.pushSamples (juce::AudioBuffer<float> (analyserFeedMid.getArrayOfWritePointers(), 1, n));
        sideAnalyser.pushSamples (juce::AudioBuffer<float> (analyserFeedSide.getArrayOfWritePointers(), 1, n));
    }
}

void MoxduovexAudioProcessor::recoverFromNonFiniteBlock() noexcept
{
    for (auto& filter : eqFilters)
        filter.reset();

    midCompressor.reset();
    sideCompressor.reset();
    midSaturator.reset();
    sideSaturator.reset();
    globalBypassDelay.reset();
}
