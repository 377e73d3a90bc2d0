#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <functional>

namespace benchsupport
{
// Runs the registered benchmarks inside a GUI application (offscreen unless
// a platform is named): the application's entities draw their texts with Qt.
// release frees what the benchmarks built while the GUI application still
// lives.
inline int runInGuiApplication(int argc, char** argv, const std::function<void()>& release)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication gui(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    release();
    benchmark::Shutdown();
    return 0;
}
} // namespace benchsupport
