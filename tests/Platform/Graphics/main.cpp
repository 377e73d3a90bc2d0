#include "RunTests.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Qt's GUI start-up keeps its screen objects until the process ends, and an
// offscreen surface connects to that screen. Full stacks let the leak checker
// tell those from leaks of the code under test.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:QOffscreenSurface::QOffscreenSurface\n";
}

// The graphics check takes its OpenGL context from the GUI application.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
