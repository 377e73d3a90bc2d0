// One load of the test skin script from a mounted package: a fresh
// interpreter runs "GUI/skins.js" and reads its 44 variables. Reports the
// time the manager itself logs ("LOAD skins.js TIME") beside the measured one.

#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"
#include "Platform/ResourcesEngineHandler.h"
#include "Utilities/Log.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// The platform object over the packed test skin and a fixed 96 dpi screen.
class SkinPlatform : public platform::PlatformSpecificationsQtPlatforms
{
public:
    int32_t smallestScreenSide() override { return 1080; }

protected:
    void computeResourcePath(bool) override { mResourcePath = "/resources.obb"; }
    void computeDpi() override { mDpi = 96.0; }
};

long sLoggedMs = 0;
long sLoads = 0;

void recordTimeLine(int32_t, const char*, int32_t, const std::string& text)
{
    long ms = 0;
    if (std::sscanf(text.c_str(), "************************* LOAD skins.js TIME : %ld ms", &ms) == 1)
    {
        sLoggedMs += ms;
        ++sLoads;
    }
}

void LoadSkin(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SkinPlatform platform;
    platform::PackageManager packages;
    if (packages.mount(HD_SKIN_PACKAGE, false) != "/resources.obb")
    {
        state.SkipWithError("the skin package cannot be mounted");
        return;
    }
    qml::ResourcesEngineHandler handler;
    core::SettingsServices services;
    services.isApplicationInitialized = [] { return false; };
    core::Settings settings(std::move(services));
    settings.setSkin("AlderThemeMilli");
    core::SkinManager::setProductNameSource([] { return std::string("Alder"); });
    utilities::setLogSink(&recordTimeLine);
    {
        core::SkinManager manager;
        sLoggedMs = 0;
        sLoads = 0;
        for (auto _ : state)
            manager.loadSkin();
        if (manager.wallStrokeWidth.get() != 2.0f)
            state.SkipWithError("the skin did not load");
    }
    utilities::setLogSink(nullptr);
    core::SkinManager::setProductNameSource({});
    state.counters["logged_ms"] = sLoads ? static_cast<double>(sLoggedMs) / static_cast<double>(sLoads) : -1.0;
}
BENCHMARK(LoadSkin)->Unit(benchmark::kMillisecond);
} // namespace
