#include "GLTestContext.h"

// The uploader owns HTTP clients and runs the scene export of a started
// application, whose scene lives on a GUI application object and draws on
// the recording GL table; the image plugins are found through it too.
int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
