/*
 * Exercises how relative resource names become full paths, either inside the mounted package or in
 * the DLC folder below the backup path, and how model and material requests are handed to the
 * engine. Most tests build a locator from three explicit strings: package root, user path and
 * backup path. One builds it without arguments and lets the platform object supply them. The
 * override probe and the two manager accessors are static hooks, so a test installs them
 * separately from the locator and the fixture clears them afterwards. Two recording fakes stand in
 * for the engine's managers and show exactly what was forwarded.
 */
#include "Platform/ResourceLocator.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// The platform layer only passes materials on; a stand-in gives the test one.
namespace engine3D
{
class Material
{
};
} // namespace engine3D

namespace resource_locator_test
{
using packagetest::fileRecord;
using packagetest::MountedPackage;
using platform::ResourceLocator;
using testsupport::LogCapture;
using testsupport::TemporaryFolder;

namespace
{
// Keeps each call as one string, "group|path|flag", so that a single vector comparison checks the
// arguments and the order of the calls together. The result field lets a test choose success or
// failure between calls.
class FakeMeshManager : public platform::IMeshManager
{
public:
    bool load(const std::string& group, const std::string& path,
              std::vector<engine3D::Mesh*>& meshes, bool flag) override
    {
        calls.push_back(group + "|" + path + "|" + (flag ? "true" : "false"));
        // The null entry is never dereferenced. It makes the vector grow by one per call, which
        // shows that the caller's own vector was passed through.
        meshes.push_back(nullptr);
        return result;
    }
    std::vector<std::string> calls;
    bool result = true;
};

// Records the file name and the address of the material it was given. The raw pointer serves only
// for an identity comparison and does not keep the material alive.
class FakeMaterialManager : public platform::IMaterialManager
{
public:
    bool getMaterial(const std::string& fileName,
                     const std::shared_ptr<engine3D::Material>& material) override
    {
        calls.push_back(fileName);
        lastMaterial = material.get();
        return false;
    }
    std::vector<std::string> calls;
    engine3D::Material* lastMaterial = nullptr;
};

// The hooks are process-wide: every test leaves them empty.
class ResourceLocatorTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Several hooks capture local variables of a test body by reference. Those variables are
        // gone once the body returns, so a hook left installed would refer to dead objects when
        // the next test used the locator.
        ResourceLocator::setMeshManagerAccess(nullptr);
        ResourceLocator::setMaterialManagerAccess(nullptr);
        ResourceLocator::setOverrideProbe(nullptr);
    }
};
} // namespace

TEST_F(ResourceLocatorTest, ResolvesIntoThePackageUnlessDownloadedContentOverrides)
{
    TemporaryFolder backup;
    // The override of a relative name lies at backup path + "/DLC/" + name. Only new.png is
    // written here, so a.png has no downloaded counterpart and stays with the package even when
    // overrides are available and allowed.
    testsupport::writeText(backup / "DLC/textures/new.png", "downloaded");
    ResourceLocator locator("/resources.obb", "/home/user", backup.path());
    EXPECT_EQ(ResourceLocator::instance(), &locator);
    EXPECT_EQ(locator.userPath(), "/home/user");

    bool available = false;
    // The probe reads the variable by reference, so one installed probe serves all rows: the loop
    // changes the variable and the next resolution sees it.
    ResourceLocator::setOverrideProbe([&available] { return available; });
    const struct
    {
        bool available;
        bool allow;
        const char* relative;
        std::string expected;
    } cases[] = {
        // While the online content is unavailable every path is the package's.
        {false, true, "textures/a.png", "/resources.obb/textures/a.png"},
        {false, false, "textures/a.png", "/resources.obb/textures/a.png"},
        {false, true, "textures/new.png", "/resources.obb/textures/new.png"},
        // A downloaded file wins only where the caller allows it.
        {true, true, "textures/new.png", backup / "DLC/textures/new.png"},
        {true, false, "textures/new.png", "/resources.obb/textures/new.png"},
        {true, true, "textures/a.png", "/resources.obb/textures/a.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.relative) + (c.available ? " available" : "") +
                     (c.allow ? " allowed" : ""));
        available = c.available;
        EXPECT_EQ(locator.resolvePath(c.relative, c.allow), c.expected);
        // The text already in the string must be replaced, not appended to. With appending, the
        // first row would give "previous/resources.obb/textures/a.png".
        std::string into = "previous";
        locator.resolvePathInto(c.relative, into, c.allow);
        EXPECT_EQ(into, c.expected);
    }
}

TEST_F(ResourceLocatorTest, ExistsLooksAtTheOverrideAndThePackage)
{
    MountedPackage package({fileRecord("qml/MainLoader.qml", "Item {}\n")});
    TemporaryFolder backup;
    testsupport::writeText(backup / "DLC/extra.txt", "x");
    ResourceLocator locator("/resources.obb", "/home/user", backup.path());
    ResourceLocator::setOverrideProbe([] { return true; });

    EXPECT_TRUE(locator.exists("qml/MainLoader.qml"));
    // The package holds no extra.txt, so a true result can come only from the DLC folder.
    EXPECT_TRUE(locator.exists("extra.txt"));
    EXPECT_FALSE(locator.exists("qml/missing.qml"));
}

TEST_F(ResourceLocatorTest, ResolutionOnManyThreadsKeepsEachResult)
{
    ResourceLocator locator("/resources.obb", "/home/user", "/home/user/backup");
    std::vector<std::thread> threads;
    // Each thread increments its own element, so the counters need no lock. They are read only
    // after the threads have been joined.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&locator, &wrong, t] {
            for (int i = 0; i < 2000; ++i)
            {
                // Names carry the thread number, for example "t2/17", so a result that leaked from
                // another thread's resolution would not match.
                const std::string relative = "t" + std::to_string(t) + "/" + std::to_string(i);
                if (locator.resolvePath(relative) != "/resources.obb/" + relative)
                    ++wrong[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(ResourceLocatorTest, ModelsAndMaterialsGoToTheEnginesManagersWhenTheyExist)
{
    ResourceLocator locator("/resources.obb", "/home/user", "/home/user/backup");
    std::vector<engine3D::Mesh*> meshes;
    {
        // No manager yet (no access installed, or the engine not created):
        // a logged failure, never a call through null.
        LogCapture log;
        // Three failures are provoked in this block: no mesh accessor, a mesh accessor that
        // returns null, and no material accessor. Each must log one line, which gives the count of
        // three.
        EXPECT_FALSE(locator.loadModel("default", "models/chair.mod", meshes));
        ResourceLocator::setMeshManagerAccess([]() -> platform::IMeshManager* { return nullptr; });
        EXPECT_FALSE(locator.loadModel("default", "models/chair.mod", meshes));
        locator.loadMaterialByName("oak", std::shared_ptr<engine3D::Material>());
        EXPECT_EQ(log.lines().size(), 3u);
        EXPECT_TRUE(meshes.empty());
    }

    FakeMeshManager meshManager;
    ResourceLocator::setMeshManagerAccess([&meshManager] { return &meshManager; });
    EXPECT_TRUE(locator.loadModel("default", "models/chair.mod", meshes));
    meshManager.result = false;
    EXPECT_FALSE(locator.loadModel("default", "models/table.mod", meshes));
    EXPECT_EQ(meshManager.calls, (std::vector<std::string>{"default|models/chair.mod|false",
                                                           "default|models/table.mod|false"}));
    // One entry comes from the successful call and one from the failing call: the locator returns
    // the manager's false but leaves what the manager put into the vector.
    EXPECT_EQ(meshes.size(), 2u);

    // The material access creates its manager on first use.
    std::unique_ptr<FakeMaterialManager> materialManager;
    // The manager pointer is still null when the hook is installed. It becomes set only when a
    // load calls the hook, which the assertion below relies on before dereferencing it.
    ResourceLocator::setMaterialManagerAccess([&materialManager] {
        if (!materialManager)
            materialManager = std::make_unique<FakeMaterialManager>();
        return materialManager.get();
    });
    const auto material = std::make_shared<engine3D::Material>();
    locator.loadMaterialByName("oak", material);
    locator.loadMaterialByName("wall_ovcol00ff00", material);
    ASSERT_TRUE(materialManager);
    // The locator appends ".mat" to the name as given; the "_ovcol00ff00" part is passed on
    // unchanged.
    EXPECT_EQ(materialManager->calls, (std::vector<std::string>{"oak.mat", "wall_ovcol00ff00.mat"}));
    EXPECT_EQ(materialManager->lastMaterial, material.get());
}

TEST_F(ResourceLocatorTest, ThePlatformObjectGivesTheRootAndTheFolders)
{
    packagetest::TemporaryFolder home;
    testsupport::ScopedEnvironment homeVariable("HOME", home.path());
    testsupport::ScopedEnvironment configHome("XDG_CONFIG_HOME", home.file("config"));
    testsupport::writeText(home.file("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    testsupport::writeText(home.file("bin/resources.obb"),
                           packagetest::packageBytes({fileRecord("qml/a.qml", "Item {}\n")}));

    platform::PackageManager manager;
    qml::ResourcesEngineHandler handler;
    testsupport::TestPlatform platform;
    // Must be set before the locator is constructed, because that constructor asks the platform
    // for the root and thereby mounts bin/resources.obb from the temporary home.
    platform.appDirectory = home.file("bin");
    // Asking the platform object for the root mounts the package.
    ResourceLocator locator;
    testsupport::writeText(platform.backupPath() + "/DLC/qml/extra.qml", "Item {}\n");
    EXPECT_EQ(locator.resourceRoot(), "/resources.obb");
    EXPECT_EQ(locator.userPath(), "/home/tester");
    EXPECT_TRUE(locator.exists("qml/a.qml"));
    ResourceLocator::setOverrideProbe([] { return true; });
    EXPECT_EQ(locator.resolvePath("qml/extra.qml"),
              platform.backupPath() + "/DLC/qml/extra.qml");
}

TEST_F(ResourceLocatorTest, TheInstanceLivesWithTheLocator)
{
    // Also shows that the locators of tests run earlier in this process left no instance behind.
    EXPECT_EQ(ResourceLocator::instance(), nullptr);
    {
        ResourceLocator locator("/resources.obb", "", "");
        EXPECT_EQ(ResourceLocator::instance(), &locator);
    }
    EXPECT_EQ(ResourceLocator::instance(), nullptr);
}
} // namespace resource_locator_test
