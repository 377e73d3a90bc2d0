#include "GLTestContext.h"

#include <cstdlib>

// The items live on a GUI application; a window that draws runs Qt's
// single-threaded render loop, as the program does, so that the render item
// paints on the test's thread.
int main(int argc, char** argv)
{
    setenv("QSG_RENDER_LOOP", "basic", 1);
    return gltest::runGLTestProgram(argc, argv);
}
