#pragma once

#include "PlatformTestSupport.h"

#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <memory>
#include <string>

namespace entitygltest
{
// The platform object and a resource locator on the program's resource
// package, mounted while this lives: the GL tests read the program's shader
// files through it. The platform object comes after any application, which
// would otherwise look for an installed resource package.
class ProgramFilesLocator
{
public:
    ProgramFilesLocator() : mRoot(mPackages.mount(HD_PROGRAM_PACKAGE, false))
    {
        if (!mRoot.empty())
            mLocator = std::make_unique<platform::ResourceLocator>(mRoot, "/nonexistent/user", "/nonexistent/backup");
    }
    bool mounted() const { return mLocator != nullptr; }

private:
    testsupport::TestPlatform mPlatform;
    platform::PackageManager mPackages;
    std::string mRoot;
    std::unique_ptr<platform::ResourceLocator> mLocator;
};
} // namespace entitygltest
