#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The framework is started as in the plug-in, so benchmarks of whole processors behave as hosted.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
