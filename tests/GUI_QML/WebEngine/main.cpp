// The gallery's web view in this process, as the program sets the web
// engine up: before the one Qt application of the process, which every test
// shares (the engine starts once per process). A widget application, as
// the program's is.
#include "RunTests.h"

#include <QApplication>
#include <QtWebEngine/qtwebengineglobal.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

// Libraries stay loaded until the process ends: this definition takes the
// place of the C library's for the whole process. Mesa unloads its software
// GL driver when Qt closes the display at exit, and the blocks the driver
// still held from its own globals then look leaked, from a module the leak
// checker can no longer name, so no suppression could match them. Loaded,
// they stay reachable and anything really leaked keeps its library's name.
extern "C" int dlclose(void* handle) noexcept
{
    (void)handle;
    return 0;
}

// The engine and the font configuration it loads keep blocks of their own
// until the process ends; so does the undefined-behaviour checker's runtime
// for the engine's threads.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libubsan.so\n";
}

int main(int argc, char** argv)
{
    // The tests may run as root, where the engine's sandbox does not start;
    // the virtual display has no GPU.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    // Without a session bus libdbus starts one through a forked helper, and
    // in a sanitized process with the engine's many threads that child can
    // hang on an allocator lock held at the fork by another thread.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QtWebEngine::initialize();
    QApplication application(argc, argv);
    return testsupport::runAllTests();
}
