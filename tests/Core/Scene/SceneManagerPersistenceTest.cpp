// The scene part of a project: what a save writes (read back by protoc), what
// a load accepts and refuses, and the recent lists that travel with the site.
#include "SceneManagerFixture.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/CatalogueUserLists.h"
#include "Core/Entities/ArchitectureSiteListener.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/core.pb.h"
#include "Utilities/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace scenepersistencetest
{
// The message as protoc prints it.
std::string decodeWithProtoc(const proto::core::SceneManager& message)
{
    testsupport::TemporaryFolder folder;
    const std::string binary = folder / "scene.bin";
    const std::string text = folder / "scene.txt";
    {
        std::ofstream out(binary, std::ios::binary);
        EXPECT_TRUE(message.SerializeToOstream(&out));
    }
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                "' --decode=proto.core.SceneManager Core/core.proto < '" + binary + "' > '" + text +
                                "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return testsupport::readText(text);
}

// The lines of the printed message that are not inside a sub-message.
std::vector<std::string> topLevelLines(const std::string& printed)
{
    std::vector<std::string> lines;
    std::istringstream in(printed);
    std::string line;
    int depth = 0;
    while (std::getline(in, line))
    {
        if (line.find('}') != std::string::npos)
            --depth;
        else if (depth == 0)
            lines.push_back(line);
        if (line.find('{') != std::string::npos)
            ++depth;
    }
    return lines;
}

// A project whose camera looks along yaw 0.25 and whose one site is empty.
proto::core::SceneManager projectMessage(std::optional<uint32_t> protoVersion)
{
    proto::core::SceneManager message;
    message.mutable_camera_manager()->set_perspective_yaw(0.25f);
    message.mutable_architecture_site_manager()->add_architecture_sites();
    if (protoVersion)
        message.set_protoversion(*protoVersion);
    return message;
}

// Tells whether a storey node of the site current at construction was
// destroyed: a load that replaces the site destroys it. The node is compared
// while it lives; the site's address would tell nothing, as the loaded site
// may take the freed one.
class SiteReplacementWatch : public core::ArchitectureSiteListener
{
public:
    explicit SiteReplacementWatch(core::ArchitectureSiteManager& manager)
        : mManager(manager), mWatched(manager.architectureSite()->firstStoreyNode())
    {
        mManager.addSiteListener(this);
    }
    ~SiteReplacementWatch() override { mManager.removeSiteListener(this); }
    SiteReplacementWatch(const SiteReplacementWatch&) = delete;
    SiteReplacementWatch& operator=(const SiteReplacementWatch&) = delete;

    void storeyNodeDestroyed(core::StoreyNode* node) override
    {
        if (node == mWatched)
            replaced = true;
    }

    bool watches() const { return mWatched != nullptr; }
    bool replaced = false;

private:
    core::ArchitectureSiteManager& mManager;
    const core::StoreyNode* mWatched;
};
} // namespace scenepersistencetest

using SceneManagerPersistence = scenetest::SceneManagerTest;
using namespace scenepersistencetest;

// A new project records the running build as its creator; a loaded project
// keeps its own creation fields, 0 and "0" when it had none.
TEST_F(SceneManagerPersistence, CreationFieldsAsProtocReadsThem)
{
    core::SceneManager& manager = harness().sceneManager();
    const std::string code = harness().environment().platform.versionCode();
    ASSERT_FALSE(code.empty());
    const std::string quoted = "\"" + code + "\"";

    proto::core::SceneManager fresh;
    manager.saveProject(&fresh);
    EXPECT_EQ(topLevelLines(decodeWithProtoc(fresh)),
              (std::vector<std::string>{"architecture_site_manager {", "camera_manager {", "day_time_manager {",
                                        "protoVersion: 9", "versionCode: " + quoted, "creationProtoVersion: 9",
                                        "creationVersionCode: " + quoted}));

    proto::core::SceneManager old = projectMessage(9u);
    old.set_versioncode("12");
    ASSERT_TRUE(manager.loadProject(old));
    proto::core::SceneManager resaved;
    manager.saveProject(&resaved);
    EXPECT_EQ(topLevelLines(decodeWithProtoc(resaved)),
              (std::vector<std::string>{"architecture_site_manager {", "camera_manager {", "day_time_manager {",
                                        "protoVersion: 9", "versionCode: " + quoted, "creationProtoVersion: 0",
                                        "creationVersionCode: \"0\""}));
}

// A newer format is refused with the localised pop-up and an ERROR line,
// leaving camera and site alone; the current and an absent version load, and
// the camera reads the message with its version (0 when absent: the older
// yaw, a quarter turn off).
TEST_F(SceneManagerPersistence, LoadTable)
{
    struct Case
    {
        const char* name;
        std::optional<uint32_t> protoVersion;
        bool loads;
        float yaw;
    };
    const float previousYaw = -0.7853982f;
    const Case cases[] = {
        {"newer", 10u, false, previousYaw},
        {"current", 9u, true, 0.25f},
        {"absent", std::nullopt, true, 0.25f + 1.5707964f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenetest::SceneManagerHarness fresh;
        core::SceneManager& manager = fresh.sceneManager();
        const core::ArchitectureSite* site = &fresh.createSite();
        SiteReplacementWatch watch(*manager.architectureSiteManager());
        ASSERT_TRUE(watch.watches());
        ASSERT_FLOAT_EQ(manager.cameraManager()->getPerspectiveYaw(), previousYaw);
        apptest::ApplicationPlatform& platform = fresh.environment().platform;
        platform.tagged.clear();

        EXPECT_EQ(manager.loadProject(projectMessage(c.protoVersion)), c.loads);
        EXPECT_FLOAT_EQ(manager.cameraManager()->getPerspectiveYaw(), c.yaw);
        EXPECT_EQ(watch.replaced, c.loads);
        if (!watch.replaced)
        {
            EXPECT_EQ(manager.architectureSiteManager()->architectureSite(), site);
        }
        EXPECT_EQ(manager.protoVersion(), c.loads ? c.protoVersion.value_or(0u) : 0u);
        const int refusals =
            fresh.environment().countLogged(eLogLevelError, "Can't parse project created with a newer version.");
        EXPECT_EQ(refusals, c.loads ? 0 : 1);
        if (c.loads)
        {
            EXPECT_TRUE(platform.popups.empty());
            continue;
        }
        EXPECT_EQ(platform.popups,
                  (std::vector<std::string>{"Project not readable|This project was made with a newer version of "
                                            "Casabloc. Update Casabloc to open it."}));
        std::vector<std::string> popupLines;
        for (const std::string& line : platform.tagged)
            if (line.rfind("ERROR_POPUP: ", 0) == 0)
                popupLines.push_back(line);
        ASSERT_EQ(popupLines.size(), 1u);
        EXPECT_NE(popupLines[0].find("|Project not readable This project was made with a newer version of "
                                     "Casabloc."),
                  std::string::npos)
            << popupLines[0];
    }
}

// The three lists keep the 40 newest distinct entries, newest first; a
// re-used entry moves to the front.
TEST_F(SceneManagerPersistence, RecentListsKeepTheFortyNewest)
{
    core::SceneManager& manager = harness().sceneManager();
    struct List
    {
        const char* name;
        std::function<void(const std::string&)> add;
        std::function<const std::vector<std::string>&()> read;
    };
    const List lists[] = {
        {"textures", [&manager](const std::string& s) { manager.addRecentTexture(s); },
         [&manager]() -> const std::vector<std::string>& { return manager.recentTextures(); }},
        {"objects", [&manager](const std::string& s) { manager.addRecentObject(s); },
         [&manager]() -> const std::vector<std::string>& { return manager.recentObjects(); }},
        {"joineries", [&manager](const std::string& s) { manager.addRecentJoinery(s); },
         [&manager]() -> const std::vector<std::string>& { return manager.recentJoineries(); }},
    };
    for (const List& list : lists)
    {
        SCOPED_TRACE(list.name);
        for (int i = 0; i <= 40; ++i)
            list.add(utilities::format("%s%d", list.name, i));
        std::vector<std::string> expected;
        for (int i = 40; i >= 1; --i)
            expected.push_back(utilities::format("%s%d", list.name, i));
        EXPECT_EQ(list.read(), expected);

        const std::string reused = utilities::format("%s%d", list.name, 7);
        list.add(reused);
        expected.erase(std::find(expected.begin(), expected.end(), reused));
        expected.insert(expected.begin(), reused);
        EXPECT_EQ(list.read(), expected);
    }
    // The other lists were not touched by one list's additions.
    EXPECT_EQ(manager.recentTextures().front(), "textures7");
    EXPECT_EQ(manager.recentObjects().front(), "objects7");
}

// The site writes the lists newest first and a load gives them back in that
// order (not reversed), replacing what the lists held; the catalogue reads
// the recent objects and joineries from the scene manager.
TEST_F(SceneManagerPersistence, RecentListsTravelWithTheSiteInOrder)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    for (const char* entry : {"three", "two", "one"})
    {
        manager.addRecentObject(entry);
        manager.addRecentJoinery(std::string("j-") + entry);
        manager.addRecentTexture(std::string("t-") + entry);
    }
    const std::vector<std::string> objects = {"one", "two", "three"};
    const std::vector<std::string> joineries = {"j-one", "j-two", "j-three"};
    const std::vector<std::string> textures = {"t-one", "t-two", "t-three"};

    proto::core::ArchitectureSite saved;
    site.save(saved);
    EXPECT_EQ(std::vector<std::string>(saved.objecthistory().begin(), saved.objecthistory().end()), objects);
    EXPECT_EQ(std::vector<std::string>(saved.joineryhistory().begin(), saved.joineryhistory().end()), joineries);
    EXPECT_EQ(std::vector<std::string>(saved.materialhistory().begin(), saved.materialhistory().end()), textures);

    manager.addRecentObject("later");
    manager.addRecentTexture("later");
    core::ArchitectureSite& loaded = harness().createSite();
    loaded.load(saved, core::SceneManager::kProtoVersion);
    EXPECT_EQ(manager.recentObjects(), objects);
    EXPECT_EQ(manager.recentJoineries(), joineries);
    EXPECT_EQ(manager.recentTextures(), textures);

    const core::CatalogueUserLists& catalogue = *harness().application().catalogueUserLists();
    EXPECT_EQ(catalogue.recentObjects(), objects);
    EXPECT_EQ(catalogue.recentJoineries(), joineries);

    // A site stored without lists empties them.
    loaded.load(proto::core::ArchitectureSite(), core::SceneManager::kProtoVersion);
    EXPECT_TRUE(manager.recentObjects().empty());
    EXPECT_TRUE(manager.recentTextures().empty());
}

// Projects of the older format saved objects standing on the ground a hair
// off it: loading one puts them back at 0. A newer project, or a message that
// names no format, keeps the altitudes it holds.
TEST_F(SceneManagerPersistence, OlderProjectsPutObjectsBackOnTheGround)
{
    struct Case
    {
        std::optional<uint32_t> protoVersion;
        float expected;
    };
    const Case cases[] = {{2u, 0.0f}, {3u, 0.02f}, {std::nullopt, 0.02f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.protoVersion ? int(*c.protoVersion) : -1);
        core::SceneManager& manager = harness().sceneManager();
        core::ArchitectureSite& site = harness().createSite();
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "no_model";
        snapshot.constraintType = arch::ConstraintTypeWallCollision;
        snapshot.transform.position = math::Vector3<float>(1.0f, 2.0f, 0.02f);
        const arch::Object* placed = site.currentStoreyNode()->createObject(snapshot, false);
        ASSERT_NE(placed, nullptr);
        ASSERT_NEAR(placed->transform().position.z, 0.02f, 1e-6f);

        proto::core::SceneManager message;
        manager.saveProject(&message);
        if (c.protoVersion)
            message.set_protoversion(*c.protoVersion);
        else
            message.clear_protoversion();
        ASSERT_TRUE(manager.loadProject(message));
        const core::ArchitectureSite* loaded = manager.architectureSiteManager()->architectureSite();
        ASSERT_NE(loaded, nullptr);
        const std::vector<arch::Object*>& objects = loaded->currentStoreyNode()->storey()->objects();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_NEAR(objects[0]->transform().position.z, c.expected, 1e-6f);
        EXPECT_EQ(objects[0]->transform().position.x, 1.0f);
    }
}
