// The handles of a selected wall, room or wire on a running engine: where the
// scene manager's grip sets put them as the selection changes, how they look,
// and the drag of a wire end with what it leaves on the undo stack.
#include "EngineHarness.h"
#include "FakeThumbnailManager.h"
#include "GripHandleFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ControlPointEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Entities/WireEntity.h"
#include "Core/Scene/RoomGrips.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/Scene/TranslateGripWall.h"
#include "Core/Scene/TranslateGripWire.h"
#include "Core/Scene/WallGrips.h"
#include "Core/Scene/WireGrips.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "PlanBuilder.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace structuregripstest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// The engine with an empty site and a capture manager the test drives; walls,
// rooms and wires are added to the current storey on demand.
class GripScene : public enginetest::EngineHarness
{
public:
    GripScene()
    {
        mPreviousThumbnails = application().thumbnailManager();
        application().setThumbnailManager(&thumbnails);
    }
    ~GripScene() { application().setThumbnailManager(mPreviousThumbnails); }

    // An open or closed run of walls, 2.5 m high and 0.2 m thick, drawn in a
    // command group; its entities exist after the frame that follows.
    arch::NodeList* drawWalls(const std::vector<V2>& points, bool closed = false)
    {
        application().beginCommandGroup("GripScene::walls", false);
        arch_test::PlanBuilder builder(storey());
        builder.shareControlPoints = true;
        arch::NodeList* list = builder.draw({points, closed});
        application().endCommandGroup();
        frame();
        return list;
    }
    // The first wall drawn after the given ones.
    arch::Wall* wallAlong(const std::vector<V2>& points)
    {
        const size_t before = storey().walls().size();
        drawWalls(points, false);
        return storey().walls().size() > before ? storey().walls()[before] : nullptr;
    }
    arch::Room* roomOn(const std::vector<V2>& contour)
    {
        arch::NodeList* list = drawWalls(contour, true);
        application().beginCommandGroup("GripScene::room", false);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = list->getId();
        arch::Room* room = storey().createRoom(snapshot);
        application().endCommandGroup();
        frame();
        return room;
    }

    static core::ElementEntity* entityOf(const arch::Element* element)
    {
        return element ? static_cast<core::ElementEntity*>(element->getEntity()) : nullptr;
    }
    // Selects the elements in order (the first clears the selection), then
    // runs a frame.
    void select(const std::vector<const arch::Element*>& elements)
    {
        core::SelectionModel& model = selectionTool().selectionModel();
        model.clearSelection();
        for (const arch::Element* element : elements)
            model.selectElement(entityOf(element), false);
        frame();
    }

    core::TranslateGripWall& wallGrip(int index) { return sceneManager().wallGrips().grip(index); }
    core::TranslateGripWire& wireGrip(int index) { return sceneManager().wireGrips().grip(index); }
    core::TranslateGrip& roomGrip() { return sceneManager().roomGrips().grip(); }
    static bool drawn(const core::Entity& grip)
    {
        for (const auto& entry : grip.subEntities())
            if (entry.second->isVisible())
                return true;
        return false;
    }
    // The five handles that are drawn, as "wall0", "wall1", "room", "wire0"
    // and "wire1".
    std::vector<std::string> drawnGrips()
    {
        std::vector<std::string> names;
        for (int index : {0, 1})
            if (drawn(wallGrip(index)))
                names.push_back("wall" + std::to_string(index));
        if (drawn(roomGrip()))
            names.push_back("room");
        for (int index : {0, 1})
            if (drawn(wireGrip(index)))
                names.push_back("wire" + std::to_string(index));
        return names;
    }

    utilities::UndoStack& undoStack() { return application().commandGroupController().undoStack(); }
    // The group the selection tool opens for a pan on a handle.
    utilities::UndoCommandGroup* beginPan()
    {
        return application().beginCommandGroup("SelectionTool::panBeganOnSubEntity", false);
    }

    core_test::FakeThumbnailManager thumbnails;

private:
    core::IThumbnailManager* mPreviousThumbnails = nullptr;
};

// The vertices of the part's first renderable as (position, texture
// coordinates) pairs.
std::vector<std::pair<V3, V2>> texturedCornersOf(const core::SubEntity& part)
{
    std::vector<std::pair<V3, V2>> corners;
    const engine3D::VertexData* data = part.vertexData(0);
    if (!data || !data->getFormat().hasAttribute(engine3D::eVertexAttributeTexCoord0))
        return corners;
    const uint16_t uvOffset = data->getFormat().getAttributeOffset(engine3D::eVertexAttributeTexCoord0);
    for (uint32_t n = 0; n < data->getVertexCount(); ++n)
    {
        const uint8_t* vertex = data->getVertex(n);
        corners.emplace_back(V3(reinterpret_cast<const float*>(vertex)),
                             V2(reinterpret_cast<const float*>(vertex + uvOffset)));
    }
    return corners;
}

// The tab of each face: its quad (image mirrored on the -y side), its part
// and renderable, the overlay layer at order 7, never highlighted, a wall or
// wire handle by kind.
TEST(WallGrips, TabOfEachFace)
{
    const float h = 71.18644f;
    struct Case
    {
        int index;
        std::vector<std::pair<V3, V2>> corners;
    };
    const Case cases[] = {
        {0,
         {{V3(-60.0f, 0.0f, 0.0f), V2(0.0f, 0.0f)},
          {V3(60.0f, 0.0f, 0.0f), V2(0.0f, 1.0f)},
          {V3(60.0f, h, 0.0f), V2(1.0f, 1.0f)},
          {V3(-60.0f, h, 0.0f), V2(1.0f, 0.0f)}}},
        {1,
         {{V3(-60.0f, -h, 0.0f), V2(1.0f, 0.0f)},
          {V3(60.0f, -h, 0.0f), V2(1.0f, 1.0f)},
          {V3(60.0f, 0.0f, 0.0f), V2(0.0f, 1.0f)},
          {V3(-60.0f, 0.0f, 0.0f), V2(0.0f, 0.0f)}}},
    };
    GripScene scene;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        core::TranslateGripWall& grip = scene.wallGrip(c.index);
        EXPECT_EQ(grip.kind(), uint32_t(core::Entity::eKindTranslateGrip));
        EXPECT_EQ(grip.flags() & core::Entity::eFlagHighlighted, 0u);
        ASSERT_EQ(grip.subEntities().size(), 1u);
        const core::SubEntity& part = *grip.subEntity();
        EXPECT_EQ(part.name(), "TranslateGripWall_" + std::to_string(c.index));
        EXPECT_TRUE(part.testFlags(core::SubEntity::ePropertyPickable));
        ASSERT_EQ(part.renderableCount(), 1u);
        const engine3D::Renderable& renderable = *part.renderable(0);
        EXPECT_EQ(renderable.getName(), "TranslateGripWall");
        EXPECT_EQ(griphandletest::GripHandleScene::layerOf(renderable), 64);
        EXPECT_EQ(renderable.renderOrder, 7u);
        const std::vector<std::pair<V3, V2>> corners = texturedCornersOf(part);
        for (const auto& corner : c.corners)
        {
            bool found = false;
            for (const auto& vertex : corners)
                found = found || (vertex.first.distance(corner.first) < 1e-4f && vertex.second == corner.second);
            EXPECT_TRUE(found) << corner.first.x << " " << corner.first.y << " " << corner.second.x << " "
                               << corner.second.y;
        }
    }
}

// On the first selected wall: tab 1 on the wall's first grip node and tab 0
// on its second, each half the total thickness off the axis on its own side,
// at the grip altitude of the wall's first control point, kept at one size on
// screen; the reported height is the tab's height on screen, 0 once hidden.
TEST(WallGrips, TabsSitOnTheFacesOfTheSelectedWall)
{
    GripScene scene;
    arch::Wall* wall = scene.wallAlong({{0.0f, 0.0f}, {4.0f, 0.0f}});
    ASSERT_NE(wall, nullptr);
    auto* entity = static_cast<core::WallEntity*>(GripScene::entityOf(wall));
    scene.select({wall});

    core::ControlPointEntity* point = scene.site().getControlPointEntity(wall->getControlPoint(0));
    ASSERT_NE(point, nullptr);
    const float altitude = point->gripAltitude.get();
    const float halfThickness = wall->getThickness() * 0.5f;
    EXPECT_GT(halfThickness, 0.0f);
    struct Case
    {
        int index;
        engine3D::SceneNode* node;
        float y;
    };
    for (const Case& c : {Case{0, entity->gripNodeB(), halfThickness}, Case{1, entity->gripNodeA(), -halfThickness}})
    {
        SCOPED_TRACE(c.index);
        core::TranslateGripWall& grip = scene.wallGrip(c.index);
        EXPECT_EQ(grip.sceneNode.value(), c.node);
        EXPECT_EQ(grip.wallEntity(), entity);
        EXPECT_TRUE(GripScene::drawn(grip));
        const math::Transform3& placed = grip.subEntity()->transform.value();
        EXPECT_FLOAT_EQ(placed.position.y, c.y);
        EXPECT_FLOAT_EQ(placed.position.z, altitude);
        const V3 raised = c.node->worldTransform.get().position + V3(0.0f, 0.0f, wall->getHeight());
        const float s = scene.cameraManager().getWorldScale(raised, 0.98f);
        EXPECT_EQ(placed.scale, V3(s, s, s));
        EXPECT_FLOAT_EQ(grip.gripHeight(), 71.18644f * s);
    }
    EXPECT_FLOAT_EQ(scene.sceneManager().wallTranslateGripHeight(), scene.wallGrip(0).gripHeight());
    EXPECT_GT(scene.sceneManager().wallTranslateGripHeight(), 0.0f);

    scene.select({});
    for (int index : {0, 1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(scene.wallGrip(index).sceneNode.value(), nullptr);
        EXPECT_EQ(scene.wallGrip(index).wallEntity(), nullptr);
        EXPECT_FLOAT_EQ(scene.wallGrip(index).gripHeight(), 0.0f);
    }
    EXPECT_FLOAT_EQ(scene.sceneManager().wallTranslateGripHeight(), 0.0f);
}

// Which of the five handles the selection shows, and on what.
TEST(WallGrips, SelectionDecidesWhichHandlesShow)
{
    GripScene scene;
    arch::Wall* first = scene.wallAlong({{0.0f, 0.0f}, {4.0f, 0.0f}});
    arch::Wall* second = scene.wallAlong({{0.0f, 6.0f}, {4.0f, 6.0f}});
    arch::Wire* wire = scene.wire(V3(0.0f, -3.0f, 0.0f), V3(3.0f, -3.0f, 0.0f));
    arch::Room* room = scene.roomOn({{10.0f, 0.0f}, {14.0f, 0.0f}, {14.0f, 4.0f}, {10.0f, 4.0f}});
    ASSERT_TRUE(first && second && wire && room);
    struct Case
    {
        const char* name;
        std::vector<const arch::Element*> selection;
        std::vector<std::string> drawn;
        const arch::Element* wallOf;
        const arch::Element* wireOf;
    };
    const Case cases[] = {
        {"two walls: the first only", {first, second}, {"wall0", "wall1"}, first, nullptr},
        {"the other order", {second, first}, {"wall0", "wall1"}, second, nullptr},
        {"a wall then a wire", {first, wire}, {"wall0", "wall1"}, first, nullptr},
        {"a wire then a wall", {wire, first}, {"wall0", "wall1", "wire0", "wire1"}, first, wire},
        {"a wire", {wire}, {"wire0", "wire1"}, nullptr, wire},
        {"a room", {room}, {"room"}, nullptr, nullptr},
        {"a wall then a room", {first, room}, {"wall0", "wall1"}, first, nullptr},
        {"nothing", {}, {}, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.select(c.selection);
        EXPECT_EQ(scene.drawnGrips(), c.drawn);
        for (int index : {0, 1})
        {
            EXPECT_EQ(scene.wallGrip(index).wallEntity(), GripScene::entityOf(c.wallOf));
            EXPECT_EQ(scene.wireGrip(index).wireEntity(), GripScene::entityOf(c.wireOf));
        }
    }
}

// Undoing the drawing of a selected wall or wire deletes its entity, and
// with it the nodes the handles hang on: the handles come off and hide.
TEST(WallGrips, HandlesLeaveAnElementThatIsUndone)
{
    struct Case
    {
        const char* name;
        bool wall;
    };
    for (const Case& c : {Case{"wall", true}, Case{"wire", false}})
    {
        SCOPED_TRACE(c.name);
        GripScene scene;
        const arch::Element* element = nullptr;
        if (c.wall)
            element = scene.wallAlong({{0.0f, 0.0f}, {4.0f, 0.0f}});
        else
            element = scene.wire(V3(0.0f, -3.0f, 0.0f), V3(3.0f, -3.0f, 0.0f));
        ASSERT_NE(element, nullptr);
        scene.select({element});
        ASSERT_FALSE(scene.drawnGrips().empty());
        scene.application().undo();
        scene.frame();
        scene.frame();
        EXPECT_TRUE(scene.drawnGrips().empty());
        for (int index : {0, 1})
        {
            EXPECT_EQ(scene.wallGrip(index).wallEntity(), nullptr);
            EXPECT_EQ(scene.wallGrip(index).sceneNode.value(), nullptr);
            EXPECT_EQ(scene.wireGrip(index).wireEntity(), nullptr);
            EXPECT_EQ(scene.wireGrip(index).sceneNode.value(), nullptr);
        }
        EXPECT_FLOAT_EQ(scene.sceneManager().wallTranslateGripHeight(), 0.0f);
    }
}

// A capture hides every handle whatever the selection, and its end shows them
// again; zooming rescales every handle to keep its size on screen.
TEST(WallGrips, CaptureHidesAndZoomRescalesEveryHandle)
{
    GripScene scene;
    arch::Wall* wall = scene.wallAlong({{0.0f, 0.0f}, {4.0f, 0.0f}});
    arch::Wire* wire = scene.wire(V3(0.0f, -3.0f, 0.0f), V3(3.0f, -3.0f, 0.0f));
    arch::Room* room = scene.roomOn({{10.0f, 0.0f}, {14.0f, 0.0f}, {14.0f, 4.0f}, {10.0f, 4.0f}});
    const std::vector<std::string> all = {"wall0", "wall1", "wire0", "wire1"};
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        // A room drawn nowhere during the capture leaves the selection
        // itself; its handle hides either way.
        scene.select({room});
        ASSERT_EQ(scene.drawnGrips(), std::vector<std::string>{"room"});
        scene.thumbnails.setCapturingMode(mode);
        scene.frame();
        EXPECT_TRUE(scene.drawnGrips().empty());
        scene.thumbnails.setCapturingMode(0);
        scene.frame();

        scene.select({wire, wall});
        ASSERT_EQ(scene.drawnGrips(), all);
        scene.thumbnails.setCapturingMode(mode);
        scene.frame();
        EXPECT_TRUE(scene.drawnGrips().empty());
        scene.thumbnails.setCapturingMode(0);
        scene.frame();
        EXPECT_EQ(scene.drawnGrips(), all);
    }

    // Each handle's scale is the camera's world scale where the set measures
    // it, and a zoom changes it.
    const auto scales = [&scene] {
        std::vector<float> out;
        for (int index : {0, 1})
            out.push_back(scene.wallGrip(index).subEntity()->transform.value().scale.y);
        for (int index : {0, 1})
            out.push_back(scene.wireGrip(index).subEntity()->transform.value().scale.y);
        return out;
    };
    const std::vector<float> before = scales();
    scene.cameraManager().setOrthoZoom(enginetest::EngineHarness::kOrthoZoom * 2.0f);
    scene.frame();
    const std::vector<float> after = scales();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(after[i], before[i]);
    }
    const float wireScale = scene.cameraManager().getWorldScale(
        scene.wireGrip(0).sceneNode.value()->worldTransform.get().position, 1.0f);
    EXPECT_FLOAT_EQ(after[2], wireScale);

    scene.select({room});
    const float roomBefore = scene.sceneManager().roomGrips().node().transform.value().scale.y;
    scene.cameraManager().setOrthoZoom(enginetest::EngineHarness::kOrthoZoom);
    scene.frame();
    const engine3D::SceneNode& node = scene.sceneManager().roomGrips().node();
    const float roomAfter = node.transform.value().scale.y;
    EXPECT_NE(roomAfter, roomBefore);
    EXPECT_FLOAT_EQ(roomAfter, scene.cameraManager().getWorldScale(node.worldTransform.get().position, 0.98f));
}

// The square of each end: 28 wide, both faces drawn, in the overlay layer,
// highlighted so that it takes the pointer itself, lifted 20 above the wire's
// end; the skin's accent colour while the wire is valid, red while it is not.
TEST(WireGrips, SquareAboveEachEndColouredByValidity)
{
    GripScene scene;
    arch::Wire* wire = scene.wire(V3(1.0f, 2.0f, 0.0f), V3(5.0f, 3.0f, 0.5f));
    core::SkinManager* skin = core::SkinManager::instance();
    ASSERT_NE(skin, nullptr);
    const core::SkinManager::Colour accent(0.25f, 0.5f, 0.75f, 1.0f);
    skin->accentuationColor.set(accent);
    scene.select({wire});
    struct Case
    {
        int index;
        V3 end;
    };
    for (const Case& c : {Case{0, V3(1.0f, 2.0f, 0.0f)}, Case{1, V3(5.0f, 3.0f, 0.5f)}})
    {
        SCOPED_TRACE(c.index);
        core::TranslateGripWire& grip = scene.wireGrip(c.index);
        EXPECT_EQ(grip.kind(), uint32_t(core::Entity::eKindTranslateGrip));
        EXPECT_NE(grip.flags() & core::Entity::eFlagHighlighted, 0u);
        ASSERT_EQ(grip.subEntities().size(), 1u);
        const core::SubEntity& part = *grip.subEntity();
        EXPECT_EQ(part.name(), "TranslateGripWire_" + std::to_string(c.index));
        EXPECT_TRUE(part.testFlags(core::SubEntity::ePropertyPickable));
        ASSERT_EQ(part.renderableCount(), 1u);
        EXPECT_FALSE(part.renderable(0)->cullFaceEnabled);
        EXPECT_EQ(griphandletest::GripHandleScene::layerOf(*part.renderable(0)), 64);
        const std::pair<V3, V3> box = griphandletest::boundsOf(griphandletest::quadCornersOf(part));
        EXPECT_EQ(box.first, V3(-14.0f, -14.0f, 0.0f));
        EXPECT_EQ(box.second, V3(14.0f, 14.0f, 0.0f));
        EXPECT_EQ(part.transform.value().position, c.end + V3(0.0f, 0.0f, 20.0f));
        const float* colour = part.material()->getDiffuseColor();
        EXPECT_EQ(core::SkinManager::Colour(colour[0], colour[1], colour[2], colour[3]), accent);
    }

    // A wire too short to be valid: both squares turn red and follow it.
    wire->setPointsWithoutCommand({V3(1.0f, 2.0f, 0.0f), V3(1.0f, 2.0f, 0.0f)});
    ASSERT_FALSE(wire->isValid());
    scene.frame();
    for (int index : {0, 1})
    {
        SCOPED_TRACE(index);
        const core::SubEntity& part = *scene.wireGrip(index).subEntity();
        const float* colour = part.material()->getDiffuseColor();
        EXPECT_EQ(core::SkinManager::Colour(colour[0], colour[1], colour[2], colour[3]),
                  core::SkinManager::Colour(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(part.transform.value().position, V3(1.0f, 2.0f, 20.0f));
    }
}

// Drags of one end through press, drag and release inside the selection
// tool's pan group, as the tool delivers them.
TEST(WireGrips, DraggingAnEnd)
{
    const V3 start(0.0f, 0.0f, 0.0f);
    const V3 end(4.0f, 0.0f, 0.0f);
    const V3 other(10.0f, 3.0f, 0.0f);
    struct Case
    {
        const char* name;
        int index;
        bool snap;
        std::vector<V3> deltas;
        V3 start;
        V3 end;
        // Changes of the wire kept in the pan's group.
        size_t kept;
    };
    const Case cases[] = {
        {"end moved", 1, false, {V3(1.0f, 1.0f, 0.0f), V3(2.0f, 1.0f, 0.0f)}, start, V3(6.0f, 1.0f, 0.0f), 1},
        {"start moved", 0, false, {V3(-1.0f, 2.0f, 0.0f)}, V3(-1.0f, 2.0f, 0.0f), end, 1},
        {"a delta and back", 1, false, {V3(1.0f, 1.0f, 0.0f), V3(0.0f, 0.0f, 0.0f)}, start, end, 0},
        {"snapped on another wire's end", 1, true, {V3(5.9f, 3.05f, 0.0f)}, start, other, 1},
        {"near another wire's end, snap off", 1, false, {V3(5.9f, 3.05f, 0.0f)}, start, V3(9.9f, 3.05f, 0.0f), 1},
        {"onto its other end: invalid, cancelled", 1, false, {V3(-2.0f, 0.0f, 0.0f), V3(-4.0f, 0.0f, 0.0f)}, start,
         end, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GripScene scene;
        scene.application().settings()->setSnap(c.snap);
        arch::Wire* wire = scene.wire(start, end);
        scene.wire(other, V3(12.0f, 3.0f, 0.0f));
        scene.select({wire});
        const int steps = scene.undoStack().count();

        core::TranslateGripWire& grip = scene.wireGrip(c.index);
        utilities::UndoCommandGroup* pan = scene.beginPan();
        const V3 pressedAt(2.0f, 0.5f, 0.0f);
        grip.pressed(grip.subEntity(), pressedAt, nullptr);
        ASSERT_NE(scene.sceneManager().wireGrips().commandGroup(), nullptr);
        for (const V3& delta : c.deltas)
            EXPECT_TRUE(grip.dragged(grip.subEntity(), pressedAt + delta, nullptr));
        EXPECT_TRUE(grip.released(grip.subEntity(), pressedAt + c.deltas.back(), nullptr));
        EXPECT_EQ(scene.sceneManager().wireGrips().commandGroup(), nullptr);
        EXPECT_FALSE(grip.isDragging());
        // The drag's group is closed; the pan's is the open one again.
        EXPECT_EQ(scene.application().commandGroupController().currentCommandGroup(), pan);
        size_t kept = 0;
        for (const auto& command : pan->commands())
        {
            const auto* group = dynamic_cast<const utilities::UndoCommandGroup*>(command.get());
            kept += group ? group->commands().size() : 1;
        }
        EXPECT_EQ(kept, c.kept);
        scene.application().endCommandGroup();

        EXPECT_TRUE(wire->isValid());
        EXPECT_TRUE(wire->getStartPoint().distance(c.start) < 1e-5f)
            << wire->getStartPoint().x << " " << wire->getStartPoint().y;
        EXPECT_TRUE(wire->getEndPoint().distance(c.end) < 1e-5f)
            << wire->getEndPoint().x << " " << wire->getEndPoint().y;
        EXPECT_EQ(scene.undoStack().count(), steps + 1);
        // Undoing the pan puts the wire back.
        scene.application().undo();
        EXPECT_EQ(wire->getStartPoint(), start);
        EXPECT_EQ(wire->getEndPoint(), end);
    }
}

// Pointer events with no drag under way: a release without a press still
// reports true and touches no group; a drag without a press moves nothing; a
// drag with no wire selected does nothing.
TEST(WireGrips, EventsOutsideADrag)
{
    GripScene scene;
    arch::Wire* wire = scene.wire(V3(0.0f, 0.0f, 0.0f), V3(4.0f, 0.0f, 0.0f));
    scene.select({wire});
    core::TranslateGripWire& grip = scene.wireGrip(1);
    utilities::UndoCommandGroup* pan = scene.beginPan();

    EXPECT_TRUE(grip.released(grip.subEntity(), V3(1.0f, 1.0f, 0.0f), nullptr));
    EXPECT_EQ(scene.application().commandGroupController().currentCommandGroup(), pan);
    EXPECT_TRUE(grip.dragged(grip.subEntity(), V3(1.0f, 1.0f, 0.0f), nullptr));
    EXPECT_FALSE(scene.sceneManager().wireGrips().translateGripMoved(grip, V3(1.0f, 1.0f, 0.0f)));
    EXPECT_EQ(wire->getEndPoint(), V3(4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(pan->commands().empty());

    // Pressed with the wire selected, then the selection emptied: the move
    // does nothing and the release cancels the drag's group rather than
    // leaving it open.
    grip.pressed(grip.subEntity(), V3(4.0f, 0.0f, 0.0f), nullptr);
    EXPECT_NE(scene.application().commandGroupController().currentCommandGroup(), pan);
    scene.selectionTool().selectionModel().clearSelection();
    EXPECT_TRUE(grip.dragged(grip.subEntity(), V3(6.0f, 0.0f, 0.0f), nullptr));
    EXPECT_EQ(wire->getEndPoint(), V3(4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(grip.released(grip.subEntity(), V3(6.0f, 0.0f, 0.0f), nullptr));
    EXPECT_EQ(scene.application().commandGroupController().currentCommandGroup(), pan);
    scene.application().cancelCommandGroup();
}

// The room's move handle: kind move grip, 140 wide, the scene manager's move
// grip; below the label in the plan, on the contour centroid at the floor
// altitude elsewhere; not highlighted once shown, hidden while held.
TEST(RoomGrips, PlacedBelowTheLabelInPlanAndOnTheCentroidElsewhere)
{
    GripScene scene;
    arch::Room* room = scene.roomOn({{2.0f, 1.0f}, {8.0f, 1.0f}, {8.0f, 5.0f}, {2.0f, 3.0f}});
    ASSERT_NE(room, nullptr);
    auto* entity = static_cast<core::RoomEntity*>(GripScene::entityOf(room));
    core::TranslateGrip& grip = scene.roomGrip();
    EXPECT_EQ(grip.kind(), uint32_t(core::Entity::eKindMoveGrip));
    EXPECT_EQ(scene.sceneManager().moveGrip(), &grip);
    EXPECT_NE(scene.sceneManager().moveGrip(), scene.sceneManager().objectTranslateGrip());
    EXPECT_FLOAT_EQ(grip.extent(), 140.0f);
    EXPECT_EQ(grip.sceneNode.value(), &scene.sceneManager().roomGrips().node());
    EXPECT_EQ(scene.sceneManager().roomGrips().node().parent.value(), scene.sceneManager().rootNode());
    EXPECT_FALSE(GripScene::drawn(grip));

    scene.select({room});
    EXPECT_TRUE(GripScene::drawn(grip));
    EXPECT_EQ(grip.flags() & core::Entity::eFlagHighlighted, 0u);
    const engine3D::SceneNode& node = scene.sceneManager().roomGrips().node();
    {
        SCOPED_TRACE("plan");
        const math::Transform3& label = entity->labelNode()->worldTransform.get();
        const float labelWidth = entity->label()->textWidth() * label.scale.y * 3.0f;
        EXPECT_GT(labelWidth, 0.0f);
        const float size = 140.0f * grip.scale().y;
        const V3 at = node.transform.value().position;
        EXPECT_FLOAT_EQ(at.x, label.position.x);
        EXPECT_FLOAT_EQ(at.y, label.position.y - (size * 0.5f + labelWidth / 6.0f));
        EXPECT_FLOAT_EQ(at.z, room->contour()->altitude());
    }
    {
        SCOPED_TRACE("3D");
        scene.application().setEditionModeState(core::eEditionModeState3D);
        scene.frame();
        const V2 centroid = room->getContourCentroid();
        EXPECT_EQ(node.transform.value().position, V3(centroid.x, centroid.y, room->contour()->altitude()));
        EXPECT_TRUE(GripScene::drawn(grip));
    }

    // Held: hidden for the drag, shown again once let go.
    scene.selectionTool().pressedSubEntity.set(grip.mainSubEntity());
    scene.frame();
    EXPECT_FALSE(GripScene::drawn(grip));
    scene.selectionTool().pressedSubEntity.set(nullptr);
    scene.frame();
    EXPECT_TRUE(GripScene::drawn(grip));

    scene.select({});
    EXPECT_FALSE(GripScene::drawn(grip));
}
} // namespace structuregripstest
