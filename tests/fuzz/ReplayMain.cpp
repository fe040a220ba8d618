// Replays every file of the given folders through a fuzz target, so the corpus runs as an ordinary
// test in every build.
#include "FuzzTarget.h"

#include <juce_core/juce_core.h>

#include <cstdio>

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);
    int count = 0;

    for (int i = 1; i < argc; ++i)
    {
        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File (argv[i]), false, "*", juce::File::findFiles))
        {
            juce::MemoryBlock data;
            entry.getFile().loadFileAsData (data);
            LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (data.getData()), data.getSize());
            ++count;
        }
    }

    std::printf ("replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
