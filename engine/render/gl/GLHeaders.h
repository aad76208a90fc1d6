#pragma once
// The OpenGL entry points: loaded by epoxy for GLX, EGL and ES contexts alike on the
// desktop and phones; the browser build (WebGL2) links the ES 3.0 functions directly.
// Only the files of the GL back end and the platform include this.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
