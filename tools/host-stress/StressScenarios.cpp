/*
 * Runs host-like scenarios against a fresh processor from the factory and records each problem as
 * a message instead of stopping. runAll calls the six scenario members in a fixed order through
 * member pointers, times each one, and marks it failed when the failure list grew while it ran.
 * Each scenario creates its own processor, prepares it, drives it and releases it. All random
 * choices come from the one seeded generator, and the threaded scenarios seed their threads from a
 * value drawn from it, so a given seed draws the same settings and sizes. While worker threads
 * run, the main thread keeps pumping the message queue, so the processor's asynchronous work is
 * delivered as it would be in a host.
 */
#include "StressScenarios.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace juce
{
// The framework's own dispatch step; its modal loops are not compiled into the plug-in's code.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Sample rates that ratesAndBlockSizes visits; each is combined with every block size there.
constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

// Dispatches messages until the queue reports nothing more to dispatch; it never waits for new
// ones.
void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Runs the message loop on this thread until done() holds, so timers and asynchronous messages
// (broadcasts, the framework's parameter syncing) keep flowing as they would in a host.
void pumpUntil (const std::function<bool()>& done)
{
    // Checks done() before each round, so a condition that already holds returns at once; the 2 ms
    // sleep keeps an idle queue from spinning the core.
    while (!done())
    {
        dispatchPendingMessages();
        juce::Thread::sleep (2);
    }
}

// The processor's state chunk; stateRoundTrips compares two of these byte for byte.
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Normalised values in getParameters order, so two snapshots of the same processor can be compared
// index by index.
std::vector<float> valuesOf (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

// Seeding random from options.seed makes every instance built with the same seed draw the same
// numbers in the same order.
StressScenarios::StressScenarios (Factory factoryToUse, Options optionsToUse) :
    factory (std::move (factoryToUse)), options (optionsToUse), random (optionsToUse.seed)
{
}

int StressScenarios::runAll()
{
    // Order matters for reproducibility: each scenario draws from the shared generator, so
    // reordering changes what later scenarios get for a seed.
    const std::pair<const char*, Scenario> scenarios[] = {
        { "automation while processing", &StressScenarios::automationWhileProcessing },
        { "state round trips", &StressScenarios::stateRoundTrips },
        { "rates and block sizes", &StressScenarios::ratesAndBlockSizes },
        { "mono and stereo layouts", &StressScenarios::monoAndStereoLayouts },
        { "offline rendering", &StressScenarios::offlineRendering },
        { "editor lifecycle", &StressScenarios::editorLifecycle },
    };

    for (const auto& [name, scenario] : scenarios)
    {
        // fail drops duplicates and stops at 50, so a scenario counts as failed only if it adds a
        // message that is not already listed.
        const auto failuresBefore = failures.size();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        (this->*scenario)();
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
        std::printf ("seed %lld  %-28s %s (%.1f s)\n", (long long)options.seed, name,
                     failures.size() == failuresBefore ? "ok" : "FAILED", seconds);
        // Flushing makes each result line appear before the next scenario starts, even if a later
        // one ends the process.
        std::fflush (stdout);
    }

    for (const auto& failure : failures)
        std::printf ("  failure: %s\n", failure.toRawUTF8());

    // At most 50, because fail stops adding there.
    return failures.size();
}

// On a null processor the failure is recorded here and every caller returns early, so no scenario
// dereferences it.
std::unique_ptr<juce::AudioProcessor> StressScenarios::create()
{
    auto processor = factory();
    if (processor == nullptr)
        fail ("the plug-in could not be created");
    return processor;
}

// Both the cap and the duplicate check apply across all scenarios of one seed, since the list is a
// member.
void StressScenarios::fail (const juce::String& message)
{
    // Keep the report readable when one fault repeats in a loop.
    if (failures.size() < 50 && !failures.contains (message))
        failures.add (message);
}

// Stops at the first non-finite sample, so one call adds at most one message, named by where.
void StressScenarios::expectFiniteOutput (const juce::AudioBuffer<float>& buffer, const juce::String& where)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (!std::isfinite (samples[i]))
            {
                fail ("non-finite output " + where);
                return;
            }
        }
    }
}

// Only automatable parameters are set; each gets a normalised value drawn from [0, 1) and the host
// is notified as with real automation.
void StressScenarios::randomiseParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            parameter->setValueNotifyingHost (random.nextFloat());
}

// Peak magnitude is at most 0.5 + 0.15 = 0.65. The channel index shifts the sine by one radian per
// channel, so the stereo channels differ.
void StressScenarios::fillWithSignal (juce::AudioBuffer<float>& buffer)
{
    // Noise with a loud sine under it: enough level to drive every stage.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = 0.5f * std::sin (0.05f * (float)i + (float)channel) + 0.3f * (random.nextFloat() - 0.5f);
    }
}

//==============================================================================
void StressScenarios::automationWhileProcessing()
{
    // An audio thread and an automation thread share the processor, while this thread pumps
    // messages, like a host's audio, automation and GUI threads.
    auto processor = create();
    if (processor == nullptr)
        return;

    constexpr int blockSize = 256;
    processor->prepareToPlay (48000.0, blockSize);

    // Atomics because each flag is written on one thread and read on another.
    std::atomic<bool> audioDone{ false }, automationDone{ false }, badOutput{ false };
    // Drawn on this thread so each worker gets its own generator; a juce::Random is never shared
    // between threads.
    const auto seed = random.nextInt64();

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random audioRandom (seed);
            // 1500 blocks of 256 samples are 384000 samples, eight seconds of audio at 48 kHz.
            for (int block = 0; block < 1500; ++block)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, audioRandom.nextFloat() - 0.5f);

                processor->processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (!std::isfinite (buffer.getSample (channel, i)))
                            badOutput = true;
            }
            audioDone = true;
        });

    std::thread automation (
        [&]
        {
            juce::Random automationRandom (seed + 1);
            auto& parameters = processor->getParameters();
            // Keeps changing parameters for as long as audio runs, so every block can meet a
            // change.
            while (!audioDone)
            {
                auto* parameter = parameters[automationRandom.nextInt (parameters.size())];
                // Each change is wrapped in a gesture, as a host recording automation would send
                // it.
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (automationRandom.nextFloat());
                parameter->endChangeGesture();
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            }
            automationDone = true;
        });

    // Both flags must hold before the joins, and the pumping meanwhile delivers the messages that
    // setValueNotifyingHost can post.
    pumpUntil ([&] { return audioDone.load() && automationDone.load(); });
    audio.join();
    automation.join();

    if (badOutput)
        fail ("non-finite output under automation");

    processor->releaseResources();
}

// Twenty rounds of save, restore and save again, with random settings between them, checking both
// the parameter values and the chunk's bytes.
void StressScenarios::stateRoundTrips()
{
    auto processor = create();
    if (processor == nullptr)
        return;

    processor->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 20; ++round)
    {
        randomiseParameters (*processor);
        const auto saved = stateOf (*processor);

        // A host sees a value the way the plug-in stored it (switches and choices snapped, through
        // the format's number types), so the reference is the state as restored once.
        processor->setStateInformation (saved.getData(), (int)saved.getSize());
        const auto savedValues = valuesOf (*processor);

        // Moves every value away from the saved one, so the restore below has to change them back.
        randomiseParameters (*processor);
        processor->setStateInformation (saved.getData(), (int)saved.getSize());

        const auto restoredValues = valuesOf (*processor);
        // The tolerance of 1.0e-6 allows float round-off but no snapping or clamping difference.
        for (size_t i = 0; i < restoredValues.size(); ++i)
            if (std::abs (restoredValues[i] - savedValues[i]) > 1.0e-6f)
                fail ("restored parameter differs from the saved one: " +
                      processor->getParameters()[(int)i]->getName (100));

        if (stateOf (*processor) != saved)
            fail ("save, restore, save does not give the same chunk");
    }

    processor->releaseResources();
}

// 4 rates times 8 maximum sizes times 8 blocks gives 256 processBlock calls, each checked for
// finite output.
void StressScenarios::ratesAndBlockSizes()
{
    auto processor = create();
    if (processor == nullptr)
        return;

    juce::MidiBuffer midi;
    const int blockSizes[] = { 1, 2, 7, 64, 333, 512, 1031, 4096 };

    for (const auto rate : rates)
    {
        for (const auto maximum : blockSizes)
        {
            // Hosts change rate and block size with and without releasing in between.
            if (random.nextBool())
                processor->releaseResources();

            randomiseParameters (*processor);
            processor->prepareToPlay (rate, maximum);

            juce::AudioBuffer<float> buffer (2, maximum);
            for (int block = 0; block < 8; ++block)
            {
                // Block 3 is always empty; the others take 1 to maximum samples. With maximum 1,
                // nextInt (1) gives 0, so the size is 1.
                const auto size = block == 3 ? 0 : 1 + random.nextInt (maximum);
                // Never larger than maximum, so the avoid-reallocating flag keeps the memory
                // allocated above.
                buffer.setSize (2, size, false, false, true);
                fillWithSignal (buffer);
                processor->processBlock (buffer, midi);
                expectFiniteOutput (buffer, "at " + juce::String (rate) + " Hz, block " + juce::String (size));
            }
        }
    }

    processor->releaseResources();
}

void StressScenarios::monoAndStereoLayouts()
{
    auto processor = create();
    if (processor == nullptr)
        return;

    juce::MidiBuffer midi;

    // Six rounds alternate mono (even rounds) and stereo (odd ones), so each layout is entered
    // three times from the other.
    for (int round = 0; round < 6; ++round)
    {
        const auto set = round % 2 == 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        // Released before the change, as hosts release a plug-in before switching its layout.
        processor->releaseResources();
        if (!processor->setBusesLayout (layout))
        {
            fail ("layout refused: " + set.getDescription());
            // A refused layout is reported and skipped, so no audio is sent with a channel count
            // the processor did not accept.
            continue;
        }

        randomiseParameters (*processor);
        processor->prepareToPlay (48000.0, 512);

        // The buffer gets as many channels as the layout just set, one for mono and two for
        // stereo.
        juce::AudioBuffer<float> buffer (set.size(), 512);
        for (int block = 0; block < 20; ++block)
        {
            fillWithSignal (buffer);
            processor->processBlock (buffer, midi);
            expectFiniteOutput (buffer, "in " + set.getDescription());
        }
    }

    processor->releaseResources();
}

void StressScenarios::offlineRendering()
{
    auto processor = create();
    if (processor == nullptr)
        return;

    randomiseParameters (*processor);
    // Set before prepareToPlay so the processor already knows it renders offline when it prepares.
    processor->setNonRealtime (true);
    processor->prepareToPlay (96000.0, 1024);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    for (int block = 0; block < 200; ++block)
    {
        fillWithSignal (buffer);
        processor->processBlock (buffer, midi);
        expectFiniteOutput (buffer, "while rendering offline");
    }

    processor->releaseResources();
    // Reset after the release, so the flag is left as create() made it.
    processor->setNonRealtime (false);
}

// The editor is opened and closed in three phases: before any preparation, ten times while an
// audio thread runs, and options.editorCycles times after release.
void StressScenarios::editorLifecycle()
{
    auto processor = create();
    if (processor == nullptr)
        return;

    auto openAndClose = [&]
    {
        // The unique_ptr deletes the editor at the end of the lambda, after editorBeingDeleted has
        // told the processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        if (editor == nullptr)
        {
            fail ("no editor");
            return;
        }

        if (options.editorOnDesktop)
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }

        // Runs the messages the editor posted while it still exists, so timers and async updates
        // meet a live editor.
        dispatchPendingMessages();

        // What the format wrappers do before they delete an editor.
        processor->editorBeingDeleted (editor.get());
    };

    // Before the plug-in was ever prepared.
    openAndClose();

    // While audio runs.
    processor->prepareToPlay (44100.0, 128);
    // Tells the audio thread to finish its current block and leave the loop.
    std::atomic<bool> stop{ false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;
            while (!stop)
            {
                // A single impulse per block on channel 0, so the processor always has input while
                // editors come and go.
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                processor->processBlock (buffer, midi);
            }
        });

    for (int cycle = 0; cycle < 10; ++cycle)
        openAndClose();

    // Stop and join before releasing, so processBlock never overlaps releaseResources.
    stop = true;
    audio.join();
    processor->releaseResources();

    // Many times in a row.
    for (int cycle = 0; cycle < options.editorCycles; ++cycle)
        openAndClose();
}
