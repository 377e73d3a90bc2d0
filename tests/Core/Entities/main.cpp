#include "GLTestContext.h"

// The entity tests run on a GUI application; the label drawing test makes
// its context on the GL tests' software renderer.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
