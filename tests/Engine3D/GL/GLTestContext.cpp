#include "GLTestContext.h"

#include "Engine3D/RenderDriver.h"
#include "RunTests.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

namespace gltest
{
namespace
{
struct Context
{
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    engine3D::GLFunctions table{};
};

bool make(Context& c)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        return false;
    }
    // No version: asking for 3.2 or more gets a core context from Mesa under
    // Qt's platforms, and a core context has no extension string.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    c.surface = std::make_unique<QOffscreenSurface>();
    c.surface->setFormat(format);
    c.surface->create();
    // A busy X server may refuse one context and give the next. (A process
    // whose connection was dropped, as by a server reset, gets none however
    // often it asks: the test scripts start their servers with -noreset.)
    for (int attempt = 1;; ++attempt)
    {
        c.context = std::make_unique<QOpenGLContext>();
        c.context->setFormat(format);
        const char* failed = !c.surface->isValid()                      ? "the offscreen surface is not valid"
                             : !c.context->create()                     ? "the GL context was not created"
                             : !c.context->makeCurrent(c.surface.get()) ? "the GL context could not be made current"
                                                                        : nullptr;
        if (!failed)
            break;
        std::fprintf(stderr, "GL test context, attempt %d: %s\n", attempt, failed);
        if (attempt == 6)
            return false;
        // A server busy with many clients refuses several in a row: give it
        // a little longer each time.
        QThread::msleep(100u * unsigned(attempt));
        c.surface = std::make_unique<QOffscreenSurface>();
        c.surface->setFormat(format);
        c.surface->create();
    }
    const GLubyte* version = c.context->functions()->glGetString(GL_VERSION);
    if (!version || !std::strstr(reinterpret_cast<const char*>(version), "Compatibility Profile"))
    {
        std::fprintf(stderr, "the test context is not a compatibility context: %s\n",
                     version ? reinterpret_cast<const char*>(version) : "(no version)");
        return false;
    }
    if (!engine3D::RenderDriver::loadGL())
    {
        return false;
    }
    c.table = engine3D::gl();
    return true;
}
} // namespace

Context* sContext = nullptr;

// Runs while the GUI application is being destroyed, before the GUI objects
// the context depends on are gone.
void releaseContext()
{
    if (sContext->context)
    {
        sContext->context->doneCurrent();
    }
    delete sContext;
    sContext = nullptr;
}

bool makeGLContextCurrent()
{
    static const bool made = [] {
        sContext = new Context;
        qAddPostRoutine(releaseContext);
        return make(*sContext);
    }();
    if (made && QOpenGLContext::currentContext() != sContext->context.get())
    {
        return sContext->context->makeCurrent(sContext->surface.get());
    }
    return made;
}

const engine3D::GLFunctions& contextGL()
{
    static const engine3D::GLFunctions empty{};
    return sContext ? sContext->table : empty;
}

// The GL tests run on Mesa's software renderer, whatever the machine has, so
// that pictures compare the same everywhere; Mesa keeps no shader cache in the
// home folder. A test that needs Mesa's cache (and with it a program-binary
// format) starts this program again with HD_TEST_MESA_CACHE_DIR, a folder of
// its own. All are read when the first context is made.
int runGLTestProgram(int argc, char** argv)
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
    const int result = testsupport::runAllTests();
#if defined(__SANITIZE_ADDRESS__)
    // Checked while the GL driver is still loaded: at exit its blocks would
    // come from an unloaded library that no suppression can name.
    __lsan_do_leak_check();
#endif
    return result;
}

void releaseGLContext()
{
    if (sContext && sContext->context)
    {
        sContext->context->doneCurrent();
    }
}
} // namespace gltest
