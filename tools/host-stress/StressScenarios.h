#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// What hosts do to a plug-in, driven by a seed: automation from another thread while audio runs,
// state saved and restored around random settings, every common rate and block size (odd ones,
// empty blocks and changes without a release in between), mono and stereo layouts, offline
// rendering, and the editor opened before preparation, while audio runs and many times in a row.
// Works on any juce::AudioProcessor, so the same scenarios run on the built VST3 through the
// framework's hosting and on the processor linked in directly (for the sanitizer builds).
class StressScenarios
{
public:
    using Factory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    struct Options
    {
        juce::int64 seed = 1;
        bool editorOnDesktop = false; // needs a display (Xvfb)
        int editorCycles = 100;
    };

    StressScenarios (Factory factoryToUse, Options optionsToUse);

    // Runs every scenario; prints one line per scenario and returns the number of failures.
    int runAll();

private:
    using Scenario = void (StressScenarios::*)();

    void automationWhileProcessing();
    void stateRoundTrips();
    void ratesAndBlockSizes();
    void monoAndStereoLayouts();
    void offlineRendering();
    void editorLifecycle();

    void fail (const juce::String& message);
    void expectFiniteOutput (const juce::AudioBuffer<float>& buffer, const juce::String& where);
    void randomiseParameters (juce::AudioProcessor& processor);
    void fillWithSignal (juce::AudioBuffer<float>& buffer);
    std::unique_ptr<juce::AudioProcessor> create();

    Factory factory;
    Options options;
    juce::Random random;
    juce::StringArray failures;
};
