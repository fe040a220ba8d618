#pragma once

#include "StressScenarios.h"
#include "support/TemporaryHome.h"

#include <cstdio>

// Shared command line of the two stress programs:
//   [--seed N]... [--desktop] [--editor-cycles N]
// Every seed runs every scenario; the exit code is the number of failed scenarios (capped at 100).
inline int runStressProgram (int argc, char** argv, const StressScenarios::Factory& factory)
{
    const TemporaryHome home ("stress");
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::Array<juce::int64> seeds;
    StressScenarios::Options options;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (argument == "--seed" && hasValue)
            seeds.add (juce::String (argv[++i]).getLargeIntValue());
        else if (argument == "--editor-cycles" && hasValue)
            options.editorCycles = juce::String (argv[++i]).getIntValue();
        else if (argument == "--vst3" && hasValue)
            ++i; // read by the VST3 program itself
        else if (argument == "--desktop")
            options.editorOnDesktop = true;
        else
        {
            std::fprintf (stderr, "unknown option %s\n", argv[i]);
            return 100;
        }
    }

    if (seeds.isEmpty())
        seeds.add (1);

    int failures = 0;
    for (const auto seed : seeds)
    {
        options.seed = seed;
        failures += StressScenarios (factory, options).runAll();
    }

    std::printf (failures == 0 ? "stress: all scenarios passed\n" : "stress: %d failures\n", failures);
    return juce::jmin (failures, 100);
}
