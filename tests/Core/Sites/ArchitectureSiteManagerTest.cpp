/*
 * Checks how the site manager ties its current site to the application, the scene, the saved
 * message and the undo groups. A manager registers itself while it lives and holds at most one
 * site, so creating or loading another replaces the one before. Scene contents are compared as
 * indented name trees, and saved messages are read back through protoc as well as through load().
 * Several tests depend on the order in which application, scene and manager are destroyed.
 */
#include "LogCapture.h"
#include "SiteFixture.h"

#include "Architecture/CutVolume.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/CommandGroupController.h"
#include "Core/core.pb.h"
#include "Engine3D/IDayTimeScene.h"
#include "Engine3D/Scene.h"
#include "Utilities/Property.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

using core::ArchitectureSite;
using core::ArchitectureSiteManager;
using sitetest::SiteFixture;

namespace
{
// The tree under the manager's root node with one site in it, indented by two spaces a level. A
// second site left in the scene would add lines.
const std::vector<std::string> kOneSiteTree{"ArchitectureRootNode", "  ArchitectureNode", "    ()"};

// The message as protoc, the outside reader, decodes it.
std::string decodedByProtoc(const std::string& bytes, const std::string& folder)
{
    const std::string input = folder + "/sites.bin";
    const std::string output = folder + "/sites.txt";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // protoc starts. Binary mode keeps them free of newline translation.
    std::ofstream(input, std::ios::binary) << bytes;
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                "' --decode=proto.core.ArchitectureSiteManager Core/core.proto < '" + input + "' > '" +
                                output + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    return text.str();
}

// Counts matches that do not overlap, because the search resumes after the whole word: "aa" occurs
// twice in "aaaa". word must not be empty, or the search would stay at the same position.
int occurrences(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// Reads the manager's current site in a binding and counts how often it was
// told that the site changed.
struct SiteWatcher
{
    // The first get() evaluates the binding, which leaves the property clean and makes it depend
    // on the manager's current site. Without it a later change could not be told from a value that
    // was not yet computed.
    explicit SiteWatcher(const ArchitectureSiteManager& manager) : manager(manager) { site.get(); }

    ArchitectureSite* siteBinding() { return manager.architectureSite(); }
    void onSiteChanged() {}
    // Reads the state without evaluating the binding. A dirty property stays dirty until the next
    // site.get(), so a test must call get() before it can observe another change.
    bool isDirty() const { return site.state() != utilities::ePropertyStateClean; }

    // Declared before site, whose binding reads it.
    const ArchitectureSiteManager& manager;
    utilities::Property<ArchitectureSite*, SiteWatcher, &SiteWatcher::siteBinding, &SiteWatcher::onSiteChanged> site{
        this};
};

// An architecture scene with a root node, as the application's scene list
// holds it.
class SceneWithRoot : public engine3D::Scene, public engine3D::IDayTimeScene
{
public:
    void render(const engine3D::ViewportRect&) override {}
    int32_t getRenderLayerCount() const override { return 0; }
    uint16_t getRenderLayerMask(int32_t) const override { return 0; }
    void addRenderable(engine3D::Renderable*, uint16_t) override {}
    void removeRenderable(engine3D::Renderable*, uint16_t) override {}
    engine3D::Scene* getScene() override { return this; }
    // The one node the tests need from the scene; the manager's root node is expected below it.
    // The rendering methods do nothing.
    engine3D::SceneNode* getRootNode() override { return &root; }
    engine3D::Light* getSunLight() override { return nullptr; }
    void setAmbientColor(const math::Vector3<float>&) override {}
    bool getUseImpostorSun() const override { return false; }

    engine3D::SceneNode root{"SceneRoot"};
};
} // namespace

TEST(ArchitectureSiteManager, IsTheApplicationsSiteManagerWhileItLives)
{
    apptest::StartedApplication started;
    core::Application& application = *started.application;
    SceneWithRoot scene;
    application.setArchitectureScene(&scene);
    {
        // The inner scope ends the manager's life while the application and the scene still exist,
        // so its removal from both can be checked.
        ArchitectureSiteManager manager;
        EXPECT_EQ(ArchitectureSiteManager::instance(), &manager);
        EXPECT_EQ(application.architectureSiteManager(), &manager);
        EXPECT_EQ(SiteFixture::tree(scene.root),
                  (std::vector<std::string>{"SceneRoot", "  ArchitectureRootNode"}));
        EXPECT_EQ(manager.architectureSite(), nullptr);

        // The camera asks for the current site's level.
        core::CameraManagerHost& camera = *application.cameraManagerHost();
        // Without a site there is no level, which must differ from a level of 0, the value
        // expected once a site exists.
        EXPECT_FALSE(camera.currentStoreyAltitude().has_value());
        manager.createArchitectureSite();
        EXPECT_EQ(SiteFixture::tree(scene.root), (std::vector<std::string>{"SceneRoot", "  ArchitectureRootNode",
                                                                           "    ArchitectureNode", "      ()"}));
        ASSERT_TRUE(camera.currentStoreyAltitude().has_value());
        EXPECT_EQ(*camera.currentStoreyAltitude(), 0.0f);
    }
    // Gone with its site, from the scene and from the application.
    EXPECT_EQ(ArchitectureSiteManager::instance(), nullptr);
    EXPECT_EQ(application.architectureSiteManager(), nullptr);
    EXPECT_EQ(SiteFixture::tree(scene.root), std::vector<std::string>{"SceneRoot"});
    // scene is destroyed before started, so the application has to let go of it here.
    application.setArchitectureScene(nullptr);

    // Without an architecture scene the root node stands alone.
    ArchitectureSiteManager alone;
    EXPECT_EQ(alone.rootNode()->parent.value(), nullptr);
}

// The site's model reads its catalogue models' cut volumes from the
// application's boolean manager, and stops reading them when the
// application goes first.
TEST(ArchitectureSiteManager, SitesReadCutVolumesFromTheApplicationsBooleanManager)
{
    // Held by pointer so that the application can be destroyed while the manager and its site live
    // on.
    auto started = std::make_unique<apptest::StartedApplication>();
    ArchitectureSiteManager manager;
    manager.createArchitectureSite();
    const arch::Architecture& model = *manager.architectureSite()->architecture();
    testing_support::LogCapture log;
    // An unknown model gives an empty result both with and without the application, so the log is
    // what tells the two apart: no error now, one after the reset.
    EXPECT_TRUE(model.cutVolumes("nothing").empty());
    EXPECT_EQ(0, log.count(eLogLevelError, "no cut volume source"));
    started.reset();
    EXPECT_TRUE(model.cutVolumes("nothing").empty());
    EXPECT_EQ(1, log.count(eLogLevelError, "no cut volume source"));
}

TEST(ArchitectureSiteManager, KeepsOneSiteInTheScene)
{
    SiteFixture fixture;
    ArchitectureSiteManager& manager = fixture.manager;
    ArchitectureSite* first = manager.createArchitectureSite();
    fixture.drawWalls(*first, 0.0f);
    // Replaces the first site, so the pointer first is not used from here on.
    ArchitectureSite* second = manager.createArchitectureSite();
    EXPECT_EQ(manager.architectureSite(), second);
    EXPECT_EQ(SiteFixture::tree(*manager.rootNode()), kOneSiteTree);
    EXPECT_TRUE(second->architecture()->currentStorey()->nodeLists().empty());

    // Two entries load as the last one.
    proto::core::ArchitectureSiteManager message;
    fixture.drawWalls(*second, 0.0f);
    second->save(*message.add_architecture_sites());
    // More walls are drawn between the two saves, so the entries differ and the 2 node lists below
    // identify the last one.
    fixture.drawWalls(*second, 2.5f, 10.0f);
    second->save(*message.add_architecture_sites());
    manager.load(message, 9);
    ArchitectureSite* loaded = manager.architectureSite();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->architecture()->currentStorey()->nodeLists().size(), 2u);
    EXPECT_EQ(SiteFixture::tree(*manager.rootNode()), kOneSiteTree);

    // No entry: the current site stays.
    manager.load(proto::core::ArchitectureSiteManager(), 9);
    // The same pointer is expected, not an equal site built anew.
    EXPECT_EQ(manager.architectureSite(), loaded);
    EXPECT_EQ(SiteFixture::tree(*manager.rootNode()), kOneSiteTree);

    manager.clear();
    EXPECT_EQ(manager.architectureSite(), nullptr);
    EXPECT_EQ(SiteFixture::tree(*manager.rootNode()), std::vector<std::string>{"ArchitectureRootNode"});
}

TEST(ArchitectureSiteManager, ClearWithoutASiteNotifiesNobody)
{
    SiteFixture fixture;
    ArchitectureSiteManager& manager = fixture.manager;
    SiteWatcher watcher(manager);
    // With no site before or after, the value stays null and the watcher must stay clean.
    manager.clear();
    EXPECT_FALSE(watcher.isDirty());

    manager.createArchitectureSite();
    EXPECT_TRUE(watcher.isDirty());
    // Evaluates the binding again, which cleans the property so that the following clear() can be
    // seen to dirty it.
    EXPECT_NE(watcher.site.get(), nullptr);
    manager.clear();
    EXPECT_TRUE(watcher.isDirty());
    EXPECT_EQ(watcher.site.get(), nullptr);
    manager.clear();
    EXPECT_FALSE(watcher.isDirty());
}

TEST(ArchitectureSiteManager, SavesTheCurrentSiteAsTheOneEntry)
{
    SiteFixture fixture;
    ArchitectureSiteManager& manager = fixture.manager;
    proto::core::ArchitectureSiteManager empty;
    manager.save(empty);
    // A manager without a site writes no entry, rather than an empty one.
    EXPECT_EQ(empty.architecture_sites_size(), 0);

    ArchitectureSite& site = *manager.createArchitectureSite();
    fixture.drawWalls(site, 0.0f);
    fixture.drawWalls(site, 2.5f, 10.0f);
    // Makes the level at 2.5 current, so the round trip has to carry a choice that differs from
    // the starting level of 0.
    site.setCurrentStoreyIndex(1);
    const size_t walls = site.architecture()->currentStorey()->walls().size();
    // With no walls the comparison after loading would prove nothing, so the test stops here.
    ASSERT_GT(walls, 0u);
    proto::core::ArchitectureSiteManager message;
    manager.save(message);
    const std::string bytes = message.SerializeAsString();
    const std::string text = decodedByProtoc(bytes, fixture.started.environment.home());
    EXPECT_EQ(occurrences(text, "architecture_sites {"), 1) << text;
    EXPECT_EQ(occurrences(text, "active_architecture_site_index"), 0) << text;
    // The newline in the searched text ends the number, so 2.5 does not match a longer value such
    // as 2.53.
    EXPECT_EQ(occurrences(text, "current_storey_altitude: 2.5\n"), 1) << text;
    EXPECT_EQ(occurrences(text, "active_storey_node_altitude_deprecated: 0\n"), 1) << text;

    // Saved, loaded and saved again: the same bytes and the same level.
    manager.load(message, 9);
    // load() has replaced the site, so it is fetched from the manager again instead of through the
    // reference site.
    EXPECT_EQ(manager.architectureSite()->currentStoreyAltitude(), 2.5f);
    EXPECT_EQ(manager.architectureSite()->architecture()->currentStorey()->walls().size(), walls);
    proto::core::ArchitectureSiteManager again;
    manager.save(again);
    // Equal bytes show that loading and saving lose nothing the message holds, including fields
    // not checked by name above.
    EXPECT_EQ(again.SerializeAsString(), bytes);
}

TEST(ArchitectureSiteManager, CurrentSitesModelRecordsIntoTheOpenGroup)
{
    SiteFixture fixture;
    core::Application& application = fixture.application;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    EXPECT_EQ(site.architecture()->currentCommandGroup(), nullptr);
    utilities::UndoCommandGroup* group = application.beginCommandGroup("ArchitectureSiteManagerTest::edit", false);
    // Pointer equality shows that the model records into the application's own group, not into a
    // separate one.
    EXPECT_EQ(site.architecture()->currentCommandGroup(), group);

    application.endCommandGroup();
    EXPECT_EQ(site.architecture()->currentCommandGroup(), nullptr);

    // A site made while a group is open records into it at once.
    fixture.manager.clear();
    group = application.beginCommandGroup("ArchitectureSiteManagerTest::create", false);
    // The group is already open at this point, so the new model has to pick it up on creation
    // instead of waiting for the next beginCommandGroup.
    ArchitectureSite& created = *fixture.manager.createArchitectureSite();
    EXPECT_EQ(created.architecture()->currentCommandGroup(), group);
    application.endCommandGroup();
    // The site must also follow the end of a group that was opened before it existed; a stale
    // pointer here would let later edits reach a closed group.
    EXPECT_EQ(created.architecture()->currentCommandGroup(), nullptr);
}
