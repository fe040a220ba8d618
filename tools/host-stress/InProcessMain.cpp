// The stress scenarios on the processor linked in directly, as the sanitizer builds run them. The
// framework declares the plug-in factory, createPluginFilter.
#include "StressMain.h"

int main (int argc, char** argv)
{
    return runStressProgram (argc, argv, [] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); });
}
