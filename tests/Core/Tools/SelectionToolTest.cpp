// The selection tool on a running engine, driven through the GUI layer: taps
// that select and cycle, drags of held entities, grips and structures, the
// rotate gesture on selected objects, and deleting the selection.
#include "RecordingPickScene.h"
#include "TranslateStructureScene.h"

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/NodeListEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/RoomGrips.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/Scene/TranslateGripWall.h"
#include "Core/Scene/WallGrips.h"
#include "Engine3D/Renderable.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace selectiontooltest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Pixel = math::Vector2<int32_t>;
using Hit = picktest::RecordingPickScene::Hit;

// An entity the tap cannot select (a dimension label) or a highlighted handle
// a pan can hold: it records what the tool hands it. While held, its first
// drag step makes one undoable change (the room's terrain flag), so the drag
// leaves an undo step when its end is kept.
class RecordingHandle : public core::Entity
{
public:
    explicit RecordingHandle(uint32_t kind) : core::Entity(kind) {}

    void pressed(core::SubEntity*, const V3& point, engine3D::GUIEvent*) override { pressedAt.push_back(point); }
    bool dragged(core::SubEntity*, const V3& point, engine3D::GUIEvent*) override
    {
        if (draggedAt.empty() && room)
            room->setIsTerrain(!room->isTerrain(), false);
        draggedAt.push_back(point);
        return true;
    }
    bool released(core::SubEntity*, const V3& point, engine3D::GUIEvent* event) override
    {
        releasedAt.push_back(point);
        releasedWithEvent.push_back(event != nullptr);
        return answer;
    }

    arch::Room* room = nullptr;
    bool answer = true;
    std::vector<V3> pressedAt;
    std::vector<V3> draggedAt;
    std::vector<V3> releasedAt;
    std::vector<bool> releasedWithEvent;
};

// The engine in the plan view with scripted picks: every pick at any pixel
// finds the hits set in `picks`, in their order.
class SelectionScene : public translatescene::StructureScene
{
public:
    SelectionScene()
    {
        mPreviousPicks = application().pickScene();
        application().setPickScene(&picks);
    }
    ~SelectionScene() { application().setPickScene(mPreviousPicks); }

    // A renderable drawn for the entity: what the scripted pick finds.
    static engine3D::Renderable* part(core::Entity& entity)
    {
        const std::string name = "pick" + std::to_string(entity.subEntities().size());
        core::SubEntity* subEntity = entity.createSubEntity(name);
        auto* renderable = new engine3D::Renderable(name);
        subEntity->addRenderable(renderable);
        return renderable;
    }
    static core::ElementEntity* entityOf(const arch::Element* element)
    {
        return element ? static_cast<core::ElementEntity*>(element->getEntity()) : nullptr;
    }
    engine3D::Renderable* partOf(const arch::Element* element) { return part(*entityOf(element)); }

    // A 1 x 1 x 1 object standing on the ground at the point, by default of
    // a type the catalogue does not know.
    arch::Object* object(const V2& at, const char* typeName = "nowhere-in-the-catalogue")
    {
        application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
        snapshot.transform =
            math::Transform3(V3(at.x, at.y, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
        arch::Object* made = storey().createObject(snapshot);
        made->setConstraints2({arch::ObjectConstraint2(nullptr, "Ground", snapshot.transform)});
        application().endCommandGroup();
        frame();
        return made;
    }
    // The storey's background plan, 8 x 6, centred on the point.
    arch::Plan* plan(const V2& at)
    {
        application().beginCommandGroup("plan", false);
        arch::PlanSnapshot snapshot;
        snapshot.id = site().architecture()->newId();
        snapshot.echelle = V2(16.0f, 12.0f);
        snapshot.transform =
            math::Transform3(V3(at.x, at.y, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
        arch::Plan* made = site().currentStoreyNode()->createPlan(snapshot, true);
        application().endCommandGroup();
        frame();
        return made;
    }

    // Rooms on closed contours drawn by one builder, so that contours
    // meeting at a corner share its control point and the walls along a
    // common side are the same chunks.
    std::vector<arch::Room*> roomsSharingCorners(const std::vector<std::vector<V2>>& contours)
    {
        application().beginCommandGroup("rooms", false);
        arch_test::PlanBuilder builder(storey());
        builder.shareControlPoints = true;
        std::vector<arch::Room*> rooms;
        for (const std::vector<V2>& points : contours)
        {
            arch_test::PlanBuilder::Line line;
            line.points = points;
            line.closed = true;
            arch::RoomSnapshot snapshot;
            snapshot.contourId = builder.draw(line)->getId();
            rooms.push_back(storey().createRoom(snapshot));
        }
        application().endCommandGroup();
        frame();
        return rooms;
    }

    std::vector<core::ElementEntity*> selected()
    {
        return selectionTool().selectionModel().elementEntitySelections();
    }
    void select(const std::vector<const arch::Element*>& elements)
    {
        core::SelectionModel& model = selectionTool().selectionModel();
        model.clearSelection();
        for (const arch::Element* element : elements)
            model.selectElement(entityOf(element), false);
        frame();
    }
    // Half a centimetre in device pixels: taps closer than this cycle.
    static double cycleDistance()
    {
        platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
        return platform->devicePixelRatio() * platform->dpi() * 0.19685039;
    }
    int linesWith(int32_t level, const std::string& text)
    {
        int count = 0;
        for (const std::string& line : environment().logged(level))
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // A drag in pan-sized steps from the pixel to the other, one frame each.
    void dragFromTo(const Pixel& from, const Pixel& to, const std::function<void(int)>& during = {})
    {
        press(from.x, from.y);
        frame();
        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
        {
            const int lead = i == 1 ? leadIn() : 0;
            move(from.x + (to.x - from.x) * i / steps + lead, from.y + (to.y - from.y) * i / steps);
            frame();
            if (during)
                during(i);
        }
        release(to.x, to.y);
        frame();
    }
    using StructureScene::press;
    using EngineHarness::press;

    picktest::RecordingPickScene picks;

private:
    engine3D::IPickScene* mPreviousPicks = nullptr;
};

class SelectionToolTaps : public ::testing::Test
{
protected:
    SelectionScene scene;
};
class SelectionToolDrags : public ::testing::Test
{
protected:
    SelectionScene scene;
};
// Each deletion case builds its own scene.
class SelectionToolDeletion : public ::testing::Test
{
};

// Taps at one spot walk down the overlapping objects, clear the selection
// after the last, then start again; a tap farther than half a centimetre
// starts again at the top.
TEST_F(SelectionToolTaps, TapsCycleThroughOverlappingObjects)
{
    arch::Object* top = scene.object(V2(0.0f, 0.0f));
    arch::Object* middle = scene.object(V2(0.1f, 0.0f));
    arch::Object* bottom = scene.object(V2(0.2f, 0.0f));
    scene.picks.hits = {{scene.partOf(top), V3()}, {scene.partOf(middle), V3()}, {scene.partOf(bottom), V3()}};
    const int far = static_cast<int>(std::ceil(SelectionScene::cycleDistance() * 1.2));

    struct
    {
        Pixel at;
        const arch::Element* expected;
    } const steps[] = {
        {{500, 400}, top},   {{501, 400}, middle},   {{500, 401}, bottom}, {{500, 400}, nullptr},
        {{500, 400}, top},   {{500, 400}, middle},   {{500 + far, 400}, top},
    };
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(index++);
        scene.tap(step.at.x, step.at.y);
        const std::vector<core::ElementEntity*> selected = scene.selected();
        if (!step.expected)
        {
            EXPECT_TRUE(selected.empty());
            continue;
        }
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected.front()->element(), step.expected);
    }
}

// Taps that leave the selection as it is: one while a pan holds an entity,
// one on a dimension label (which gets the tap itself).
TEST_F(SelectionToolTaps, TapsThatDoNotSelect)
{
    arch::Object* chair = scene.object(V2(0.0f, 0.0f));
    arch::Object* table = scene.object(V2(2.0f, 0.0f));
    scene.select({chair});

    // Held by a drag under way: the tap is consumed.
    scene.picks.hits = {{scene.partOf(table), V3()}};
    scene.press(core::Entity::eKindMoveGrip);
    scene.tap(500, 400);
    ASSERT_EQ(scene.selected().size(), 1u);
    EXPECT_EQ(scene.selected().front()->element(), chair);
    scene.press(0);

    // A dimension label in front of the table answers the tap.
    RecordingHandle label(core::Entity::eKindDimension);
    scene.picks.hits = {{SelectionScene::part(label), V3()}, {scene.partOf(table), V3()}};
    scene.tap(500, 400);
    EXPECT_EQ(label.releasedAt.size(), 1u);
    EXPECT_FALSE(label.releasedWithEvent.empty() || label.releasedWithEvent.front());
    ASSERT_EQ(scene.selected().size(), 1u);
    EXPECT_EQ(scene.selected().front()->element(), chair);
    scene.picks.hits.clear();
}

// Walking through the rooms in the 3D view, a tap on a wall selects nothing
// and clears the selection; objects can still be picked out.
TEST_F(SelectionToolTaps, FirstPersonViewPicksOnlyObjects)
{
    scene.draw({{-4, 2}, {4, 2}});
    arch::Wall* wall = scene.storey().wallBetween(scene.at(-4, 2), scene.at(4, 2), 0.0f);
    ASSERT_NE(wall, nullptr);
    arch::Object* chair = scene.object(V2(0.0f, 0.0f));
    engine3D::Renderable* wallPart = scene.partOf(wall);
    engine3D::Renderable* chairPart = scene.partOf(chair);
    scene.setMode(core::eEditionModeState3D);
    scene.cameraManager().cameraState.set(core::CameraState3D);
    scene.cameraManager().setPerspectiveCameraState(core::FPSCamera);
    scene.frame();

    scene.picks.hits = {{chairPart, V3()}};
    scene.tap(500, 400);
    ASSERT_EQ(scene.selected().size(), 1u);
    EXPECT_EQ(scene.selected().front()->element(), chair);

    scene.picks.hits = {{wallPart, V3()}};
    scene.tap(300, 200);
    EXPECT_TRUE(scene.selected().empty());
    scene.picks.hits.clear();
}

// With the multi-selection setting on, taps add and remove elements; walls,
// rooms and plans are not added, empty space and model-less objects keep the
// selection. Changing the setting, even to its current value, clears.
TEST_F(SelectionToolTaps, MultiSelection)
{
    arch::Wire* first = scene.wire(V3(0.0f, 0.0f, 1.0f), V3(2.0f, 0.0f, 1.0f));
    arch::Wire* second = scene.wire(V3(0.0f, 1.0f, 1.0f), V3(2.0f, 1.0f, 1.0f));
    arch::Object* modelless = scene.object(V2(4.0f, 4.0f));
    arch::Room* room = scene.drawRoom({{5, 5}, {8, 5}, {8, 8}, {5, 8}});
    arch::Wall* wall = scene.storey().wallBetween(scene.at(5, 5), scene.at(8, 5), 0.0f);
    ASSERT_NE(wall, nullptr);

    engine3D::Renderable* firstPart = scene.partOf(first);
    engine3D::Renderable* secondPart = scene.partOf(second);
    engine3D::Renderable* objectPart = scene.partOf(modelless);
    engine3D::Renderable* roomPart = scene.partOf(room);
    engine3D::Renderable* wallPart = scene.partOf(wall);
    engine3D::Renderable* planPart = scene.partOf(scene.plan(V2(20.0f, 20.0f)));

    scene.selectionTool().setMultiSelection(true);
    scene.select({first});
    struct
    {
        const char* name;
        std::vector<engine3D::Renderable*> hits;
        std::vector<const arch::Element*> expected;
    } const cases[] = {
        {"another element is added", {secondPart}, {first, second}},
        {"a selected element is removed", {firstPart}, {second}},
        {"a wall is not added", {wallPart}, {second}},
        {"a room is not added", {roomPart}, {second}},
        {"a plan is not added", {planPart}, {second}},
        {"empty space keeps the selection", {}, {second}},
        {"an object without its model is passed over", {objectPart}, {second}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.picks.hits.clear();
        for (engine3D::Renderable* hit : c.hits)
            scene.picks.hits.push_back({hit, V3()});
        scene.tap(500, 400);
        std::vector<const arch::Element*> got;
        for (core::ElementEntity* entity : scene.selected())
            got.push_back(entity->element());
        EXPECT_EQ(got, c.expected);
    }

    // Control held in the view counts as the setting while it is held.
    scene.selectionTool().setMultiSelection(false);
    scene.select({first});
    scene.layer().keyPressed(0x1000021, 0, 0, false);
    EXPECT_TRUE(scene.selectionTool().isMultiSelectionActive());
    scene.picks.hits = {{secondPart, V3()}};
    scene.tap(500, 400);
    EXPECT_EQ(scene.selected().size(), 2u);
    scene.layer().keyReleased(0x1000021, 0, 0, false);
    EXPECT_FALSE(scene.selectionTool().isMultiSelectionActive());

    scene.selectionTool().setMultiSelection(true);
    EXPECT_TRUE(scene.selected().empty());
    scene.select({first});
    scene.selectionTool().setMultiSelection(false);
    EXPECT_TRUE(scene.selected().empty());
    EXPECT_FALSE(scene.selectionTool().isMultiSelectionActive());
    scene.picks.hits.clear();
}

// A held handle gets the press, each step and the end; the points it gets
// stay on the site; its change is one undo step when it answers true at the
// end and none when it answers false; a tool switch mid-drag cancels.
TEST_F(SelectionToolDrags, HeldHandleDrivesTheDrag)
{
    arch::Room* room = scene.drawRoom({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    struct
    {
        const char* name;
        bool answer;
        bool switchTool;
        int undoSteps;
    } const cases[] = {
        {"kept", true, false, 1},
        {"declined at the end", false, false, 0},
        {"cut short by a tool switch", true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHandle handle(core::Entity::eKindElement);
        handle.setHighlighted(true);
        handle.room = room;
        handle.answer = c.answer;
        scene.picks.hits = {{SelectionScene::part(handle), V3(1.0f, 1.0f, 0.0f)}};
        const bool terrainBefore = room->isTerrain();
        const int undoBefore = scene.undoStack().count();

        // Far beyond the site on the left: the points stop at x = -50.
        scene.dragFromTo(Pixel(500, 400), Pixel(-200000, 400), [&](int step) {
            if (step == 3 && c.switchTool)
                scene.selectionTool().finish();
        });
        ASSERT_EQ(handle.pressedAt.size(), 1u);
        ASSERT_FALSE(handle.draggedAt.empty());
        EXPECT_FLOAT_EQ(handle.draggedAt.back().x, -50.0f);
        ASSERT_EQ(handle.releasedAt.size(), 1u);
        EXPECT_EQ(scene.undoStack().count() - undoBefore, c.undoSteps);
        EXPECT_EQ(room->isTerrain() != terrainBefore, c.undoSteps == 1);
        EXPECT_EQ(scene.selectionTool().pressedEntity(), nullptr);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        scene.picks.hits.clear();
        scene.frame();
    }
}

// The drag runs on the level plane through the pressed point: a handle
// pressed at any height gets each step and the end where the pointer's ray
// meets that plane, in the plan view as in the 3D view.
TEST_F(SelectionToolDrags, DragPlaneIsLevelWithThePressedPoint)
{
    struct
    {
        const char* name;
        core::EEditionModeState mode;
        float height;
    } const cases[] = {
        {"on the ground", core::eEditionModeState2D, 0.0f},
        {"on a table top", core::eEditionModeState2D, 0.9f},
        {"in the basement", core::eEditionModeState2D, -2.6f},
        {"on a table top in 3D", core::eEditionModeState3D, 0.9f},
        {"on an upper floor in 3D", core::eEditionModeState3D, 5.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.setMode(c.mode);
        RecordingHandle handle(core::Entity::eKindElement);
        handle.setHighlighted(true);
        const V3 pressed(1.0f, 1.0f, c.height);
        scene.picks.hits = {{SelectionScene::part(handle), pressed}};
        const Pixel to(560, 430);
        scene.dragFromTo(Pixel(500, 400), to);
        scene.picks.hits.clear();

        V3 expected;
        scene.sceneManager().projectScreenPoint(expected, to, math::Plane(V3(0.0f, 0.0f, 1.0f), -c.height));
        ASSERT_EQ(handle.pressedAt.size(), 1u);
        EXPECT_EQ(handle.pressedAt.front(), pressed);
        ASSERT_FALSE(handle.draggedAt.empty());
        for (const V3& point : handle.draggedAt)
            EXPECT_NEAR(point.z, c.height, 1e-4f);
        ASSERT_EQ(handle.releasedAt.size(), 1u);
        for (const V3& point : {handle.draggedAt.back(), handle.releasedAt.front()})
        {
            EXPECT_NEAR(point.x, expected.x, 1e-4f);
            EXPECT_NEAR(point.y, expected.y, 1e-4f);
            EXPECT_NEAR(point.z, c.height, 1e-4f);
        }
        scene.frame();
    }
    scene.setMode(core::eEditionModeState2D);
}

// A pan on a control point of the selected wall moves that point through the
// structure tool, and with it every wall it ends: one undo step, which undo
// takes back.
TEST_F(SelectionToolDrags, PanOnASelectedWallsControlPointMovesIt)
{
    struct
    {
        const char* name;
        V2 held;
        int wallsEnding;
    } const cases[] = {
        {"the wall's free end", {-4.0f, 0.0f}, 1},
        {"the corner it shares with the next wall", {4.0f, 0.0f}, 2},
    };
    scene.draw({{-4, 0}, {4, 0}, {4, 3}});
    arch::Wall* wall = scene.storey().wallBetween(scene.at(-4, 0), scene.at(4, 0), 0.0f);
    ASSERT_NE(wall, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        arch::ControlPoint* held = scene.at(c.held.x, c.held.y);
        ASSERT_NE(held, nullptr);
        scene.select({wall});
        scene.picks.hits = {{scene.partOf(held), V3(c.held.x, c.held.y, 0.0f)}};
        const int undoBefore = scene.undoStack().index();
        const Pixel from = scene.pixelOf(c.held);
        const Pixel to(from.x + 30, from.y - 50);
        const V2 shift = scene.shift(from, to);
        scene.dragFromTo(from, to);
        scene.picks.hits.clear();

        EXPECT_EQ(scene.undoStack().index(), undoBefore + 1);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.at(c.held.x, c.held.y), nullptr);
        EXPECT_NEAR(held->position().x, c.held.x + shift.x, 0.05f);
        EXPECT_NEAR(held->position().y, c.held.y + shift.y, 0.05f);
        // Every wall ending at the point followed it.
        int wallsEnding = 0;
        for (const arch::Wall* each : scene.storey().walls())
            wallsEnding += each->getControlPoint(0) == held || each->getControlPoint(1) == held ? 1 : 0;
        EXPECT_EQ(wallsEnding, c.wallsEnding);
        for (const V2& other : {V2(-4, 0), V2(4, 0), V2(4, 3)})
            EXPECT_TRUE(other == c.held || scene.at(other.x, other.y) != nullptr) << other.x << ", " << other.y;

        scene.application().undo();
        scene.frame();
        EXPECT_EQ(scene.at(c.held.x, c.held.y), held);
    }
}

// A pan on an object that is neither selected nor highlighted is not the
// tool's: the camera pans and the object stays.
TEST_F(SelectionToolDrags, PanOnAnUnselectedObjectMovesTheCamera)
{
    arch::Object* chair = scene.object(V2(0.0f, 0.0f));
    scene.picks.hits = {{scene.partOf(chair), V3()}};
    const V3 before = chair->transform().position;
    const V3 groundBefore = scene.groundPoint(500, 400);
    const int undoBefore = scene.undoStack().count();
    scene.dragFromTo(Pixel(500, 400), Pixel(700, 400));
    EXPECT_EQ(chair->transform().position, before);
    EXPECT_EQ(scene.undoStack().count(), undoBefore);
    EXPECT_GT(scene.groundPoint(500, 400).distance(groundBefore), 0.5f);
    scene.picks.hits.clear();
}

// A pan on a selected object is the object's drag: it is held from the
// press to the end, the end closes the drag's group as one undo step, and
// nothing of the drag is left open.
TEST_F(SelectionToolDrags, PanOnASelectedObjectDragsIt)
{
    arch::Object* chair = scene.object(V2(0.0f, 0.0f));
    scene.select({chair});
    auto* entity = static_cast<core::ObjectEntity*>(SelectionScene::entityOf(chair));
    scene.picks.hits = {{scene.partOf(chair), V3(0.0f, 0.0f, 0.5f)}};
    const int undoBefore = scene.undoStack().count();
    const Pixel from = scene.pixelOf(V2(0.0f, 0.0f));
    int heldSteps = 0;
    scene.dragFromTo(from, Pixel(from.x + 100, from.y), [&](int) {
        heldSteps += entity->isBeingDragged() && scene.selectionTool().pressedEntity() == entity ? 1 : 0;
    });
    scene.picks.hits.clear();

    EXPECT_EQ(heldSteps, 6);
    EXPECT_FALSE(entity->isBeingDragged());
    EXPECT_EQ(scene.undoStack().count(), undoBefore + 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.selectionTool().pressedEntity(), nullptr);
}

// A pan on one of the selected objects moves every selected object and the
// selected background plan with the pointer, whatever the order they were
// selected in; the whole drag is one undo step, which undo takes back.
TEST_F(SelectionToolDrags, ObjectDragMovesTheSelectedObjectsAndPlan)
{
    // The objects stand against a wall, which holds them as they slide
    // along it.
    scene.draw({{-10, 0}, {10, 0}});
    arch::Object* chair = scene.object(V2(0.0f, -0.6f));
    arch::Object* table = scene.object(V2(3.0f, -0.6f));
    arch::Plan* plan = scene.plan(V2(1.0f, 1.0f));
    ASSERT_TRUE(chair && table && plan);
    struct
    {
        const char* name;
        std::vector<const arch::Element*> selection;
    } const cases[] = {
        {"one object", {chair}},
        {"two objects", {chair, table}},
        {"object, then plan", {chair, plan}},
        {"plan, then object", {plan, chair}},
        {"plan and two objects", {plan, table, chair}},
    };
    engine3D::Renderable* chairPart = scene.partOf(chair);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.select(c.selection);
        ASSERT_EQ(scene.selected().size(), c.selection.size());
        const auto isMoved = [&c](const arch::Element* element) {
            return std::find(c.selection.begin(), c.selection.end(), element) != c.selection.end();
        };
        const V3 chairBefore = chair->transform().position;
        const V3 tableBefore = table->transform().position;
        const V3 planBefore = plan->transform().position;
        const int undoBefore = scene.undoStack().index();

        scene.picks.hits = {{chairPart, chairBefore}};
        const Pixel from = scene.pixelOf(V2(chairBefore.x, chairBefore.y));
        const Pixel to(from.x + 60, from.y);
        const V2 shift = scene.shift(from, to);
        scene.dragFromTo(from, to);
        scene.picks.hits.clear();

        const auto expectShifted = [&shift](const V3& before, const V3& after) {
            EXPECT_NEAR(after.x - before.x, shift.x, 0.05f);
            EXPECT_NEAR(after.y - before.y, shift.y, 0.05f);
            EXPECT_NEAR(after.z, before.z, 1e-4f);
        };
        expectShifted(chairBefore, chair->transform().position);
        if (isMoved(table))
            expectShifted(tableBefore, table->transform().position);
        else
            EXPECT_EQ(table->transform().position, tableBefore);
        if (isMoved(plan))
            expectShifted(planBefore, plan->transform().position);
        else
            EXPECT_EQ(plan->transform().position, planBefore);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.selectionTool().pressedEntity(), nullptr);
        ASSERT_EQ(scene.undoStack().index(), undoBefore + 1);

        scene.application().undo();
        scene.frame();
        EXPECT_LT(chair->transform().position.distance(chairBefore), 1e-4f);
        EXPECT_LT(table->transform().position.distance(tableBefore), 1e-4f);
        EXPECT_LT(plan->transform().position.distance(planBefore), 1e-4f);
    }

    // A tool switch in the middle takes the whole drag back and leaves no
    // group open, though every moved entity opened one of its own.
    scene.select({plan, chair, table});
    const V3 chairBefore = chair->transform().position;
    const V3 planBefore = plan->transform().position;
    const int undoBefore = scene.undoStack().index();
    scene.picks.hits = {{chairPart, chairBefore}};
    const Pixel from = scene.pixelOf(V2(chairBefore.x, chairBefore.y));
    scene.dragFromTo(from, Pixel(from.x + 60, from.y), [&](int step) {
        if (step == 4)
            scene.selectionTool().finish();
    });
    scene.picks.hits.clear();
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.undoStack().index(), undoBefore);
    EXPECT_LT(chair->transform().position.distance(chairBefore), 1e-4f);
    EXPECT_LT(plan->transform().position.distance(planBefore), 1e-4f);
    EXPECT_FALSE(SelectionScene::entityOf(chair)->asObjectEntity()->isBeingDragged());
}

// An object selected while a drag is under way was not pressed by it: the
// drag's steps leave its attachments and its place alone.
TEST_F(SelectionToolDrags, ObjectSelectedMidDragKeepsItsAttachments)
{
    scene.draw({{-10, 0}, {10, 0}});
    arch::Object* chair = scene.object(V2(0.0f, -0.6f));
    arch::Object* lamp = scene.object(V2(5.0f, -3.0f));
    scene.select({chair});
    const std::vector<arch::ObjectConstraint2> lampRecords = lamp->constraints2();
    ASSERT_FALSE(lampRecords.empty());
    const V3 lampBefore = lamp->transform().position;
    const V3 chairBefore = chair->transform().position;
    scene.picks.hits = {{scene.partOf(chair), chairBefore}};
    const Pixel from = scene.pixelOf(V2(chairBefore.x, chairBefore.y));
    const Pixel to(from.x + 60, from.y);
    scene.dragFromTo(from, to, [&](int step) {
        if (step == 2)
            scene.selectionTool().selectionModel().selectElement(SelectionScene::entityOf(lamp), false);
    });
    scene.picks.hits.clear();

    EXPECT_NEAR(chair->transform().position.x - chairBefore.x, scene.shift(from, to).x, 0.05f);
    EXPECT_TRUE(lamp->constraints2() == lampRecords);
    EXPECT_LT(lamp->transform().position.distance(lampBefore), 1e-4f);
    EXPECT_FALSE(scene.application().hasCommandGroup());
}

// A pan on a selected wall's tab moves the wall through the structure tool:
// one undo step, which undo takes back.
TEST_F(SelectionToolDrags, WallTabMovesTheWall)
{
    scene.draw({{-4, 0}, {4, 0}});
    arch::Wall* wall = scene.storey().wallBetween(scene.at(-4, 0), scene.at(4, 0), 0.0f);
    ASSERT_NE(wall, nullptr);
    scene.select({wall});
    core::TranslateGripWall& tab = scene.sceneManager().wallGrips().grip(0);
    scene.picks.hits = {{SelectionScene::part(tab), V3(0.0f, 0.0f, 0.0f)}};
    const int undoBefore = scene.undoStack().count();
    const Pixel from = scene.pixelOf(V2(0.0f, 0.0f));
    scene.dragFromTo(from, Pixel(from.x, from.y - 40));
    scene.picks.hits.clear();

    EXPECT_EQ(scene.undoStack().count(), undoBefore + 1);
    EXPECT_EQ(scene.at(-4, 0), nullptr);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    scene.application().undo();
    scene.frame();
    EXPECT_NE(scene.at(-4, 0), nullptr);
    EXPECT_NE(scene.at(4, 0), nullptr);
}

// A pan on the selected room's move grip moves the whole room through the
// structure tool: every corner by the pointer's displacement, one undo step.
TEST_F(SelectionToolDrags, RoomMoveGripMovesTheRoom)
{
    arch::Room* room = scene.drawRoom({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    ASSERT_NE(room, nullptr);
    scene.select({room});
    core::TranslateGrip& grip = scene.sceneManager().roomGrips().grip();
    scene.picks.hits = {{SelectionScene::part(grip), V3(2.0f, 1.5f, 0.0f)}};
    std::vector<V3> before;
    for (const arch::ControlPoint* point : SelectionScene::controlPointsOf(*room->contour()))
        before.push_back(point->position());
    const int undoBefore = scene.undoStack().index();
    const Pixel from = scene.pixelOf(V2(2.0f, 1.5f));
    const Pixel to(from.x + 40, from.y);
    const V2 shift = scene.shift(from, to);
    scene.dragFromTo(from, to);
    scene.picks.hits.clear();

    EXPECT_EQ(scene.undoStack().index(), undoBefore + 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    ASSERT_EQ(scene.storey().rooms().size(), 1u);
    const std::vector<arch::ControlPoint*> after = SelectionScene::controlPointsOf(*room->contour());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_NEAR(after[i]->position().x - before[i].x, shift.x, 0.1f);
        EXPECT_NEAR(after[i]->position().y, before[i].y, 1e-3f);
    }

    scene.application().undo();
    scene.frame();
    for (const V3& corner : before)
        EXPECT_NE(scene.at(corner.x, corner.y), nullptr);
}

// The held entity goes in the middle of the drag; the end of the pan then
// touches nothing of it.
TEST_F(SelectionToolDrags, HeldElementRemovedMidDrag)
{
    arch::Wire* wire = scene.wire(V3(0.0f, 0.0f, 1.0f), V3(2.0f, 0.0f, 1.0f));
    core::ElementEntity* entity = SelectionScene::entityOf(wire);
    entity->setHighlighted(true);
    scene.picks.hits = {{scene.partOf(wire), V3(1.0f, 0.0f, 1.0f)}};
    scene.dragFromTo(Pixel(500, 400), Pixel(600, 400), [&](int step) {
        if (step != 2)
            return;
        scene.picks.hits.clear();
        scene.application().beginCommandGroup("gone", false);
        scene.storey().destroyWire(wire);
        scene.application().endCommandGroup();
        scene.frame();
    });
    EXPECT_EQ(scene.selectionTool().pressedEntity(), nullptr);
    EXPECT_FALSE(scene.application().hasCommandGroup());
}

// The rotate gesture turns each of two selected objects by the gesture's
// angle, once; its end leaves one undo step.
TEST_F(SelectionToolDrags, RotateGestureTurnsEachObjectOnce)
{
    arch::Object* left = scene.object(V2(-1.0f, 0.0f));
    arch::Object* right = scene.object(V2(1.0f, 0.0f));
    scene.select({left, right});
    const int undoBefore = scene.undoStack().count();
    const math::Quaternion leftBefore = left->transform().rotation;

    for (int i = 0; i < 3; ++i)
    {
        scene.layer().gestureRotate(0, 0, 500, 400, 0, 10);
        scene.frame();
    }
    // 30 degrees clockwise seen from above, whatever the number of objects.
    const auto turnOf = [](const math::Quaternion& q) {
        return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w)));
    };
    EXPECT_NEAR(turnOf(left->transform().rotation * leftBefore.inverse()), 30.0f * 3.14159265f / 180.0f, 1e-3f);
    EXPECT_NEAR(turnOf(right->transform().rotation), 30.0f * 3.14159265f / 180.0f, 1e-3f);
    EXPECT_TRUE(scene.application().hasCommandGroup());

    // The end closes the gesture's group: one step, nothing open.
    scene.layer().gestureRotateEnded(0, 0, 500, 400, 0, 0);
    scene.frame();
    EXPECT_EQ(scene.undoStack().count(), undoBefore + 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());
}

// Deleting a wall of a room opens the room's contour, so the room goes with
// it; the wall's door goes too and the object standing in front of it stays.
// One undo brings everything back.
TEST_F(SelectionToolDeletion, WallOfARoom)
{
    SelectionScene scene;
    arch::Room* room = scene.drawRoom({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    ASSERT_NE(room, nullptr);
    arch::Wall* wall = scene.storey().wallBetween(scene.at(0, 0), scene.at(4, 0), 0.0f);
    ASSERT_NE(wall, nullptr);
    const size_t wallsBefore = scene.storey().walls().size();
    const int undoBefore = scene.undoStack().count();

    scene.select({wall});
    scene.selectionTool().destroySelection();
    scene.frame();

    EXPECT_TRUE(scene.storey().rooms().empty());
    EXPECT_LT(scene.storey().walls().size(), wallsBefore);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Free_wall_Delete\""), 1);
    EXPECT_TRUE(scene.selected().empty());
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.undoStack().count(), undoBefore + 1);

    scene.application().undo();
    scene.frame();
    EXPECT_EQ(scene.storey().rooms().size(), 1u);
    EXPECT_EQ(scene.storey().walls().size(), wallsBefore);
}

// Deleting a wall of a furnished room opens its ring, which takes the room
// and the floor the armchair stood on: the armchair stays where it stood,
// attached again to nothing that is gone, and one undo brings back the room
// with the armchair on its floor.
TEST_F(SelectionToolDeletion, WallOfAFurnishedRoom)
{
    SelectionScene scene;
    arch::Room* room = scene.drawRoom({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_NE(room, nullptr);
    const arch::Id roomId = room->getId();
    scene.application().beginCommandGroup("armchair", false);
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "nowhere-in-the-catalogue";
    snapshot.constraintType = arch::ConstraintTypeWallCollision;
    snapshot.localBox = math::AABB3(V3(-0.4f, -0.4f, 0.0f), V3(0.4f, 0.4f, 0.9f));
    snapshot.transform = math::Transform3(V3(2.0f, 2.0f, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
    arch::Object* armchair = scene.storey().createObject(snapshot);
    ASSERT_NE(armchair, nullptr);
    arch::ObjectConstraint2 onFloor(room, "floor", math::Transform3());
    onFloor.setWorldTransform(snapshot.localBox, snapshot.transform);
    armchair->setConstraints2({onFloor});
    scene.application().endCommandGroup();
    scene.frame();
    const arch::Id armchairId = armchair->getId();
    const V3 stood = armchair->transform().position;
    arch::Wall* wall = scene.storey().wallBetween(scene.at(0, 0), scene.at(4, 0), 0.0f);
    ASSERT_NE(wall, nullptr);

    scene.select({wall});
    scene.selectionTool().destroySelection();
    scene.frame();

    EXPECT_TRUE(scene.storey().rooms().empty());
    EXPECT_FALSE(scene.application().hasCommandGroup());
    const arch::Object* after = scene.storey().object(armchairId);
    ASSERT_NE(after, nullptr);
    for (const arch::ObjectConstraint2& record : after->constraints2())
        EXPECT_TRUE(!record.element || scene.storey().contains(record.element)) << record.surfaceId;
    EXPECT_LT(after->transform().position.distance(stood), 1e-3f);

    scene.application().undo();
    scene.frame();
    ASSERT_NE(scene.storey().room(roomId), nullptr);
    after = scene.storey().object(armchairId);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->constraints2().size(), 1u);
    EXPECT_EQ(after->constraints2().front().element, scene.storey().room(roomId));
    EXPECT_EQ(after->constraints2().front().surfaceId, "floor");
}

// Deleting the wall two rooms share: rooms of one kind become one room over
// both floors, keeping the floor and ceiling materials they had in common;
// a room and a terrain stay apart, and both go with their shared wall. One
// undo brings the two rooms back as they were.
TEST_F(SelectionToolDeletion, WallBetweenTwoRooms)
{
    struct
    {
        const char* name;
        const char* eastFloor;
        bool eastTerrain;
        size_t roomsAfter;
        const char* floorAfter;
    } const cases[] = {
        {"same floor, both rooms", "oak", false, 1u, "oak"},
        {"different floors", "tiles", false, 1u, ""},
        {"a room beside a terrain", "oak", true, 0u, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SelectionScene scene;
        const std::vector<arch::Room*> rooms =
            scene.roomsSharingCorners({{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, {{4, 0}, {8, 0}, {8, 3}, {4, 3}}});
        arch::Room* west = rooms[0];
        arch::Room* east = rooms[1];
        ASSERT_TRUE(west && east);
        scene.application().beginCommandGroup("materials", false);
        west->setFloorMaterial("oak", false);
        west->setCeilingMaterial("plaster", false);
        east->setFloorMaterial(c.eastFloor, false);
        east->setCeilingMaterial("plaster", false);
        east->setIsTerrain(c.eastTerrain, false);
        scene.application().endCommandGroup();
        scene.frame();
        arch::Wall* shared = scene.storey().wallBetween(scene.at(4, 0), scene.at(4, 3), 0.0f);
        ASSERT_NE(shared, nullptr);
        ASSERT_TRUE(shared->hasTwoRooms());
        const float bothAreas = west->getIndoorAreaSize() + east->getIndoorAreaSize();
        const int undoBefore = scene.undoStack().count();

        scene.select({shared});
        scene.selectionTool().destroySelection();
        scene.frame();

        EXPECT_EQ(scene.storey().wallBetween(scene.at(4, 0), scene.at(4, 3), 0.0f), nullptr);
        ASSERT_EQ(scene.storey().rooms().size(), c.roomsAfter);
        if (c.roomsAfter == 1u)
        {
            const arch::Room* merged = scene.storey().rooms().front();
            EXPECT_EQ(merged->floorMaterial(), c.floorAfter);
            EXPECT_EQ(merged->ceilingMaterial(), "plaster");
            EXPECT_FALSE(merged->isTerrain());
            // The merged room covers both floors and the wall's place.
            EXPECT_GT(merged->getIndoorAreaSize(), bothAreas);
        }
        EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Free_wall_Delete\""), 1);
        EXPECT_EQ(scene.undoStack().count(), undoBefore + 1);
        EXPECT_FALSE(scene.application().hasCommandGroup());

        scene.application().undo();
        scene.frame();
        ASSERT_EQ(scene.storey().rooms().size(), 2u);
        std::vector<std::string> floors;
        for (const arch::Room* room : scene.storey().rooms())
            floors.push_back(room->floorMaterial());
        std::sort(floors.begin(), floors.end());
        std::vector<std::string> expected{"oak", c.eastFloor};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(floors, expected);
        EXPECT_NE(scene.storey().wallBetween(scene.at(4, 0), scene.at(4, 3), 0.0f), nullptr);
    }
}

// Deleting a wall takes the door hung on it (a wall object) with it; an
// object of another kind standing at the wall stays and finds its place
// again. One undo brings back both and the wall.
TEST_F(SelectionToolDeletion, ObjectsOnTheWall)
{
    SelectionScene scene;
    scene.draw({{-4, 0}, {4, 0}});
    arch::Wall* wall = scene.storey().wallBetween(scene.at(-4, 0), scene.at(4, 0), 0.0f);
    ASSERT_NE(wall, nullptr);
    std::vector<arch::Node*> nodes;
    wall->getStructureNodes(nodes);
    ASSERT_FALSE(nodes.empty());
    arch::Node* start = nodes.front();
    // An object of the type hung on the wall's segment from its start node.
    const auto hung = [&](arch::EConstraintType type, float x) {
        scene.application().beginCommandGroup("hung", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "nowhere-in-the-catalogue";
        snapshot.constraintType = type;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.1f, 0.0f), V3(0.5f, 0.1f, 1.0f));
        snapshot.transform = math::Transform3(V3(x, -0.2f, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
        arch::Object* object = scene.storey().createObject(snapshot);
        object->setConstraints2({arch::ObjectConstraint2(start, "side", snapshot.transform)});
        arch::ObjectConstraint constraint;
        constraint.nodeList = start->nodeList();
        constraint.prevNode = start;
        object->setConstraint(constraint);
        scene.application().endCommandGroup();
        scene.frame();
        return object->getId();
    };
    const arch::Id door = hung(arch::ConstraintTypeWall, -2.0f);
    const arch::Id shelf = hung(arch::ConstraintTypeWallCollision, 2.0f);
    ASSERT_EQ(wall->getConstrainedObjects().size(), 2u);
    const int undoBefore = scene.undoStack().index();

    scene.select({wall});
    scene.selectionTool().destroySelection();
    scene.frame();

    EXPECT_EQ(scene.storey().wallBetween(scene.at(-4, 0), scene.at(4, 0), 0.0f), nullptr);
    EXPECT_EQ(scene.storey().object(door), nullptr);
    const arch::Object* standing = scene.storey().object(shelf);
    ASSERT_NE(standing, nullptr);
    // Attached again, to nothing of the deleted wall.
    for (const arch::ObjectConstraint2& record : standing->constraints2())
        EXPECT_EQ(std::find(nodes.begin(), nodes.end(), record.element), nodes.end()) << record.surfaceId;
    EXPECT_NEAR(standing->transform().position.x, 2.0f, 1e-3f);
    EXPECT_EQ(scene.undoStack().index(), undoBefore + 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());

    scene.application().undo();
    scene.frame();
    EXPECT_NE(scene.storey().object(door), nullptr);
    EXPECT_NE(scene.storey().object(shelf), nullptr);
    EXPECT_NE(scene.storey().wallBetween(scene.at(-4, 0), scene.at(4, 0), 0.0f), nullptr);
}

// Two walls in line, (-4,0)-(0,0) and on to (4,0); a 0.9 m door across
// their joint with its centre 0.2 m inside the first, held first by it and
// by the second too. Deleting the second wall leaves the door in the first,
// moved back along it until it no longer reaches past the end left free.
// One undo brings back the wall and the door where it stood.
TEST_F(SelectionToolDeletion, ADoorAcrossAJointStaysInTheWallItsCentreStandsIn)
{
    SelectionScene scene;
    scene.draw({{-4, 0}, {0, 0}, {4, 0}});
    arch::Wall* second = scene.storey().wallBetween(scene.at(0, 0), scene.at(4, 0), 0.0f);
    ASSERT_NE(second, nullptr);
    arch::Node* first = nullptr;
    arch::Node* joint = nullptr;
    for (arch::Node* node : scene.storey().nodes())
    {
        if (node->position() == math::Vector2<float>(-4, 0))
            first = node;
        if (node->position() == math::Vector2<float>(0, 0))
            joint = node;
    }
    ASSERT_TRUE(first && joint);
    scene.application().beginCommandGroup("hung", false);
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "nowhere-in-the-catalogue";
    snapshot.constraintType = arch::ConstraintTypeWall;
    snapshot.localBox = math::AABB3(V3(-0.45f, -0.1f, 0.0f), V3(0.45f, 0.1f, 2.1f));
    snapshot.transform = math::Transform3(V3(-0.2f, 0.0f, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
    arch::Object* door = scene.storey().createObject(snapshot);
    std::vector<arch::ObjectConstraint2> records;
    for (arch::Node* start : {first, joint})
    {
        arch::ObjectConstraint2 record(start, "eNodeAnchorSideLeft_center", math::Transform3());
        record.setWorldTransform(snapshot.localBox, snapshot.transform);
        records.push_back(record);
    }
    door->setConstraints2(records);
    arch::ObjectConstraint constraint;
    constraint.nodeList = first->nodeList();
    constraint.prevNode = first;
    constraint.secondaryNodeList = joint->nodeList();
    constraint.secondaryPrevNode = joint;
    door->setConstraint(constraint);
    scene.application().endCommandGroup();
    scene.frame();
    const arch::Id id = door->getId();
    const int undoBefore = scene.undoStack().index();

    scene.select({second});
    scene.selectionTool().destroySelection();
    scene.frame();

    EXPECT_EQ(scene.storey().wallBetween(scene.at(0, 0), scene.at(4, 0), 0.0f), nullptr);
    const arch::Object* kept = scene.storey().object(id);
    ASSERT_NE(kept, nullptr) << "its centre stands in the first wall";
    ASSERT_FALSE(kept->constraints2().empty());
    EXPECT_EQ(kept->constraints2().front().element, first);
    EXPECT_NEAR(kept->transform().position.x, -0.45f, 1e-3f) << "its end at the first wall's end";
    EXPECT_NEAR(kept->transform().position.y, 0.0f, 1e-3f);
    EXPECT_EQ(scene.undoStack().index(), undoBefore + 1);

    scene.application().undo();
    scene.frame();
    ASSERT_NE(scene.storey().object(id), nullptr);
    EXPECT_NEAR(scene.storey().object(id)->transform().position.x, -0.2f, 1e-3f);
    EXPECT_NE(scene.storey().wallBetween(scene.at(0, 0), scene.at(4, 0), 0.0f), nullptr);
}

// Each kind of element goes with its analytics event; an object the
// catalogue does not know goes with an INFO line instead.
TEST_F(SelectionToolDeletion, EachKindGoes)
{
    SelectionScene scene;
    arch::Object* chair = scene.object(V2(6.0f, 6.0f));
    arch::Room* room = scene.drawRoom({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    arch::Wire* wire = scene.wire(V3(10.0f, 0.0f, 1.0f), V3(12.0f, 0.0f, 1.0f));
    const arch::Id wireId = wire->getId();
    scene.select({chair, room, wire});
    scene.selectionTool().destroySelection();
    scene.frame();

    EXPECT_TRUE(scene.storey().objects().empty());
    EXPECT_TRUE(scene.storey().rooms().empty());
    EXPECT_EQ(scene.storey().wire(wireId), nullptr);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "Error - Cant find category for object 'nowhere-in-the-catalogue'"), 1);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Room_Delete\""), 1);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Object_Delete\""), 0);
    EXPECT_TRUE(scene.selected().empty());
    EXPECT_FALSE(scene.application().hasCommandGroup());
}

// A deleted object is reported by what the catalogue says it is: a joinery
// as architecture, anything else as an object.
TEST_F(SelectionToolDeletion, ObjectEventByCatalogueEntry)
{
    struct
    {
        const char* typeName;
        const char* event;
    } const cases[] = {
        {"door_01", "\"Architecture_Delete\""},
        {"sofa_01", "\"Object_Delete\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typeName);
        SelectionScene scene;
        ASSERT_NE(scene.application().databaseManager(), nullptr);
        ASSERT_NE(scene.application().databaseManager()->getObjectById(c.typeName), nullptr);
        scene.select({scene.object(V2(0.0f, 0.0f), c.typeName)});
        scene.selectionTool().destroySelection();
        scene.frame();

        EXPECT_TRUE(scene.storey().objects().empty());
        EXPECT_EQ(scene.linesWith(eLogLevelInfo, c.event), 1);
        EXPECT_EQ(scene.linesWith(eLogLevelInfo, "Error - Cant find category"), 0);
    }
}

// An element the deletion does not know (a bare node list) is logged, left
// in place and dropped from the work; the rest of the selection goes and the
// deletion ends.
TEST_F(SelectionToolDeletion, UnknownKindIsLoggedAndPassedOver)
{
    SelectionScene scene;
    arch::NodeList* list = scene.draw({{0, 0}, {3, 0}});
    arch::Object* chair = scene.object(V2(6.0f, 6.0f));
    core::NodeListEntity listEntity(list, scene.site().currentStoreyNode());
    scene.select({list, chair});
    ASSERT_EQ(scene.selected().size(), 2u);

    scene.selectionTool().destroySelection();
    scene.frame();

    EXPECT_EQ(scene.linesWith(eLogLevelError, "Can't destroy Entity of type 1"), 1);
    EXPECT_TRUE(scene.storey().objects().empty());
    EXPECT_NE(scene.storey().nodeList(list->getId()), nullptr);
    EXPECT_TRUE(scene.selected().empty());
    EXPECT_FALSE(scene.application().hasCommandGroup());
}
} // namespace selectiontooltest
