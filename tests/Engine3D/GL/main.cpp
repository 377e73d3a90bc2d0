#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Qt's GUI start-up, Mesa and fontconfig (loaded with Qt's image plugins)
// keep objects until the process ends. (Slow
// unwinding on malloc is not an option here: llvmpipe registers the frames of
// its compiled code while holding the unwinder's lock, which then deadlocks.)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:QOffscreenSurface::QOffscreenSurface\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:libfontconfig\n";
}

// The leak check at the end of a run walks the dynamic TLS blocks it saw
// handed out; with the image plugins that Qt loads for the texture tests it
// can record a bogus block (a range starting near address 0x1100) and its
// tracer then crashes on it, failing a run whose tests all passed. Not
// following __tls_get_addr keeps it from recording those blocks.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// The GL tests run on Mesa's software renderer, whatever the machine has, so
// that pictures compare the same everywhere; Mesa keeps no shader cache in the
// home folder. A test that needs Mesa's cache (and with it a program-binary
// format) starts this program again with HD_TEST_MESA_CACHE_DIR, a folder of
// its own. All are read when the first context is made.
int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (const char* cacheFolder = std::getenv("HD_TEST_MESA_CACHE_DIR"))
    {
        setenv("MESA_SHADER_CACHE_DIR", cacheFolder, 1);
        unsetenv("MESA_SHADER_CACHE_DISABLE");
    }
    else
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    // Without a screen the offscreen platform still starts; the contexts then
    // come from the X display when there is one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Checked while the GL driver is still loaded: at exit its blocks would
    // come from an unloaded library that no suppression can name.
    __lsan_do_leak_check();
#endif
    return result;
}
