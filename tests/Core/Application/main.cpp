#include "GLTestContext.h"

// The application needs a GUI application object; one test runs it on the
// GL tests' software renderer.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
