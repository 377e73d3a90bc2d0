// The application wrapper's tests make the program's own Qt application,
// one per test, on the display given (Mesa's software renderer); no
// application object exists before a test makes one.
#include "RunTests.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <dlfcn.h>

// Qt's D-Bus connection keeps a block until the process ends; a second
// application in one process (the tests run in one when started by hand)
// leaves the first one's scene graph context behind.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1\n"
           "leak:QSGDefaultRenderContext::initialize\n"
           "leak:libQt5WebEngineCore.so\n"
           "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    // Mesa unloads its driver when the test's display connection closes;
    // kept mapped, the leak report still names it for the suppression of
    // the driver's own blocks.
    dlopen(SYSTEM_LIBRARY_FOLDER "/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // Building an application compiles every shader in the software
    // renderer, a quarter of these tests' time. Without the compiler's
    // optimisation passes a shader compiles several times faster and draws
    // more slowly; these tests draw few frames and compare no picture with a
    // stored one.
    setenv("GALLIVM_PERF", "nopt", 1);
    // The scene graph an earlier application of the process leaves behind
    // would keep the user interface's icons in its texture atlas: each
    // picture gets a texture of its own instead.
    setenv("QSG_ATLAS_SIZE_LIMIT", "0", 1);
    // The gallery's web engine: the tests may run as root, where its sandbox
    // does not start (the program keeps it), and the display has no GPU.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    // Without a session bus libdbus starts one through a forked helper, and
    // in a sanitized process with the engine's many threads that child can
    // hang on an allocator lock held at the fork by another thread.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    if (std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
