// moxduovex-lv2-ui-host: opens an LV2 plug-in's own X11 editor the way Ardour does, for tests that
// drive it with real X input.
//
//   moxduovex-lv2-ui-host --bundle PLUGIN.lv2 PLUGIN-URI
//
// The editor is embedded in a plain X11 window (ui:parent) with instance access, the host's
// resize feature and the UI's idle interface called 30 times a second from the host's loop, as
// Ardour's LV2 window does; audio (quiet noise) runs in real time in the same loop, so meters and
// analysers draw as they do in a session. The UI's port writes set the host's control ports, which
// reach the plug-in on the next cycle, as in Ardour.
//
// Commands on standard input, one a line, each answered with one line:
//   param ID    the parameter's value in the plug-in's own state ("param ID VALUE")
//   port SYMBOL the value the host holds for a control port ("port SYMBOL VALUE")
//   quit
// When the editor is up it prints "ready WINDOW-ID" (the host window, in decimal).
#include "Lv2Host.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>

namespace
{
struct HostWindow
{
    Display* display = nullptr;
    ::Window window = 0;
};

int resizeParent (LV2UI_Feature_Handle handle, int width, int height)
{
    auto& w = *static_cast<HostWindow*> (handle);
    XResizeWindow (w.display, w.window, (unsigned)width, (unsigned)height);
    XFlush (w.display);
    return 0;
}

void writeFromUi (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    auto& host = *static_cast<Lv2Host*> (controller);
    if (format != 0 || size != sizeof (float))
        return;

    const auto symbol = host.getControlSymbol (port);
    if (!symbol.empty())
        host.set (symbol, *static_cast<const float*> (buffer));
}

double parameterInState (Lv2Host& host, const juce::String& id)
{
    const auto properties = host.storeState();
    if (properties.size() != 1)
        return std::nan ("");

    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (juce::String::fromUTF8 (properties[0].value.c_str()));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    if (xml != nullptr)
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");
    return std::nan ("");
}

int fail (const std::string& message)
{
    std::cerr << "moxduovex-lv2-ui-host: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    Lv2Host::Settings settings;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--bundle") == 0 && i + 1 < argc)
            settings.bundlePath =
                juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]).getFullPathName().toStdString();
        else
            settings.pluginUri = argv[i];
    }
    if (settings.pluginUri.empty())
        return fail ("usage: moxduovex-lv2-ui-host [--bundle PLUGIN.lv2] PLUGIN-URI");

    const TemporaryHome home ("lv2-ui-host");
    settings.sampleRate = 48000.0;
    settings.maximumBlockSize = 512;

    std::string error;
    auto host = Lv2Host::load (settings, error);
    if (host == nullptr)
        return fail (error);

    const auto ui = host->findX11Ui();
    if (ui.uri.empty())
        return fail ("the plug-in has no X11 UI");

    HostWindow parent;
    parent.display = XOpenDisplay (nullptr);
    if (parent.display == nullptr)
        return fail ("no X display");
    parent.window = XCreateSimpleWindow (parent.display, DefaultRootWindow (parent.display), 0, 0, 987, 526, 0, 0, 0);
    XStoreName (parent.display, parent.window, "Mox Duovex LV2 UI host");
    XMapWindow (parent.display, parent.window);
    XSync (parent.display, False);

    auto* library = dlopen (ui.binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    using DescriptorFunction = const LV2UI_Descriptor* (*)(uint32_t);
    auto descriptorFunction =
        library != nullptr ? reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    for (uint32_t i = 0; descriptorFunction != nullptr && (descriptor = descriptorFunction (i)) != nullptr; ++i)
        if (ui.uri == descriptor->URI)
            break;
    if (descriptor == nullptr)
        return fail ("cannot load the UI " + ui.uri + " from " + ui.binaryPath);

    LV2UI_Resize resize{ &parent, resizeParent };
    LV2_Feature parentFeature{ LV2_UI__parent, reinterpret_cast<void*> (parent.window) };
    LV2_Feature instanceAccess{ LV2_INSTANCE_ACCESS_URI, host->getInstanceHandle() };
    LV2_Feature resizeFeature{ LV2_UI__resize, &resize };
    LV2_Feature idleFeature{ LV2_UI__idleInterface, nullptr };
    std::vector<const LV2_Feature*> features;
    for (auto* const* feature = host->getFeatures(); *feature != nullptr; ++feature)
        features.push_back (*feature);
    for (auto* feature : { &parentFeature, &instanceAccess, &resizeFeature, &idleFeature })
        features.push_back (feature);
    features.push_back (nullptr);

    host->activate();

    LV2UI_Widget widget = nullptr;
    auto* handle = descriptor->instantiate (descriptor, settings.pluginUri.c_str(), ui.bundlePath.c_str(), writeFromUi,
                                            host.get(), &widget, features.data());
    if (handle == nullptr)
        return fail ("the UI could not be instantiated");

    const auto* idle =
        descriptor->extension_data != nullptr
            ? static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface))
            : nullptr;

    std::cout << "ready " << parent.window << std::endl;

    // Quiet pink-ish noise in both channels, in blocks at the pace of real time.
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };

    using Clock = std::chrono::steady_clock;
    const auto blockTime = std::chrono::microseconds (512 * 1000000 / 48000);
    const auto idleTime = std::chrono::microseconds (1000000 / 30);
    auto nextBlock = Clock::now(), nextIdle = Clock::now();
    std::string pending;

    for (bool running = true; running;)
    {
        const auto now = Clock::now();
        if (now >= nextBlock)
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = noise (random);
                right[i] = noise (random);
            }
            host->process (channels, channels, (int)left.size());
            nextBlock += blockTime;
        }
        if (now >= nextIdle)
        {
            if (idle != nullptr)
                idle->idle (handle);
            while (XPending (parent.display) > 0)
            {
                XEvent event;
                XNextEvent (parent.display, &event);
            }
            nextIdle += idleTime;
        }

        pollfd input{ STDIN_FILENO, POLLIN, 0 };
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds> (std::min (nextBlock, nextIdle) - Clock::now());
        if (poll (&input, 1, (int)std::max<long long> (0, wait.count())) > 0)
        {
            char buffer[256];
            const auto count = read (STDIN_FILENO, buffer, sizeof (buffer));
            if (count <= 0)
                break;
            pending.append (buffer, (size_t)count);

            for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
            {
                const juce::String line (pending.substr (0, end));
                pending.erase (0, end + 1);
                const auto command = line.upToFirstOccurrenceOf (" ", false, false);
                const auto argument = line.fromFirstOccurrenceOf (" ", false, false).trim();

                if (command == "quit")
                    running = false;
                else if (command == "param")
                    std::cout << "param " << argument << " " << parameterInState (*host, argument) << std::endl;
                else if (command == "port")
                    std::cout << "port " << argument << " " << host->getControlValue (argument.toStdString())
                              << std::endl;
                else
                    std::cout << "unknown " << line << std::endl;
            }
        }
    }

    descriptor->cleanup (handle);
    host->deactivate();
    XDestroyWindow (parent.display, parent.window);
    XCloseDisplay (parent.display);
    return 0;
}
