/*
 * Hands the command line to runGLTestProgram and returns its result as exit code.
 */
#include "GLTestContext.h"

int main(int argc, char** argv)
{
    return gltest::runGLTestProgram(argc, argv);
}
