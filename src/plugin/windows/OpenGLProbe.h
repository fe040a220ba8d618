#pragma once

#include <juce_opengl/juce_opengl.h>

// Whether this machine can give the editor an OpenGL context of the given pixel format. The
// framework attaches a context without checking that the display offers such a format, and a
// failure then takes the host down from the rendering thread; asking first lets the editor stay on
// software rendering instead. Message thread; the answer is worked out once per process.
namespace OpenGLProbe
{
bool canCreateContext (const juce::OpenGLPixelFormat& format);
} // namespace OpenGLProbe
