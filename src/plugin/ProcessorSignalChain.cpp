// The audio-thread half of the processor: preparation and the per-block hand-over to the strip,
// which does all the signal processing, and the meter and analyser feeds around it.

#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"

void MoxduovexAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto maximumBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto previousDisplayRate = getDisplaySampleRate();
    sampleRate.store (newSampleRate);

    // The strip starts at the latest values, every glide and crossfade at its target.
    applyAllToStrip();
    const auto factor = chooseOversamplingFactor();
    strip.setOversamplingFactor (factor);
    strip.prepare (newSampleRate, maximumBlock);
    setLatencySamples (latencyForFactor (factor));
    goniometerStore.prepare (maximumBlock);

    // The display designs follow the rate. Hosts may open the editor before they prepare, and it
    // then draws at the display's stand-in rate: a first preparation at another rate is a change.
    if (getDisplaySampleRate() != previousDisplayRate)
    {
        for (int band = 0; band < EqBands::numBands; ++band)
            updateBandDisplay (band);

        sendMessage (BroadcastMessages::sampleRateChanged);
    }

    // The analysers only depend on the rate. VST3 hosts deactivate and activate the plug-in again
    // whenever its latency changes (a switch of the oversampling factor), with the audio waiting:
    // at an unchanged rate the running analysers are kept, sparing the waits for their threads.
    if (newSampleRate != analysersRate || !midAnalyser.isThreadRunning() || !sideAnalyser.isThreadRunning())
    {
        // Both told first, so their waits for the exit overlap instead of adding up.
        midAnalyser.signalThreadShouldExit();
        sideAnalyser.signalThreadShouldExit();
        midAnalyser.prepareAnalyser (newSampleRate);
        sideAnalyser.prepareAnalyser (newSampleRate);
        analysersRate = newSampleRate;
    }

    activated.store (true, std::memory_order_release);
}

// The analyser threads stay (asleep while no display wants a spectrum) for the next preparation;
// the destructor stops them.
void MoxduovexAudioProcessor::releaseResources() { activated.store (false, std::memory_order_release); }

void MoxduovexAudioProcessor::stopAnalysers()
{
    midAnalyser.stopAnalyser();
    sideAnalyser.stopAnalyser();
}

//==============================================================================
void MoxduovexAudioProcessor::resetSmoothingState()
{
    applyAllToStrip();
    strip.jumpToTargets();
}

void MoxduovexAudioProcessor::requestSmoothingReset() noexcept { strip.requestJumpToTargets(); }

//==============================================================================
void MoxduovexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWholeBlock (buffer, false);
}

// A host that bypasses the plug-in with its own switch (the LV2 "enabled" port) gets the global
// bypass: the same crossfade, and the dry signal as late as the processed one would have been.
void MoxduovexAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWholeBlock (buffer, true);
}

void MoxduovexAudioProcessor::processWholeBlock (juce::AudioBuffer<float>& buffer, bool hostBypass)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples <= 0 || sampleRate.load (std::memory_order_relaxed) <= 0.0)
        return;

    const auto numOutputs = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());
    const bool stereo = numOutputs == 2 && buffer.getNumChannels() >= 2;
    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (stereo ? 1 : 0) };

    // The analysers only get audio while an editor shows their spectrum.
    strip.setAnalyserTapsWanted (midAnalyser.isWanted() || sideAnalyser.isWanted());

    // A host that sends more than it announced gets the block in announced portions, each as if it
    // were a block of its own.
    const auto portion = strip.getMaximumBlockSize();
    for (int start = 0; start < numSamples; start += portion)
    {
        const auto n = juce::jmin (portion, numSamples - start);
        float* part[2] = { channels[0] + start, channels[1] + start };

        // A portion whose processing was not finite comes back finite: silent, or what the
        // bypasses pass on. The meters and the goniometer show it; the analysers get nothing.
        StereoStrip::Levels levels;
        if (!strip.process (part, stereo ? 2 : 1, n, hostBypass, levels))
            mutedBlocks.fetch_add (1, std::memory_order_relaxed);

        meterPeakMid.raiseTo (levels.mid);
        meterPeakSide.raiseTo (levels.side);
        if (stereo)
        {
            meterPeakLeft.raiseTo (levels.left);
            meterPeakRight.raiseTo (levels.right);
        }

        goniometerStore.append (part[0], part[1], n);

        if (strip.areAnalyserTapsFilled())
        {
            midAnalyser.pushSamples (strip.getAnalyserTap (0), n);
            sideAnalyser.pushSamples (strip.getAnalyserTap (1), n);
        }
    }
}
