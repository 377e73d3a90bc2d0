#include "GLTestContext.h"

// The projects are saved from a started application on a GUI application
// object; its scene draws on the recording GL table.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
