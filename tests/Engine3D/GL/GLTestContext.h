#pragma once

#include <string>

namespace gltest
{
// The process's OpenGL context for the GL tests: a compatibility-profile
// context on an offscreen surface, made once, current from then on, with the
// engine's GL table loaded from it. False when none can be made here.
bool makeGLContextCurrent();
} // namespace gltest
