/*
 * Builds the typed parameter handles once. The definitions table gives every identifier its index
 * in a hash map. Each named handle is then bound to that index, the tree state's raw value pointer
 * and a role entry, so a later change can be dispatched by index alone. Channels 0 and 1 are bound
 * from paired identifier arrays, and band identifiers are built from the band records' names.
 */
#include "parameters/ParameterHandles.h"

#include "parameters/ParameterIds.h"

int ParameterHandles::indexOf (const juce::String& id) const noexcept
{
    // One hash lookup; an identifier not in the table gives -1.
    const auto found = indexes.find (id);
    return found != indexes.end() ? found->second : -1;
}

ParameterHandles ParameterHandles::build (juce::AudioProcessorValueTreeState& parameters,
                                          const std::vector<EqBandDisplay>& bandRecords)
{
    using namespace ParameterIds;
    ParameterHandles handles;

    // The table's order fixes each identifier's index, and roles is indexed by the same numbers.
    const auto definitions = ParameterLayout::makeDefinitions (bandRecords);
    for (size_t index = 0; index < definitions.size(); ++index)
        handles.indexes.emplace (definitions[index].id, (int)index);

    // Each handle gets its table index, the raw value pointer the tree state holds for that id,
    // and its role. Channel and band default to 0 for global parameters.
    const auto bind = [&] (ParameterHandle& handle, const juce::String& id, Kind kind, int channel = 0, int band = 0)
    {
        handle.index = handles.indexOf (id);
        jassert (handle.index >= 0);
        handle.raw = parameters.getRawParameterValue (id);
        // Any role not bound here keeps its default of Kind::mode on channel 0.
        handles.roles[(size_t)handle.index] = { kind, channel, band };
    };

    bind (handles.bypassGlobal, ParameterIds::bypassGlobal, Kind::globalBypass);
    bind (handles.leftPan, ParameterIds::leftPan, Kind::leftPan);
    bind (handles.rightPan, ParameterIds::rightPan, Kind::rightPan);
    bind (handles.oversampling, ParameterIds::oversampling, Kind::oversampling);
    bind (handles.offlineQuality, ParameterIds::offlineQuality, Kind::offlineQuality);
    bind (handles.ghostCurves, ParameterIds::ghostCurves, Kind::ghostCurves);
    bind (handles.spectrumAnalysers, ParameterIds::spectrumAnalysers, Kind::spectrumAnalysers);
    bind (handles.mode, ParameterIds::mode, Kind::mode);

    // Each pair is indexed by channel: element 0 is Mid and element 1 is Side, matching records
    // 0-3 and 4-7.
    const char* const inGains[] = { ParameterIds::midInGain, ParameterIds::sideInGain };
    const char* const eqBypasses[] = { ParameterIds::bypassMidEQ, ParameterIds::bypassSideEQ };
    const char* const compressorBypasses[] = { ParameterIds::bypassMidCompressor, ParameterIds::bypassSideCompressor };
    const char* const drives[] = { ParameterIds::midDrive, ParameterIds::sideDrive };
    const char* const pans[] = { ParameterIds::midPan, ParameterIds::sidePan };
    const char* const outGains[] = { ParameterIds::midOutGain, ParameterIds::sideOutGain };
    const char* const bypasses[] = { ParameterIds::bypassMid, ParameterIds::bypassSide };
    const char* const solos[] = { ParameterIds::soloMid, ParameterIds::soloSide };

    for (int c = 0; c < 2; ++c)
    {
        auto& channel = handles.channels[(size_t)c];
        bind (channel.inGain, inGains[c], Kind::inputGain, c);
        bind (channel.eqBypass, eqBypasses[c], Kind::eqBypass, c);
        bind (channel.compressorBypass, compressorBypasses[c], Kind::compressorBypass, c);
        bind (channel.drive, drives[c], Kind::drive, c);
        bind (channel.pan, pans[c], Kind::midSidePan, c);
        bind (channel.outGain, outGains[c], Kind::outputGain, c);
        bind (channel.bypass, bypasses[c], Kind::channelBypass, c);
        bind (channel.solo, solos[c], Kind::solo, c);

        for (int b = 0; b < 4; ++b)
        {
            // Channel c, band b uses record c * 4 + b. For example, channel 1, band 2 uses record
            // 6, which is "SideEQBand3" with the default records.
            const auto& name = bandRecords[(size_t)(c * 4 + b)].name;
            auto& band = channel.bands[(size_t)b];
            bind (band.type, ParameterIds::band (name, bandType), Kind::bandType, c, b);
            bind (band.freq, ParameterIds::band (name, bandFreq), Kind::bandFrequency, c, b);
            bind (band.q, ParameterIds::band (name, bandQ), Kind::bandQ, c, b);
            bind (band.gain, ParameterIds::band (name, bandGain), Kind::bandGain, c, b);
            bind (band.bypass, ParameterIds::band (name, bandBypass), Kind::bandBypass, c, b);
        }

        auto& comp = channel.compressor;
        // Threshold, ratio, attack, release and knee share the kind compressorDynamics, while
        // makeup, mix and the high-pass each get their own kind.
        bind (comp.threshold, ParameterIds::compressor (c, compressorThreshold), Kind::compressorDynamics, c);
        bind (comp.ratio, ParameterIds::compressor (c, compressorRatio), Kind::compressorDynamics, c);
        bind (comp.attack, ParameterIds::compressor (c, compressorAttack), Kind::compressorDynamics, c);
        bind (comp.release, ParameterIds::compressor (c, compressorRelease), Kind::compressorDynamics, c);
        bind (comp.knee, ParameterIds::compressor (c, compressorKnee), Kind::compressorDynamics, c);
        bind (comp.makeup, ParameterIds::compressor (c, compressorMakeup), Kind::compressorMakeup, c);
        bind (comp.mix, ParameterIds::compressor (c, compressorMix), Kind::compressorMix, c);
        // The high-pass identifier comes from its own per-channel array rather than from
        // ParameterIds::compressor.
        bind (comp.highPass, ParameterIds::compressorHighPasses[c], Kind::compressorHighPass, c);
    }

    // The raw pointers point into the tree state, so the handles are usable only while that tree
    // state lives.
    return handles;
}
