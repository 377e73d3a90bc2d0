#pragma once

// What a skin manager needs, over the packed test skin: a Qt application, a
// platform object with a fixed 96 dpi screen, the package mounted as
// /resources.obb and served to Qt's file classes, a resource locator over it
// and the real settings on the skin "AlderThemeMilli".

#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace skinbench
{
class SkinPlatform : public platform::PlatformSpecificationsQtPlatforms
{
public:
    int32_t smallestScreenSide() override { return 1080; }
    double devicePixelRatio() override { return pixelRatio; }

    double pixelRatio = 1.0;

protected:
    void computeResourcePath(bool) override { mResourcePath = "/resources.obb"; }
    void computeDpi() override { mDpi = 96.0; }
};

class SkinSetup
{
public:
    SkinSetup() : app(argc, argv), locator("/resources.obb", "", "")
    {
        mounted = packages.mount(HD_SKIN_PACKAGE, false) == "/resources.obb";
        handler = std::make_unique<qml::ResourcesEngineHandler>();
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return false; };
        settings = std::make_unique<core::Settings>(std::move(services));
        settings->setSkin("AlderThemeMilli");
        core::SkinManager::setProductNameSource([] { return std::string("Alder"); });
    }
    ~SkinSetup()
    {
        core::SkinManager::setProductNameSource({});
        settings.reset();
        handler.reset();
    }

    int argc = 1;
    char name[6] = "bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
    SkinPlatform platform;
    platform::PackageManager packages;
    bool mounted = false;
    std::unique_ptr<qml::ResourcesEngineHandler> handler;
    std::unique_ptr<core::Settings> settings;
    platform::ResourceLocator locator;
};
} // namespace skinbench
