// What a wall entity hangs around its wall: the dimension lines of the runs
// it starts or ends and when they show, the two 3D selection lines and the
// grip nodes on its middle.

#include "GripSceneFixture.h"

#include "Architecture/Room.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/Constants.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace walldimensionentitiestest
{
using gripscenetest::GripSceneFixture;
using gripscenetest::V2;
using gripscenetest::V3;
using wallcotationtest::positionsOf;

core::WallCotationEntity* slotOf(const core::WallEntity& entity, arch::EWallSide side)
{
    return side == arch::eWallSideLeft ? entity.leftDimensionEntity() : entity.rightDimensionEntity();
}

// The entity of the chunk from a to b that is not a slab, or null.
core::WallEntity* wallBetween(const GripSceneFixture& scene, V2 a, V2 b)
{
    const arch::ControlPoint* from = scene.pointAt(a);
    const arch::ControlPoint* to = scene.pointAt(b);
    if (!from || !to)
        return nullptr;
    for (arch::Wall* wall : from->walls())
        if (!wall->isSlab() && wall->hasControlPoint(from, to))
            return scene.entityOf(wall);
    return nullptr;
}

// Both ends of a run hold its one line, walls inside a run and slab chunks
// hold none, and the lines hang under the scene manager's root node.
TEST(WallDimensionEntities, RunEndsShareOneLineOthersHoldNone)
{
    GripSceneFixture scene;
    scene.world.app.sceneManager.sceneRootNode = &scene.world.root;
    scene.roomOn(scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, 0.0f, true));
    // Three chunks in a straight line: one run per side.
    scene.line({{10.0f, 0.0f}, {12.0f, 0.0f}, {14.0f, 0.0f}, {16.0f, 0.0f}});
    scene.frame();

    int slabs = 0;
    int inside = 0;
    int ends = 0;
    for (const core::WallEntity* entity : scene.world.node.wallEntities())
    {
        const arch::Wall* wall = entity->wall();
        ASSERT_NE(wall, nullptr);
        if (wall->isSlab())
        {
            ++slabs;
            EXPECT_EQ(entity->leftDimensionEntity(), nullptr);
            EXPECT_EQ(entity->rightDimensionEntity(), nullptr);
            continue;
        }
        for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
        {
            SCOPED_TRACE(side);
            const arch::Wall::CotationRunEnd start = wall->getCotationRunEnd(side, arch::eControlPointStart);
            const arch::Wall::CotationRunEnd end = wall->getCotationRunEnd(side, arch::eControlPointEnd);
            core::WallCotationEntity* line = slotOf(*entity, side);
            if (wall != start.wall && wall != end.wall)
            {
                ++inside;
                EXPECT_EQ(line, nullptr);
                continue;
            }
            ++ends;
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(slotOf(*scene.entityOf(start.wall), start.side), line);
            EXPECT_EQ(slotOf(*scene.entityOf(end.wall), end.side), line);
            EXPECT_EQ(line->startWallEntity(), scene.entityOf(start.wall));
            EXPECT_EQ(line->endWallEntity(), scene.entityOf(end.wall));
            EXPECT_EQ(line->sceneNode.value(), &scene.world.root);
        }
    }
    EXPECT_GT(slabs, 0);
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(ends, 4 * 2 + 2 * 2);
}

// A switch back to the plan keeps the lines of the runs that did not change
// outside it, and gives the runs changed there lines that match them.
TEST(WallDimensionEntities, SwitchBackToThePlanRemakesOnlyChangedRuns)
{
    GripSceneFixture scene;
    scene.world.app.sceneManager.sceneRootNode = &scene.world.root;
    scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}});
    scene.line({{0.0f, 10.0f}, {4.0f, 10.0f}});
    scene.frame();
    // The run ends whose slot does not hold the line of their run as the
    // model gives it.
    const auto mismatches = [&scene] {
        int count = 0;
        for (const core::WallEntity* entity : scene.world.node.wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            if (!wall || wall->isSlab())
                continue;
            for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
            {
                const arch::Wall::CotationRunEnd start = wall->getCotationRunEnd(side, arch::eControlPointStart);
                const arch::Wall::CotationRunEnd end = wall->getCotationRunEnd(side, arch::eControlPointEnd);
                if (wall != start.wall && wall != end.wall)
                    continue;
                const core::WallCotationEntity* line = slotOf(*entity, side);
                if (!line || line->startWallEntity() != scene.entityOf(start.wall) ||
                    line->endWallEntity() != scene.entityOf(end.wall))
                    ++count;
            }
        }
        return count;
    };
    ASSERT_EQ(mismatches(), 0);
    core::WallEntity* kept = wallBetween(scene, V2(0.0f, 10.0f), V2(4.0f, 10.0f));
    ASSERT_NE(kept, nullptr);
    const std::vector<core::WallCotationEntity*> keptLines = {kept->leftDimensionEntity(),
                                                              kept->rightDimensionEntity()};
    core::WallEntity* first = wallBetween(scene, V2(0.0f, 0.0f), V2(4.0f, 0.0f));
    ASSERT_NE(first, nullptr);
    const std::vector<core::WallCotationEntity*> firstLines = {first->leftDimensionEntity(),
                                                               first->rightDimensionEntity()};

    scene.frame(core::eEditionModeState3D);
    scene.frame();
    EXPECT_EQ(mismatches(), 0);
    EXPECT_EQ((std::vector<core::WallCotationEntity*>{first->leftDimensionEntity(), first->rightDimensionEntity()}),
              firstLines);

    // The first run goes on through a wall drawn in 3D.
    scene.frame(core::eEditionModeState3D);
    scene.line({{4.0f, 0.0f}, {8.0f, 0.0f}});
    scene.frame(core::eEditionModeState3D);
    scene.frame();
    EXPECT_EQ(mismatches(), 0);
    core::WallEntity* next = wallBetween(scene, V2(4.0f, 0.0f), V2(8.0f, 0.0f));
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->leftDimensionEntity(), nullptr);
    EXPECT_EQ((std::vector<core::WallCotationEntity*>{kept->leftDimensionEntity(), kept->rightDimensionEntity()}),
              keptLines);
}

// What a shown line draws: its arrows, its box and its label's text.
struct DrawnLine
{
    std::vector<V3> arrows;
    std::vector<V3> box;
    std::string label;

    bool operator==(const DrawnLine& other) const
    {
        return arrows == other.arrows && box == other.box && label == other.label;
    }
};

DrawnLine drawnLine(const core::WallCotationEntity& line)
{
    return {positionsOf(*line.arrowSubEntity()->renderable(0)->getVertexData()),
            positionsOf(*line.frameBorderSubEntity()->renderable(0)->getVertexData()), line.labelText()->text()};
}

struct ShownAgainRow
{
    const char* what;
    // Applied in 3D, or to the fresh scene before its first frame.
    void (*change)(GripSceneFixture& scene);
    bool rebuilt;
};

// A line shown again in the plan keeps its meshes and its label's layout when
// nothing it is drawn from changed in 3D; a zoom or a change of units makes
// it draw what a scene made with them from the start draws.
TEST(WallDimensionEntities, ShownAgainRebuildsOnlyWhenItsInputsChanged)
{
    const ShownAgainRow rows[] = {
        {"nothing changed", [](GripSceneFixture&) {}, false},
        {"zoomed out", [](GripSceneFixture& scene) { scene.world.cameras.setOrthoZoom(16.0f); }, true},
        {"units changed", [](GripSceneFixture& scene) { scene.world.metric = false; }, true},
    };
    for (const ShownAgainRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        GripSceneFixture scene;
        scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}});
        scene.frame();
        core::WallEntity* wall = wallBetween(scene, V2(0.0f, 0.0f), V2(4.0f, 0.0f));
        ASSERT_NE(wall, nullptr);
        const std::vector<core::WallCotationEntity*> lines = {wall->leftDimensionEntity(),
                                                              wall->rightDimensionEntity()};
        std::vector<unsigned int> builds;
        std::vector<unsigned int> layouts;
        for (core::WallCotationEntity* line : lines)
        {
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(line->visible.value());
            builds.push_back(line->meshBuilds());
            layouts.push_back(line->labelText()->meshDirty.get());
        }

        scene.frame(core::eEditionModeState3D);
        ASSERT_FALSE(lines[0]->visible.value());
        row.change(scene);
        scene.frame();

        GripSceneFixture fresh;
        row.change(fresh);
        fresh.line({{0.0f, 0.0f}, {4.0f, 0.0f}});
        fresh.frame();
        core::WallEntity* freshWall = wallBetween(fresh, V2(0.0f, 0.0f), V2(4.0f, 0.0f));
        ASSERT_NE(freshWall, nullptr);
        const std::vector<core::WallCotationEntity*> expected = {freshWall->leftDimensionEntity(),
                                                                 freshWall->rightDimensionEntity()};
        for (size_t n = 0; n < lines.size(); ++n)
        {
            SCOPED_TRACE(n);
            EXPECT_EQ((std::vector<core::WallCotationEntity*>{wall->leftDimensionEntity(),
                                                              wall->rightDimensionEntity()})[n],
                      lines[n]);
            EXPECT_TRUE(lines[n]->visible.value());
            EXPECT_EQ(lines[n]->meshBuilds() > builds[n], row.rebuilt);
            if (!row.rebuilt)
            {
                EXPECT_EQ(lines[n]->labelText()->meshDirty.get(), layouts[n]);
            }
            ASSERT_NE(expected[n], nullptr);
            EXPECT_TRUE(drawnLine(*lines[n]) == drawnLine(*expected[n]));
        }
    }
}

enum class Picked
{
    Nothing,
    Wall,
    NextWall,
    Room,
};

struct ShownRow
{
    const char* what;
    float altitude;
    core::EEditionModeState mode;
    int32_t capture;
    bool setting;
    Picked picked;
    bool shown;
};

// When the dimension lines of a wall of a room show: in the plan, on the
// current storey, by the setting unless the wall, a next wall or its room is
// selected and no capture runs. The lines made in the plan stay when the
// mode changes.
TEST(WallDimensionEntities, LinesShowBySelectionSettingModeCaptureAndStorey)
{
    using core::eEditionModeState2D;
    using core::eEditionModeState3D;
    using core::eEditionModeStateTransitionPrint3DTo2D;
    const ShownRow rows[] = {
        {"setting on", 0.0f, eEditionModeState2D, 0, true, Picked::Nothing, true},
        {"setting off", 0.0f, eEditionModeState2D, 0, false, Picked::Nothing, false},
        {"setting off, wall selected", 0.0f, eEditionModeState2D, 0, false, Picked::Wall, true},
        {"setting off, next wall selected", 0.0f, eEditionModeState2D, 0, false, Picked::NextWall, true},
        {"setting off, room selected", 0.0f, eEditionModeState2D, 0, false, Picked::Room, true},
        {"capture 2, setting off, wall selected", 0.0f, eEditionModeState2D, 2, false, Picked::Wall, false},
        {"capture 2, setting on", 0.0f, eEditionModeState2D, 2, true, Picked::Nothing, true},
        {"capture 1, setting on, wall selected", 0.0f, eEditionModeState2D, 1, true, Picked::Wall, false},
        {"3D, setting on, wall selected", 0.0f, eEditionModeState3D, 0, true, Picked::Wall, false},
        {"print preview back to the plan", 0.0f, eEditionModeStateTransitionPrint3DTo2D, 0, true, Picked::Wall,
         false},
        {"storey below, setting on, wall selected", -2.5f, eEditionModeState2D, 0, true, Picked::Wall, false},
    };
    for (const ShownRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        GripSceneFixture scene;
        arch::NodeList* ring = scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, row.altitude, true);
        // Only where the room counts: a wall of a room below reaches the
        // storey through the room's top slab.
        arch::Room* room = row.picked == Picked::Room ? scene.roomOn(ring) : nullptr;
        scene.frame();
        core::WallEntity* wall = wallBetween(scene, {0.0f, 0.0f}, {4.0f, 0.0f});
        ASSERT_NE(wall, nullptr);
        core::WallCotationEntity* line = wall->leftDimensionEntity();
        ASSERT_NE(line, nullptr);

        scene.world.settings.setWallCotationsDisplayed(row.setting);
        scene.world.thumbnails.capturingMode.set(row.capture);
        switch (row.picked)
        {
        case Picked::Nothing:
            break;
        case Picked::Wall:
            scene.world.selection.select(wall);
            break;
        case Picked::NextWall:
            scene.world.selection.select(wallBetween(scene, {4.0f, 0.0f}, {4.0f, 4.0f}));
            break;
        case Picked::Room:
            scene.world.selection.select(scene.world.site.getRoomEntity(room));
            break;
        }
        scene.frame(row.mode);
        EXPECT_EQ(wall->leftDimensionEntity(), line);
        EXPECT_EQ(line->visible.value(), row.shown);
        EXPECT_EQ(wall->rightDimensionEntity()->visible.value(), row.shown);
    }
}

struct GripNodeRow
{
    const char* what;
    V2 from;
    V2 to;
    math::Quaternion rotation;
};

// The grip nodes stand on the wall's middle at z 0, turned from the wall's
// direction folded to a half turn: a wall and its reverse along y turn them
// alike.
TEST(WallDimensionEntities, GripNodesOnTheMiddleTurnedByTheFoldedDirection)
{
    const float r = std::sqrt(0.5f);
    // A turn of -3 pi / 4 about +z: the diagonal's angle from +y is pi / 4.
    const float c = std::cos(3.0f * math::Constants<float>::PI / 8.0f);
    const float s = std::sin(3.0f * math::Constants<float>::PI / 8.0f);
    const GripNodeRow rows[] = {
        {"along +y", {1.0f, 1.0f}, {1.0f, 5.0f}, {r, 0.0f, 0.0f, -r}},
        {"along -y", {1.0f, 5.0f}, {1.0f, 1.0f}, {r, 0.0f, 0.0f, -r}},
        {"along the diagonal", {1.0f, 1.0f}, {4.0f, 4.0f}, {c, 0.0f, 0.0f, -s}},
        {"against the diagonal", {4.0f, 4.0f}, {1.0f, 1.0f}, {c, 0.0f, 0.0f, -s}},
    };
    for (const GripNodeRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        GripSceneFixture scene;
        scene.line({row.from, row.to}, 0.7f);
        scene.frame();
        const core::WallEntity* wall = wallBetween(scene, row.from, row.to);
        ASSERT_NE(wall, nullptr);
        for (const engine3D::SceneNode* node : {wall->gripNodeA(), wall->gripNodeB()})
        {
            const math::Transform3& placed = node->transform.value();
            EXPECT_FLOAT_EQ(placed.position.x, (row.from.x + row.to.x) * 0.5f);
            EXPECT_FLOAT_EQ(placed.position.y, (row.from.y + row.to.y) * 0.5f);
            EXPECT_EQ(placed.position.z, 0.0f);
            EXPECT_NEAR(placed.rotation.w, row.rotation.w, 1e-6f);
            EXPECT_NEAR(placed.rotation.x, row.rotation.x, 1e-6f);
            EXPECT_NEAR(placed.rotation.y, row.rotation.y, 1e-6f);
            EXPECT_NEAR(placed.rotation.z, row.rotation.z, 1e-6f);
            EXPECT_EQ(placed.scale, V3(1.0f, 1.0f, 1.0f));
        }
    }
}

// In 3D the bottom selection line of a selected wall lies at the wall's
// altitude and the top line at the grip altitude of its start control
// point, even where the two differ.
TEST(WallDimensionEntities, SelectionLinesAtTheWallAltitudeAndTheGripAltitude)
{
    GripSceneFixture scene;
    arch::NodeList* ring = scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, 1.0f, true);
    arch::Room* room = scene.roomOn(ring);
    ASSERT_NE(room, nullptr);
    scene.world.site.setCurrentStoreyAltitude(1.0f);
    core::WallEntity* wall = wallBetween(scene, {0.0f, 0.0f}, {4.0f, 0.0f});
    ASSERT_NE(wall, nullptr);
    scene.world.selection.select(wall);
    scene.world.selection.select(scene.world.site.getRoomEntity(room));
    // A selected list with visible sides lifts the grips to the tops.
    scene.selectList(ring);
    scene.frame(core::eEditionModeState3D);

    const arch::Wall& chunk = *wall->wall();
    const core::ControlPointEntity* start = scene.world.site.getControlPointEntity(chunk.getControlPoint(0));
    ASSERT_NE(start, nullptr);
    const float grip = start->gripAltitude.cachedValue();
    ASSERT_GT(std::fabs(grip - chunk.getAltitude()), 0.5f);
    const V3 a = chunk.getControlPoint(0)->position();
    const V3 b = chunk.getControlPoint(1)->position();
    const struct
    {
        core::SubEntity* line;
        const char* name;
        float altitude;
    } lines[] = {
        {wall->bottomSelectionLine(), "3DSelectionBottomLine", chunk.getAltitude()},
        {wall->topSelectionLine(), "3DSelectionTopLine", grip},
    };
    for (const auto& expected : lines)
    {
        SCOPED_TRACE(expected.name);
        ASSERT_TRUE(expected.line->isVisible());
        ASSERT_EQ(expected.line->renderableCount(), 1u);
        const engine3D::Renderable& renderable = *expected.line->renderable(0);
        EXPECT_EQ(renderable.getName(), expected.name);
        EXPECT_EQ(renderable.getRenderFlags() & 64, 64);
        EXPECT_EQ(positionsOf(*renderable.getVertexData()),
                  (std::vector<V3>{V3(a.x, a.y, expected.altitude), V3(b.x, b.y, expected.altitude)}));
    }

    // Back in the plan the lines hide but their renderables stay.
    const engine3D::Renderable* kept = wall->bottomSelectionLine()->renderable(0);
    scene.frame(core::eEditionModeState2D);
    EXPECT_FALSE(wall->bottomSelectionLine()->isVisible());
    EXPECT_EQ(wall->bottomSelectionLine()->renderable(0), kept);
}
} // namespace walldimensionentitiestest
