#include "GLTestContext.h"

// The catalogue's openings are also dropped into a started application,
// whose scene lives on a GUI application object and draws on the recording
// GL table.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
