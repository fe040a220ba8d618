#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The framework is started as in the plug-in, so benchmarks of whole processors behave as hosted.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The processor cases construct whole processors, which create the preset folder and read
    // the settings file; a temporary home keeps a benchmark run out of the user's.
    const TemporaryHome home ("benchmarks");
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
