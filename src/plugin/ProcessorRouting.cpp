// Where parameter changes go. Every change, from the host, an editor control, a restored state or
// a loaded preset, arrives here on the thread that made it. The index's role says what it sets in
// the strip (whose setters only store atomics the audio thread takes up) and which broadcast the
// editor hears.

#include "dsp/core/FrequencyAxis.h"
#include "dsp/eq/EqBandDesign.h"
#include "parameters/OversamplingChoice.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"

void MoxduovexAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    using Kind = ParameterHandles::Kind;
    const auto index = handles.indexOf (parameterID);
    if (index < 0)
        return;

    applyToStrip (index, newValue);
    const auto& role = handles.roles[(size_t)index];

    switch (role.kind)
    {
        case Kind::bandType:
        case Kind::bandFrequency:
        case Kind::bandQ:
        case Kind::bandGain:
        case Kind::bandBypass:
            updateBandDisplay (role.channel * EqBands::bandsPerChannel + role.band);
            sendMessage (role.channel == 0 ? BroadcastMessages::midEQParameterChanged
                                           : BroadcastMessages::sideEQParameterChanged);
            break;

        case Kind::compressorDynamics:
        case Kind::compressorMakeup:
        case Kind::compressorMix:
            sendMessage (role.channel == 0 ? BroadcastMessages::midCompressorParameterChanged
                                           : BroadcastMessages::sideCompressorParameterChanged);
            break;

        case Kind::oversampling:
            applyOversamplingChoice();
            break;

        case Kind::ghostCurves:
            sendMessage (BroadcastMessages::ghostCurvesToggled);
            break;

        case Kind::spectrumAnalysers:
            sendMessage (BroadcastMessages::spectrumAnalysersToggled);
            break;

        case Kind::mode:
            sendMessage (BroadcastMessages::modeChanged);
            break;

        case Kind::inputGain:
        case Kind::eqBypass:
        case Kind::compressorBypass:
        case Kind::compressorHighPass:
        case Kind::drive:
        case Kind::midSidePan:
        case Kind::leftPan:
        case Kind::rightPan:
        case Kind::outputGain:
        case Kind::channelBypass:
        case Kind::solo:
        case Kind::globalBypass:
        case Kind::offlineQuality:
            break;
    }
}

void MoxduovexAudioProcessor::applyToStrip (int index, float value) noexcept
{
    using Kind = ParameterHandles::Kind;
    const auto& role = handles.roles[(size_t)index];
    const auto c = role.channel;
    const auto b = role.band;
    const bool on = value >= 0.5f;

    switch (role.kind)
    {
        case Kind::inputGain:
            strip.setInputGainDb (c, value);
            break;
        case Kind::bandType:
            strip.setEqBandType (c, b, EqBands::typeFromIndex ((int)value));
            break;
        case Kind::bandFrequency:
            strip.setEqBandFrequencyHz (c, b, (float)FrequencyAxis::positionToFrequency ((double)value));
            break;
        case Kind::bandQ:
            strip.setEqBandQ (c, b, value);
            break;
        case Kind::bandGain:
            strip.setEqBandGainDb (c, b, value);
            break;
        case Kind::bandBypass:
            strip.setEqBandBypassed (c, b, on);
            break;
        case Kind::eqBypass:
            strip.setEqBypassed (c, on);
            break;

        case Kind::compressorDynamics:
        {
            // The threshold parameter counts decibels below full scale.
            const auto& compressor = handles.channels[(size_t)c].compressor;
            const auto threshold = compressor.threshold.get();
            strip.setCompressorDynamics (c, threshold > 0.0f ? -threshold : 0.0f, compressor.ratio.get(),
                                         compressor.attack.get(), compressor.release.get(), compressor.knee.get());
            break;
        }

        case Kind::compressorMakeup:
            strip.setCompressorMakeupGainDb (c, value);
            break;
        case Kind::compressorMix:
            strip.setCompressorMixPercent (c, value);
            break;
        case Kind::compressorBypass:
            strip.setCompressorBypassed (c, on);
            break;
        case Kind::compressorHighPass:
            strip.setCompressorDetectorHighPassHz (c, value);
            break;
        case Kind::drive:
            strip.setDriveAmount (c, value);
            break;
        case Kind::midSidePan:
            strip.setMidSidePanPercent (c, value);
            break;
        case Kind::leftPan:
            strip.setLeftInputPanPercent (value);
            break;
        case Kind::rightPan:
            strip.setRightInputPanPercent (value);
            break;
        case Kind::outputGain:
            strip.setOutputGainDb (c, value);
            break;
        case Kind::channelBypass:
            strip.setChannelBypassed (c, on);
            break;

        case Kind::solo:
            // The solo of the other channel as it stands: both switches decide together.
            strip.setSoloed (c == 0 ? on : handles.channels[0].solo.isOn(),
                             c == 1 ? on : handles.channels[1].solo.isOn());
            break;

        case Kind::globalBypass:
            strip.setBypassed (on);
            break;
        case Kind::mode:
            strip.setMidSideMode (value < 0.5f);
            break;

        case Kind::oversampling:
        case Kind::offlineQuality:
        case Kind::ghostCurves:
        case Kind::spectrumAnalysers:
            break;
    }
}

void MoxduovexAudioProcessor::applyAllToStrip() noexcept
{
    for (int index = 0; index < ParameterLayout::numParameters; ++index)
        applyToStrip (index, raw (index));
}

int MoxduovexAudioProcessor::chooseOversamplingFactor() const
{
    return ::chooseOversamplingFactor (handles.oversampling.get(), handles.offlineQuality.get(), isNonRealtime());
}

int MoxduovexAudioProcessor::latencyForFactor (int factor) const
{
    return strip.getLatencyInSamples (factor, getTotalNumOutputChannels());
}

void MoxduovexAudioProcessor::applyOversamplingChoice()
{
    strip.setOversamplingFactor (chooseOversamplingFactor());
    reportLatency();
}

void MoxduovexAudioProcessor::reportLatency()
{
    // The VST3 wrapper (and the VST, AU and AAX ones) answers a latency change by asking the host to
    // restart the plug-in, and from any thread but the message thread it posts that request there,
    // which takes a lock and may allocate. While the plug-in is active the change may come on the
    // audio thread (automation of the factor), so it is reported from the message thread instead,
    // within a few milliseconds; those hosts take up a new latency only once they have restarted
    // the plug-in anyway. An inactive plug-in has no audio thread, and a host that changes the
    // factor and then activates it reads the latency at once. The LV2 wrapper writes the latency
    // into its port with every block and tells nobody, so it, the Standalone and a processor used
    // on its own always get the change at once, in the block it starts in.
    const auto toldThroughTheHost = wrapperType == wrapperType_VST3 || wrapperType == wrapperType_VST ||
                                    wrapperType == wrapperType_AudioUnit || wrapperType == wrapperType_AudioUnitv3 ||
                                    wrapperType == wrapperType_AAX;
    if (toldThroughTheHost && activated.load (std::memory_order_acquire))
        broadcastRelay.requestTask();
    else
        reportLatencyNow();
}

void MoxduovexAudioProcessor::reportLatencyNow() { setLatencySamples (latencyForFactor (strip.getRequestedFactor())); }

void MoxduovexAudioProcessor::numChannelsChanged() { reportLatency(); }

void MoxduovexAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    const auto changed = isNonRealtime != juce::AudioProcessor::isNonRealtime();
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    // Some wrappers (LV2's freewheeling) pass the flag before every block without preparing
    // again, so a change has to choose the factor here for offline quality to take effect. The
    // flag rarely changes; the choice only writes atomics and the latency.
    if (changed)
        applyOversamplingChoice();
}

void MoxduovexAudioProcessor::sendMessage (const char* message) { broadcastRelay.send (message); }
