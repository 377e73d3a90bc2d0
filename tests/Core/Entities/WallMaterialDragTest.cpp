// Painting walls by dragging a catalogue material over them: one side or the
// whole continuous surface, railings on both sides, the undo step a drop
// leaves and the nothing an exit leaves, the paint lines, and the walk that
// finds a continuous surface.
#include "WallPaintFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace wallmaterialdragtest
{
using wallpainttest::dragged;
using wallpainttest::WallPaintScene;
using Side = std::pair<const core::WallEntity*, arch::EWallSide>;
using SideSet = std::set<Side>;

// Ends the test program when a walk does not come back within the limit: a
// walk that runs for ever would otherwise hang the whole run. The limit is
// wide: it must never fail a slow walk on a loaded machine.
class WalkWatchdog
{
public:
    WalkWatchdog()
        : mThread([this] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mFinished.wait_for(lock, std::chrono::seconds(600), [this] { return mDone; }))
              {
                  std::fprintf(stderr, "The continuous-surface walk did not end within 600 s\n");
                  std::abort();
              }
          })
    {
    }
    ~WalkWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mFinished.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mFinished;
    bool mDone = false;
    std::thread mThread;
};

std::vector<core::WallEntity::WallSide> walk(core::WallEntity& entity, arch::EWallSide side)
{
    WalkWatchdog watchdog;
    return entity.collectContinuousSides(side);
}

// A room square [x0, x0 + 4] x [0, 4] drawn with the scene's shared control
// points, and its four wall entities: bottom, right, top, left.
struct SquareRoom
{
    explicit SquareRoom(WallPaintScene& scene, float x0 = 0.0f)
    {
        contour = scene.draw({{x0, 0.0f}, {x0 + 4.0f, 0.0f}, {x0 + 4.0f, 4.0f}, {x0, 4.0f}}, true);
        scene.application().beginCommandGroup("WallMaterialDragTest::room", false);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        room = scene.world.storey().createRoom(snapshot);
        scene.application().endCommandGroup();
        walls = {scene.wallAt(x0 + 2.0f, 0.0f), scene.wallAt(x0 + 4.0f, 2.0f), scene.wallAt(x0 + 2.0f, 4.0f),
                 scene.wallAt(x0, 2.0f)};
    }
    bool complete() const
    {
        return room && std::all_of(walls.begin(), walls.end(), [](const core::WallEntity* e) { return e; });
    }
    SideSet sides(bool inner) const
    {
        SideSet result;
        for (const core::WallEntity* entity : walls)
        {
            const arch::EWallSide inside = WallPaintScene::sideFacing(*entity, room);
            result.emplace(entity, inner ? inside : WallPaintScene::otherSide(inside));
        }
        return result;
    }

    arch::NodeList* contour = nullptr;
    arch::Room* room = nullptr;
    std::vector<core::WallEntity*> walls;
};

// Every long side of the entities that stores the material.
SideSet paintedWith(const std::vector<core::WallEntity*>& entities, const std::string& material)
{
    SideSet result;
    for (const core::WallEntity* entity : entities)
        for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
            if (WallPaintScene::stored(*entity, side) == material)
                result.emplace(entity, side);
    return result;
}

SideSet asSet(const std::vector<core::WallEntity::WallSide>& sides)
{
    return SideSet(sides.begin(), sides.end());
}

bool hasRepeats(const std::vector<core::WallEntity::WallSide>& sides)
{
    return asSet(sides).size() != sides.size();
}

// A point on the side's outline edge, the given fraction along it.
math::Vector2<float> along(const core::WallEntity& entity, arch::EWallSide side, float fraction)
{
    const math::Segment2<float> edge = entity.wall()->getSideSegment(side);
    return edge.start + (edge.end - edge.start) * fraction;
}

// The vertices of a paint line's renderable; none without one.
std::vector<math::Vector3<float>> lineVertices(const core::SubEntity& line)
{
    std::vector<math::Vector3<float>> points;
    const engine3D::Renderable* renderable = line.renderable(0);
    const engine3D::VertexData* data = renderable ? renderable->getVertexData() : nullptr;
    for (uint32_t n = 0; data && data->getVertices() && n < data->getVertexCount(); ++n)
    {
        float xyz[3];
        std::memcpy(xyz, data->getVertex(n), sizeof(xyz));
        points.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    return points;
}

// Both paint lines hidden, or shown with finite vertices.
bool paintLinesFinite(const core::WallEntity& entity)
{
    for (const core::SubEntity* line : {entity.startPaintLine(), entity.endPaintLine()})
    {
        if (!line->isVisible())
            continue;
        for (const math::Vector3<float>& p : lineVertices(*line))
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
    }
    return true;
}

class WallMaterialDrag : public testing::Test
{
protected:
    WallMaterialDrag()
    {
        scene.update(core::eEditionModeState3D);
        bottom = square.walls[0];
        if (bottom)
            inside = WallPaintScene::sideFacing(*bottom, square.room);
    }
    int undoSteps() { return scene.world.undoSteps(); }
    // Enters the bottom wall's face with the material at the pointer, then
    // drops it there.
    void drop(int face, const math::Vector2<float>& at, const std::string& material)
    {
        const float pointer[2] = {at.x, at.y};
        const std::shared_ptr<engine3D::Material> data = dragged(material);
        EXPECT_TRUE(bottom->dragEntered(bottom->face(face), pointer, data, core::eDraggedDataTypeMaterial));
        bottom->dropped(bottom->face(face), pointer, data, core::eDraggedDataTypeMaterial);
    }

    WallPaintScene scene;
    SquareRoom square{scene};
    core::WallEntity* bottom = nullptr;
    arch::EWallSide inside = arch::eWallSideLeft;
};
} // namespace wallmaterialdragtest

using wallmaterialdragtest::SideSet;
using wallmaterialdragtest::WallMaterialDrag;

// Where a drop lands: near an end of a long side, the continuous surface;
// between the paint lines, that side; a railing, both sides; an end face,
// the top or the bottom, nothing. Each drop is one undo step that undo takes
// back.
TEST_F(WallMaterialDrag, DropPaintsSideSurfaceOrNothing)
{
    ASSERT_TRUE(square.complete());
    enum Where
    {
        kNearStart,
        kMiddle,
    };
    struct Row
    {
        const char* name;
        bool onInside;
        int face; // -1: the inside face
        Where where;
        const char* material;
        SideSet (*expected)(const wallmaterialdragtest::SquareRoom&, const core::WallEntity&, arch::EWallSide);
    };
    const auto nothing = [](const wallmaterialdragtest::SquareRoom&, const core::WallEntity&, arch::EWallSide) {
        return SideSet();
    };
    const auto oneSide = [](const wallmaterialdragtest::SquareRoom&, const core::WallEntity& entity,
                            arch::EWallSide side) { return SideSet{{&entity, side}}; };
    const Row rows[] = {
        {"inside, near an end", true, -1, kNearStart, "brique_003",
         [](const wallmaterialdragtest::SquareRoom& room, const core::WallEntity&, arch::EWallSide) {
             return room.sides(true);
         }},
        {"inside, between the lines", true, -1, kMiddle, "brique_003", oneSide},
        {"railing between the lines", true, -1, kMiddle, "grillage_001",
         [](const wallmaterialdragtest::SquareRoom&, const core::WallEntity& entity, arch::EWallSide) {
             return SideSet{{&entity, arch::eWallSideLeft}, {&entity, arch::eWallSideRight}};
         }},
        {"end face", true, arch::eWallSideFrontLeft, kMiddle, "brique_003", nothing},
        {"end face, near an end", true, arch::eWallSideBackRight, kNearStart, "brique_003", nothing},
        {"top", true, core::WallEntity::kFaceTop, kMiddle, "brique_003", nothing},
        {"bottom", true, core::WallEntity::kFaceBottom, kNearStart, "brique_003", nothing},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int face = row.face < 0 ? int(inside) : row.face;
        const math::Vector2<float> at =
            wallmaterialdragtest::along(*bottom, inside, row.where == kNearStart ? 0.05f : 0.5f);
        const int steps = undoSteps();
        drop(face, at, row.material);
        scene.update(core::eEditionModeState3D);
        EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, row.material), row.expected(square, *bottom, inside));
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_FALSE(bottom->startPaintLine()->isVisible());
        EXPECT_FALSE(bottom->endPaintLine()->isVisible());
        scene.application().undo();
        EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, row.material), SideSet());
    }
}

// The railing painted on one side reaches the faces: both sides and the top.
TEST_F(WallMaterialDrag, RailingOverTheLeftFaceCoversBothSidesAndTheTop)
{
    ASSERT_TRUE(square.complete());
    drop(arch::eWallSideLeft, wallmaterialdragtest::along(*bottom, arch::eWallSideLeft, 0.5f), "grillage_001");
    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(bottom->faceLeftMaterialName.get(), "grillage_001");
    EXPECT_EQ(bottom->faceRightMaterialName.get(), "grillage_001");
    EXPECT_EQ(bottom->faceTopMaterialName.get(), "grillage_001");
}

// Each move replaces the previous preview; leaving the wall takes the last
// one back and leaves no undo step.
TEST_F(WallMaterialDrag, MovesReplaceThePreviewAndLeavingRestores)
{
    ASSERT_TRUE(square.complete());
    const std::shared_ptr<engine3D::Material> brick = wallpainttest::dragged("brique_003");
    const math::Vector2<float> nearStart = wallmaterialdragtest::along(*bottom, inside, 0.05f);
    const math::Vector2<float> middle = wallmaterialdragtest::along(*bottom, inside, 0.5f);
    const float first[2] = {nearStart.x, nearStart.y};
    const float second[2] = {middle.x, middle.y};
    wallpainttest::WallPaintScene::store(*bottom, inside, "verre_001");
    const int steps = undoSteps();

    ASSERT_TRUE(bottom->dragEntered(bottom->face(inside), first, brick, core::eDraggedDataTypeMaterial));
    EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, "brique_003"), square.sides(true));
    EXPECT_TRUE(bottom->startPaintLine()->isVisible());
    EXPECT_TRUE(bottom->endPaintLine()->isVisible());
    EXPECT_EQ(bottom->dragSubEntity(), bottom->face(inside));

    bottom->dragMoved(bottom->face(inside), second, brick, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, "brique_003"), (SideSet{{bottom, inside}}));
    // The lines stand the threshold in from each end, on the face's height.
    const std::vector<math::Vector3<float>> line = wallmaterialdragtest::lineVertices(*bottom->startPaintLine());
    ASSERT_EQ(line.size(), 2u);
    EXPECT_FLOAT_EQ(line[0].z, 0.0f);
    EXPECT_FLOAT_EQ(line[1].z, 2.5f);
    EXPECT_FLOAT_EQ(line[0].x, line[1].x);

    bottom->dragExited(bottom->face(inside), second, brick, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, "brique_003"), SideSet());
    EXPECT_EQ(wallpainttest::WallPaintScene::stored(*bottom, inside), "verre_001");
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(bottom->startPaintLine()->isVisible());
    EXPECT_EQ(bottom->dragSubEntity(), nullptr);
}

// Dragged data of another kind changes nothing, but its exit or drop hides
// the paint lines a material drag showed.
TEST_F(WallMaterialDrag, OtherDataChangesNothingAndHidesThePaintLines)
{
    ASSERT_TRUE(square.complete());
    const math::Vector2<float> middle = wallmaterialdragtest::along(*bottom, inside, 0.5f);
    const float at[2] = {middle.x, middle.y};
    const std::shared_ptr<engine3D::Material> brick = wallpainttest::dragged("brique_003");
    const int steps = undoSteps();
    EXPECT_TRUE(bottom->dragEntered(bottom->face(inside), at, brick, 1));
    bottom->dragMoved(bottom->face(inside), at, brick, 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, "brique_003"), SideSet());

    for (const bool exit : {false, true})
    {
        SCOPED_TRACE(exit ? "exit" : "drop");
        bottom->dragEntered(bottom->face(inside), at, brick, core::eDraggedDataTypeMaterial);
        ASSERT_TRUE(bottom->startPaintLine()->isVisible());
        if (exit)
            bottom->dragExited(bottom->face(inside), at, brick, 1);
        else
            bottom->dropped(bottom->face(inside), at, brick, 1);
        EXPECT_FALSE(bottom->startPaintLine()->isVisible());
        EXPECT_FALSE(bottom->endPaintLine()->isVisible());
        // The material drag itself is still open.
        EXPECT_TRUE(scene.application().hasCommandGroup());
        bottom->dragExited(bottom->face(inside), at, brick, core::eDraggedDataTypeMaterial);
    }
    EXPECT_EQ(undoSteps(), steps);
}

// Without a measure of the screen (a points-to-pixels factor of 0, or no
// scene manager to measure it) or with the wall seen end-on (no screen
// length) no paint line is placed and nothing becomes NaN: the side alone is
// painted, even near an end.
TEST_F(WallMaterialDrag, NoScreenMeasurePaintsTheSideAlone)
{
    ASSERT_TRUE(square.complete());
    struct Row
    {
        const char* name;
        double pointsToPixels;
        math::Vector3<float> view;
        bool withSceneManager;
    };
    const Row rows[] = {
        {"factor 0", 0.0, {0.0f, 0.0f, -1.0f}, true},
        {"end-on", 1.0, {1.0f, 0.0f, 0.0f}, true},
        {"no scene manager", 1.0, {0.0f, 0.0f, -1.0f}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        scene.skin.pointsToPixels = row.pointsToPixels;
        scene.sceneManager().screenView = row.view;
        scene.application().setSceneManager(row.withSceneManager ? &scene.sceneManager() : nullptr);
        // Beside the wall, so that the pointer is far from both ends on the
        // screen even when the wall is seen end-on.
        math::Vector2<float> at = wallmaterialdragtest::along(*bottom, inside, 0.05f);
        at.y -= 3.0f;
        const float pointer[2] = {at.x, at.y};
        const std::shared_ptr<engine3D::Material> brick = wallpainttest::dragged("brique_003");
        bottom->dragEntered(bottom->face(inside), pointer, brick, core::eDraggedDataTypeMaterial);
        EXPECT_TRUE(wallmaterialdragtest::paintLinesFinite(*bottom));
        EXPECT_FALSE(bottom->startPaintLine()->isVisible());
        EXPECT_EQ(wallmaterialdragtest::paintedWith(square.walls, "brique_003"), (SideSet{{bottom, inside}}));
        bottom->dragExited(bottom->face(inside), pointer, brick, core::eDraggedDataTypeMaterial);
        scene.application().setSceneManager(&scene.sceneManager());
    }
}

// The wall goes while its drag is open: the entity cancels the group, so no
// later command lands in it and the undo stack is as before the drag.
TEST_F(WallMaterialDrag, DestroyedDuringDragCancelsTheGroup)
{
    arch::NodeList* line = scene.draw({{0.0f, 10.0f}, {4.0f, 10.0f}});
    scene.update(core::eEditionModeState3D);
    core::WallEntity* entity = scene.wallAt(2.0f, 10.0f);
    ASSERT_NE(entity, nullptr);
    const int steps = undoSteps();
    const float at[2] = {2.0f, 10.1f};
    entity->dragEntered(entity->face(arch::eWallSideLeft), at, wallpainttest::dragged("brique_003"), core::eDraggedDataTypeMaterial);
    ASSERT_TRUE(scene.application().hasCommandGroup());
    ASSERT_EQ(wallpainttest::WallPaintScene::stored(*entity, arch::eWallSideLeft), "brique_003");
    scene.world.storey().destroyNodeListWithoutCommand(line);
    const std::vector<core::WallEntity*> left = scene.wallEntities();
    ASSERT_EQ(std::find(left.begin(), left.end(), entity), left.end());
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(undoSteps(), steps);
}

// The continuous surface, each case under a time limit and drawn apart in
// the scene: round the corners of a room on the inner side only; round the
// free ends of free walls to their other sides; up and down stacked chunks
// with each side once.
TEST_F(WallMaterialDrag, WalkTable)
{
    using wallmaterialdragtest::walk;
    ASSERT_TRUE(square.complete());
    for (core::WallEntity* start : square.walls)
    {
        SCOPED_TRACE("four walls closing a room");
        const arch::EWallSide side = wallpainttest::WallPaintScene::sideFacing(*start, square.room);
        const std::vector<core::WallEntity::WallSide> sides = walk(*start, side);
        ASSERT_FALSE(sides.empty());
        EXPECT_EQ(sides.front(), core::WallEntity::WallSide(start, side));
        EXPECT_EQ(wallmaterialdragtest::asSet(sides), square.sides(true));
        EXPECT_FALSE(wallmaterialdragtest::hasRepeats(sides));
    }
    {
        SCOPED_TRACE("a free-standing wall");
        scene.draw({{0.0f, 10.0f}, {4.0f, 10.0f}});
        core::WallEntity* wall = scene.wallAt(2.0f, 10.0f);
        ASSERT_NE(wall, nullptr);
        for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
            EXPECT_EQ(walk(*wall, side), (std::vector<core::WallEntity::WallSide>{
                                             {wall, side}, {wall, wallpainttest::WallPaintScene::otherSide(side)}}));
    }
    {
        // Both free ends lead round: every side of both walls, from any side.
        SCOPED_TRACE("an open corner");
        scene.draw({{0.0f, 20.0f}, {4.0f, 20.0f}, {4.0f, 24.0f}});
        const std::vector<core::WallEntity*> walls = {scene.wallAt(2.0f, 20.0f), scene.wallAt(4.0f, 22.0f)};
        ASSERT_TRUE(walls[0] && walls[1]);
        const SideSet all = wallmaterialdragtest::paintedWith(walls, "");
        ASSERT_EQ(all.size(), 4u);
        for (core::WallEntity* start : walls)
            for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
            {
                SCOPED_TRACE(testing::Message() << (start == walls[0] ? "first wall, side " : "second wall, side ")
                                                << side);
                const std::vector<core::WallEntity::WallSide> sides = walk(*start, side);
                EXPECT_EQ(wallmaterialdragtest::asSet(sides), all);
                EXPECT_FALSE(wallmaterialdragtest::hasRepeats(sides));
            }
    }
    // Stacked free chunks (no room on either) and chunks of one room cut by
    // a free line over its wall from 1 m up.
    scene.draw({{0.0f, 30.0f}, {4.0f, 30.0f}});
    scene.draw({{0.0f, 30.0f}, {4.0f, 30.0f}}, false, 2.5f);
    wallmaterialdragtest::SquareRoom cut(scene, 10.0f);
    ASSERT_TRUE(cut.complete());
    scene.draw({{10.0f, 0.0f}, {14.0f, 0.0f}}, false, 1.0f);
    struct Stack
    {
        const char* name;
        math::Vector2<float> at;
        float upperAltitude;
        const arch::Room* room;
    };
    const Stack stacks[] = {
        {"stacked free chunks", {2.0f, 30.0f}, 2.5f, nullptr},
        {"stacked chunks of one room", {12.0f, 0.0f}, 1.0f, cut.room},
    };
    for (const Stack& stack : stacks)
    {
        SCOPED_TRACE(stack.name);
        core::WallEntity* lower = scene.wallAt(stack.at.x, stack.at.y, 0.0f);
        core::WallEntity* upper = scene.wallAt(stack.at.x, stack.at.y, stack.upperAltitude);
        ASSERT_TRUE(lower && upper);
        ASSERT_EQ(lower->wall()->getControlPoint(0), upper->wall()->getControlPoint(0));
        const arch::EWallSide side = wallpainttest::WallPaintScene::sideFacing(*lower, stack.room);
        ASSERT_EQ(lower->wall()->getRoomByWallSide(side), stack.room);
        ASSERT_EQ(upper->wall()->getRoomByWallSide(side), stack.room);
        const std::vector<core::WallEntity::WallSide> sides = walk(*lower, side);
        EXPECT_FALSE(wallmaterialdragtest::hasRepeats(sides));
        const SideSet reached = wallmaterialdragtest::asSet(sides);
        EXPECT_EQ(reached.count({lower, side}), 1u);
        EXPECT_EQ(reached.count({upper, side}), 1u);
    }
}
