// The VR description of a house as a user makes one (walls drawn with the
// wall tool, doors, windows and furniture dropped from the catalogue) and of
// the sample house: every object the viewer's checks keep is described
// where it stands, and only the objects the checks leave out are missing;
// a house the checks refuse is refused with the limits it failed in words.
#include "ExportScene.h"
#include "FakeManagers.h"
#include "PlatformTestSupport.h"
#include "SampleCatalogue/SampleHouse.h"
#include "SampleCatalogue/UserDrawnScene.h"

#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/VRExportData.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vrsceneobjectstest
{
using exporttest::V2;
using exporttest::V3;
using samplecatalogue::Pixel;

// A fake current project, its archive in a folder of the test, in the
// application's project slot while it lives.
class CurrentProject
{
public:
    explicit CurrentProject(core::Application& application)
        : mApplication(application), mPrevious(application.projectManager())
    {
        application.setProjectManager(&projects);
        project.name = "Two rooms";
        project.filePath = folder / "house.cblk";
        projects.current = &project;
    }
    ~CurrentProject() { mApplication.setProjectManager(mPrevious); }
    CurrentProject(const CurrentProject&) = delete;
    CurrentProject& operator=(const CurrentProject&) = delete;

    testsupport::TemporaryFolder folder;
    apptest::FakeProjectManager projects;
    apptest::FakeProject project;

private:
    core::Application& mApplication;
    core::IProjectManager* mPrevious;
};

// One object of the description: its catalogue id and its position.
struct Described
{
    std::string name;
    V3 position;
};

bool operator<(const Described& a, const Described& b)
{
    return a.name != b.name ? a.name < b.name : a.position.x < b.position.x;
}

// The objects of the description, in name order.
std::vector<Described> describedObjects(const std::string& xml)
{
    std::vector<Described> objects;
    const std::string tag = "<object name=\"";
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1))
    {
        Described object;
        const size_t start = at + tag.size();
        object.name = xml.substr(start, xml.find('"', start) - start);
        const size_t end = xml.find("</object>", start);
        const size_t position = xml.find("<position>", start);
        if (position == std::string::npos || position > end ||
            std::sscanf(xml.c_str() + position, "<position>%f,%f,%f", &object.position.x, &object.position.y,
                        &object.position.z) != 3)
            object.position = V3(NAN, NAN, NAN);
        objects.push_back(object);
    }
    std::sort(objects.begin(), objects.end());
    return objects;
}

// The objects of the storey the checks keep, where their entities stand, in
// name order.
std::vector<Described> keptObjects(core::ArchitectureSite& site, const core::VRExportData& skip)
{
    std::vector<Described> kept;
    for (const arch::Object* object : site.currentStoreyNode()->storey()->objects())
    {
        core::ObjectEntity* entity = site.getObjectEntity(object);
        if (!entity || std::find(skip.objects.begin(), skip.objects.end(), entity) != skip.objects.end())
            continue;
        kept.push_back({object->typeName(), entity->sceneNode.get()->worldTransform.get().position});
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<std::string> namesOf(const std::vector<Described>& objects)
{
    std::vector<std::string> names;
    for (const Described& object : objects)
        names.push_back(object.name);
    return names;
}

// The checks pass with the kept objects named; the export then describes
// every kept object at its place and nothing else.
void expectDescribedWhole(core::Application& application, core::ArchitectureSite& site,
                          const std::vector<std::string>& keptNames)
{
    const std::vector<core::VRExportData> checks = application.exportVRDatas();
    ASSERT_EQ(checks.size(), 1u) << checks.front().code;
    const std::vector<Described> kept = keptObjects(site, checks.back());
    EXPECT_EQ(namesOf(kept), keptNames);

    std::string refusal;
    ASSERT_TRUE(application.exportForVR(&refusal)) << refusal;
    std::string xml;
    ASSERT_TRUE(platform::FileHelper::readFile(
        platform::PlatformSpecifications::instance()->temporaryPath() + "/exportVR.xml", xml));
    const std::vector<Described> described = describedObjects(xml);
    ASSERT_EQ(namesOf(described), namesOf(kept));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        SCOPED_TRACE(kept[i].name);
        EXPECT_TRUE(exporttest::near(described[i].position, kept[i].position, 1e-3f))
            << described[i].position.x << ", " << described[i].position.y << " instead of " << kept[i].position.x
            << ", " << kept[i].position.y;
    }
}

// Two rooms side by side drawn with the wall tool; a door, two windows, a
// double bed and a dining table
// dropped from the catalogue in the plan, and a garden table on the ground
// outside. Objects dropped in the plan rest on the ground surface even in a
// room: standing in a room whose ceiling is shown, the viewer gets them;
// once that ceiling is hidden, not.
TEST(VRSceneObjects, EveryObjectTheChecksKeepIsDescribedWhereItStands)
{
    samplecatalogue::UserDrawnScene scene;
    CurrentProject current(scene.application());
    scene.drawWalls({{200, 200}, {500, 200}, {800, 200}, {800, 600}, {500, 600}, {200, 600}, {200, 200}});
    scene.drawWalls({{500, 200}, {500, 600}});
    ASSERT_EQ(scene.storey().rooms().size(), 2u);
    const struct
    {
        const char* id;
        Pixel at;
    } drops[] = {
        {"door_01", {300, 200}},         {"window_01", {650, 600}},      {"window_small_01", {650, 200}},
        {"bed_double_01", {350, 400}},   {"dining_table_01", {650, 400}}, {"garden_table_01", {900, 400}},
    };
    for (const auto& drop : drops)
        ASSERT_NO_FATAL_FAILURE(scene.dropOn(drop.id, drop.at, drop.at));
    ASSERT_EQ(scene.storey().objects().size(), std::size(drops));

    {
        SCOPED_TRACE("both ceilings shown");
        expectDescribedWhole(scene.application(), scene.site(),
                             {"bed_double_01", "dining_table_01", "door_01", "window_01", "window_small_01"});
    }
    // The right room's ceiling hidden: what stands in it or in its walls is
    // left out.
    for (arch::Room* room : scene.storey().rooms())
        if (room->containsPoint(V2(scene.groundPoint(650, 400).x, scene.groundPoint(650, 400).y)))
            room->setIsCeilingVisibleWithoutCommand(false);
    scene.frame();
    {
        SCOPED_TRACE("right ceiling hidden");
        expectDescribedWhole(scene.application(), scene.site(), {"bed_double_01", "door_01"});
    }
}

// The sample house passes the checks, and every object of it is described
// where it stands: the catalogue gives each its VR record.
TEST(VRSceneObjects, TheSampleHouseIsDescribedWhole)
{
    samplecatalogue::SampleHouse house;
    ASSERT_TRUE(house.open);
    std::vector<std::string> kept;
    for (const arch::Object* object : house.engine.storey().objects())
        kept.push_back(object->typeName());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept.size(), 35u);
    expectDescribedWhole(house.engine.application(), house.engine.site(), kept);
}

math::Transform3 at(float x, float y)
{
    return math::Transform3(V3(x, y, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
}

// Each refused house gives the limits it failed in words, in the checks'
// order, to the caller (the popup) and to the log; nothing is exported.
TEST(VRSceneObjects, ARefusedHouseGivesTheReasonThePopupShows)
{
    struct Case
    {
        const char* what;
        float roomSize;
        bool ceilingHidden;
        int blocks;
        int levels;
        std::string reason;
    };
    const Case cases[] = {
        {"the only room's ceiling hidden", 4.0f, true, 0, 0,
         "no room of at least 2 m\xC2\xB2 and 1.5 m high with its ceiling shown"},
        {"too big", 15.0f, false, 0, 0, "the indoor area is 219.0 m\xC2\xB2, above the limit of 200 m\xC2\xB2"},
        {"too many objects", 4.0f, false, 81, 0, "81 objects to show, above the limit of 80"},
        {"too many objects and levels", 4.0f, false, 81, 4,
         "81 objects to show, above the limit of 80; 4 levels, above the limit of 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        exporttest::ExportScene scene;
        CurrentProject current(scene.application());
        arch::Room* room = scene.drawRoom(0.0f, 0.0f, c.roomSize);
        room->setIsCeilingVisibleWithoutCommand(!c.ceilingHidden);
        for (int i = 0; i < c.blocks; ++i)
            ASSERT_NE(scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision,
                                  at(100.0f + float(i % 10), float(i / 10))),
                      nullptr);
        for (int level = 0; level < c.levels; ++level)
            scene.drawRoom(60.0f, 0.0f, 1.2f, 2.5f * float(level));
        scene.engine.frame();

        std::string refusal;
        EXPECT_FALSE(scene.application().exportForVR(&refusal));
        EXPECT_EQ(refusal, c.reason);
        EXPECT_EQ(scene.engine.environment().countLogged(eLogLevelInfo, "Error Export VR: " + c.reason), 1);
        EXPECT_FALSE(platform::FileHelper::fileExistInArchive(current.project.filePath, "exportVR.xml"));
    }
}
} // namespace vrsceneobjectstest
