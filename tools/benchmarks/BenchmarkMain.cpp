#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// The processor cases construct whole processors, which create the preset folder and read the
// settings file under XDG_DATA_HOME; a temporary folder keeps a benchmark run out of the user's.
static void useTemporaryDataFolder()
{
    std::string pattern = "/tmp/moxduovex-benchmarks-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/share").c_str(), 1);
}

// The framework is started as in the plug-in, so benchmarks of whole processors behave as hosted.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    useTemporaryDataFolder();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
