// Renders every reference case on the strip and writes the fixture the tests compare the strip
// with.
#include "ReferenceRenders.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>

// Only one argument, a folder, is allowed. Several arguments, or a first argument starting with a
// dash, print the usage. If the first argument is --help or -h, the usage goes to standard output
// with status 0, even when other arguments follow. Otherwise it goes to standard error with status
// 2.
int main (int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-'))
    {
        const bool asked = juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h";
        std::fprintf (asked ? stdout : stderr,
                      "usage: moxduovex-reference-renders [FOLDER]\n"
                      "Renders every reference case and writes the renders and scales.txt into FOLDER\n"
                      "(default: the test fixture folder in the source tree).\n");
        return asked ? 0 : 2;
    }

    // Set up before the JUCE initialiser and before any render, and held until main returns.
    const TemporaryHome home ("reference-renders");
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder =
        argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : ReferenceRenders::fixtureFolder();
    // createDirectory also succeeds when the folder already exists, so renders overwrite an
    // existing fixture in place.
    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    // Each writeFixture call appends its case's line to scales. If a case fails, the run stops:
    // earlier renders stay on disk, but scales.txt is not rewritten.
    juce::String scales;
    for (const auto& c : ReferenceRenders::cases())
    {
        if (!ReferenceRenders::writeFixture (c, ReferenceRenders::render (c), folder, scales))
        {
            std::fprintf (stderr, "cannot write the render of %s\n", c.name);
            return 1;
        }
    }

    // scales.txt is written only after every case succeeded. A failure here returns 1 without a
    // message.
    if (!folder.getChildFile ("scales.txt").replaceWithText (scales))
        return 1;

    std::printf ("Wrote %d reference renders to %s\n", (int)ReferenceRenders::cases().size(),
                 folder.getFullPathName().toRawUTF8());
    return 0;
}
