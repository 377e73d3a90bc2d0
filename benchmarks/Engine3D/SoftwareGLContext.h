#pragma once

#include "Engine3D/RenderDriver.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdlib>
#include <memory>
#include <string>

namespace benchsupport
{
// A compatibility context on Mesa's software renderer, made once for the
// process and current from then on; null when none can be made.
inline QOpenGLContext* softwareContext()
{
    static QOpenGLContext* context = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        auto* surface = new QOffscreenSurface;
        surface->setFormat(format);
        surface->create();
        auto* made = new QOpenGLContext;
        made->setFormat(format);
        if (!made->create() || !made->makeCurrent(surface) || !engine3D::RenderDriver::loadGL())
        {
            return static_cast<QOpenGLContext*>(nullptr);
        }
        engine3D::RenderDriver::detectExtensions();
        return made;
    }();
    return context;
}

// The GL context made current and a resource package mounted under a
// resource locator, as a benchmark reading the engine's files needs them.
// When either is missing, error() says which.
class GLResources
{
public:
    explicit GLResources(const char* package)
    {
        if (!softwareContext())
        {
            mError = "no GL context";
            return;
        }
        const std::string root = mPackages.mount(package, false);
        if (root.empty())
        {
            mError = "the package cannot be mounted";
            return;
        }
        mLocator = std::make_unique<platform::ResourceLocator>(root, "/nonexistent/user", "/nonexistent/backup");
    }
    // Null when everything is there.
    const char* error() const { return mError; }

private:
    const char* mError = nullptr;
    platform::PackageManager mPackages;
    std::unique_ptr<platform::ResourceLocator> mLocator;
};
} // namespace benchsupport
