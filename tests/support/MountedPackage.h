#pragma once

#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace packagetest
{
// A package written to a temporary folder, mounted as /resources.obb and
// served to Qt's file classes while the object lives.
class MountedPackage
{
public:
    explicit MountedPackage(const std::vector<packagebuilder::PackageRecord>& records)
    {
        mPackagePath = mFolder.file("resources.obb");
        EXPECT_TRUE(writeFile(mPackagePath, packageBytes(records)));
        mManager = std::make_unique<platform::PackageManager>();
        EXPECT_EQ(mManager->mount(mPackagePath, false), "/resources.obb");
        mHandler = std::make_unique<qml::ResourcesEngineHandler>();
    }
    ~MountedPackage()
    {
        // Qt must stop asking the handler before the manager goes.
        mHandler.reset();
        mManager.reset();
    }

    const TemporaryFolder& folder() const { return mFolder; }
    const std::string& packagePath() const { return mPackagePath; }

private:
    TemporaryFolder mFolder;
    std::string mPackagePath;
    std::unique_ptr<platform::PackageManager> mManager;
    std::unique_ptr<qml::ResourcesEngineHandler> mHandler;
};

// Bytes that are not text and differ from position to position.
inline std::string patternBytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
    return bytes;
}
} // namespace packagetest
