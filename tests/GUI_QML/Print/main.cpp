#include "GLTestContext.h"

// The print wrapper's tests run a started application, whose scene lives on
// a GUI application object and draws on the recording GL table.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
