#include "dsp/StereoStrip.h"

#include "dsp/EqBandDesign.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/PanLaw.h"
#include "dsp/SimdSupport.h"

#include <cmath>

namespace
{
constexpr double glideSeconds = 0.1;
constexpr double crossfadeSeconds = 0.025;

float gainOf (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }

// The one sample of a crossfade: dry when the ramp is at 1, wet at 0.
float blend (float ramp, float dry, float wet) noexcept { return ramp * dry + (1.0f - ramp) * wet; }

// The number of leading samples for which a section runs: up to the first sample at which its
// bypass crossfade stands exactly at 1 (it only ever gets there at the end of a fade).
int runningLength (const float* ramp, int n) noexcept
{
    int length = 0;
    while (length < n && ramp[length] != 1.0f)
        ++length;
    return length;
}

bool allFinite (const float* samples, int numSamples) noexcept
{
    // The sum of finite samples times 0 stays 0; NaN and infinity do not wash out. Four partial
    // sums, so the additions do not wait for each other.
    using Lanes = SimdSupport::Floats4;
    constexpr auto width = (int)Lanes::size;
    Lanes sums (0.0f);
    const Lanes zero (0.0f);
    int i = 0;
    for (; i + width <= numSamples; i += width)
        sums = sums + SimdSupport::load<Lanes> (samples + i) * zero;

    float sum = SimdSupport::sumOfLanes (sums);
    for (; i < numSamples; ++i)
        sum += samples[i] * 0.0f;
    return sum == 0.0f;
}

// Samples that are not finite become 0.
void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (!std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

float peakOf (const float* samples, int numSamples, float peak) noexcept
{
    using Lanes = SimdSupport::Floats4;
    constexpr auto width = (int)Lanes::size;
    Lanes peaks (peak);
    int i = 0;
    for (; i + width <= numSamples; i += width)
        peaks = SimdSupport::max (peaks, SimdSupport::load<Lanes> (samples + i));

    for (size_t lane = 0; lane < Lanes::size; ++lane)
        peak = juce::jmax (peak, SimdSupport::lane (peaks, lane));
    for (; i < numSamples; ++i)
        peak = juce::jmax (peak, samples[i]);
    return peak;
}
} // namespace

StereoStrip::StereoStrip()
{
    for (auto& target : panTarget)
        target.store (0.0f);
    for (auto& channelDynamics : dynamics)
    {
        const float defaults[] = { 0.0f, 1.0f, 10.0f, 100.0f, 0.0f };
        for (size_t i = 0; i < channelDynamics.size(); ++i)
            channelDynamics[i].store (defaults[i]);
    }
    for (int c = 0; c < 2; ++c)
    {
        for (int b = 0; b < bandsPerChannel; ++b)
        {
            positionTarget[(size_t)c][(size_t)b].store (0.5f);
            qTarget[(size_t)c][(size_t)b].store (0.8f);
            typeTarget[(size_t)c][(size_t)b].store (EqBands::Type::peak);
        }
        mixTarget[(size_t)c].store (100.0f);
    }
    crossfadeTarget[channel0Solo].store (1.0f);
    crossfadeTarget[channel1Solo].store (1.0f);
}

//==============================================================================
void StereoStrip::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = juce::jmax (1, newMaximumBlockSize);
    controlInterval = (int)std::ceil (sampleRate / 44100.0 * 51.0);
    // A block may start and end inside an interval: one stretch more than it holds whole.
    tickValues.assign ((size_t)((maximumBlockSize + controlInterval - 1) / controlInterval + 1), {});
    stretchLengths.assign (tickValues.size(), 0);
    intervalPhase = 0;

    // Glides move once per control tick and take about 100 ms; crossfades move every sample.
    const auto glideSteps = (int)std::floor ((glideSeconds / controlInterval) * sampleRate);
    const auto forEachGlide = [this] (auto&& function)
    {
        for (auto* glides : { &inputGain, &makeup, &mix, &outputGain, &midSidePan })
            for (auto& glide : *glides)
                function (glide);
        function (leftInputPan);
        function (rightInputPan);
        for (auto& channelBands : bands)
            for (auto& band : channelBands)
                for (auto* glide : { &band.position, &band.q, &band.gainDb })
                    function (*glide);
    };
    forEachGlide ([glideSteps] (Glide& glide) { glide.reset (glideSteps); });

    const auto crossfadeSteps = (int)std::floor (crossfadeSeconds * sampleRate);
    for (auto& crossfade : crossfades)
        crossfade.reset (crossfadeSteps);

    for (auto* buffer : { &dry, &fadeDry, &pre, &taps, &soloGains, &work })
        buffer->setSize (2, maximumBlockSize);
    envelopes.assign (3 * (size_t)maximumBlockSize, 0.0f);

    for (int c = 0; c < 2; ++c)
    {
        const auto& d = dynamics[(size_t)c];
        compressors[(size_t)c].prepare (sampleRate, d[0].load(), d[1].load(), d[2].load(), d[3].load(), d[4].load());
        saturators[(size_t)c].prepare (maximumBlockSize, saturators[(size_t)c].getRequestedFactor(), sampleRate,
                                       driveTarget[(size_t)c].load());
    }

    globalBypassDelay.prepare (2, getLatencyInSamples (16, 2), maximumBlockSize);

    jumpRequested.store (false);
    jumpToTargets();
}

void StereoStrip::jumpToTargets()
{
    glideVersionTakenUp = glideVersion.load (std::memory_order_acquire);
    takeUpGlideTargets();

    for (auto* glides : { &inputGain, &makeup, &mix, &outputGain, &midSidePan })
        for (auto& glide : *glides)
            glide.setCurrentAndTargetValue (glide.getTargetValue());
    for (auto* glide : { &leftInputPan, &rightInputPan })
        glide->setCurrentAndTargetValue (glide->getTargetValue());

    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < bandsPerChannel; ++b)
        {
            auto& band = bands[(size_t)c][(size_t)b];
            for (auto* glide : { &band.position, &band.q, &band.gainDb })
                glide->setCurrentAndTargetValue (glide->getTargetValue());
            designBand (c, b);
        }

    for (size_t i = 0; i < numCrossfades; ++i)
        crossfades[i].setCurrentAndTargetValue (crossfadeTarget[i].load (std::memory_order_relaxed));

    anyGliding = false;
    lastTickValuesValid = false;
}

//==============================================================================
void StereoStrip::setMidSideMode (bool midSide) noexcept { midSideMode.store (midSide, std::memory_order_relaxed); }

void StereoStrip::setInputGainDb (int channel, float decibels) noexcept
{
    inputGainTarget[(size_t)channel].store (decibels, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setEqBandType (int channel, int band, EqBands::Type type) noexcept
{
    typeTarget[(size_t)channel][(size_t)band].store (type, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setEqBandFrequencyHz (int channel, int band, float hertz) noexcept
{
    // The glide runs on the logarithmic axis, as the ear hears it.
    positionTarget[(size_t)channel][(size_t)band].store ((float)FrequencyAxis::frequencyToPosition ((double)hertz),
                                                         std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setEqBandQ (int channel, int band, float q) noexcept
{
    qTarget[(size_t)channel][(size_t)band].store (q, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setEqBandGainDb (int channel, int band, float decibels) noexcept
{
    bandGainTarget[(size_t)channel][(size_t)band].store (decibels, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setEqBandBypassed (int channel, int band, bool bypassed) noexcept
{
    bandBypassed[(size_t)channel][(size_t)band].store (bypassed, std::memory_order_relaxed);
}

void StereoStrip::setEqBypassed (int channel, bool bypassed) noexcept
{
    crossfadeTarget[(size_t)(channel0EqBypass + channel)].store (bypassed ? 1.0f : 0.0f, std::memory_order_relaxed);
}

void StereoStrip::setCompressorDynamics (int channel, float thresholdDb, float ratio, float attackMs, float releaseMs,
                                         float kneeWidthDb) noexcept
{
    // Kept for the next preparation; the compressor takes the set up whole at its next stretch.
    const float values[] = { thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb };
    for (size_t i = 0; i < dynamics[(size_t)channel].size(); ++i)
        dynamics[(size_t)channel][i].store (values[i], std::memory_order_relaxed);
    compressors[(size_t)channel].setParameters (thresholdDb, ratio, attackMs, releaseMs, kneeWidthDb);
}

void StereoStrip::setCompressorMakeupGainDb (int channel, float decibels) noexcept
{
    makeupTarget[(size_t)channel].store (decibels, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setCompressorMixPercent (int channel, float percent) noexcept
{
    mixTarget[(size_t)channel].store (percent, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setCompressorBypassed (int channel, bool bypassed) noexcept
{
    crossfadeTarget[(size_t)(channel0CompressorBypass + channel)].store (bypassed ? 1.0f : 0.0f,
                                                                         std::memory_order_relaxed);
}

void StereoStrip::setDriveAmount (int channel, float amount) noexcept
{
    driveTarget[(size_t)channel].store (amount, std::memory_order_relaxed);
}

void StereoStrip::setOversamplingFactor (int factor) noexcept
{
    for (auto& saturator : saturators)
        saturator.setRequestedFactor (factor);
}

void StereoStrip::setOutputGainDb (int channel, float decibels) noexcept
{
    outputGainTarget[(size_t)channel].store (decibels, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setMidSidePanPercent (int channel, float pan) noexcept
{
    panTarget[(size_t)channel].store (pan, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setLeftInputPanPercent (float pan) noexcept
{
    leftInputPanTarget.store (pan, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setRightInputPanPercent (float pan) noexcept
{
    rightInputPanTarget.store (pan, std::memory_order_relaxed);
    glideVersion.fetch_add (1, std::memory_order_release);
}

void StereoStrip::setChannelBypassed (int channel, bool bypassed) noexcept
{
    crossfadeTarget[(size_t)(channel0Bypass + channel)].store (bypassed ? 1.0f : 0.0f, std::memory_order_relaxed);
}

void StereoStrip::setSoloed (bool channel0, bool channel1) noexcept
{
    const auto targets = soloGainTargets (channel0, channel1);
    crossfadeTarget[channel0Solo].store (targets.first, std::memory_order_relaxed);
    crossfadeTarget[channel1Solo].store (targets.second, std::memory_order_relaxed);
}

void StereoStrip::setBypassed (bool bypassed) noexcept
{
    crossfadeTarget[globalBypass].store (bypassed ? 1.0f : 0.0f, std::memory_order_relaxed);
}

StereoStrip::Settings StereoStrip::getSettings() const noexcept
{
    Settings settings;
    settings.midSide = midSideMode.load();
    for (size_t c = 0; c < 2; ++c)
    {
        settings.inputGainDb[c] = inputGainTarget[c].load();
        settings.makeupGainDb[c] = makeupTarget[c].load();
        settings.mixPercent[c] = mixTarget[c].load();
        settings.outputGainDb[c] = outputGainTarget[c].load();
        settings.midSidePanPercent[c] = panTarget[c].load();
        settings.driveAmount[c] = driveTarget[c].load();

        for (size_t b = 0; b < bandsPerChannel; ++b)
        {
            settings.bandType[c][b] = typeTarget[c][b].load();
            settings.bandFrequencyHz[c][b] =
                (float)FrequencyAxis::positionToFrequency ((double)positionTarget[c][b].load());
            settings.bandQ[c][b] = qTarget[c][b].load();
            settings.bandGainDb[c][b] = bandGainTarget[c][b].load();
            settings.bandBypassed[c][b] = bandBypassed[c][b].load();
        }

        const auto& d = dynamics[c];
        settings.compressorDynamics[c] = { d[0].load(), d[1].load(), d[2].load(), d[3].load(), d[4].load() };
        settings.eqBypass[c] = crossfadeTarget[channel0EqBypass + c].load();
        settings.compressorBypass[c] = crossfadeTarget[channel0CompressorBypass + c].load();
        settings.channelBypass[c] = crossfadeTarget[channel0Bypass + c].load();
        settings.soloGain[c] = crossfadeTarget[channel0Solo + c].load();
    }

    settings.leftInputPanPercent = leftInputPanTarget.load();
    settings.rightInputPanPercent = rightInputPanTarget.load();
    settings.oversamplingFactor = saturators[0].getRequestedFactor();
    settings.globalBypass = crossfadeTarget[globalBypass].load();
    return settings;
}

std::pair<float, float> StereoStrip::soloGainTargets (bool channel0Soloed, bool channel1Soloed) noexcept
{
    return { channel0Soloed || !channel1Soloed ? 1.0f : 0.0f, channel1Soloed || !channel0Soloed ? 1.0f : 0.0f };
}

int StereoStrip::getLatencyInSamples (int factor, int channels) const noexcept
{
    if (channels < 2)
        return juce::roundToInt (saturators[0].getLatencyForFactor (factor));

    return Saturator::combinedLatencyInSamples (saturators[0], saturators[1], factor);
}

//==============================================================================
void StereoStrip::takeUpGlideTargets() noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        inputGain[c].setTargetValue (inputGainTarget[c].load (std::memory_order_relaxed));
        makeup[c].setTargetValue (makeupTarget[c].load (std::memory_order_relaxed));
        mix[c].setTargetValue (mixTarget[c].load (std::memory_order_relaxed));
        outputGain[c].setTargetValue (outputGainTarget[c].load (std::memory_order_relaxed));
        midSidePan[c].setTargetValue (panTarget[c].load (std::memory_order_relaxed));

        for (size_t b = 0; b < bandsPerChannel; ++b)
        {
            auto& band = bands[c][b];
            band.position.setTargetValue (positionTarget[c][b].load (std::memory_order_relaxed));
            band.q.setTargetValue (qTarget[c][b].load (std::memory_order_relaxed));
            band.gainDb.setTargetValue (bandGainTarget[c][b].load (std::memory_order_relaxed));
            band.type = typeTarget[c][b].load (std::memory_order_relaxed);
        }
    }

    leftInputPan.setTargetValue (leftInputPanTarget.load (std::memory_order_relaxed));
    rightInputPan.setTargetValue (rightInputPanTarget.load (std::memory_order_relaxed));
}

void StereoStrip::designBand (int channel, int band) noexcept
{
    auto& b = bands[(size_t)channel][(size_t)band];
    b.designedType = b.type;
    b.designedPosition = b.position.getCurrentValue();
    b.designedQ = b.q.getCurrentValue();
    b.designedGainDb = b.gainDb.getCurrentValue();

    const auto frequency = (float)FrequencyAxis::positionToFrequency ((double)b.designedPosition);
    eq.setCoefficients (
        channel, band,
        EqBandDesign::makeAudioCoefficients (b.designedType, frequency, b.designedQ, b.designedGainDb, sampleRate));
}

void StereoStrip::controlTick (TickValues& values, bool midSide) noexcept
{
    if (const auto version = glideVersion.load (std::memory_order_acquire); version != glideVersionTakenUp)
    {
        glideVersionTakenUp = version;
        takeUpGlideTargets();
        anyGliding = true;
    }

    // Every glide moves one step; at rest they only hand back their target.
    if (anyGliding)
    {
        lastTickValuesValid = false;
        bool moving = false;
        const auto step = [&moving] (Glide& glide)
        {
            glide.getNextValue();
            moving = moving || glide.isSmoothing();
        };

        for (auto* glides : { &inputGain, &makeup, &mix, &outputGain, &midSidePan })
            for (auto& glide : *glides)
                step (glide);
        step (leftInputPan);
        step (rightInputPan);

        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < bandsPerChannel; ++b)
            {
                auto& band = bands[(size_t)c][(size_t)b];
                step (band.position);
                step (band.q);
                step (band.gainDb);

                if (band.type != band.designedType || band.position.getCurrentValue() != band.designedPosition ||
                    band.q.getCurrentValue() != band.designedQ || band.gainDb.getCurrentValue() != band.designedGainDb)
                    designBand (c, b);
            }

        anyGliding = moving;
    }

    tickValuesNow (values, midSide);
}

void StereoStrip::tickValuesNow (TickValues& values, bool midSide) noexcept
{
    if (lastTickValuesValid && lastTickMidSide == midSide)
    {
        // Nothing moved since the last tick: its values stand.
        values = lastTickValues;
        return;
    }

    for (size_t c = 0; c < 2; ++c)
    {
        values.inputGain[c] = gainOf (inputGain[c].getCurrentValue());
        values.makeupGain[c] = gainOf (makeup[c].getCurrentValue());
        values.mix[c] = mix[c].getCurrentValue() * 0.01f;
        values.outputGain[c] = gainOf (outputGain[c].getCurrentValue());
    }

    // The pan law as shares: each channel's sample times its share gives its contribution.
    const auto one = PanLaw::panMidSide (1.0f, 1.0f, midSidePan[0].getCurrentValue(), midSidePan[1].getCurrentValue());
    const auto lr = PanLaw::panLeftRight (1.0f, 1.0f, leftInputPan.getCurrentValue(), rightInputPan.getCurrentValue());
    const auto& shares = midSide ? one : lr;
    values.toLeft[0] = shares.channel0Left;
    values.toRight[0] = shares.channel0Right;
    values.toLeft[1] = shares.channel1Left;
    values.toRight[1] = shares.channel1Right;

    lastTickValues = values;
    lastTickMidSide = midSide;
    lastTickValuesValid = true;
}

void StereoStrip::takeUpBlockSettings (bool hostBypass) noexcept
{
    if (jumpRequested.exchange (false, std::memory_order_acq_rel))
        jumpToTargets();

    for (size_t i = 0; i < numCrossfades; ++i)
    {
        auto target = crossfadeTarget[i].load (std::memory_order_relaxed);
        if (i == globalBypass && hostBypass)
            target = 1.0f;
        crossfades[i].setTargetValue (target);
    }

    midSideInBlock = midSideMode.load (std::memory_order_relaxed);

    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t b = 0; b < bandsPerChannel; ++b)
            bandBypassedInBlock[c][b] = bandBypassed[c][b].load (std::memory_order_relaxed);
        saturators[c].setDrive (driveTarget[c].load (std::memory_order_relaxed));
    }
}

bool StereoStrip::rampValues (Crossfade which, float* values, int n) noexcept
{
    auto& crossfade = crossfades[(size_t)which];
    if (!crossfade.isSmoothing())
        return false;

    for (int i = 0; i < n; ++i)
        values[i] = crossfade.getNextValue();
    return true;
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

void StereoStrip::restartAfterNonFiniteBlock() noexcept
{
    // The processing starts afresh; what only carries the input along (the global bypass's delay
    // line, the channel bypass's dry copies riding through the oversamplers) keeps its history,
    // but for samples that were not finite themselves.
    eq.reset();
    for (auto& compressor : compressors)
        compressor.reset();
    for (auto& saturator : saturators)
        saturator.resetKeepingRidingChannels (2);
    globalBypassDelay.replaceNonFinite();
    tapsFilled = false;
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
    // The input goes into the delay line always, so its history is there when the bypass starts;
    // it is read out only while the bypass is engaged or fading.
    const float* const input[2] = { c0, stereo ? c1 : c0 };
    globalBypassDelay.setDelay (getLatencyInSamples (saturators[0].getCurrentFactor(), stereo ? 2 : 1));
    globalBypassDelay.push (input, stereo ? 2 : 1, n);
    globalBypassInUse = crossfades[globalBypass].isSmoothing() || crossfades[globalBypass].getCurrentValue() != 0.0f;
    if (globalBypassInUse)
        globalBypassDelay.read (dry.getArrayOfWritePointers(), stereo ? 2 : 1);

    // The channels before the input gain, for the channel bypass: only while it is engaged or
    // fading, or when they ride through the oversampling filters to stay in step for it.
    keepChannelInputs =
        stereo &&
        (saturators[0].getCurrentFactor() > 1 || saturators[1].getCurrentFactor() > 1 ||
         crossfades[channel0Bypass].isSmoothing() || crossfades[channel1Bypass].isSmoothing() ||
         crossfades[channel0Bypass].getCurrentValue() != 0.0f || crossfades[channel1Bypass].getCurrentValue() != 0.0f);

    auto* pre0 = pre.getWritePointer (0);
    auto* pre1 = pre.getWritePointer (1);
    const bool tapping = tapsWanted.load (std::memory_order_relaxed);

    // First pass, a stretch at a time: matrix, input gain, EQ, analyser taps, compressor. Glides
    // move only at the ticks of the control grid, which runs on from block to block, so a tick
    // (with every change of a gliding value and every snap of the EQ's states) falls on the same
    // sample however the host cuts the signal into blocks; a block that starts inside an interval
    // carries on with the values of the tick before it. While something glides or waits to, the
    // stretches are the grid's intervals; otherwise every tick would hand back the same values,
    // so the stages take the portion whole and only the EQ stops at the ticks (a setting that
    // arrives meanwhile from another thread waits for the first tick of the next portion).
    const bool gliding = anyGliding || glideVersion.load (std::memory_order_acquire) != glideVersionTakenUp;
    int numStretches = 0;
    for (int start = 0; start < n; ++numStretches)
    {
        const auto length = gliding ? juce::jmin (controlInterval - intervalPhase, n - start) : n;
        auto& values = tickValues[(size_t)numStretches];
        stretchLengths[(size_t)numStretches] = length;
        if (gliding && intervalPhase == 0)
            controlTick (values, midSide);
        else
            tickValuesNow (values, midSide);

        float* const a = c0 + start;
        float* const b = stereo ? c1 + start : nullptr;
        matrixAndInputGain (a, b, pre0 + start, pre1 + start, length, values, midSide);
        equaliseOnGrid (a, b, length);

        if (tapping)
        {
            taps.copyFrom (0, start, a, length);
            taps.copyFrom (1, start, stereo ? b : a, length);
        }

        compress (a, b, length, values);
        start += length;
    }

    tapsFilled = tapping;

    drive (c0, c1, pre0, pre1, n);

    // Where the output's crossfades start from, for the guard.
    const auto levelsBefore = levels;
    const Glide fadesBefore[] = { crossfades[globalBypass], crossfades[channel0Bypass], crossfades[channel1Bypass],
                                  crossfades[channel0Solo], crossfades[channel1Solo] };

    mixOutputs (c0, c1, n, numStretches, midSide, levels);

    if (allFinite (c0, n) && (c1 == nullptr || allFinite (c1, n)))
        return true;

    // A block of NaN or infinity from the host, or a blow-up, would otherwise stay in every
    // recursive state and silence the track for good. The processed signal of such a portion
    // comes out silent and the processing starts afresh, but what the bypasses pass on is the
    // input whatever happened to the processing: the outputs are mixed once more from silence
    // and the dry copies (the input's own samples that are not finite as silence).
    crossfades[globalBypass] = fadesBefore[0];
    crossfades[channel0Bypass] = fadesBefore[1];
    crossfades[channel1Bypass] = fadesBefore[2];
    crossfades[channel0Solo] = fadesBefore[3];
    crossfades[channel1Solo] = fadesBefore[4];
    levels = levelsBefore;

    for (auto* channel : { c0, c1 })
        if (channel != nullptr)
            juce::FloatVectorOperations::clear (channel, n);
    for (int c = 0; c < 2; ++c)
    {
        replaceNonFinite (pre.getWritePointer (c), n);
        replaceNonFinite (dry.getWritePointer (c), n);
    }

    mixOutputs (c0, c1, n, numStretches, midSide, levels);

    // Dry copies near the largest float can still add up to infinity.
    if (!allFinite (c0, n) || (c1 != nullptr && !allFinite (c1, n)))
    {
        for (auto* channel : { c0, c1 })
            if (channel != nullptr)
                juce::FloatVectorOperations::clear (channel, n);
        levels = levelsBefore;
    }

    restartAfterNonFiniteBlock();
    return false;
}

void StereoStrip::mixOutputs (float* c0, float* c1, int n, int numStretches, bool midSide, Levels& levels) noexcept
{
    // Second and third passes, over the stretches of the first: output gain and solo, level taps,
    // pan, channel bypass and decode; then the global bypass.
    for (int start = 0, stretch = 0; stretch < numStretches; ++stretch)
    {
        const auto length = stretchLengths[(size_t)stretch];
        const auto& values = tickValues[(size_t)stretch];
        outputGainAndSolo (c0, c1, start, length, values, levels);
        if (c1 != nullptr)
            panBypassAndDecode (c0, c1, start, length, values, midSide, levels);
        start += length;
    }

    globalBypassBlend (c0, c1, n);
}

//==============================================================================
void StereoStrip::matrixAndInputGain (float* c0, float* c1, float* pre0, float* pre1, int n, const TickValues& values,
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
        if (keepChannelInputs)
        {
            juce::FloatVectorOperations::copy (pre0, c0, n);
            juce::FloatVectorOperations::copy (pre1, c1, n);
        }

        if (values.inputGain[1] != 1.0f)
            juce::FloatVectorOperations::multiply (c1, values.inputGain[1], n);
    }

    if (values.inputGain[0] != 1.0f)
        juce::FloatVectorOperations::multiply (c0, values.inputGain[0], n);
}

StereoStrip::SectionFade StereoStrip::beginSectionFade (Crossfade firstChannelsBypass, float* c0, float* c1,
                                                        int n) noexcept
{
    SectionFade fade;
    fade.channels[0] = c0;
    fade.channels[1] = c1;

    for (int c = 0; c < 2; ++c)
    {
        auto& crossfade = crossfades[(size_t)(firstChannelsBypass + c)];
        if (fade.channels[c] == nullptr)
        {
            // Without a second channel its crossfade still keeps time.
            crossfade.skip (n);
            continue;
        }

        fade.ramps[c] = work.getWritePointer (c);
        fade.moving[c] = rampValues ((Crossfade)(firstChannelsBypass + c), fade.ramps[c], n);
        fade.lengths[c] =
            fade.moving[c] ? runningLength (fade.ramps[c], n) : (crossfade.getCurrentValue() == 1.0f ? 0 : n);

        if (fade.moving[c])
            fadeDry.copyFrom (c, 0, fade.channels[c], n);
    }

    return fade;
}

void StereoStrip::endSectionFade (const SectionFade& fade) noexcept
{
    for (int c = 0; c < 2; ++c)
        if (fade.moving[c])
        {
            const auto* d = fadeDry.getReadPointer (c);
            const auto* g = fade.ramps[c];
            auto* x = fade.channels[c];
            for (int i = 0; i < fade.lengths[c]; ++i)
                if (g[i] != 0.0f)
                    x[i] = blend (g[i], d[i], x[i]);
        }
}

void StereoStrip::equaliseOnGrid (float* c0, float* c1, int n) noexcept
{
    for (int start = 0; start < n;)
    {
        const auto length = juce::jmin (controlInterval - intervalPhase, n - start);
        equalise (c0 + start, c1 != nullptr ? c1 + start : nullptr, length);
        start += length;
        intervalPhase += length;
        if (intervalPhase == controlInterval)
        {
            intervalPhase = 0;
            eq.snapDecayedStatesToZero();
        }
    }
}

void StereoStrip::equalise (float* c0, float* c1, int n) noexcept
{
    const auto fade = beginSectionFade (channel0EqBypass, c0, c1, n);
    const auto* const channels = fade.channels;
    const auto* const lengths = fade.lengths;

    // Run both channels over the part where both run, then the longer one alone.
    StereoEq::Running running{};
    const auto common = juce::jmin (lengths[0], channels[1] != nullptr ? lengths[1] : lengths[0]);
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < bandsPerChannel; ++b)
            running[(size_t)c][(size_t)b] = lengths[c] > 0 && !bandBypassedInBlock[(size_t)c][(size_t)b];

    if (common > 0)
        eq.process (c0, c1, common, running);

    for (int c = 0; c < 2; ++c)
    {
        if (channels[c] == nullptr || lengths[c] <= common)
            continue;

        StereoEq::Running alone{};
        alone[(size_t)c] = running[(size_t)c];
        float* const rest0 = c == 0 ? c0 + common : nullptr;
        if (c == 0)
            eq.process (rest0, nullptr, lengths[c] - common, alone);
        else
        {
            // Channel 1 alone: channel 0 passes through a scratch copy that runs nothing.
            auto* scratch = soloGains.getWritePointer (0);
            juce::FloatVectorOperations::clear (scratch, lengths[c] - common);
            eq.process (scratch, c1 + common, lengths[c] - common, alone);
        }
    }

    endSectionFade (fade);
}

void StereoStrip::compress (float* c0, float* c1, int n, const TickValues& values) noexcept
{
    const auto fade = beginSectionFade (channel0CompressorBypass, c0, c1, n);
    const auto* const lengths = fade.lengths;

    const bool both = lengths[0] > 0 && lengths[1] > 0 && lengths[0] == lengths[1];
    if (both)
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

    endSectionFade (fade);
}

void StereoStrip::drive (float* c0, float* c1, float* pre0, float* pre1, int n) noexcept
{
    if (c1 != nullptr && saturators[0].getCurrentFactor() == 1 && saturators[1].getCurrentFactor() == 1)
    {
        Saturator::processPairAtBaseRate (saturators[0], c0, saturators[1], c1, n);
        return;
    }

    // Oversampled: each saturator's oversampler runs over every channel of this view, the other
    // processing channel and the channel bypass's dry copies riding along unshaped, so they stay
    // aligned with the shaped one, phase included.
    float* pointers[4] = { c0, c1 != nullptr ? c1 : c0, pre0, pre1 };
    juce::AudioBuffer<float> view (pointers, c1 != nullptr ? 4 : 1, n);
    saturators[0].process (view, 0);
    if (c1 != nullptr)
        saturators[1].process (view, 1);
}

void StereoStrip::outputGainAndSolo (float* c0, float* c1, int start, int n, const TickValues& values,
                                     Levels& levels) noexcept
{
    float* const channels[2] = { c0 + start, c1 != nullptr ? c1 + start : nullptr };

    for (int c = 0; c < 2; ++c)
    {
        auto* x = channels[c];
        const auto which = (Crossfade)(channel0Solo + c);

        if (x == nullptr)
        {
            crossfades[(size_t)which].skip (n);
            continue;
        }

        if (values.outputGain[c] != 1.0f)
            juce::FloatVectorOperations::multiply (x, values.outputGain[c], n);

        // A moving solo gain is kept sample by sample: the channel bypass fades its dry copy with
        // it. One at rest is one number for the stretch.
        auto* solo = soloGains.getWritePointer (c, start);
        soloMoving[(size_t)c] = rampValues (which, solo, n);
        if (soloMoving[(size_t)c])
        {
            for (int i = 0; i < n; ++i)
                if (solo[i] != 1.0f)
                    x[i] *= solo[i];
        }
        else if (const auto gain = crossfades[(size_t)which].getCurrentValue(); gain != 1.0f)
        {
            juce::FloatVectorOperations::multiply (x, gain, n);
        }
    }

    // On a stereo pair the level taps before the pan are taken with the pan, in the same pass.
    if (channels[1] == nullptr)
    {
        levels.mid = peakOf (channels[0], n, levels.mid);
        levels.side = peakOf (channels[0], n, levels.side);
    }
}

void StereoStrip::panBypassAndDecode (float* c0, float* c1, int start, int n, const TickValues& values, bool midSide,
                                      Levels& levels) noexcept
{
    auto* x0 = c0 + start;
    auto* x1 = c1 + start;

    const bool bypassAtRest = !crossfades[channel0Bypass].isSmoothing() && !crossfades[channel1Bypass].isSmoothing() &&
                              crossfades[channel0Bypass].getCurrentValue() == 0.0f &&
                              crossfades[channel1Bypass].getCurrentValue() == 0.0f;

    using Lanes = SimdSupport::Floats4;
    constexpr auto width = (int)Lanes::size;
    const auto l0 = values.toLeft[0], l1 = values.toLeft[1], r0 = values.toRight[0], r1 = values.toRight[1];
    int i = 0;

    if (bypassAtRest)
    {
        // Level taps (Mid and Side, scaled alike in both modes), pan and decode, whole registers
        // at a time: left = channel 0's share plus channel 1's; right the same with channel 1
        // subtracted in M-S mode (M - S) and added in L-R mode.
        const auto half = Lanes (0.5f);
        const auto left0 = Lanes (l0), left1 = Lanes (l1);
        const auto right0 = Lanes (r0), right1 = Lanes (r1);
        auto mids = Lanes (levels.mid), sides = Lanes (levels.side);
        auto lefts = Lanes (levels.left), rights = Lanes (levels.right);

        for (; i + width <= n; i += width)
        {
            const auto a = SimdSupport::load<Lanes> (x0 + i), b = SimdSupport::load<Lanes> (x1 + i);
            mids = SimdSupport::max (mids, midSide ? a : half * (a + b));
            sides = SimdSupport::max (sides, midSide ? b : half * (a - b));

            const auto left = a * left0 + b * left1;
            const auto channel1Right = b * right1;
            const auto right = midSide ? a * right0 - channel1Right : a * right0 + channel1Right;
            lefts = SimdSupport::max (lefts, left);
            rights = SimdSupport::max (rights, right);
            SimdSupport::store (left, x0 + i);
            SimdSupport::store (right, x1 + i);
        }

        for (size_t lane = 0; lane < Lanes::size; ++lane)
        {
            levels.mid = juce::jmax (levels.mid, SimdSupport::lane (mids, lane));
            levels.side = juce::jmax (levels.side, SimdSupport::lane (sides, lane));
            levels.left = juce::jmax (levels.left, SimdSupport::lane (lefts, lane));
            levels.right = juce::jmax (levels.right, SimdSupport::lane (rights, lane));
        }
    }

    const auto* pre0 = pre.getReadPointer (0, start);
    const auto* pre1 = pre.getReadPointer (1, start);
    const auto* soloValues0 = soloGains.getReadPointer (0, start);
    const auto* soloValues1 = soloGains.getReadPointer (1, start);
    const auto soloAtRest0 = crossfades[channel0Solo].getCurrentValue();
    const auto soloAtRest1 = crossfades[channel1Solo].getCurrentValue();

    for (; i < n; ++i)
    {
        const auto a = x0[i], b = x1[i];
        levels.mid = juce::jmax (levels.mid, midSide ? a : 0.5f * (a + b));
        levels.side = juce::jmax (levels.side, midSide ? b : 0.5f * (a - b));

        PanLaw::Contributions c{ a * l0, a * r0, b * l1, b * r1 };

        // A channel's bypass crossfades its contributions to its dry copy, faded by the same solo
        // gain, and does not move while the solo has the channel silent.
        const auto solo0 = soloMoving[0] ? soloValues0[i] : soloAtRest0;
        if (solo0 != 0.0f)
        {
            if (const auto v = crossfades[channel0Bypass].getNextValue(); v != 0.0f)
            {
                const auto d = v * solo0 * pre0[i];
                c.channel0Left = (1.0f - v) * c.channel0Left + d;
                c.channel0Right = (1.0f - v) * c.channel0Right + (midSide ? d : 0.0f);
            }
        }

        const auto solo1 = soloMoving[1] ? soloValues1[i] : soloAtRest1;
        if (solo1 != 0.0f)
        {
            if (const auto v = crossfades[channel1Bypass].getNextValue(); v != 0.0f)
            {
                const auto d = v * solo1 * pre1[i];
                c.channel1Left = (1.0f - v) * c.channel1Left + (midSide ? d : 0.0f);
                c.channel1Right = (1.0f - v) * c.channel1Right + d;
            }
        }

        const auto out = PanLaw::decode (c, midSide);
        x0[i] = out.left;
        x1[i] = out.right;
        levels.left = juce::jmax (levels.left, out.left);
        levels.right = juce::jmax (levels.right, out.right);
    }
}

void StereoStrip::globalBypassBlend (float* c0, float* c1, int n) noexcept
{
    auto& crossfade = crossfades[globalBypass];
    if (!globalBypassInUse)
        return;

    const auto* dry0 = dry.getReadPointer (0);
    const auto* dry1 = dry.getReadPointer (1);
    for (int i = 0; i < n; ++i)
    {
        if (const auto v = crossfade.getNextValue(); v != 0.0f)
        {
            c0[i] = blend (v, dry0[i], c0[i]);
            if (c1 != nullptr)
                c1[i] = blend (v, dry1[i], c1[i]);
        }
    }
}
