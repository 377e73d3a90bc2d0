// The VR viewer's checks of the current project (limits, the order of the
// failed checks, the objects the viewer does not receive) and the VR export
// into the project archive, read back with unzip.
#include "ExportProjectScene.h"
#include "ExportScene.h"
#include "OutsideTool.h"
#include "PlatformTestSupport.h"
#include "TestData.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/VRExportData.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrexporttest
{
using exporttest::ExportScene;
using exporttest::V2;
using exporttest::V3;

math::Transform3 at(float x, float y)
{
    return math::Transform3(V3(x, y, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
}

struct Expected
{
    std::string code;
    float limit;
    float value;
};

std::vector<std::string> codesOf(const std::vector<core::VRExportData>& results)
{
    std::vector<std::string> codes;
    for (const core::VRExportData& result : results)
        codes.push_back(result.code);
    return codes;
}

// The room that can be the big room: as it is, its ceiling hidden, or too
// low (1.4 high).
enum BigRoom
{
    eBigRoom,
    eCeilingHidden,
    eLow,
};

struct ChecksCase
{
    const char* name;
    float area;          // the big room's floor area inside its walls
    BigRoom bigRoom;
    int blocks;          // uncatalogued objects, each counted
    bool skippedObjects; // ground, invisible and unmapped objects too
    int levels;          // levels of small stacked rooms beside
    std::vector<Expected> expected;
};

// The export scene with a current project, and the catalogue's sofa and
// table.
class VRProject : public apptest::ExportProjectScene
{
public:
    VRProject()
    {
        // Catalogue objects of the sample catalogue, drawn by in-memory models.
        scene.models.add("sofa_01", exporttest::quadMesh("sofa", "seat", exporttest::box(0, 0, 0, 1, 0.5f, 0.8f)));
        scene.models.add("table_01", exporttest::quadMesh("table", "top", exporttest::box(0, 0, 0, 1, 0.5f, 0.7f)));
    }
    static std::string temporaryFile()
    {
        return platform::PlatformSpecifications::instance()->temporaryPath() + "/exportVR.xml";
    }

    // A rectangular room whose floor inside the 0.2 thick walls is 8 wide
    // and a little longer than area / 8: the model's area, which carries a
    // rounding error of about 1e-4, is then the area or just above.
    arch::Room* roomOfArea(float area, float x0, float height)
    {
        const float inner = area / 8.0f + 1e-4f;
        return scene.drawPolygonRoom({{x0, 0.0f}, {x0 + 8.2f, 0.0f}, {x0 + 8.2f, inner + 0.2f}, {x0, inner + 0.2f}}, 0.0f, height);
    }
    // Uncatalogued blocks standing on nothing: each counts as exported.
    void placeBlocks(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_NE(scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision,
                                  at(100.0f + float(i % 10), float(i / 10))),
                      nullptr);
    }
    // Three objects the viewer leaves out: one on the ground surface, one on
    // a wall whose sides are all hidden (the object is then invisible), and a
    // catalogue object without VR model. Their entities, in placing order.
    std::vector<core::ObjectEntity*> placeSkippedObjects()
    {
        std::vector<core::ObjectEntity*> entities;
        arch::Object* grounded =
            scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, at(120.0f, 0.0f));
        grounded->setConstraints2WithoutCommand({arch::ObjectConstraint2(nullptr, "Ground", math::Transform3())});
        entities.push_back(ExportScene::entityOf(grounded));

        application().beginCommandGroup("VRExport::wall", false);
        arch_test::PlanBuilder builder(scene.storey());
        arch_test::PlanBuilder::Line line;
        line.points = {V2(120.0f, 5.0f), V2(124.0f, 5.0f)};
        arch::NodeList* list = builder.draw(line);
        application().endCommandGroup();
        std::vector<arch::Wall*> walls;
        list->collectWalls(walls, false);
        for (arch::Wall* wall : walls)
            for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
                for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                    if (arch::NodeAnchorSide* anchor = wall->getNodeAnchorSide(end, side))
                        anchor->setVisibleWithoutCommand(false);
        std::vector<arch::Node*> nodes;
        list->nodes(nodes);
        arch::Object* hidden = scene.place(exporttest::kBlockModel, arch::ConstraintTypeWall, at(121.0f, 5.0f), nodes[0]);
        entities.push_back(ExportScene::entityOf(hidden));

        // Every object of the sample catalogue has its VR record: the sofa's
        // is taken away here.
        core::ObjectInformation* sofa = application().databaseManager()->getObjectById("sofa_01");
        EXPECT_NE(sofa, nullptr);
        if (sofa)
            sofa->hasVRMapping = false;
        entities.push_back(ExportScene::entityOf(
            scene.place("sofa_01", arch::ConstraintTypeWallCollision, at(125.0f, 0.0f))));
        return entities;
    }
    // Builds the case's scene and compares the checks with its records.
    void check(const ChecksCase& c);
    // Rooms of 1.2 x 1.2 (too small to be the big room) stacked at each level.
    void stackLevels(int levels, float x0)
    {
        for (int level = 0; level < levels; ++level)
            scene.drawRoom(x0, 0.0f, 1.2f, 2.5f * float(level));
    }
};



void VRProject::check(const ChecksCase& c)
{
    arch::Room* big = roomOfArea(c.area, 0.0f, c.bigRoom == eLow ? 1.4f : 2.5f);
    const float area = scene.engine.site().architecture()->indoorAreaSize();
    ASSERT_GE(area, c.area);
    ASSERT_LT(area, c.area + 2e-3f);
    // A storey with a hidden-ceiling room also lists the objects attached to it.
    std::vector<core::ObjectEntity*> skipped;
    if (c.bigRoom == eCeilingHidden)
    {
        big->setIsCeilingVisibleWithoutCommand(false);
        for (float x : {2.0f, 4.0f})
            skipped.push_back(ExportScene::entityOf(
                scene.place("table_01", arch::ConstraintTypeWallCollision, at(x, 2.0f), big)));
    }
    placeBlocks(c.blocks);
    if (c.skippedObjects)
        for (core::ObjectEntity* entity : placeSkippedObjects())
            skipped.push_back(entity);
    stackLevels(c.levels, 60.0f);
    scene.engine.frame();
    for (const core::ObjectEntity* entity : skipped)
        ASSERT_NE(entity, nullptr);

    const float areaNow = scene.engine.site().architecture()->indoorAreaSize();
    const int savesBefore = projects.saves;
    const std::vector<core::VRExportData> results = application().exportVRDatas();
    EXPECT_EQ(projects.saves, savesBefore + 1) << "the project is saved first";
    ASSERT_EQ(results.size(), c.expected.size())
        << ::testing::PrintToString(codesOf(results)) << " area "
        << ::testing::PrintToString(scene.engine.site().architecture()->indoorAreaSize());
    for (size_t i = 0; i < results.size(); ++i)
    {
        SCOPED_TRACE(c.expected[i].code);
        EXPECT_EQ(results[i].code, c.expected[i].code);
        EXPECT_FLOAT_EQ(results[i].limit, c.expected[i].limit);
        if (results[i].code == "PROJECT_TOO_BIG")
        {
            EXPECT_FLOAT_EQ(results[i].value, areaNow);
        }
        else if (c.expected[i].value >= -1.0f)
        {
            EXPECT_FLOAT_EQ(results[i].value, c.expected[i].value);
        }
        if (i + 1 < results.size())
        {
            EXPECT_TRUE(results[i].objects.empty());
        }
    }
    EXPECT_EQ(results.back().objects, skipped);
}

// -2: the value is the indoor area the model gives.
const std::vector<ChecksCase> kChecksCases = {
    // name, area, big room, blocks, skipped objects, levels, records
    ChecksCase{"AreaJustBelowTheLimit", 200.9f, eBigRoom, 0, false, 0, {{"OBJECTS_TO_SKIP", -1, 0}}},
    ChecksCase{"AreaAtTheLimit", 201.0f, eBigRoom, 0, false, 0,
               {{"PROJECT_TOO_BIG", 200, -2}, {"OBJECTS_TO_SKIP", -1, 0}}},
    ChecksCase{"EightyObjectsAndThreeLeftOut", 40.0f, eBigRoom, 80, true, 0, {{"OBJECTS_TO_SKIP", -1, 3}}},
    ChecksCase{"EightyOneObjects", 40.0f, eBigRoom, 81, false, 0,
               {{"TOO_MANY_VISIBLE_OBJECTS", 80, 81}, {"OBJECTS_TO_SKIP", -1, 0}}},
    ChecksCase{"ThreeLevels", 40.0f, eBigRoom, 0, false, 3, {{"OBJECTS_TO_SKIP", -1, 0}}},
    ChecksCase{"FourLevels", 40.0f, eBigRoom, 0, false, 4,
               {{"TOO_MANY_STORIES", 3, 4}, {"OBJECTS_TO_SKIP", -1, 0}}},
    ChecksCase{"OnlyRoomHidesItsCeiling", 40.0f, eCeilingHidden, 0, false, 0,
               {{"NO_BIG_ROOM", -1, -1}, {"OBJECTS_TO_SKIP", -1, 2}}},
    ChecksCase{"OnlyRoomIsTooLow", 40.0f, eLow, 0, false, 0,
               {{"NO_BIG_ROOM", -1, -1}, {"OBJECTS_TO_SKIP", -1, 0}}},
    ChecksCase{"EveryCheckFails", 201.0f, eLow, 81, true, 4,
               {{"PROJECT_TOO_BIG", 200, -2},
                {"TOO_MANY_VISIBLE_OBJECTS", 80, 81},
                {"TOO_MANY_STORIES", 3, 4},
                {"NO_BIG_ROOM", -1, -1},
                {"OBJECTS_TO_SKIP", -1, 3}}}};

// Each limit just kept and just passed, the objects left out and not
// counted, and several failed checks in their fixed order with the list of
// objects to skip last; each case on a scene of its own.
TEST(VRExport, ChecksTheProjectAgainstTheViewersLimits)
{
    for (const ChecksCase& c : kChecksCases)
    {
        SCOPED_TRACE(c.name);
        VRProject vr;
        vr.check(c);
    }
}

// Without a current project the checks answer only that, and the export
// fails without touching any file.
TEST(VRExport, NoCurrentProject)
{
    VRProject vr;
    vr.scene.drawRoom(0.0f, 0.0f, 4.0f);
    vr.projects.current = nullptr;
    const std::vector<core::VRExportData> results = vr.application().exportVRDatas();
    ASSERT_EQ(codesOf(results), (std::vector<std::string>{"NO_PROJECT_OPENED", "OBJECTS_TO_SKIP"}));
    for (const core::VRExportData& result : results)
    {
        EXPECT_FLOAT_EQ(result.limit, -1.0f);
        EXPECT_FLOAT_EQ(result.value, -1.0f);
        EXPECT_TRUE(result.objects.empty());
    }
    EXPECT_FALSE(vr.application().exportForVR());
    EXPECT_FALSE(platform::FileHelper::fileExists(vr.project.filePath));
}

// A passing project's description is stored in the archive, the same bytes
// as the temporary file; a project failing a check loses an earlier one.
TEST(VRExport, StoresTheDescriptionInTheArchive)
{
    HD_REQUIRE_TOOL(HD_UNZIP, "unzip");
    VRProject vr;
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(vr.project.filePath, "project.proto", "model", true, true));
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(vr.project.filePath, "exportVR.xml", "<old/>", true, true));
    vr.scene.drawRoom(0.0f, 0.0f, 4.0f);

    ASSERT_TRUE(vr.application().exportForVR());
    const std::string unzip = std::string("'") + HD_UNZIP + "' -p '" + vr.project.filePath + "' ";
    const exporttest::ToolRun stored = exporttest::runTool(unzip + "exportVR.xml");
    ASSERT_EQ(stored.status, 0);
    EXPECT_EQ(stored.output, testsupport::readText(VRProject::temporaryFile()));
    EXPECT_NE(stored.output.find("<scene"), std::string::npos);
    EXPECT_EQ(exporttest::runTool(unzip + "project.proto").output, "model");

    vr.stackLevels(4, 60.0f);
    EXPECT_FALSE(vr.application().exportForVR());
    EXPECT_FALSE(platform::FileHelper::fileExistInArchive(vr.project.filePath, "exportVR.xml"));
}

// An archive that cannot be written (its folder does not exist): the
// description is written, but the export is not reported as done.
TEST(VRExport, FailedArchiveWriteFails)
{
    VRProject vr;
    vr.scene.drawRoom(0.0f, 0.0f, 4.0f);
    vr.project.filePath = vr.folder / "missing/house.cblk";
    EXPECT_FALSE(vr.application().exportForVR());
    EXPECT_TRUE(platform::FileHelper::fileExists(VRProject::temporaryFile()));
    EXPECT_FALSE(platform::FileHelper::fileExists(vr.project.filePath));
}
} // namespace vrexporttest
