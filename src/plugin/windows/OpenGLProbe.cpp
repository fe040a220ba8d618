/*
 * Answers once per process whether an OpenGL context of the requested pixel format can be created,
 * by really creating one on a private X connection. probe loads libX11 and libGL at run time and
 * picks a GLX frame-buffer configuration from the format's bit depths. It then creates and
 * destroys a context, counting any X error reported meanwhile as failure; recordXError and the
 * xErrorSeen flag carry those errors out of Xlib's callback. canCreateContext caches probe's
 * result, and on other platforms it always answers true.
 */
#include "plugin/windows/OpenGLProbe.h"

#if JUCE_LINUX || JUCE_BSD
#include <GL/glx.h>

#include <atomic>
#endif

namespace OpenGLProbe
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // Set by recordXError, cleared before each probe and read after XSync has flushed the probe's
    // requests.
    std::atomic<bool> xErrorSeen{ false };

    // Only notes that an error came; it takes the place of Xlib's handler while the probe runs.
    int recordXError (Display*, XErrorEvent*)
    {
        xErrorSeen = true;
        return 0;
    }

    // Opens a connection of its own, looks for a frame-buffer configuration as the framework asks for
    // it and creates and destroys a context. Both libraries are loaded at run time, as the framework
    // does, so the plug-in carries no link dependency of its own on them.
    bool probe (const juce::OpenGLPixelFormat& format)
    {
        juce::DynamicLibrary x11, gl;
        if (!x11.open ("libX11.so.6") || !gl.open ("libGL.so.1"))
            return false;

        const auto openDisplay = (decltype (&XOpenDisplay))x11.getFunction ("XOpenDisplay");
        const auto closeDisplay = (decltype (&XCloseDisplay))x11.getFunction ("XCloseDisplay");
        const auto setErrorHandler = (decltype (&XSetErrorHandler))x11.getFunction ("XSetErrorHandler");
        const auto sync = (decltype (&XSync))x11.getFunction ("XSync");
        const auto xFree = (decltype (&XFree))x11.getFunction ("XFree");
        const auto queryExtension = (decltype (&glXQueryExtension))gl.getFunction ("glXQueryExtension");
        const auto chooseConfig = (decltype (&glXChooseFBConfig))gl.getFunction ("glXChooseFBConfig");
        const auto createContext = (decltype (&glXCreateNewContext))gl.getFunction ("glXCreateNewContext");
        const auto destroyContext = (decltype (&glXDestroyContext))gl.getFunction ("glXDestroyContext");

        // Any missing symbol counts as no OpenGL, before any connection is opened.
        if (openDisplay == nullptr || closeDisplay == nullptr || setErrorHandler == nullptr || sync == nullptr ||
            xFree == nullptr || queryExtension == nullptr || chooseConfig == nullptr || createContext == nullptr ||
            destroyContext == nullptr)
            return false;

        auto* display = openDisplay (nullptr);
        if (display == nullptr)
            return false;

        // Xlib's own handler would end the process on an error.
        xErrorSeen = false;
        const auto previousHandler = setErrorHandler (recordXError);
        bool usable = false;

        int errorBase = 0, eventBase = 0;
        if (queryExtension (display, &errorBase, &eventBase))
        {
            // Attribute and value pairs ended by None; the colour, depth and stencil sizes are
            // minimums taken from the requested format.
            const int attributes[] = { GLX_RENDER_TYPE,
                                       GLX_RGBA_BIT,
                                       GLX_DOUBLEBUFFER,
                                       True,
                                       GLX_RED_SIZE,
                                       format.redBits,
                                       GLX_GREEN_SIZE,
                                       format.greenBits,
                                       GLX_BLUE_SIZE,
                                       format.blueBits,
                                       GLX_ALPHA_SIZE,
                                       format.alphaBits,
                                       GLX_DEPTH_SIZE,
                                       format.depthBufferBits,
                                       GLX_STENCIL_SIZE,
                                       format.stencilBufferBits,
                                       None };

            int numConfigs = 0;
            auto* configs = chooseConfig (display, DefaultScreen (display), attributes, &numConfigs);

            if (configs != nullptr && numConfigs > 0)
            {
                // Only the best-ranked configuration is tried, as a direct-rendering context with
                // no shared lists; it is destroyed at once, since only its creation matters.
                if (auto context = createContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True))
                {
                    destroyContext (display, context);
                    usable = true;
                }
            }

            if (configs != nullptr)
                xFree (configs);
        }

        // X errors arrive asynchronously; syncing makes the server answer every request so far, so
        // an error from the context creation has reached recordXError before the flag is read.
        sync (display, False);
        usable = usable && !xErrorSeen;
        // The handler is process-wide, so the previous one comes back before the connection
        // closes.
        setErrorHandler (previousHandler);
        closeDisplay (display);
        return usable;
    }
} // namespace

bool canCreateContext (const juce::OpenGLPixelFormat& format)
{
    // Worked out on the first call only, with that call's format; later calls get the same answer
    // whatever format they pass.
    static const bool available = probe (format);
    return available;
}
#else
bool canCreateContext (const juce::OpenGLPixelFormat&) { return true; }
#endif
} // namespace OpenGLProbe
