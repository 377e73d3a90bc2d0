#include "GLTestContext.h"

// The lighting tests run on a GUI application; the effects acquire their
// programs on the recording GL table.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
