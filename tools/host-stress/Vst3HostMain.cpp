// The stress scenarios on the built VST3, loaded through the framework's VST3 hosting as a DAW
// loads it:
//   moxduovex-host-stress --vst3 "path/to/Mox Duovex.vst3" [--seed N]... [--desktop] [--editor-cycles N]
#include "StressMain.h"

int main (int argc, char** argv)
{
    juce::String bundle;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--vst3")
            bundle = argv[i + 1];

    if (bundle.isEmpty())
    {
        std::fprintf (stderr, "usage: moxduovex-host-stress --vst3 BUNDLE [--seed N]... [--desktop]\n");
        return 100;
    }

    return runStressProgram (argc, argv,
                             [bundle]() -> std::unique_ptr<juce::AudioProcessor>
                             {
                                 juce::VST3PluginFormat format;
                                 juce::OwnedArray<juce::PluginDescription> descriptions;
                                 format.findAllTypesForFile (descriptions, bundle);
                                 if (descriptions.isEmpty())
                                     return nullptr;

                                 juce::String error;
                                 return format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
                             });
}
