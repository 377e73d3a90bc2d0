#include "GLTestContext.h"

// The scene manager lives on a GUI application object; its scene draws on
// the recording GL table.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
