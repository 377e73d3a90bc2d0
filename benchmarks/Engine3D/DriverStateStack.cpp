#include "Engine3D/RenderDriver.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// A compatibility context on Mesa's software renderer, made once for the
// process and current from then on; null when none can be made.
QOpenGLContext* softwareContext()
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

// 1,000 outermost push/pop pairs, each with one cached setter in between: the
// cost every size change, texture load and read-back pays for its bracket.
void BM_PushPopThousand(benchmark::State& state)
{
    if (!softwareContext())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            engine3D::RenderDriver::push();
            engine3D::RenderDriver::setClearColor(float(i & 1), 0.0f, 0.0f, 1.0f);
            engine3D::RenderDriver::pop();
        }
    }
}
BENCHMARK(BM_PushPopThousand)->Unit(benchmark::kMillisecond);
} // namespace
