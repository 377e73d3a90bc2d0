#include "GLTestContext.h"

// The developer module's tests run on a GUI application; the day-time
// effects they switch acquire their programs on the recording GL table.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
