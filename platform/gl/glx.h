// GLX and Xlib beside our own OpenGL names, for the platform layer's sources. Include it last: Xlib defines macros
// such as None and Bool.
#pragma once

#include "platform/gl/gl.h"

// GL/glx.h would bring in GL/gl.h, which declares the commands as functions.
#define __gl_h_
#include <GL/glx.h>

/// Looks up a function of GL or GLX. Most drivers answer for any name, so this does not show that they implement it.
template <typename Function>
Function FindGLXFunction(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}
