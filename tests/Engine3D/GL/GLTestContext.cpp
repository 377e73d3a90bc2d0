#include "GLTestContext.h"

#include "Engine3D/RenderDriver.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdio>
#include <cstring>
#include <memory>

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
    // A loaded X server now and then refuses one context; the next attempt
    // gets one, so a test program does not fail on a single refusal.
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
        if (attempt == 3)
            return false;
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

void releaseGLContext()
{
    if (sContext && sContext->context)
    {
        sContext->context->doneCurrent();
    }
}
} // namespace gltest
