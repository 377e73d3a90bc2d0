// The wall and room tracers driven through the GUI layer of a running engine,
// as a user draws with the mouse: four walls around a rectangle close into a
// room, and the drags that must leave nothing behind.
#include "EngineHarness.h"
#include "TrophiesTestPeer.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Tools/RoomTracer.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Core/core.pb.h"
#include "Platform/Logger.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace walltracerscenariotest
{
using Pixel = math::Vector2<int>;

constexpr int kKeyF5 = 0x1000034;
constexpr int kKeyF6 = 0x1000035;
constexpr int kSelectionTool = 1;
constexpr int kTerrainTool = 2;
constexpr int kRoomTool = 3;
constexpr int kWallTool = 4;
constexpr int kRightButton = engine3D::eGUIMouseButtonRight;

const Pixel kA{300, 200};
const Pixel kB{700, 200};
const Pixel kC{700, 600};
const Pixel kD{300, 600};

// The engine with a recording application listener.
class DrawingScene : public enginetest::EngineHarness
{
public:
    DrawingScene() { application().addListener(&listener); }
    ~DrawingScene() { application().removeListener(&listener); }

    utilities::UndoStack& undoStack() { return application().commandGroupController().undoStack(); }
    // The steps that undo can take.
    int undoDepth() { return undoStack().index() + 1; }

    // A left drag pressed on `from`, moved in eight steps to `to` with a
    // frame after each, released there. `during` runs after the step's frame
    // and may end the drag early by returning false (released where it is).
    void dragInSteps(const Pixel& from, const Pixel& to, int button = engine3D::eGUIMouseButtonLeft,
                     const std::function<bool(int)>& during = {})
    {
        press(from.x, from.y, button);
        frame();
        Pixel at = from;
        for (int k = 1; k <= 8; ++k)
        {
            at = Pixel{from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8};
            move(at.x, at.y);
            frame();
            if (during && !during(k))
                break;
        }
        release(at.x, at.y, button);
        frame();
    }
    // F6, then one wall from `from` to `to`.
    void wall(const Pixel& from, const Pixel& to, const std::function<bool(int)>& during = {})
    {
        key(kKeyF6);
        dragInSteps(from, to, engine3D::eGUIMouseButtonLeft, during);
    }
    // The four walls A-B, B-C, C-D and D-A.
    void closedRectangle()
    {
        wall(kA, kB);
        wall(kB, kC);
        wall(kC, kD);
        wall(kD, kA);
    }
    int linesWith(int32_t level, const std::string& text)
    {
        int count = 0;
        for (const std::string& line : environment().logged(level))
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    std::vector<std::string> toolsTold()
    {
        std::vector<std::string> told;
        for (const std::string& entry : journal)
            if (entry.rfind("app:tool:", 0) == 0)
                told.push_back(entry.substr(9));
        return told;
    }
    int told(const std::string& slot)
    {
        int count = 0;
        for (const std::string& entry : journal)
            count += entry == "app:" + slot ? 1 : 0;
        return count;
    }
    bool anySnapLineRaised()
    {
        for (const auto& entry : storey().controlPoints())
            if (entry.second->snapLineXVisible() || entry.second->snapLineYVisible())
                return true;
        return false;
    }
    bool anythingInvalid()
    {
        for (arch::Wall* w : storey().walls())
            if (!w->isValid())
                return true;
        for (arch::Room* r : storey().rooms())
            if (!r->isValid())
                return true;
        for (const auto& entry : storey().controlPoints())
            if (!entry.second->isValid())
                return true;
        return false;
    }
    float metresPerPixel() { return groundPoint(600, 400).distance(groundPoint(500, 400)) / 100.0f; }
    int pixels(float metres) { return static_cast<int>(std::lround(metres / metresPerPixel())); }

    std::vector<std::string> journal;
    apptest::RecordingListener listener{"app", journal};
};

// The corners of the list in walk order.
std::vector<math::Vector2<float>> cornersOf(const arch::NodeList& list)
{
    std::vector<math::Vector2<float>> corners;
    const arch::Node* first = list.firstNode();
    for (const arch::Node* node = first; node; node = node->nextNode())
    {
        corners.emplace_back(node->position().x, node->position().y);
        if (node->nextNode() == first)
            break;
    }
    return corners;
}

float areaOf(const std::vector<math::Vector2<float>>& corners)
{
    float twice = 0.0f;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const math::Vector2<float>& a = corners[i];
        const math::Vector2<float>& b = corners[(i + 1) % corners.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0f;
}

bool hasCornerNear(const std::vector<math::Vector2<float>>& corners, const math::Vector3<float>& point, float tolerance)
{
    for (const math::Vector2<float>& corner : corners)
        if (std::fabs(corner.x - point.x) <= tolerance && std::fabs(corner.y - point.y) <= tolerance)
            return true;
    return false;
}

// Four walls pressed on their first corner and released on the next close
// into one room in the fourth wall's undo step, and the project keeps it.
TEST(WallTracerScenario, FourWallsCloseIntoOneRoom)
{
    DrawingScene scene;
    scene.closedRectangle();

    const math::Vector3<float> a = scene.groundPoint(kA.x, kA.y);
    const math::Vector3<float> b = scene.groundPoint(kB.x, kB.y);
    const math::Vector3<float> c = scene.groundPoint(kC.x, kC.y);
    const math::Vector3<float> d = scene.groundPoint(kD.x, kD.y);
    ASSERT_EQ(scene.storey().rooms().size(), 1u);
    const std::vector<math::Vector2<float>> corners = cornersOf(*scene.storey().rooms().front()->contour());
    ASSERT_EQ(corners.size(), 4u);
    for (const math::Vector3<float>& corner : {a, b, c, d})
        EXPECT_TRUE(hasCornerNear(corners, corner, 1e-4f)) << corner.x << ", " << corner.y;
    EXPECT_NEAR(areaOf(corners), a.distance(b) * b.distance(c), 1e-3f);
    EXPECT_EQ(scene.storey().controlPoints().size(), 4u);
    EXPECT_FALSE(scene.anythingInvalid());
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Free_wall_Add_new\""), 4);
    EXPECT_EQ(scene.linesWith(eLogLevelWarning, "A previous command group was not ended"), 0);
    EXPECT_EQ(scene.toolsTold(), (std::vector<std::string>{"4", "1", "4", "1", "4", "1", "4", "1"}));
    EXPECT_EQ(scene.toolManager().toolState(), kSelectionTool);

    const size_t walls = scene.storey().walls().size();
    scene.application().undo();
    scene.frame();
    EXPECT_EQ(scene.storey().rooms().size(), 0u);
    EXPECT_LT(scene.storey().walls().size(), walls);
    EXPECT_EQ(scene.storey().controlPoints().size(), 4u) << "the first three walls keep their corners";
    scene.application().redo();
    scene.frame();
    ASSERT_EQ(scene.storey().rooms().size(), 1u);
    EXPECT_NEAR(areaOf(cornersOf(*scene.storey().rooms().front()->contour())), a.distance(b) * b.distance(c), 1e-3f);

    proto::core::SceneManager saved;
    scene.sceneManager().saveProject(&saved);
    ASSERT_TRUE(scene.sceneManager().loadProject(saved));
    arch::Storey& loaded = *scene.sceneManager().architectureSiteManager()->architectureSite()->currentStoreyNode()->storey();
    ASSERT_EQ(loaded.rooms().size(), 1u);
    const std::vector<math::Vector2<float>> loadedCorners = cornersOf(*loaded.rooms().front()->contour());
    for (const math::Vector3<float>& corner : {a, b, c, d})
        EXPECT_TRUE(hasCornerNear(loadedCorners, corner, 1e-4f));
}

// Undoing walls takes them off the plan: the entities of the undone walls
// wait for reuse and draw nothing meanwhile, their dimension lines included;
// redoing brings every wall back on screen.
TEST(WallTracerScenario, UndoneWallsLeaveThePlan)
{
    DrawingScene scene;
    scene.closedRectangle();
    scene.frame();
    core::StoreyNode& node = *scene.site().currentStoreyNode();
    // The entities of the wall chunks the plan draws.
    const auto shown = [&node]() {
        std::vector<core::WallEntity*> found;
        for (core::WallEntity* entity : node.wallEntities())
            if (entity->hasVisibleSubEntity())
                found.push_back(entity);
        return found;
    };
    const std::vector<core::WallEntity*> all = node.wallEntities();
    const std::vector<core::WallEntity*> drawn = shown();
    ASSERT_EQ(drawn.size(), 4u);
    for (const core::WallEntity* entity : drawn)
        EXPECT_TRUE(entity->leftDimensionEntity() || entity->rightDimensionEntity());

    scene.application().undo();
    scene.application().undo();
    scene.frame();
    const std::vector<core::WallEntity*> listed = node.wallEntities();
    ASSERT_LT(listed.size(), all.size());
    EXPECT_EQ(shown().size(), 2u);
    for (const core::WallEntity* entity : all)
    {
        if (std::find(listed.begin(), listed.end(), entity) != listed.end())
            continue;
        EXPECT_FALSE(entity->hasVisibleSubEntity());
        EXPECT_EQ(entity->leftDimensionEntity(), nullptr);
        EXPECT_EQ(entity->rightDimensionEntity(), nullptr);
    }

    scene.application().redo();
    scene.application().redo();
    scene.frame();
    EXPECT_EQ(node.wallEntities().size(), all.size());
    const std::vector<core::WallEntity*> back = shown();
    EXPECT_EQ(back.size(), 4u);
    for (const core::WallEntity* entity : back)
        EXPECT_TRUE(entity->leftDimensionEntity() || entity->rightDimensionEntity());
    EXPECT_EQ(scene.storey().rooms().size(), 1u);
}

// Variants of the fourth wall on the same three walls.
TEST(WallTracerScenario, FourthWallVariants)
{
    const struct
    {
        const char* name;
        std::function<void(DrawingScene&)> fourth;
        size_t rooms;
        size_t walls;
        int undoDepth;
        int toolState;
    } cases[] = {
        {"stops 40 px short of A", [](DrawingScene& s) { s.wall(kD, Pixel{kA.x, kA.y + 40}); }, 0, 4, 4,
         kSelectionTool},
        {"crosses the wall A-B", [](DrawingScene& s) { s.wall(kD, Pixel{500, 100}); }, 0, 3, 3, kSelectionTool},
        {"tool switched mid-drag",
         [](DrawingScene& s) {
             s.wall(kD, kA, [&s](int step) {
                 if (step < 4)
                     return true;
                 EXPECT_TRUE(s.application().hasCommandGroup());
                 EXPECT_FALSE(s.key(kKeyF5).pressAccepted) << "no shortcut while the drawing's group is open";
                 EXPECT_EQ(s.toolManager().toolState(), kWallTool);
                 s.application().setSelectedTool(kSelectionTool);
                 return false;
             });
         },
         0, 3, 3, kSelectionTool},
        // The tracer declines the drag and leaves it to the camera.
        {"right-button drag",
         [](DrawingScene& s) {
             s.key(kKeyF6);
             s.dragInSteps(kD, kA, kRightButton);
         },
         0, 3, 3, kWallTool},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawingScene scene;
        scene.wall(kA, kB);
        scene.wall(kB, kC);
        scene.wall(kC, kD);
        ASSERT_EQ(scene.undoDepth(), 3);
        ASSERT_EQ(scene.storey().walls().size(), 3u);
        const size_t controlPoints = scene.storey().controlPoints().size();

        c.fourth(scene);

        EXPECT_EQ(scene.storey().rooms().size(), c.rooms);
        EXPECT_EQ(scene.storey().walls().size(), c.walls);
        EXPECT_EQ(scene.undoDepth(), c.undoDepth);
        EXPECT_EQ(scene.toolManager().toolState(), c.toolState);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_FALSE(scene.anySnapLineRaised());
        EXPECT_FALSE(scene.anythingInvalid());
        if (c.walls == 3)
        {
            EXPECT_EQ(scene.storey().controlPoints().size(), controlPoints);
        }
        EXPECT_EQ(scene.linesWith(eLogLevelWarning, "A previous command group was not ended"), 0);

        // The next wall starts clean: a drawing cut short leaves no frame
        // or group behind.
        if (scene.toolManager().toolState() != kWallTool)
            scene.key(kKeyF6);
        scene.dragInSteps(Pixel{200, 700}, Pixel{800, 700});
        EXPECT_EQ(scene.storey().walls().size(), c.walls + 1);
        EXPECT_FALSE(scene.application().hasCommandGroup());
    }
}

// Drags that draw nothing leave the undo stack as it was; a drag starting
// outside the site starts on its border.
TEST(WallTracer, ShortDragsAndTheSiteBorder)
{
    {
        SCOPED_TRACE("a 0.15 m drag");
        DrawingScene scene;
        const int before = scene.undoDepth();
        // The pan begins 30 px out; the drag then ends 0.15 m from the press.
        const Pixel from{500, 400};
        const Pixel end{from.x + scene.pixels(0.15f), from.y};
        scene.key(kKeyF6);
        scene.press(from.x, from.y);
        scene.frame();
        scene.move(from.x + 30, from.y);
        scene.frame();
        ASSERT_TRUE(scene.application().hasCommandGroup()) << "the drag began";
        scene.move(end.x, end.y);
        scene.frame();
        scene.release(end.x, end.y);
        scene.frame();
        EXPECT_EQ(scene.storey().walls().size(), 0u);
        EXPECT_EQ(scene.storey().nodeLists().size(), 0u);
        EXPECT_EQ(scene.undoDepth(), before);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Free_wall_Add_new\""), 0);
        EXPECT_EQ(scene.toolManager().toolState(), kSelectionTool);
    }
    {
        SCOPED_TRACE("a drag from outside the site");
        DrawingScene scene;
        scene.cameraManager().setOrthoZoomUnclamped(400.0f);
        scene.frame();
        const Pixel from{5, 400};
        ASSERT_LT(scene.groundPoint(from.x, from.y).x, -50.0f);
        scene.wall(from, Pixel{500, 400});
        ASSERT_EQ(scene.storey().nodeLists().size(), 1u);
        const arch::NodeList& list = *scene.storey().nodeLists().front();
        EXPECT_NEAR(list.firstNode()->position().x, -50.0f, 1e-4f);
    }
}

// Room drags too small on one side draw nothing and leave no undo step.
TEST(RoomTracer, SmallDragsDrawNothing)
{
    const struct
    {
        const char* name;
        float width;
        float depth;
        float defaultThickness;
        bool drawn;
    } cases[] = {
        {"3 x 0.4 m", 3.0f, 0.4f, 0.0f, false},
        {"0.6 x 2 m under 0.7 m walls", 0.6f, 2.0f, 0.7f, false},
        {"3 x 2 m", 3.0f, 2.0f, 0.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawingScene scene;
        if (c.defaultThickness > 0.0f)
            scene.storey().architecture()->setDefaultWallThickness(c.defaultThickness);
        scene.application().setSelectedTool(kRoomTool);
        const int before = scene.undoDepth();
        const Pixel from{400, 300};
        scene.dragInSteps(from, Pixel{from.x + scene.pixels(c.width), from.y + scene.pixels(c.depth)});
        EXPECT_EQ(scene.storey().rooms().size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(scene.undoDepth(), before + (c.drawn ? 1 : 0));
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.toolManager().toolState(), kSelectionTool);
    }
}

// A rectangle whose far corner lands near a wall's end snaps onto it and
// stays axis-aligned.
TEST(RoomTracer, SnappedCornerKeepsTheRectangleSquare)
{
    DrawingScene scene;
    scene.wall(kD, Pixel{kD.x, kD.y + 150});
    ASSERT_EQ(scene.storey().walls().size(), 1u);
    scene.application().setSelectedTool(kRoomTool);
    scene.dragInSteps(Pixel{700, 250}, Pixel{kD.x + 4, kD.y - 3});

    ASSERT_EQ(scene.storey().rooms().size(), 1u);
    const std::vector<math::Vector2<float>> corners = cornersOf(*scene.storey().rooms().front()->contour());
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_TRUE(hasCornerNear(corners, scene.groundPoint(kD.x, kD.y), 1e-4f));
    for (size_t i = 0; i < 4; ++i)
    {
        const math::Vector2<float>& p = corners[i];
        const math::Vector2<float>& q = corners[(i + 1) % 4];
        EXPECT_TRUE(std::fabs(p.x - q.x) < 1e-4f || std::fabs(p.y - q.y) < 1e-4f) << "side " << i;
    }
    EXPECT_FALSE(scene.anythingInvalid());
}

// A drawn room is selected and shows its corners' grips; undoing it takes
// the grips off the plan with the corners, and redoing shows them again.
TEST(RoomTracer, UndoneRoomTakesItsCornerGrips)
{
    DrawingScene scene;
    scene.application().setSelectedTool(kRoomTool);
    scene.dragInSteps(kA, kC);
    scene.frame();
    ASSERT_EQ(scene.storey().rooms().size(), 1u);
    core::StoreyNode& node = *scene.site().currentStoreyNode();
    const auto gripsShown = [&node]() {
        size_t shown = 0;
        for (const core::ElementEntity* entity : node.controlPointEntities())
            shown += entity->hasVisibleSubEntity() ? 1 : 0;
        return shown;
    };
    const std::vector<core::ElementEntity*> corners = node.controlPointEntities();
    ASSERT_EQ(gripsShown(), 4u);

    scene.application().undo();
    scene.frame();
    EXPECT_EQ(scene.storey().rooms().size(), 0u);
    EXPECT_TRUE(node.controlPointEntities().empty());
    for (const core::ElementEntity* entity : corners)
        EXPECT_FALSE(entity->hasVisibleSubEntity());

    scene.application().redo();
    scene.frame();
    EXPECT_EQ(scene.storey().rooms().size(), 1u);
    EXPECT_EQ(gripsShown(), 4u);
}

// The terrain tracer's rectangle and the room tracer's differ in the flags,
// the anchors' visibility and the analytics id.
TEST(RoomTracer, TerrainAndRoom)
{
    const struct
    {
        int tool;
        bool terrain;
        const char* analytics;
    } cases[] = {{kTerrainTool, true, "\"Add_new_terrain\""}, {kRoomTool, false, "\"Room_Add_new\""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.analytics);
        DrawingScene scene;
        scene.application().setSelectedTool(c.tool);
        scene.dragInSteps(kA, kC);
        ASSERT_EQ(scene.storey().rooms().size(), 1u);
        const arch::Room& room = *scene.storey().rooms().front();
        EXPECT_EQ(room.isTerrain(), c.terrain);
        EXPECT_EQ(room.isCeilingVisible(), !c.terrain);
        EXPECT_FALSE(room.name().empty());
        const arch::Node* first = room.contour()->firstNode();
        for (const arch::Node* node = first; node; node = node->nextNode() == first ? nullptr : node->nextNode())
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                EXPECT_EQ(node->anchor(anchor)->isVisible(), !c.terrain);
        EXPECT_EQ(scene.linesWith(eLogLevelInfo, c.analytics), 1);
        EXPECT_EQ(scene.told("roomCreated"), 1);
        EXPECT_EQ(scene.told("bigRoomCreated"), 0) << "drawn at the storey's altitude 0";
        EXPECT_EQ(scene.toolManager().toolState(), kSelectionTool);
    }
}

// A tap with any button leaves the room tracer for the selection tool.
TEST(RoomTracer, TapLeavesForTheSelectionTool)
{
    for (const int button : {int(engine3D::eGUIMouseButtonLeft), kRightButton})
    {
        SCOPED_TRACE(button);
        DrawingScene scene;
        scene.application().setSelectedTool(kRoomTool);
        scene.tap(500, 400, button);
        EXPECT_EQ(scene.toolManager().toolState(), kSelectionTool);
    }
}

// The area trophies grow by the integer growth of the indoor area, not for
// a terrain, and not when the counter already reaches the area.
TEST(RoomTracer, AreaTrophies)
{
    const char* const trophy = "explorateur";
    const struct
    {
        const char* name;
        int tool;
        // Set before the drag; -1 leaves the counter as it is.
        int counterBefore;
        bool grows;
    } cases[] = {
        {"room", kRoomTool, -1, true},
        {"terrain", kTerrainTool, -1, false},
        {"counter already at the area", kRoomTool, 100000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawingScene scene;
        core::Trophies& trophies = *scene.application().trophies();
        core::TrophiesTestPeer::enable(trophies);
        if (c.counterBefore >= 0)
            trophies.setTrophyValue(trophy, c.counterBefore);
        const int before = trophies.trophyCount(trophy);
        const int areaBefore = static_cast<int>(scene.storey().indoorAreaSize());
        scene.application().setSelectedTool(c.tool);
        scene.dragInSteps(kA, kC);
        ASSERT_EQ(scene.storey().rooms().size(), 1u);
        const int growth = static_cast<int>(scene.storey().indoorAreaSize()) - areaBefore;
        if (c.grows)
        {
            ASSERT_GT(growth, 0);
            EXPECT_EQ(trophies.trophyCount(trophy), before + growth);
        }
        else
        {
            EXPECT_EQ(trophies.trophyCount(trophy), before);
        }
    }
}

// A room tracer that goes while its rectangle is being drawn takes the
// drawing back: no group stays open to swallow the next edits.
TEST(RoomTracer, DestroyedMidDragCancelsTheDrawing)
{
    DrawingScene scene;
    const int before = scene.undoDepth();
    auto tracer = std::make_unique<core::RoomTracer>(0);
    engine3D::GUIGestureEvent pan;
    pan.setStartPosition(engine3D::GUIGestureEvent::Position(kA.x, kA.y));
    pan.setPosition(engine3D::GUIGestureEvent::Position(kA.x + 12, kA.y));
    ASSERT_TRUE(tracer->panBegan(&pan));
    pan.setPosition(engine3D::GUIGestureEvent::Position(kC.x, kC.y));
    ASSERT_TRUE(tracer->panUpdated(&pan));
    ASSERT_TRUE(scene.application().hasCommandGroup());
    ASSERT_EQ(scene.storey().rooms().size(), 1u);

    tracer.reset();

    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.storey().rooms().size(), 0u);
    EXPECT_EQ(scene.storey().nodeLists().size(), 0u);
    EXPECT_EQ(scene.undoDepth(), before);
}
} // namespace walltracerscenariotest
