/*
 * Checks the processor under realtime conditions. The first test runs 300 randomly sized blocks
 * per configuration on a separate thread, applying parameter changes that are chosen before each
 * counted section, and counts heap operations during the changes and during processBlock
 * separately; both totals must stay zero. The stress test runs audio processing, random automation
 * and message-thread reads of meters, goniometer and band displays side by side for 1.5 s, then
 * checks that the output stayed finite and that broadcasts still reached the recorder.
 */
#include "plugin/ChainTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/BroadcastRecorder.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ChainTest;

namespace
{
// Blocks in the first test take a random length from 1 up to this, so every chain is prepared for
// this size.
constexpr int maximumBlockSize = 512;

// A parameter change as the host would make it on the audio thread between two blocks (VST3
// automation does exactly that, and the listener then runs on the audio thread too).
struct Change
{
    juce::AudioProcessorParameter* parameter;
    float normalisedValue;
};

// Looks a parameter up by its ID in the processor's parameter tree; the IDs used here are expected
// to exist.
juce::AudioProcessorParameter* parameterOf (MoxduovexAudioProcessor& processor, const char* id)
{
    return processor.parameters.getParameter (id);
}
} // namespace

TEST (RealtimeSafety, ProcessingAndAutomationOnTheAudioThreadNeverTouchTheHeap)
{
    struct Configuration
    {
        double rate;
        bool mono;
    };

    // 88.2 kHz is the only mono configuration, so blocks there carry a single channel.
    const Configuration configurations[] = {
        { 44100.0, false }, { 48000.0, false }, { 88200.0, true }, { 96000.0, false }, { 192000.0, false },
    };

    // A fixed seed makes the same sequence of changes and block lengths repeat on every run.
    juce::Random random (2024);
    const auto noise = programme (2, maximumBlockSize, 0.9f);
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    std::vector<Change> changes;
    // At most 1 + 1 + 1 + 3 = 6 changes are queued per block, well within the 16 reserved.
    changes.reserve (16);

    for (const auto& configuration : configurations)
    {
        PreparedChain chain (configuration.rate, maximumBlockSize, {}, configuration.mono);
        auto& processor = chain.processor;
        const auto& all = processor.getParameters();
        const int channels = configuration.mono ? 1 : 2;

        auto* oversampling = parameterOf (processor, "paramOversampling");
        auto* mode = parameterOf (processor, "paramMode");
        // Ten on/off parameters; a toggle pushes the current normalised value to the other side of
        // 0.5.
        juce::AudioProcessorParameter* switches[] = {
            parameterOf (processor, "paramBypassGlobal"),
            parameterOf (processor, "paramBypassMid"),
            parameterOf (processor, "paramBypassSide"),
            parameterOf (processor, "paramBypassMidEQ"),
            parameterOf (processor, "paramBypassSideEQ"),
            parameterOf (processor, "paramBypassMidCompressor"),
            parameterOf (processor, "paramBypassSideCompressor"),
            parameterOf (processor, "paramSoloMid"),
            parameterOf (processor, "paramSoloSide"),
            parameterOf (processor, "paramMidEQBand2Bypass"),
        };

        size_t heapOperationsInChanges = 0;
        size_t heapOperationsInProcessing = 0;

        // Not this thread: on the message thread a broadcast is posted at once, which may allocate.
        std::thread audioThread (
            [&]
            {
                for (int blockIndex = 0; blockIndex < 300; ++blockIndex)
                {
                    // Everything the block needs is chosen before counting starts.
                    changes.clear();
                    // Every 12th block steps oversampling through the normalised values 0, 0.25,
                    // 0.5, 0.75 and 1; block 36, for example, gives (3 % 5) / 4 = 0.75.
                    if (blockIndex % 12 == 0)
                        changes.push_back ({ oversampling, (float)((blockIndex / 12) % 5) / 4.0f });
                    // Blocks 3, 10, 17 and so on flip the mode.
                    if (blockIndex % 7 == 3)
                        changes.push_back ({ mode, mode->getValue() < 0.5f ? 1.0f : 0.0f });
                    if (random.nextInt (4) == 0)
                    {
                        auto* toggled = switches[random.nextInt ((int)std::size (switches))];
                        changes.push_back ({ toggled, toggled->getValue() < 0.5f ? 1.0f : 0.0f });
                    }
                    // Zero to three further changes, each to any parameter at a random normalised
                    // value.
                    for (int i = random.nextInt (4); --i >= 0;)
                        changes.push_back ({ all[random.nextInt (all.size())], random.nextFloat() });

                    // The half-open range {1, 513} yields lengths from 1 to 512 samples.
                    const auto numSamples = random.nextInt ({ 1, maximumBlockSize + 1 });
                    for (int channel = 0; channel < channels; ++channel)
                        buffer.copyFrom (channel, 0, noise, channel, 0, maximumBlockSize);
                    // Wraps the first channels of buffer through their pointers, with numSamples
                    // samples, so the counted section below makes no allocation of its own for the
                    // block.
                    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, numSamples);

                    {
                        // Only the host-style changes fall inside this counter; the vector of
                        // changes was filled before it started.
                        const ScopedAllocationCounter counter;
                        for (const auto& change : changes)
                            change.parameter->setValueNotifyingHost (change.normalisedValue);
                        heapOperationsInChanges += counter.getNumHeapOperations();
                    }
                    {
                        const ScopedAllocationCounter counter;
                        processor.processBlock (block, midi);
                        heapOperationsInProcessing += counter.getNumHeapOperations();
                    }
                }
            });
        // Joined before the checks so both totals are final when they are read.
        audioThread.join();

        EXPECT_EQ (heapOperationsInChanges, 0u) << configuration.rate << " Hz";
        EXPECT_EQ (heapOperationsInProcessing, 0u) << configuration.rate << " Hz";
    }
}

// Run under ThreadSanitizer by CI (tests whose name contains "Stress"): the audio thread
// processing, a host thread automating random parameters, and this thread, the message thread,
// delivering broadcasts and reading everything the editor's timers read.
TEST (RealtimeSafetyStress, AudioAutomationAndEditorReadsRunTogether)
{
    constexpr int blockSize = 256;
    PreparedChain chain (48000.0, blockSize);
    auto& processor = chain.processor;
    BroadcastRecorder recorder (processor);

    std::atomic<bool> running{ true };
    std::atomic<int> blocksProcessed{ 0 };
    std::atomic<int> changesMade{ 0 };
    std::atomic<bool> nonFiniteOutput{ false };

    std::thread audio (
        [&]
        {
            juce::Random random (1);
            const auto input = programme (2, blockSize, 0.5f);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            // Runs until the main thread clears running after its 1.5 s window.
            while (running.load())
            {
                buffer.makeCopyOf (input, true);
                // Each block takes a random length from 1 to 256 samples.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2,
                                                random.nextInt ({ 1, blockSize + 1 }));
                processor.processBlock (block, midi);

                // Stored in an atomic and checked only after the thread has been joined.
                if (!allFinite (block))
                    nonFiniteOutput.store (true);
                ++blocksProcessed;
            }
        });

    std::thread automation (
        [&]
        {
            juce::Random random (2);
            const auto& all = processor.getParameters();

            while (running.load())
            {
                // Any parameter, at any normalised value, from a thread that is neither the audio
                // thread nor the message thread.
                all[random.nextInt (all.size())]->setValueNotifyingHost (random.nextFloat());
                ++changesMade;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    // The window in which the message thread reads is measured from here.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    std::vector<std::pair<double, double>> pairs;
    double displaySum = 0.0;
    float meterSum = 0.0f;
    int snapshots = 0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // Pumping delivers the broadcasts posted from the other threads, which the recorder then
        // holds.
        TestSupport::pumpMessages (5);

        // The sums serve only to catch non-finite values; the reads themselves, racing the audio
        // thread, are what ThreadSanitizer inspects.
        meterSum += processor.takeMeterPeakMid() + processor.takeMeterPeakSide() + processor.takeMeterPeakLeft() +
                    processor.takeMeterPeakRight();
        meterSum += processor.getCompressor (0).getGainReduction() + processor.getCompressor (1).getDetectorLevel();
        // Counts successful snapshots; more than ten are required by the end.
        snapshots += processor.takeGoniometerSnapshot (pairs) ? 1 : 0;

        for (int band = 0; band < EqBands::numBands; ++band)
            for (auto c : processor.getBandDisplay (band).coefficients)
                displaySum += c;
    }

    // Both workers stop and are joined before their counters are read.
    running.store (false);
    audio.join();
    automation.join();

    EXPECT_GT (blocksProcessed.load(), 100);
    EXPECT_GT (changesMade.load(), 100);
    EXPECT_GT (snapshots, 10);
    EXPECT_FALSE (nonFiniteOutput.load());
    EXPECT_TRUE (std::isfinite (displaySum));
    EXPECT_TRUE (std::isfinite (meterSum));
    EXPECT_FALSE (recorder.take().isEmpty()) << "automation on another thread still reaches the editor";
}
