#pragma once

#include "PlatformTestSupport.h"

#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <memory>
#include <string>

namespace gltest
{
// What the render engine's start-up finds around it in the application: the
// resource package with the shadow-caster shaders (packed by the build), a
// platform object, and a folder of the test as the system's temporary folder.
// Without the shaders, no resource locator exists; another package (the
// program's own) can stand in for the test one.
class StartUpEnvironment
{
public:
    explicit StartUpEnvironment(bool withShaders = true, const char* package = HD_CASTERS_PACKAGE)
        : mTemporaryFolder("TMPDIR", mFolder.path())
    {
        if (!withShaders)
            return;
        const std::string root = mPackages.mount(package, false);
        mLocator = std::make_unique<platform::ResourceLocator>(root, "/nonexistent/user", "/nonexistent/backup");
    }

    // Where the start-up keeps the program-binary cache.
    std::string cachePath() const { return mPlatform.temporaryPath() + "/shader.cache"; }

private:
    testsupport::TemporaryFolder mFolder;
    testsupport::ScopedEnvironment mTemporaryFolder;
    testsupport::TestPlatform mPlatform;
    platform::PackageManager mPackages;
    std::unique_ptr<platform::ResourceLocator> mLocator;
};
} // namespace gltest
