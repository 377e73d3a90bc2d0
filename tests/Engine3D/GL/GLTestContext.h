#pragma once

#include "Engine3D/GLFunctions.h"

#include <string>

namespace gltest
{
// The process's OpenGL context for the GL tests: a compatibility-profile
// context on an offscreen surface, made once, current from then on, with the
// engine's GL table loaded from it. False when none can be made here.
bool makeGLContextCurrent();
// The engine's GL table as loaded from the test context.
const engine3D::GLFunctions& contextGL();
// The whole run of a GL test program: Mesa's software renderer whatever the
// machine has, a GUI application (offscreen platform unless one is named),
// every test, then the leak check while the GL driver is still loaded.
int runGLTestProgram(int argc, char** argv);
// Leaves no context current, as a caller of GL before its window exists
// finds it; makeGLContextCurrent makes the test context current again.
void releaseGLContext();
} // namespace gltest
