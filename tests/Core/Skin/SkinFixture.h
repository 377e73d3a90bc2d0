#pragma once

#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include "PlatformTestSupport.h"
#include "PopupRecordingPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skintest
{
// The platform object with an injected screen and resource root.
class SkinPlatform : public testsupport::PopupRecordingPlatform
{
public:
    explicit SkinPlatform(std::string backup) : PopupRecordingPlatform(std::move(backup)) {}
    int32_t smallestScreenSide() override { return shortSide; }
    double devicePixelRatio() override { return pixelRatio; }
    void setResourceRoot(const std::string& root) { mResourcePath = root; }
    void setScreenDpi(double dpi)
    {
        screenDpi = dpi;
        mDpi = dpi;
    }

    double screenDpi = 96.0;
    int32_t shortSide = 1080;
    double pixelRatio = 1.0;

protected:
    void computeDpi() override { mDpi = screenDpi; }
    void computeResourcePath(bool) override { mResourcePath = "/resources.obb"; }
};

// The packed skin fixture mounted as /resources.obb and served to Qt's file
// classes, the real settings on "AlderThemeMilli", the edition name "Alder"
// and a resource locator over the mount whose downloaded content is the
// temporary folder's "DLC" folder. A 96 dpi desktop unless a test changes
// it; the manager is created by each test.
class SkinEnvironment : public ::testing::Test
{
protected:
    SkinEnvironment() : platform(folder.path()), locator("/resources.obb", folder.path(), folder.path())
    {
        packages = std::make_unique<platform::PackageManager>();
        EXPECT_EQ(packages->mount(HD_SKIN_PACKAGE, false), "/resources.obb");
        handler = std::make_unique<qml::ResourcesEngineHandler>();
        platform.setDeviceType(platform::PlatformSpecifications::DeviceTypeDesktop);
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return false; };
        settings = std::make_unique<core::Settings>(std::move(services));
        settings->setSkin("AlderThemeMilli");
        core::SkinManager::setProductNameSource([] { return std::string("Alder"); });
    }
    ~SkinEnvironment() override
    {
        manager.reset();
        platform::ResourceLocator::setOverrideProbe(nullptr);
        core::SkinManager::setProductNameSource({});
        settings.reset();
        unmount();
    }

    // A variant of the fixture in the temporary folder: every key takes its
    // second value; `change` replaces the line that defines its function, or
    // is appended when it defines none of the keys.
    void useVariant(const std::string& change)
    {
        std::string script = testsupport::readText(HD_SKIN_FIXTURE);
        const std::string choice = "var dark = skin == \"AlderThemeDark\";";
        script.replace(script.find(choice), choice.size(), "var dark = true;");
        const size_t open = change.find("() {");
        const size_t line = open == std::string::npos ? std::string::npos
                                                      : script.find(change.substr(0, open + 4));
        if (line == std::string::npos)
            script += change;
        else
            script.replace(line, script.find('\n', line) + 1 - line, change);
        testsupport::writeText(folder / "variant/GUI/skins.js", script);
        platform.setResourceRoot(folder / "variant");
    }

    // Qt stops asking the handler before the package goes.
    void unmount()
    {
        handler.reset();
        packages.reset();
    }

    testsupport::TemporaryFolder folder;
    SkinPlatform platform;
    platform::ResourceLocator locator;
    std::unique_ptr<platform::PackageManager> packages;
    std::unique_ptr<qml::ResourcesEngineHandler> handler;
    std::unique_ptr<core::Settings> settings;
    testsupport::LogCapture capture;
    std::unique_ptr<core::SkinManager> manager;
};
} // namespace skintest
