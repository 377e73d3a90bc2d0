/*
 * Sets up and takes down the engine that the tests of this fixture run against. The paths are
 * filled in and the package is mounted first, since the locator needs the mounted root; the engine
 * comes last. Teardown runs the other way round. The file helpers report a failure through the
 * running test and still return a value.
 */
#include "MeshWorld.h"

#include "Engine3D/TextureManager.h"
#include "Platform/FileHelper.h"

namespace gltest
{
void MeshWorld::SetUp()
{
    TextureFixture::SetUp();
    // A fatal failure or a skip in the base only returns from the base, so it has to be checked
    // here before anything is built.
    if (HasFatalFailure() || IsSkipped())
        return;
    paths.materialsFolder = folder.file("user/Materials");
    paths.importedTexturesFolder = folder.file("imported");
    packages = std::make_unique<platform::PackageManager>();
    root = packages->mount(HD_MESH_PACKAGE, false);
    ASSERT_FALSE(root.empty());
    handler = std::make_unique<qml::ResourcesEngineHandler>();
    locator = std::make_unique<platform::ResourceLocator>(root, folder.file("home"), folder.file("backup"));
    engine = std::make_unique<engine3D::RenderEngine>();
}

void MeshWorld::TearDown()
{
    // Reverse order of creation. Resetting an empty pointer does nothing, so this also holds after
    // a SetUp that returned early.
    engine.reset();
    locator.reset();
    handler.reset();
    packages.reset();
    // Without a context (a skipped test) nothing was loaded, and making the
    // texture manager would ask the driver for limits it cannot give.
    if (hasContext())
        engine3D::TextureManager::getInstance()->clear();
    GLFixture::TearDown();
}

std::string MeshWorld::bytesOf(const std::string& name) const
{
    std::string bytes;
    EXPECT_TRUE(platform::FileHelper::readFile(packaged(name), bytes)) << name;
    return bytes;
}

std::string MeshWorld::put(const std::string& name, const std::string& bytes) const
{
    const std::string path = folder.file(name);
    EXPECT_TRUE(platform::FileHelper::writeBytes(path, bytes)) << name;
    return path;
}
} // namespace gltest
