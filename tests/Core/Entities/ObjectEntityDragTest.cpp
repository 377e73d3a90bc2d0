#include "ObjectEntityFixture.h"
#include "OneSiteManager.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Camera.h"
#include "Engine3D/GUIMouseEvent.h"
#include "FakeCutVolumeSource.h"
#include "FakeSelectionModel.h"
#include "PlanBuilder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <string>
#include <vector>

namespace objectentitydragtest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;
using objecttest::ObjectScene;
using V3 = math::Vector3<float>;

class MoveCounter : public core::ApplicationListener
{
public:
    void onObjectMoved() override { ++moves; }
    int moves = 0;
};

// A horizontal surface at height z facing up, a square of the half size
// around the origin.
arch::ConstraintSurface flatSurface(const std::string& id, float z, float half = 50.0f)
{
    arch::ConstraintSurface surface;
    surface.id = id;
    surface.plane = math::Plane(V3(0.0f, 0.0f, 1.0f), -z);
    surface.center = V3(0.0f, 0.0f, z);
    math::Polygon3 square;
    square.outer = {V3(-half, -half, z), V3(half, -half, z), V3(half, half, z), V3(-half, half, z)};
    surface.polygons.push_back(square);
    return surface;
}

// A storey with a unit box model "box" (x and y from -0.5 to 0.5, z from 0
// to 1) and a wall along x through the origin, the application's command
// groups reaching the model, a selection model, and a camera
// straight above (2, 3) that the fake scene manager's rays start from: pixel
// (0, 0) looks straight down, each pixel is 1 cm.
//
// The model attaches an object to walls only: a box left on the bare ground
// has no placement of its own and is invalid; one brought against the wall
// attaches to it and is valid. The application has no settings here, so
// snapping is off: the object must touch the wall to attach.
class DragScene : public ObjectScene
{
public:
    DragScene()
    {
        models.add("box", modelMesh("body", {{"b", box(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 1.0f)}}));
        arch_test::PlanBuilder builder(storey());
        edit([&] {
            arch_test::PlanBuilder::Line line;
            line.points = {{-10.0f, 0.0f}, {10.0f, 0.0f}};
            builder.draw(line);
        });
        storey().walls();
        app.application.setSelectionModel(&selection);
        app.application.setArchitectureSiteManager(&groups);
        app.application.addListener(&moveCounter);
        app.application.setEditionModeState(core::eEditionModeState3D);
        lookFrom(V3(2.0f, 3.0f, 10.0f), V3(2.0f, 3.0f, 0.0f));
    }
    ~DragScene()
    {
        app.application.removeListener(&moveCounter);
        app.application.setArchitectureSiteManager(nullptr);
        app.application.setSelectionModel(nullptr);
        // The history goes before the model its commands name, with any
        // group a failed test left open.
        while (app.application.hasCommandGroup())
            app.application.endCommandGroup();
        app.application.commandGroupController().undoStack().clear();
    }

    void lookFrom(const V3& eye, const V3& target)
    {
        fake().eye = eye;
        fake().target = target;
        cameras.currentCamera()->sceneNode.get()->setPosition(eye);
    }
    core_test::FakeSceneManager& fake() { return app.sceneManager; }
    core::Application& application() { return app.application; }
    int undoSteps() { return application().commandGroupController().undoStack().count(); }

    // A box of the type resting on the ground at (x, y), its origin `lift`
    // above its ground record, so that the placement box reaches `lift`
    // below the origin.
    arch::Object* boxOnGround(arch::EConstraintType type, float x, float y, float lift = 0.0f,
                              const V3& scale = V3(1.0f))
    {
        arch::Object* object = place("box", type);
        math::Transform3 relative;
        relative.position = V3(x, y, lift);
        relative.scale = scale;
        object->setConstraints2WithoutCommand({arch::ObjectConstraint2(nullptr, "Ground", relative)});
        object->transform();
        return object;
    }
    ObjectEntity& entity(const arch::Object* object) { return *ObjectScene::entityOf(object); }
    // A 4 x 4 room from (20, 20), away from the wall.
    arch::Room* roomFrom20To24()
    {
        arch::Room* room = nullptr;
        edit([&] {
            arch_test::PlanBuilder::Line contour;
            contour.points = {{20.0f, 20.0f}, {24.0f, 20.0f}, {24.0f, 24.0f}, {20.0f, 24.0f}};
            contour.closed = true;
            arch::RoomSnapshot snapshot;
            snapshot.contourId = arch_test::PlanBuilder(storey()).draw(contour)->getId();
            room = storey().createRoom(snapshot);
        });
        return room;
    }
    // A box on the ground in front of the wall's side facing -y, its near
    // side `gap` away from it, with the camera straight above it.
    arch::Object* boxBeforeWall(float x, float gap, const V3& scale = V3(1.0f))
    {
        const float y = wallFaceY() - gap - 0.5f * scale.y;
        lookFrom(V3(x, y, 10.0f), V3(x, y, 0.0f));
        return boxOnGround(arch::ConstraintTypeWallCollision, x, y, 0.0f, scale);
    }
    // Where the wall's side facing -y stands.
    float wallFaceY()
    {
        std::vector<arch::ConstraintSurface> sides;
        storey().collectConstraintSurfaces(true, false, false, false, true, false, false, false, false, false,
                                           false, false, false, false, false, V3(0.0f), false, nullptr, sides);
        for (const arch::ConstraintSurface& side : sides)
            if (side.plane.normal.y < -0.9f)
                return side.plane.d / -side.plane.normal.y;
        ADD_FAILURE() << "no wall side faces -y";
        return 0.0f;
    }
    // A pointer move to the pixel.
    static engine3D::GUIMouseEvent moveTo(int x, int y)
    {
        return engine3D::GUIMouseEvent(engine3D::eGUIEventTypeMouseMoved, 0, engine3D::eGUIMouseButtonLeft, 0,
                                       math::Vector2<int32_t>(x, y));
    }
    bool drag(ObjectEntity& moved, int x, int y)
    {
        engine3D::GUIMouseEvent event = moveTo(x, y);
        return moved.dragged(nullptr, V3(0.0f), &event);
    }

    core_test::FakeSelectionModel selection;
    entitytest::OneSiteManager groups{*site};
    MoveCounter moveCounter;
    core::CameraManager cameras;
};

void expectNear(const V3& expected, const V3& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Seen straight from above, the object lands with its placement box on the
// floor under the pointer: only the grab offset along the floor survives.
TEST(ObjectDrag, ThePointerPutsTheBoxOnTheFloorUnderIt)
{
    DragScene scene;
    arch::Object* object = scene.boxOnGround(arch::ConstraintTypeWallCollision, 2.0f, 3.0f, 0.5f);
    ObjectEntity& entity = scene.entity(object);
    const V3 origin = object->transform().position;
    ASSERT_NEAR(0.5f, origin.z, 1e-6f);
    struct Case
    {
        const char* name;
        V3 grab; // the pressed point relative to the origin
        float floor;
        V3 expected;
    };
    const Case cases[] = {
        {"zero offset", V3(0.0f), 0.0f, V3(2.0f, 3.0f, 0.5f)},
        {"grabbed 1 above the origin", V3(0.0f, 0.0f, 1.0f), 0.0f, V3(2.0f, 3.0f, 0.5f)},
        {"grabbed beside the origin", V3(-0.3f, 0.2f, 0.0f), 0.0f, V3(2.3f, 2.8f, 0.5f)},
        {"a higher floor", V3(0.0f, 0.0f, 0.25f), 1.5f, V3(2.0f, 3.0f, 2.0f)},
    };
    for (const Case& c : cases)
    {
        entity.pressed(nullptr, origin + c.grab, nullptr);
        const ObjectEntity::DragPlacement placement =
            entity.placeAlongPointer({flatSurface("floor", c.floor)}, {0, 0}, scene.fake().eye, true);
        EXPECT_EQ(0, placement.surfaceIndex) << c.name;
        expectNear(c.expected, placement.transform.position, c.name);
        entity.released(nullptr, V3(0.0f), nullptr);
    }
}

// The nearest surface along the ray wins, the first listed on a tie; a plane
// behind the camera and a surface that does not hold the box never do.
TEST(ObjectDrag, TheNearestHoldingSurfaceWins)
{
    DragScene scene;
    arch::Object* object = scene.boxOnGround(arch::ConstraintTypeWallCollision, 2.0f, 3.0f);
    ObjectEntity& entity = scene.entity(object);
    entity.pressed(nullptr, object->transform().position, nullptr);
    using Surfaces = std::vector<arch::ConstraintSurface>;
    struct Case
    {
        const char* name;
        Surfaces candidates;
        int chosen;
    };
    const Case cases[] = {
        {"same distance, first listed", {flatSurface("a", 1.0f), flatSurface("b", 1.0f)}, 0},
        {"nearer listed second", {flatSurface("low", 0.0f), flatSurface("high", 2.0f)}, 1},
        {"behind the camera", {flatSurface("above the eye", 12.0f)}, -1},
        {"behind the camera, then a floor", {flatSurface("above the eye", 12.0f), flatSurface("floor", 0.0f)}, 1},
        {"too small to hold the box", {flatSurface("far", 1.0f, 0.1f), flatSurface("floor", 0.0f)}, 1},
    };
    for (const Case& c : cases)
    {
        const ObjectEntity::DragPlacement placement =
            entity.placeAlongPointer(c.candidates, {0, 0}, scene.fake().eye, true);
        EXPECT_EQ(c.chosen, placement.surfaceIndex) << c.name;
    }
    entity.released(nullptr, V3(0.0f), nullptr);
}

// A roof rests on a surface's own outline; every other object only on what
// is left of it once roofs cut it: the top of a room's slab, whose outline
// is given here far larger than the room.
TEST(ObjectDrag, RoofsTestTheOutlineAndOthersTheClippedSurface)
{
    DragScene scene;
    arch::Room* room = scene.roomFrom20To24();
    ASSERT_NE(nullptr, room);
    arch::ConstraintSurface top = room->getTopSlabTopConstraintSurface();
    ASSERT_EQ("topSlabTop", top.id);
    const float z = top.center.z;
    top.polygons = flatSurface("wide", z, 100.0f).polygons;
    ASSERT_TRUE(top.contains(V3(40.0f, 40.0f, z)));
    ASSERT_FALSE(top.containsClipped(V3(40.0f, 40.0f, z)));

    struct Case
    {
        arch::EConstraintType type;
        V3 under; // the point the camera looks down at
        int chosen;
    };
    const Case cases[] = {
        {arch::ConstraintTypeWallCollision, V3(22.0f, 22.0f, z), 0},
        {arch::ConstraintTypeWallCollision, V3(40.0f, 40.0f, z), -1},
        {arch::ConstraintTypeRoof, V3(22.0f, 22.0f, z), 0},
        {arch::ConstraintTypeRoof, V3(40.0f, 40.0f, z), 0},
    };
    for (const Case& c : cases)
    {
        arch::Object* object = scene.place("box", c.type, c.under + V3(0.0f, 0.0f, 1.0f));
        ObjectEntity& entity = scene.entity(object);
        scene.lookFrom(c.under + V3(0.0f, 0.0f, 10.0f), c.under);
        entity.pressed(nullptr, object->transform().position, nullptr);
        const ObjectEntity::DragPlacement placement =
            entity.placeAlongPointer({top}, {0, 0}, scene.fake().eye, true);
        EXPECT_EQ(c.chosen, placement.surfaceIndex)
            << arch::constraintTypeName(c.type) << " over " << c.under.toString();
        entity.released(nullptr, V3(0.0f), nullptr);
    }
}

// A drag step that brings the object against the wall attaches it there:
// placed and valid, at its own scale, the wall shown as snapped to,
// and the snap distance asked at the object's position before the step.
TEST(ObjectDrag, AStepPlacesTheObjectAgainstTheWallAndKeepsItsScale)
{
    DragScene scene;
    const V3 scale(1.5f, 0.5f, 2.0f);
    arch::Object* object = scene.boxBeforeWall(2.0f, 0.2f, scale);
    ObjectEntity& entity = scene.entity(object);
    scene.selection.select(&entity);
    const V3 start = object->transform().position;
    entity.pressed(nullptr, start, nullptr);
    // One metre along the wall and 20 cm towards it: against it.
    EXPECT_TRUE(scene.drag(entity, 100, -20));
    expectNear(V3(3.0f, scene.wallFaceY() - 0.25f, 0.0f), object->transform().position, "placed");
    expectNear(scale, object->transform().scale, "scale");
    EXPECT_TRUE(object->isValid());
    ASSERT_FALSE(scene.fake().snapPoints.empty());
    expectNear(start, scene.fake().snapPoints.front(), "snap point");
    ASSERT_FALSE(scene.fake().shownSurfaces.empty());
    EXPECT_FALSE(scene.fake().shownSurfaces.back().empty());
    EXPECT_TRUE(entity.released(nullptr, V3(0.0f), nullptr));
}

// When nothing under the pointer holds the object, the step starts from the
// identity transform, which for a door lies in the wall through the origin:
// the door attaches there but keeps its size.
TEST(ObjectDrag, AStepOverNothingKeepsTheScale)
{
    DragScene scene;
    const V3 scale(1.5f, 1.0f, 1.0f);
    arch::Object* object = scene.boxOnGround(arch::ConstraintTypeWall, 2.0f, -3.0f, 0.0f, scale);
    scene.lookFrom(V3(2.0f, -3.0f, 10.0f), V3(2.0f, -3.0f, 0.0f));
    ObjectEntity& entity = scene.entity(object);
    scene.selection.select(&entity);
    entity.pressed(nullptr, object->transform().position, nullptr);
    // The pointer looks up at the sky.
    const V3 eye = scene.fake().eye;
    scene.lookFrom(eye, eye + V3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(scene.drag(entity, 0, 0));
    expectNear(scale, object->transform().scale, "scale");
    EXPECT_FALSE(object->constraints2().empty());
    for (const arch::ObjectConstraint2& record : object->constraints2())
        expectNear(scale, record.transform.scale, record.surfaceId);
    entity.released(nullptr, V3(0.0f), nullptr);
}

// Without a scene manager, or before any press, a drag step moves nothing.
TEST(ObjectDrag, NothingMovesWithoutASceneManagerOrAPress)
{
    DragScene scene;
    arch::Object* object = scene.boxOnGround(arch::ConstraintTypeWallCollision, 2.0f, 3.0f);
    ObjectEntity& entity = scene.entity(object);
    scene.selection.select(&entity);
    const math::Transform3 before = object->transform();
    EXPECT_TRUE(scene.drag(entity, 100, 0));
    EXPECT_EQ(before, object->transform());
    entity.pressed(nullptr, before.position, nullptr);
    scene.application().setSceneManager(nullptr);
    EXPECT_TRUE(scene.drag(entity, 100, 0));
    EXPECT_EQ(before, object->transform());
    entity.released(nullptr, V3(0.0f), nullptr);
    scene.application().setSceneManager(&scene.fake());
}

TEST(ObjectDrag, SnapDistanceByTypeModeAndSetting)
{
    using arch::EConstraintType;
    struct Case
    {
        EConstraintType type;
        bool in3D;
        bool snapOn;
        float expected;
    };
    const float g = 0.2f;
    const Case cases[] = {
        {arch::ConstraintTypeWall, false, true, 3.0f * g},
        {arch::ConstraintTypeWallAttached, false, true, 3.0f * g},
        {arch::ConstraintTypeWall, true, true, g},
        {arch::ConstraintTypeWallAttached, true, true, g},
        {arch::ConstraintTypeWallCollision, false, true, g},
        {arch::ConstraintTypeWallCollision, true, false, 0.001f},
        {arch::ConstraintTypeWallAttached, true, false, 0.001f},
        {arch::ConstraintTypeWall, true, false, g},
        {arch::ConstraintTypeWall, false, false, 3.0f * g},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, ObjectEntity::dragSnapDistance(c.type, c.in3D, c.snapOn, g))
            << arch::constraintTypeName(c.type) << (c.in3D ? " 3D" : " 2D") << (c.snapOn ? " snap" : " no snap");
}

// The storey's surface query by object type and mode: which kinds of surface
// a dragged object is offered.
TEST(ObjectDrag, SurfaceQueryByTypeAndMode)
{
    using arch::EConstraintType;
    // Flags in the query's order, as a string of 0 and 1: wall sides, wall
    // centres, ceiling sides only, roof edges, gables, object sides out,
    // centres out, sides in, booleans, roof tops, roofs, other objects,
    // floors, ceilings, facing only.
    struct Case
    {
        EConstraintType type;
        const char* in2D;
        const char* in3D;
    };
    const Case cases[] = {
        {arch::ConstraintTypeWall, "001010000000100", "011010000000100"},
        {arch::ConstraintTypeWallAttached, "000010000000100", "100010000000101"},
        {arch::ConstraintTypeRoomCeiling, "000010000000110", "000010000000111"},
        {arch::ConstraintTypeRoof, "000000000000100", "000000000000100"},
        {arch::ConstraintTypeHole, "000010001100100", "000010001100101"},
        {arch::eConstraintTypeChimney, "000010001100100", "000010001100101"},
        {arch::eConstraintTypeDormer, "000010001010100", "000010001010101"},
        {arch::ConstraintTypeWallCollision, "000010000000100", "000010000000101"},
    };
    const auto flags = [](const ObjectEntity::SurfaceQuery& q) {
        const bool all[] = {q.wallSides,     q.wallCenters,    q.ceilingSidesOnly, q.roofEdges,      q.gables,
                            q.objectSidesOut, q.objectCentersOut, q.objectSidesIn, q.objectBooleans, q.roofTops,
                            q.roofs,         q.otherObjects,   q.floors,           q.ceilings,       q.facingWallsOnly};
        std::string text;
        for (bool flag : all)
            text += flag ? '1' : '0';
        return text;
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.in2D, flags(ObjectEntity::surfaceQuery(c.type, false))) << arch::constraintTypeName(c.type);
        EXPECT_EQ(c.in3D, flags(ObjectEntity::surfaceQuery(c.type, true))) << arch::constraintTypeName(c.type);
    }
}

// The same query on a storey that holds a surface of every kind: the wall
// along x, a room (floor, top of its slab, ceiling) and a roof with a pan and
// a top volume. Each type and mode is told by the kinds that come back.
TEST(ObjectDrag, SurfaceQueryOnAStorey)
{
    DragScene scene;
    arch_test::FakeCutVolumeSource volumes;
    volumes.add("roof", arch_test::FakeCutVolumeSource::gableRoof()[0]);
    volumes.add("roof", arch_test::FakeCutVolumeSource::box("b_rooftop", arch::eCutVolumeRooftop, -2, -2, 2, 2, 2, 3));
    scene.architecture().setCutVolumeSource(&volumes);
    scene.models.add("roof", modelMesh("body", {{"b", box(-2.0f, -2.0f, 0.0f, 2.0f, 2.0f, 2.0f)}}));
    scene.place("roof", arch::ConstraintTypeRoof, V3(-30.0f, -30.0f, 0.0f));
    scene.roomFrom20To24();
    const auto kinds = [&](arch::EConstraintType type, bool in3D) {
        const ObjectEntity::SurfaceQuery q = ObjectEntity::surfaceQuery(type, in3D);
        std::vector<arch::ConstraintSurface> found;
        scene.storey().collectConstraintSurfaces(q.wallSides, q.wallCenters, q.ceilingSidesOnly, q.roofEdges,
                                                 q.gables, q.objectSidesOut, q.objectCentersOut, q.objectSidesIn,
                                                 q.objectBooleans, q.roofTops, q.roofs, q.otherObjects, q.floors,
                                                 q.ceilings, q.facingWallsOnly, V3(2.0f, -5.0f, 1.0f), false,
                                                 nullptr, found);
        std::set<std::string> names;
        for (const arch::ConstraintSurface& surface : found)
        {
            const std::string& id = surface.id;
            for (const char* part : {"_center", "_side", "Boolean_b_rooftop", "Boolean_b_roof_"})
                if (id.find(part) != std::string::npos)
                    names.insert(part);
            if (id.find('_') == std::string::npos)
                names.insert(id);
        }
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : " ") + name;
        return text;
    };
    struct Case
    {
        arch::EConstraintType type;
        bool in3D;
        const char* expected;
    };
    const Case cases[] = {
        {arch::ConstraintTypeWall, false, "Ground floor topSlabTop"},
        {arch::ConstraintTypeWall, true, "Ground _center floor topSlabTop"},
        {arch::ConstraintTypeWallAttached, true, "Ground _side floor topSlabTop"},
        {arch::ConstraintTypeRoomCeiling, true, "Ground ceiling floor topSlabTop"},
        {arch::ConstraintTypeRoof, true, "Ground floor topSlabTop"},
        {arch::ConstraintTypeHole, true, "Boolean_b_rooftop Ground floor topSlabTop"},
        {arch::eConstraintTypeChimney, false, "Boolean_b_rooftop Ground floor topSlabTop"},
        {arch::eConstraintTypeDormer, true, "Boolean_b_roof_ Ground floor topSlabTop"},
        {arch::ConstraintTypeWallCollision, true, "Ground floor topSlabTop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, kinds(c.type, c.in3D))
            << arch::constraintTypeName(c.type) << (c.in3D ? " 3D" : " 2D");
    while (!scene.storey().objects().empty())
        scene.storey().destroyObjectWithoutCommand(scene.storey().objects().back());
    scene.architecture().setCutVolumeSource(nullptr);
}

// In the plan, a door dragged so that it lands across the joint of two
// walls drawn in line, (0,10)-(2,10) and on from its end to (5,10), in
// either drawing order, its centre 0.2 m on either side of the joint: the
// wall its centre stands in holds it first, and its surface is the first
// the drag shows.
TEST(ObjectDrag, AcrossAJointTheWallItsCentreStandsInHoldsItAndIsShown)
{
    struct Case
    {
        bool firstDrawnFirst;
        float x;
    };
    for (const Case& c : {Case{true, 1.8f}, Case{true, 2.2f}, Case{false, 1.8f}, Case{false, 2.2f}})
    {
        const std::string what = std::string(c.firstDrawnFirst ? "(0,10)-(2,10)" : "(5,10)-(2,10)") +
                                 " drawn first, centre at " + std::to_string(c.x);
        DragScene scene;
        scene.application().setEditionModeState(core::eEditionModeState2D);
        arch_test::PlanBuilder builder(scene.storey());
        builder.shareControlPoints = true;
        arch::NodeList* first = nullptr;
        arch::NodeList* second = nullptr;
        scene.edit([&] {
            arch_test::PlanBuilder::Line line;
            line.points = {{0.0f, 10.0f}, {2.0f, 10.0f}};
            arch_test::PlanBuilder::Line on;
            on.points = {{2.0f, 10.0f}, {5.0f, 10.0f}};
            if (!c.firstDrawnFirst)
            {
                line.points = {{5.0f, 10.0f}, {2.0f, 10.0f}};
                on.points = {{2.0f, 10.0f}, {0.0f, 10.0f}};
            }
            first = builder.draw(line);
            second = builder.draw(on);
        });
        ASSERT_TRUE(first && second) << what;
        scene.storey().walls();
        const bool inTheFirst = (c.x < 2.0f) == c.firstDrawnFirst;
        const arch::Node* holding = (inTheFirst ? first : second)->firstNode();

        arch::Object* door = scene.boxOnGround(arch::ConstraintTypeWall, c.x, 9.0f);
        scene.lookFrom(V3(c.x, 9.0f, 10.0f), V3(c.x, 9.0f, 0.0f));
        ObjectEntity& entity = scene.entity(door);
        scene.selection.select(&entity);
        entity.pressed(nullptr, door->transform().position, nullptr);
        // One metre up the plan: onto the walls' axis.
        EXPECT_TRUE(scene.drag(entity, 0, -100)) << what;
        EXPECT_NEAR(c.x, door->transform().position.x, 2e-3f) << what;
        EXPECT_NEAR(10.0f, door->transform().position.y, 2e-3f) << what;
        ASSERT_FALSE(door->constraints2().empty()) << what;
        EXPECT_EQ(holding, door->constraints2().front().element) << what;
        ASSERT_FALSE(scene.fake().shownSurfaces.empty()) << what;
        ASSERT_FALSE(scene.fake().shownSurfaces.back().empty()) << what;
        EXPECT_EQ(holding, scene.fake().shownSurfaces.back().front().element) << what << ": shown";
        EXPECT_TRUE(door->isValid()) << what;
        entity.released(nullptr, V3(0.0f), nullptr);
    }
}

// A press on a selected object opens the move's group inside the one already
// open; the release closes only the move's group.
TEST(ObjectMoveUndo, ThePressNestsTheMoveGroupInAnOpenOne)
{
    DragScene scene;
    arch::Object* object = scene.boxBeforeWall(2.0f, 0.2f);
    ObjectEntity& entity = scene.entity(object);
    scene.selection.select(&entity);
    core::CommandGroupController& groups = scene.application().commandGroupController();
    utilities::UndoCommandGroup* outer = scene.application().beginCommandGroup("outer", false);
    entity.pressed(nullptr, object->transform().position, nullptr);
    ASSERT_NE(nullptr, entity.moveCommandGroup);
    EXPECT_EQ(entity.moveCommandGroup, groups.currentCommandGroup());
    EXPECT_EQ(outer, entity.moveCommandGroup->parent());
    EXPECT_TRUE(scene.drag(entity, 100, -20));
    EXPECT_TRUE(entity.released(nullptr, V3(0.0f), nullptr));
    EXPECT_EQ(nullptr, entity.moveCommandGroup);
    EXPECT_EQ(outer, groups.currentCommandGroup());
    scene.application().endCommandGroup();
}

// A valid move is one undo step, told once; the shown surfaces are cleared.
// A move whose last step left the object invalid is undone whole, leaves no
// step and the object valid again.
TEST(ObjectMoveUndo, TheReleaseKeepsAValidMoveAndUndoesAnInvalidOne)
{
    DragScene scene;
    arch::Object* object = scene.boxBeforeWall(2.0f, 0.2f);
    ObjectEntity& entity = scene.entity(object);
    scene.selection.select(&entity);
    const math::Transform3 start = object->transform();
    const float againstWall = scene.wallFaceY() - 0.5f;

    const int steps = scene.undoSteps();
    entity.pressed(nullptr, start.position, nullptr);
    EXPECT_TRUE(scene.drag(entity, 100, -20));
    EXPECT_TRUE(scene.drag(entity, 150, -20));
    EXPECT_TRUE(entity.released(nullptr, V3(0.0f), nullptr));
    EXPECT_EQ(steps + 1, scene.undoSteps());
    EXPECT_EQ(1, scene.moveCounter.moves);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    ASSERT_FALSE(scene.fake().shownSurfaces.empty());
    EXPECT_TRUE(scene.fake().shownSurfaces.back().empty());
    EXPECT_FALSE(entity.isBeingDragged());
    const math::Transform3 moved = object->transform();
    expectNear(V3(3.5f, againstWall, 0.0f), moved.position, "kept");
    scene.application().undo();
    expectNear(start.position, object->transform().position, "one undo restores the start");
    scene.application().redo();
    expectNear(moved.position, object->transform().position, "redone");

    // A good step, then one off the site, where nothing may hold the box.
    entity.pressed(nullptr, moved.position, nullptr);
    EXPECT_TRUE(scene.drag(entity, 100, -20));
    expectNear(V3(3.0f, againstWall, 0.0f), object->transform().position, "good step");
    EXPECT_TRUE(scene.drag(entity, 6000, 50));
    EXPECT_FALSE(object->isValid());
    EXPECT_FALSE(entity.released(nullptr, V3(0.0f), nullptr));
    EXPECT_EQ(steps + 1, scene.undoSteps());
    EXPECT_EQ(1, scene.moveCounter.moves);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_TRUE(object->isValid());
    expectNear(moved.position, object->transform().position, "undone to the press");
}

// Away from every wall the box stands on the open ground: held by it, valid,
// and kept where it was let go.
TEST(ObjectMoveUndo, TheOpenGroundHoldsTheObject)
{
    DragScene scene;
    arch::Object* object = scene.boxBeforeWall(2.0f, 0.2f);
    ObjectEntity& entity = scene.entity(object);
    scene.selection.select(&entity);
    const math::Transform3 start = object->transform();
    const int steps = scene.undoSteps();
    entity.pressed(nullptr, start.position, nullptr);
    EXPECT_TRUE(scene.drag(entity, 0, 150));
    EXPECT_TRUE(object->isValid());
    ASSERT_EQ(1u, object->constraints2().size());
    EXPECT_EQ("Ground", object->constraints2().front().surfaceId);
    EXPECT_TRUE(entity.released(nullptr, V3(0.0f), nullptr));
    EXPECT_EQ(steps + 1, scene.undoSteps());
    const V3 kept = object->transform().position;
    EXPECT_LT(kept.y, start.position.y - 1.0f);
    EXPECT_NEAR(0.0f, object->getWorldBottom(), 1e-4f);
}

// An unselected object's press opens no group: its release ends nothing.
TEST(ObjectMoveUndo, AnUnselectedPressOpensNoGroup)
{
    DragScene scene;
    arch::Object* object = scene.boxBeforeWall(2.0f, 0.2f);
    ObjectEntity& entity = scene.entity(object);
    entity.pressed(nullptr, object->transform().position, nullptr);
    EXPECT_EQ(nullptr, entity.moveCommandGroup);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_TRUE(entity.isBeingDragged());
    EXPECT_FALSE(entity.released(nullptr, V3(0.0f), nullptr));
    EXPECT_EQ(0, scene.moveCounter.moves);
    EXPECT_FALSE(entity.isBeingDragged());
}

// An entity destroyed in the middle of a move takes its move back: the object
// returns to where it was pressed and the next change is a step of its own.
TEST(ObjectMoveUndo, DestroyingTheEntityMidMoveCancelsTheMove)
{
    DragScene scene;
    arch::Object* object = scene.boxBeforeWall(2.0f, 0.2f);
    ObjectEntity* entity = &scene.entity(object);
    scene.selection.select(entity);
    const math::Transform3 start = object->transform();
    const int steps = scene.undoSteps();
    entity->pressed(nullptr, start.position, nullptr);
    EXPECT_TRUE(scene.drag(*entity, 100, -20));
    ASSERT_NE(start.position, object->transform().position);

    scene.node().removeEntity(entity);
    delete entity;
    expectNear(start.position, object->transform().position, "back at the press");
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(steps, scene.undoSteps());

    scene.application().beginCommandGroup("later", false);
    math::Transform3 later = start;
    later.position.x += 1.0f;
    object->setTransformWithConstraints(later);
    scene.application().endCommandGroup();
    EXPECT_EQ(steps + 1, scene.undoSteps());
    expectNear(later.position, object->transform().position, "a later change");
}
} // namespace objectentitydragtest
