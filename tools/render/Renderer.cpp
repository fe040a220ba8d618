/*
 * Feeds an audio file through the processor the way a host bounces a track. prepare must come
 * first: it gives the processor a mono or stereo layout that matches the file, the offline flag,
 * the rate and the block size, and then stops its two analyser threads. run then works block by
 * block through one reused buffer. Each block is read from the file, checked for samples that are
 * not finite, processed and written out, shifted back by the reported latency. Findings gather the
 * problems as they turn up, and take the writer's totals at the end.
 */
#include "Renderer.h"

#include <cmath>

namespace Renderer
{
juce::Result prepare (MoxduovexAudioProcessor& processor, double sampleRate, int numChannels, int blockSize)
{
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    // setBusesLayout is tried only when the count is 1 or 2, because of the short circuit; a
    // layout the processor refuses gets the same message.
    if (numChannels < 1 || numChannels > 2 || !processor.setBusesLayout (layout))
        return juce::Result::fail ("only mono and stereo files can be rendered, not " + juce::String (numChannels) +
                                   " channels");

    // The offline flag, the rate and the block size are set before prepareToPlay, so the
    // preparation already sees them.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Nobody looks at a spectrum while rendering; the analyser threads would only take processor
    // time from the render. The audio thread's feed drops blocks once the analysers' queues are full.
    processor.midAnalyser.stopThread (1000);
    processor.sideAnalyser.stopThread (1000);

    return juce::Result::ok();
}

namespace
{
    // Samples are the outer loop and channels the inner one, so the first sample recorded is the
    // earliest in time, with the lowest channel on a tie. Only the numSamples read from the file
    // are scanned, never the silence after them.
    void countNonFinite (const juce::AudioBuffer<float>& block, int numSamples, juce::int64 blockStart,
                         Findings& findings)
    {
        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                if (std::isfinite (block.getSample (channel, i)))
                    continue;

                if (findings.nonFiniteSamples++ == 0)
                {
                    findings.firstNonFiniteSample = blockStart + i;
                    findings.firstNonFiniteChannel = channel;
                }
            }
    }
} // namespace

juce::Result run (MoxduovexAudioProcessor& processor, juce::AudioFormatReader& reader, AudioFiles::Writer& writer,
                  const Settings& settings, const std::function<void (double)>& progress, Findings& findings)
{
    const auto numChannels = (int)reader.numChannels;
    const auto inputLength = reader.lengthInSamples;
    const auto outputLength = inputLength + settings.tailSamples;
    const auto latency = (juce::int64)processor.getLatencySamples();

    juce::AudioBuffer<float> storage (numChannels, settings.blockSize);
    juce::MidiBuffer midi;

    juce::int64 read = 0, processed = 0, written = 0;

    while (written < outputLength)
    {
        // The loop runs until outputLength plus latency samples have been processed, so the last
        // block may be short. With a block size of 512, an output of 1000 and a latency of 100,
        // the blocks are 512, 512 and 76.
        const auto n = (int)juce::jmin ((juce::int64)settings.blockSize, outputLength + latency - processed);
        // A view on the memory of storage, sized n, so no block allocates; clearing it leaves
        // silence wherever the file supplies nothing.
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, n);
        block.clear();

        // Past the end of the file the processor gets silence, which pushes out what its
        // oversampling filters still hold.
        const auto fromFile = (int)juce::jlimit ((juce::int64)0, (juce::int64)n, inputLength - read);
        if (fromFile > 0)
        {
            if (!reader.read (&block, 0, fromFile, read, true, true))
                return juce::Result::fail ("reading the input failed after " + juce::String (read) + " samples");
            countNonFinite (block, fromFile, read, findings);
            read += fromFile;
        }

        const auto mutedBefore = processor.getMutedBlockCount();
        processor.processBlock (block, midi);

        const auto blockStart = processed;
        processed += n;

        // Reading the processor's mute counter before and after the call ties new mutes to this
        // block. The block's start minus the latency, kept at zero or above, maps it onto the
        // input's timeline: a latency of 100 and a block starting at 512 give 412.
        if (const auto muted = processor.getMutedBlockCount() - mutedBefore; muted > 0)
        {
            if (findings.mutedBlocks == 0)
                findings.firstMutedSample = juce::jmax ((juce::int64)0, blockStart - latency);
            findings.mutedBlocks += muted;
        }

        // In the example above, the first block skips 100 samples and writes 412, and a latency
        // longer than a block skips whole blocks. count stops at outputLength, so the extra
        // latency samples at the end are never written.
        const auto skip = (int)juce::jlimit ((juce::int64)0, (juce::int64)n, latency - blockStart);
        const auto count = (int)juce::jmin ((juce::int64) (n - skip), outputLength - written);

        if (count > 0)
        {
            if (!writer.write (block, skip, count))
                return juce::Result::fail ("writing the output failed (disk full?)");
            written += count;
        }

        if (progress)
            progress ((double)written / (double)juce::jmax ((juce::int64)1, outputLength));
    }

    findings.samplesWritten = writer.getSamplesWritten();
    findings.clippedSamples = writer.getClippedSamples();
    findings.peak = writer.getPeak();
    return juce::Result::ok();
}
} // namespace Renderer
