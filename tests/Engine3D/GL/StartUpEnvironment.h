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
// Without the shaders, no resource locator exists.
class StartUpEnvironment
{
public:
    explicit StartUpEnvironment(bool withShaders = true) : mTemporaryFolder("TMPDIR", mFolder.path())
    {
        if (!withShaders)
            return;
        const std::string root = mPackages.mount(HD_CASTERS_PACKAGE, false);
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
