#include "FuzzTarget.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <vector>

namespace FuzzSupport
{
namespace
{
    std::vector<std::function<void()>>& cleanups()
    {
        static std::vector<std::function<void()>> list;
        return list;
    }

    juce::ScopedJuceInitialiser_GUI*& juceInitialiser()
    {
        static juce::ScopedJuceInitialiser_GUI* initialiser = nullptr;
        return initialiser;
    }

    void cleanUp()
    {
        for (auto& cleanup : cleanups())
            cleanup();
        cleanups().clear();

        delete juceInitialiser();
        juceInitialiser() = nullptr;
    }
} // namespace

void deleteAtExit (std::function<void()> cleanup) { cleanups().push_back (std::move (cleanup)); }

void armCleanupAtExit()
{
    static const bool armed = (std::atexit (cleanUp) == 0);
    (void)armed;
}

void initialiseOnce()
{
    static const bool initialised = []
    {
        static const TemporaryHome home ("fuzz");
        // Kept for the life of the process: fuzzers end with exit(), and tearing the framework down
        // under the targets' static objects only adds noise.
        static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        (void)juceInitialiser;
        return true;
    }();
    (void)initialised;
}
} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseOnce();
    return 0;
}
