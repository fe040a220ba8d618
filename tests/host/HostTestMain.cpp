#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// The plug-ins create their preset folder when they load, so the host tests, like the unit tests,
// run with HOME and XDG_DATA_HOME in a temporary folder.
int main (int argc, char** argv)
{
    std::string home = "/tmp/moxduovex-host-tests-XXXXXX";
    if (mkdtemp (home.data()) == nullptr)
        return 1;
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/share").c_str(), 1);

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
