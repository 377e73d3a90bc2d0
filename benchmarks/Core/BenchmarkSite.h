#pragma once

#include "BenchmarkHome.h"
#include "BenchmarkScreen.h"
#include "RecordingGL.h"

#include "Core/Application/Application.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <memory>

namespace benchsupport
{

// The application as the plan benchmarks run it: started in an empty temporary
// home on the program's resource package, its engine built on the recording GL
// table for a 1000 x 800 view, with an empty site made current.
class BenchmarkSite
{
public:
    BenchmarkSite()
    {
        application = std::make_unique<core::Application>();
        application->start();
        application->engineInit(1000, 800);
        manager = core::SceneManager::instance();
        site = manager->architectureSiteManager()->createArchitectureSite();
    }

    BenchmarkHome home;
    BenchmarkScreen platform;
    platform::PackageManager packages;
    qml::ResourcesEngineHandler handler;
    rendertest::RecordingGL gl;
    std::unique_ptr<core::Application> application;
    core::SceneManager* manager = nullptr;
    core::ArchitectureSite* site = nullptr;
};

} // namespace benchsupport
