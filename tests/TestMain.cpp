#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test runs with HOME and XDG_DATA_HOME pointing into a fresh temporary folder, so nothing
// here ever reads or writes the user's own presets and settings.
static void useTemporaryHome()
{
    std::string pattern = "/tmp/moxduovex-tests-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/share").c_str(), 1);
}

int main (int argc, char** argv)
{
    useTemporaryHome();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
