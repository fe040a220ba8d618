// Where parameter changes go. Every change, from the host, an editor control, a restored state or
// a loaded preset, arrives here on the thread that made it. Nothing here touches audio-thread state
// directly: targets and requests go through atomics that the audio thread picks up at its next
// control tick or block.

#include "processor/BroadcastMessages.h"
#include "processor/MoxduovexAudioProcessor.h"
#include "processor/ParameterIds.h"

// Dispatches by ID: each group either sets a smoother or ramp target, requests work, pushes
// compressor settings or broadcasts a message.
void MoxduovexAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    using namespace ParameterIds;
    const auto index = parameterIds.indexOf (parameterID);
    // An ID that is not in the table sets nothing; a found index is picked up by the smoother at
    // the next control tick.
    auto setOwnTarget = [&]
    {
        if (index >= 0)
            smootherTargets[(size_t)index].store (newValue, std::memory_order_relaxed);
    };
    auto setRamp = [&] (RampIndex ramp, float target) { rampTargets[ramp].store (target, std::memory_order_relaxed); };

    if (parameterID == midInGain || parameterID == sideInGain)
    {
        setOwnTarget();
        return;
    }

    const bool midBand = parameterID.startsWith (midEQPrefix);
    if (midBand || parameterID.startsWith (sideEQPrefix))
    {
        // The one digit after "Band", read in place: building substrings would allocate, and host
        // automation runs this on the audio thread.
        const auto bandAt = parameterID.indexOf ("Band");
        // For example, a mid ID with digit 2 maps to band 1, and a side ID with digit 1 maps to
        // band 4, because side bands follow the four mid bands.
        const auto bandNumber = bandAt >= 0 ? (int)(parameterID[bandAt + 4] - '0') : 0;
        const auto band = midBand ? bandNumber - 1 : bandNumber + 3;
        if (!juce::isPositiveAndBelow (band, EqBands::numBands))
            return;

        // Type has no smoother, so it requests a redesign. Bypass is read raw at each block, so it
        // needs no target. Frequency, Q and gain feed their smoothers.
        if (parameterID.endsWith (bandFieldSuffixes[bandType]))
            requestBandAudioUpdate (band);
        else if (!parameterID.endsWith (bandFieldSuffixes[bandBypass]))
            setOwnTarget();

        // Every band field, bypass included, refreshes the display design and notifies listeners.
        updateBandDisplay (band);
        sendMessage (midBand ? BroadcastMessages::midEQParameterChanged : BroadcastMessages::sideEQParameterChanged);
        return;
    }

    const bool midCompressorParameter = parameterID.startsWith (midCompressorPrefix);
    if (midCompressorParameter || parameterID.startsWith (sideCompressorPrefix))
    {
        // Only makeup and mix are smoothed per sample; every compressor field also pushes the full
        // raw settings below.
        if (parameterID.endsWith (compressorFieldSuffixes[compressorMakeup]) ||
            parameterID.endsWith (compressorFieldSuffixes[compressorMix]))
            setOwnTarget();

        const auto channel = midCompressorParameter ? 0 : 1;
        const auto s = compressorSettings (channel);
        (channel == 0 ? midCompressor : sideCompressor)
            .setParameters (s.thresholdDb, s.ratio, s.attackMs, s.releaseMs, s.kneeWidthDb, s.makeupGain, s.mix);
        sendMessage (channel == 0 ? BroadcastMessages::midCompressorParameterChanged
                                  : BroadcastMessages::sideCompressorParameterChanged);
        return;
    }

    if (parameterID == midPan || parameterID == sidePan || parameterID == leftPan || parameterID == rightPan ||
        parameterID == midOutGain || parameterID == sideOutGain)
        setOwnTarget();
    else if (parameterID == ghostCurves)
        sendMessage (BroadcastMessages::ghostCurvesToggled);
    else if (parameterID == spectrumAnalysers)
        sendMessage (BroadcastMessages::spectrumAnalysersToggled);
    else if (parameterID == bypassGlobal)
        setRamp (globalBypass, newValue);
    else if (parameterID == bypassMid)
        setRamp (midBypass, newValue);
    else if (parameterID == bypassSide)
        setRamp (sideBypass, newValue);
    else if (parameterID == bypassMidEQ)
        setRamp (midEqBypass, newValue);
    else if (parameterID == bypassSideEQ)
        setRamp (sideEqBypass, newValue);
    else if (parameterID == bypassMidCompressor)
        setRamp (midCompressorBypass, newValue);
    else if (parameterID == bypassSideCompressor)
        setRamp (sideCompressorBypass, newValue);
    else if (parameterID == soloMid || parameterID == soloSide)
    {
        // The changed switch uses newValue and the other uses its stored raw value. Mid alone
        // gives (1, 0); both or neither give (1, 1).
        const auto targets = parameterID == soloMid ? soloGainTargets (newValue, raw (soloSideIndex))
                                                    : soloGainTargets (raw (soloMidIndex), newValue);
        setRamp (midSoloGain, targets.first);
        setRamp (sideSoloGain, targets.second);
    }
    else if (parameterID == oversampling)
        applyOversamplingChoice();
    else if (parameterID == mode)
        sendMessage (BroadcastMessages::modeChanged);
}

Compressor::Settings MoxduovexAudioProcessor::compressorSettings (int channel) const noexcept
{
    using namespace ParameterIds;
    // Channel 1's block starts parametersPerCompressor after channel 0's.
    const auto first = firstCompressorParameterIndex + channel * ParameterLayout::parametersPerCompressor;
    const auto threshold = raw (first + compressorThreshold);

    Compressor::Settings s;
    // A stored 12 becomes −12 dB, and 0 stays at 0 dB.
    s.thresholdDb = threshold > 0.0f ? -threshold : 0.0f;
    s.ratio = raw (first + compressorRatio);
    s.attackMs = raw (first + compressorAttack);
    s.releaseMs = raw (first + compressorRelease);
    s.kneeWidthDb = raw (first + compressorKnee);
    // Makeup goes from dB to linear gain, and mix goes from percent to a fraction, so 50 becomes
    // 0.5.
    s.makeupGain = juce::Decibels::decibelsToGain (raw (first + compressorMakeup));
    s.mix = raw (first + compressorMix) * 0.01f;
    return s;
}

int MoxduovexAudioProcessor::chooseOversamplingFactor() const
{
    return ::chooseOversamplingFactor (raw (oversamplingIndex), raw (offlineQualityIndex), isNonRealtime());
}

std::pair<float, float> MoxduovexAudioProcessor::soloGainTargets (float soloMidValue, float soloSideValue) noexcept
{
    const bool midSoloed = soloMidValue >= 0.5f;
    const bool sideSoloed = soloSideValue >= 0.5f;
    return { midSoloed || !sideSoloed ? 1.0f : 0.0f, sideSoloed || !midSoloed ? 1.0f : 0.0f };
}

int MoxduovexAudioProcessor::latencyForFactor (int factor) const
{
    // With fewer than two outputs only the mid saturator runs, so only its latency counts.
    if (getTotalNumOutputChannels() < 2)
        return juce::roundToInt (midSaturator.getLatencyForFactor (factor));

    return Saturator::combinedLatencyInSamples (midSaturator, sideSaturator, factor);
}

void MoxduovexAudioProcessor::applyOversamplingChoice()
{
    const auto factor = chooseOversamplingFactor();
    // Only the requested factor changes here; the audio thread switches to it at its next block.
    midSaturator.setRequestedFactor (factor);
    sideSaturator.setRequestedFactor (factor);
    setLatencySamples (latencyForFactor (factor));
}

void MoxduovexAudioProcessor::numChannelsChanged()
{
    // The channel count decides which saturators add latency, so the current request is reported
    // again.
    setLatencySamples (latencyForFactor (midSaturator.getRequestedFactor()));
}

void MoxduovexAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    // The comparison must happen before the base setter overwrites the old flag.
    const auto changed = isNonRealtime != juce::AudioProcessor::isNonRealtime();
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    // Some wrappers (LV2's freewheeling) pass the flag before every block without preparing
    // again, so a change has to choose the factor here for offline quality to take effect. The
    // flag rarely changes; the choice only writes atomics and the latency.
    if (changed)
        applyOversamplingChoice();
}

// Every broadcast goes through broadcastRelay.
void MoxduovexAudioProcessor::sendMessage (const char* message) { broadcastRelay.send (message); }
