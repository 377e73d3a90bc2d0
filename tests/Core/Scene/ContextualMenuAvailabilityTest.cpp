// What the contextual menu offers for a selection: the entries available per
// kind of selection in the plan and in the 3D view, the common element type,
// and the values its editors show.
#include "ContextualMenuFixture.h"

#include "Entities/InMemoryModels.h"

#include "Architecture/Room.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Engine3D/MeshManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace contextualmenuavailabilitytest
{
using contextualmenutest::MenuScene;
using contextualmenutest::V2;
using contextualmenutest::V3;

// The names of the availability entries that are on.
std::set<std::string> availableEntries(core::ContextualMenuInterface& menu)
{
    const std::pair<const char*, bool> entries[] = {
        {"scaling", menu.isScalingAvailable()},
        {"wallDimension", menu.isWallDimensionAvailable()},
        {"mirroring", menu.isMirroringAvailable()},
        {"visible", menu.isVisibleAvailable()},
        {"wallThickness", menu.isChangingWallThicknessAvailable()},
        {"wallHeight", menu.isWallHeightAvailable()},
        {"objectAltitude", menu.isChangingObjectAltitudeAvailable()},
        {"resetDimensions", menu.isResetDimensionsAvailable()},
        {"resetMaterials", menu.isResetMaterialsAvailable()},
        {"rename", menu.isRenameAvailable()},
        {"commentText", menu.isChangingCommentTextAvailable()},
        {"commentColor", menu.isChangingCommentColorAvailable()},
        {"ceiling", menu.isCeilingVisibleAvailable()},
        {"addControlPoint", menu.isAddControlPointAvailable()},
        {"addControlPointEnabled", menu.isAddControlPointEnabled()},
        {"opacity", menu.isOpacityAvailable()},
        {"copyObject", menu.isCopyObjectAvailable()},
    };
    std::set<std::string> names;
    for (const auto& entry : entries)
        if (entry.second)
            names.insert(entry.first);
    return names;
}

// The plan for every row: a free wall, a room whose walls are visible, an
// object without a model, a comment, a plan and a wire, apart from each other.
struct MenuPlan
{
    explicit MenuPlan(MenuScene& scene)
    {
        wall = scene.wall(V2(-10.0f, -10.0f), V2(-6.0f, -10.0f));
        otherWall = scene.wall(V2(-10.0f, -15.0f), V2(-6.0f, -15.0f));
        room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
        object = scene.object(V2(10.0f, 10.0f), V3(1.0f, 1.0f, 1.0f));
        comment = scene.comment(V3(-10.0f, 10.0f, 0.0f));
        plan = scene.plan(0.4f);
        wire = scene.wire(V3(10.0f, -10.0f, 0.0f), V3(12.0f, -10.0f, 0.0f));
    }
    arch::Wall* wall = nullptr;
    arch::Wall* otherWall = nullptr;
    arch::Room* room = nullptr;
    arch::Object* object = nullptr;
    arch::Comment* comment = nullptr;
    arch::Plan* plan = nullptr;
    arch::Wire* wire = nullptr;
};
} // namespace contextualmenuavailabilitytest

using namespace contextualmenuavailabilitytest;

// One row per kind of selection, one column per view. Mixed selections have
// nothing; a wire makes the whole selection typeless.
TEST(ContextualMenuAvailability, EntriesPerSelectionAndView)
{
    MenuScene scene;
    const MenuPlan plan(scene);
    ASSERT_TRUE(plan.wall && plan.otherWall && plan.room && plan.object && plan.comment && plan.plan && plan.wire);
    using Names = std::set<std::string>;
    const struct
    {
        const char* name;
        std::vector<const arch::Element*> selection;
        int type;
        Names in2D;
        Names in3D;
    } rows[] = {
        {"wall", {plan.wall}, arch::eElementTypeWall,
         {"wallDimension", "visible", "wallThickness", "addControlPoint", "addControlPointEnabled"},
         {"visible", "wallThickness", "wallHeight", "addControlPoint", "addControlPointEnabled"}},
        {"room", {plan.room}, arch::eElementTypeRoom, {"wallDimension", "rename", "wallThickness", "ceiling"},
         {"wallThickness", "wallHeight", "ceiling"}},
        {"two walls", {plan.wall, plan.otherWall}, arch::eElementTypeWall,
         {"wallDimension", "visible", "wallThickness", "addControlPoint", "addControlPointEnabled"},
         {"visible", "wallThickness", "wallHeight", "addControlPoint", "addControlPointEnabled"}},
        {"wall + room", {plan.wall, plan.room}, arch::eElementTypeStructure, {}, {}},
        // Without a model the object has no drawn parts: no mirroring and no
        // material reset; a free object is lifted in the 3D view only.
        {"object", {plan.object}, arch::eElementTypeObject, {"scaling", "resetDimensions", "copyObject"},
         {"scaling", "resetDimensions", "copyObject", "objectAltitude"}},
        {"comment", {plan.comment}, arch::eElementTypeComment, {"commentText", "commentColor"},
         {"commentText", "commentColor"}},
        {"plan", {plan.plan}, arch::eElementTypePlan, {"opacity"}, {"opacity"}},
        {"object + comment", {plan.object, plan.comment}, arch::eElementTypeElement, {}, {}},
        {"wall + wire", {plan.wall, plan.wire}, core::ContextualMenuInterface::kNoCommonElementType, {}, {}},
        {"wire", {plan.wire}, core::ContextualMenuInterface::kNoCommonElementType, {}, {}},
    };
    // A change of view empties the selection: each view selects anew.
    for (const core::EEditionModeState mode : {core::eEditionModeState2D, core::eEditionModeState3D})
    {
        scene.inMode(mode);
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(row.name) + (mode == core::eEditionModeState2D ? " in 2D" : " in 3D"));
            scene.select(row.selection);
            ASSERT_EQ(scene.menu().hasSelection(), static_cast<int>(row.selection.size()));
            EXPECT_EQ(scene.menu().commonElementType(), row.type);
            EXPECT_EQ(availableEntries(scene.menu()), mode == core::eEditionModeState2D ? row.in2D : row.in3D);
        }
    }
    scene.inMode(core::eEditionModeState2D);
}

// The values the editors show, one case per value worth pinning.
TEST(ContextualMenuAvailability, EditorValues)
{
    MenuScene scene;
    core::ContextualMenuInterface& menu = scene.menu();

    // Nothing selected.
    scene.select({});
    EXPECT_EQ(menu.maximumObjectAltitude(), 10.0f);
    EXPECT_EQ(menu.maximumWallHeight(), 10.0f);
    EXPECT_EQ(menu.commentColor(), math::Vector4<float>(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(menu.opacity(), 0.0f);
    EXPECT_TRUE(menu.name().empty());

    // An object on a flat carrier may rest at one altitude only: the range
    // counts 5 m high, less the object's 1.2 m; a 6 m object fits nowhere.
    arch::Object* carrier = scene.object(V2(20.0f, 20.0f), V3(2.0f, 2.0f, 0.0f));
    arch::Object* lamp = scene.objectOn(carrier, V3(0.4f, 0.4f, 1.2f));
    arch::Object* mast = scene.objectOn(carrier, V3(0.4f, 0.4f, 6.0f));
    const std::pair<float, float> range = lamp->getAllowedAltitudeRange();
    ASSERT_EQ(range.first, range.second);
    scene.select({lamp});
    EXPECT_NEAR(menu.maximumObjectAltitude(), 3.8f, 1e-5f);
    scene.select({mast});
    EXPECT_EQ(menu.maximumObjectAltitude(), 0.0f);

    // A free wall may rise as high as the editor offers.
    arch::Wall* free = scene.wall(V2(-20.0f, 0.0f), V2(-16.0f, 0.0f));
    scene.select({free});
    EXPECT_EQ(menu.maximumWallHeight(), std::min(free->getMaxHeight(), 10.0f));
    EXPECT_LE(menu.maximumWallHeight(), 10.0f);
    EXPECT_NEAR(menu.wallThickness(), free->getThickness(), 1e-6f);

    // A control point may go in a wall longer than 0.8 m only.
    arch::Wall* short8 = scene.wall(V2(0.0f, -20.0f), V2(0.8f, -20.0f));
    arch::Wall* longer = scene.wall(V2(0.0f, -23.0f), V2(0.8001f, -23.0f));
    ASSERT_TRUE(short8 && longer);
    const float shortLength =
        std::fabs(short8->getControlPoint(1)->planPosition().x - short8->getControlPoint(0)->planPosition().x);
    ASSERT_EQ(shortLength, 0.8f);
    scene.select({short8});
    EXPECT_FALSE(menu.isAddControlPointEnabled());
    scene.select({longer});
    EXPECT_TRUE(menu.isAddControlPointEnabled());

    // A plan shows its opacity; its entity without a plan shows 1.
    arch::Plan* picture = scene.plan(0.4f);
    scene.select({picture});
    EXPECT_NEAR(menu.opacity(), 0.4f, 1e-6f);
    core::ElementEntity* entity = MenuScene::entityOf(picture);
    ASSERT_NE(entity, nullptr);
    entity->setElement(nullptr);
    picture->setEntity(entity);
    scene.frame();
    EXPECT_EQ(menu.opacity(), 1.0f);
    entity->setElement(picture);
    scene.frame();
}

// The comment's label position is given in device-independent pixels, y
// down: at a ratio of 1.5 a comment under device pixel (250, 200) stands at
// (250, 200) / 1.5.
TEST(ContextualMenuAvailability, CommentScreenPositionInIndependentPixels)
{
    MenuScene scene;
    scene.environment().platform.pixelRatio = 1.5;
    const V3 ground = scene.groundPoint(250, 200);
    arch::Comment* note = scene.comment(V3(ground.x, ground.y, 0.0f), "corner");
    scene.select({note});
    EXPECT_EQ(scene.menu().commentText(), "corner");
    EXPECT_EQ(scene.menu().commentColor(), note->getColor());
    const math::Vector2<float> position = scene.menu().commentScreenPosition();
    EXPECT_NEAR(position.x, 250.0f / 1.5f, 0.05f);
    EXPECT_NEAR(position.y, 200.0f / 1.5f, 0.05f);
    scene.environment().platform.pixelRatio = 1.0;
}

// The grips of a selected wall stand at its control points: the menu gives
// their places on screen, in the same pixels as the comment's, so that the
// panels keep off them. An object or an empty selection has none of these.
TEST(ContextualMenuAvailability, GripScreenPointsOfASelectedWall)
{
    MenuScene scene;
    const V3 start = scene.groundPoint(40, 300);
    const V3 end = scene.groundPoint(400, 200);
    arch::Wall* wall = scene.wall(V2(start.x, start.y), V2(end.x, end.y));
    ASSERT_NE(wall, nullptr);
    arch::Object* table = scene.object(V2(end.x, end.y + 3.0f), V3(1.0f, 1.0f, 1.0f));
    struct Case
    {
        const char* name;
        std::vector<const arch::Element*> selection;
        std::vector<math::Vector2<float>> points;
    };
    const std::vector<Case> cases = {
        {"wall", {wall}, {{40.0f, 300.0f}, {400.0f, 200.0f}}},
        {"object", {table}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.select(c.selection);
        const std::vector<math::Vector2<float>> points = scene.menu().gripScreenPoints();
        ASSERT_EQ(points.size(), c.points.size());
        for (const math::Vector2<float>& expected : c.points)
        {
            const bool found = std::any_of(points.begin(), points.end(), [&](const math::Vector2<float>& p) {
                return std::abs(p.x - expected.x) < 0.5f && std::abs(p.y - expected.y) < 0.5f;
            });
            EXPECT_TRUE(found) << expected.x << ", " << expected.y;
        }
    }
}

// An object whose model made drawn parts may be mirrored (unless it goes on a
// roof) and, in the 3D view, have its materials reset; a negative x scale
// reads as mirrored.
TEST(ContextualMenuAvailability, ObjectsWithAModel)
{
    objecttest::InMemoryModels models;
    MenuScene scene;
    engine3D::MeshManager* meshes = engine3D::MeshManager::getInstance();
    ASSERT_NE(meshes, nullptr);
    meshes->addFileHandler(&models);
    proto::engine3D::Mesh record;
    record.set_name("menu-lamp");
    objecttest::addPositionSubMesh(record, "shade", {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1}, {0, 1, 2, 0, 2, 3},
                                   math::AABB3(V3(0.0f, 0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f)));
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    ASSERT_TRUE(mesh->load(record, "test", library));
    models.add("menu-lamp", std::move(mesh));

    arch::Object* lamp = scene.object(V2(0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f), arch::ConstraintTypeWallCollision,
                                      "menu-lamp");
    arch::Object* vent = scene.object(V2(5.0f, 0.0f), V3(1.0f, 1.0f, 1.0f), arch::ConstraintTypeRoof, "menu-lamp");
    ASSERT_FALSE(MenuScene::entityOf(lamp)->asObjectEntity()->drawnSubEntities().empty());
    core::ContextualMenuInterface& menu = scene.menu();

    scene.select({lamp});
    EXPECT_TRUE(menu.isMirroringAvailable());
    EXPECT_FALSE(menu.isResetMaterialsAvailable());
    EXPECT_FALSE(menu.isMirrored());
    scene.select({vent});
    EXPECT_FALSE(menu.isMirroringAvailable());
    // A roof object is lifted in any view.
    EXPECT_TRUE(menu.isChangingObjectAltitudeAvailable());

    scene.inMode(core::eEditionModeState3D);
    scene.select({lamp});
    EXPECT_TRUE(menu.isResetMaterialsAvailable());
    math::Transform3 mirrored = lamp->transform();
    mirrored.scale.x = -1.0f;
    scene.application().beginCommandGroup("mirror", false);
    lamp->setTransformWithConstraints(mirrored);
    scene.application().endCommandGroup();
    scene.frame();
    EXPECT_TRUE(menu.isMirrored());
    scene.inMode(core::eEditionModeState2D);
}
