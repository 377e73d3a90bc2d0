#pragma once

#include "Engine3D/RenderDriver.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdlib>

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

} // namespace benchsupport
