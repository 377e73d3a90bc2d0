// Which parts of a wall show against the storey, the edition mode, the
// camera, captures, the visitor mode, the selection and the rooms beside it.
#include "FakeThumbnailManager.h"
#include "FakeWallTopMenu.h"
#include "RoomEntityFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/SceneQuery.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace wallvisibilitytest
{
using ShownWall = core::WallEntity;

// A room (square 0..4, 2.5 high) and a free wall 2.5 high from (10, 0) to
// (14, 0) at the altitude given, on the ground storey, with a camera
// manager, a capture manager and a wall-top menu installed.
class WallVisibilityScene
{
public:
    // Draws the room first and the free wall second, then finds both entities by position and by
    // whether rooms lie beside them. freeWall or roomWall stays null when no chunk matches, so the
    // tests assert the pointers they rely on.
    explicit WallVisibilityScene(float freeWallAltitude = 0.0f)
    {
        application().setContextualMenuInterface(&menu);
        application().setThumbnailManager(&captures);
        room = world.drawRoom(0.0f, 4.0f);
        application().beginCommandGroup("WallVisibilityTest::draw", false);
        // Set before the first draw and kept on the builder, so the line that stackOnFreeWall
        // draws later also joins the points at (10, 0) and (14, 0).
        freeLines.shareControlPoints = true;
        freeLines.draw({{{10.0f, 0.0f}, {14.0f, 0.0f}}, false, 2.5f, 0.2f, freeWallAltitude});
        application().endCommandGroup();
        for (ShownWall* entity : world.scene.node().wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            // The storey's wall entities include slab chunks and may include entities without a
            // wall; neither can stand for the free wall or the room wall.
            if (!wall || wall->isSlab())
                continue;
            // The limit 9 lies between the room, which ends at 4, and the free wall, which starts
            // at 10. Once freeWall is set, further chunks beyond the limit are passed over, so the
            // first one found is kept.
            if (wall->aabb().minimum.x > 9.0f && freeWall)
                continue;
            if (wall->aabb().minimum.x > 9.0f)
                freeWall = entity;
            else if (!roomWall && !wall->getRooms().empty())
                roomWall = entity;
        }
    }
    ~WallVisibilityScene()
    {
        // The menu and captures members are declared after world and so are destroyed before it.
        // Clearing both pointers here keeps the application from holding dangling ones while world
        // is torn down.
        application().setThumbnailManager(nullptr);
        application().setContextualMenuInterface(nullptr);
    }
    core::Application& application() { return world.application(); }
    // Brings the room entity and then the wall entities up to date in the mode.
    void update(core::EEditionModeState mode)
    {
        // The application gets the mode before any entity is updated, so an entity that asks the
        // application during its update reads the same mode it was passed.
        application().setEditionModeState(mode);
        roomtest::RoomScene::entityOf(room)->updateApplicationEditionModeState(mode, 0.0f, 0);
        for (ShownWall* entity : world.scene.node().wallEntities())
            entity->updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    // A second line over the free wall's points, at the altitude given: the
    // chunk stacked on the free wall.
    ShownWall* stackOnFreeWall(float altitude)
    {
        application().beginCommandGroup("WallVisibilityTest::stack", false);
        freeLines.draw({{{10.0f, 0.0f}, {14.0f, 0.0f}}, false, 2.5f, 0.2f, altitude});
        application().endCommandGroup();
        // The chunks along the line may have been made again: both are found anew.
        ShownWall* upper = nullptr;
        // Reset so that a failed search leaves null, which the caller's assertion catches, instead
        // of a pointer to an entity that the redraw may have replaced.
        freeWall = nullptr;
        for (ShownWall* entity : world.scene.node().wallEntities())
        {
            // Each remaining chunk beyond x = 9 is sorted by altitude with a tolerance of 0.01.
            // With 2.5 asked for, a chunk at 2.5 becomes upper and one at 0 becomes freeWall; if
            // several match, the last one wins.
            const arch::Wall* wall = entity->wall();
            if (!wall || wall->isSlab() || wall->aabb().minimum.x < 9.0f)
                continue;
            (std::fabs(wall->getAltitude() - altitude) < 0.01f ? upper : freeWall) = entity;
        }
        // Null when no chunk stands at the altitude asked for.
        return upper;
    }
    // Makes a wall invisible by switching off the anchors at both ends and on both sides, four in
    // all, skipping any that do not exist. The entity must have a wall, since it is dereferenced
    // unchecked. The tests call this before update, which brings the shown parts in line.
    static void hide(ShownWall& entity)
    {
        arch::Wall& wall = *entity.wall();
        for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                if (arch::NodeAnchorSide* anchor = wall.getNodeAnchorSide(end, side))
                    anchor->setVisibleWithoutCommand(false);
    }

    // Declared first because freeLines is built from its storey, and because the members below
    // must be gone before it is.
    roomtest::RoomScene world;
    // Draws on the storey, sharing the control points of earlier lines.
    arch_test::PlanBuilder freeLines{world.storey()};
    core::CameraManager cameras;
    core_test::FakeThumbnailManager captures;
    core_test::FakeWallTopMenu menu;
    arch::Room* room = nullptr;
    ShownWall* freeWall = nullptr;
    ShownWall* roomWall = nullptr;
};

// Looks a part up by name. A part that was never created counts as not shown, so a false result
// does not tell a missing part from a hidden one.
bool shownPart(const ShownWall& entity, const char* name)
{
    const auto found = entity.subEntities().find(name);
    return found != entity.subEntities().end() && found->second->isVisible();
}

// What a wall shows: fill, stroke, dash, side faces, top face, thumbnail
// outline, 3D top selection line.
struct Shown
{
    // The order matters: the expected values in the tests and the result of shownOf are filled in
    // by position.
    bool fill, stroke, dash, faces, top, thumbnail, topLine;
    // Compares all seven flags. A flag added to the struct must also be added here, in the stream
    // operator and in shownOf, or a difference in it would go unnoticed.
    bool operator==(const Shown& other) const
    {
        return fill == other.fill && stroke == other.stroke && dash == other.dash && faces == other.faces &&
               top == other.top && thumbnail == other.thumbnail && topLine == other.topLine;
    }
};

// GoogleTest finds this operator through the namespace of Shown and prints the named flags when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "fill " << s.fill << " stroke " << s.stroke << " dash " << s.dash << " faces " << s.faces
               << " top " << s.top << " thumbnail " << s.thumbnail << " topLine " << s.topLine;
}

// The left face stands for the side faces; the right and bottom faces are not read. Six parts are
// reached through accessors and must exist, while the selection line is looked up by name and may
// be absent.
Shown shownOf(const ShownWall& entity)
{
    return {entity.fill()->isVisible(),
            entity.stroke()->isVisible(),
            entity.invisibleStroke()->isVisible(),
            entity.face(arch::eWallSideLeft)->isVisible(),
            entity.face(ShownWall::kFaceTop)->isVisible(),
            entity.thumbnailStroke()->isVisible(),
            shownPart(entity, "wall_3DSelectionTopLine")};
}

// One case of the table: the settings applied to a fresh scene, then the two answers expected from
// it.
struct WallRow
{
    const char* name;
    // Altitude of the wall's base. The wall is 2.5 high, so -2.5 puts its top at 0, level with the
    // ground storey.
    float wallAltitude;
    core::EEditionModeState mode;
    core::PerspectiveCameraState camera;
    int32_t capture;
    bool invisible;
    bool visitor;
    bool selected;
    // Kept apart from the shown parts because one answer can go with several pictures: an
    // Invisible wall may show its dash, a thumbnail outline or nothing.
    ShownWall::Visibility visibility;
    Shown shown;
};

TEST(WallVisibility, FreeWallByStoreyModeCameraAndCapture)
{
    using namespace core;
    const Shown none{false, false, false, false, false, false, false};
    const Shown plan{true, true, false, false, false, false, false};
    const Shown faces{false, false, false, true, true, false, false};
    const Shown dash{false, false, true, false, false, false, false};
    // In plan the boundary case is a wall whose top just reaches the storey: -2.5 + 2.5 = 0 is
    // still displayed, while -5 + 2.5 = -2.5 is not. A wall at 3 is left out in orbit but shown in
    // first person. The dash of an invisible wall gives way to the visitor mode, the first person
    // camera, print and captures.
    const WallRow rows[] = {
        {"plan, on the storey", 0.0f, eEditionModeState2D, OrbitalCamera, 0, false, false, false,
         ShownWall::VisibleAndDisplayed, plan},
        {"plan, ending at the storey", -2.5f, eEditionModeState2D, OrbitalCamera, 0, false, false, false,
         ShownWall::VisibleAndDisplayed, plan},
        {"plan, ending at the storey, capture 1", -2.5f, eEditionModeState2D, OrbitalCamera, 1, false, false, false,
         ShownWall::VisibleAndDisplayed, {false, false, false, false, false, true, false}},
        {"plan, ending at the storey, capture 2", -2.5f, eEditionModeState2D, OrbitalCamera, 2, false, false, false,
         ShownWall::NotDisplayed, none},
        {"plan, further below", -5.0f, eEditionModeState2D, OrbitalCamera, 0, false, false, false,
         ShownWall::NotDisplayed, none},
        {"orbit 3D, on the storey", 0.0f, eEditionModeState3D, OrbitalCamera, 0, false, false, false,
         ShownWall::VisibleAndDisplayed, faces},
        {"orbit 3D, above", 3.0f, eEditionModeState3D, OrbitalCamera, 0, false, false, false,
         ShownWall::NotDisplayed, none},
        {"first person, above", 3.0f, eEditionModeState3D, FPSCamera, 0, false, false, false,
         ShownWall::VisibleAndDisplayed, faces},
        {"invisible, plan", 0.0f, eEditionModeState2D, OrbitalCamera, 0, true, false, false, ShownWall::Invisible,
         dash},
        {"invisible, orbit 3D", 0.0f, eEditionModeState3D, OrbitalCamera, 0, true, false, false,
         ShownWall::Invisible, dash},
        {"invisible, visitor", 0.0f, eEditionModeState3D, OrbitalCamera, 0, true, true, false, ShownWall::Invisible,
         none},
        {"invisible, first person", 0.0f, eEditionModeState3D, FPSCamera, 0, true, false, false,
         ShownWall::Invisible, none},
        {"invisible, print", 0.0f, eEditionModeStatePrint3D, OrbitalCamera, 0, true, false, false,
         ShownWall::Invisible, none},
        {"invisible, plan capture", 0.0f, eEditionModeState2D, OrbitalCamera, 1, true, false, false,
         ShownWall::Invisible, {false, false, false, false, false, true, false}},
        {"invisible, 3D capture", 0.0f, eEditionModeState3D, OrbitalCamera, 2, true, false, false,
         ShownWall::Invisible, none},
        {"selected invisible, 3D", 0.0f, eEditionModeState3D, OrbitalCamera, 0, true, false, true,
         ShownWall::Invisible, {false, false, true, false, false, false, true}},
        {"selected visible, 3D", 0.0f, eEditionModeState3D, OrbitalCamera, 0, false, false, true,
         ShownWall::VisibleAndDisplayed, faces},
    };
    for (const WallRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new scene for each row keeps the selection, camera and capture state of one case from
        // reaching the next.
        WallVisibilityScene scene(row.wallAltitude);
        ASSERT_NE(scene.freeWall, nullptr);
        // With no room beside the wall, the state of a room cannot account for what the row sees.
        ASSERT_TRUE(scene.freeWall->wall()->getRooms().empty());
        if (row.invisible)
            WallVisibilityScene::hide(*scene.freeWall);
        // Camera, capture, visitor mode and selection are all set before the single update, which
        // is the step that works out the visible parts.
        scene.cameras.setPerspectiveCameraState(row.camera);
        scene.captures.capturingMode.set(row.capture);
        scene.application().setIsInVisitorMode(row.visitor);
        if (row.selected)
            scene.world.selection.select(scene.freeWall);
        scene.update(row.mode);
        EXPECT_EQ(scene.freeWall->visibility(), row.visibility);
        EXPECT_EQ(shownOf(*scene.freeWall), row.shown);
        // The model hears the same answer from the scene.
        const arch::SceneQuery* query = scene.world.scene.architecture().sceneQuery();
        ASSERT_NE(query, nullptr);
        // Compared as numbers, so the value returned by the query must number its cases as
        // ShownWall::Visibility does.
        EXPECT_EQ(int(query->wallVisibility(*scene.freeWall->wall())), int(row.visibility));
    }
}

TEST(WallVisibility, RoomsWithoutCeilingHiddenTakeTheFaces)
{
    struct Row
    {
        const char* name;
        bool hideRoomless;
        bool ceiling;
        bool roomWallFaces;
    };
    // Only the setting together with a missing ceiling takes the faces away; the first and last
    // rows each lift one of these two conditions and the faces come back.
    const Row rows[] = {
        {"setting off", false, false, true},
        {"room without ceiling", true, false, false},
        {"room with its ceiling", true, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WallVisibilityScene scene;
        ASSERT_NE(scene.roomWall, nullptr);
        // The room's ceiling and the application's setting must both be in place before update,
        // which refreshes the room entity ahead of its walls.
        scene.room->setIsCeilingVisibleWithoutCommand(row.ceiling);
        scene.application().setRoomsWithoutCeilingHidden(row.hideRoomless);
        scene.update(core::eEditionModeState3D);
        EXPECT_EQ(scene.roomWall->face(arch::eWallSideLeft)->isVisible(), row.roomWallFaces);
        // A wall beside no room keeps its faces.
        EXPECT_TRUE(scene.freeWall->face(arch::eWallSideLeft)->isVisible());
    }
}

TEST(WallVisibility, ShownPartsOverEveryEditionMode)
{
    using namespace core;
    const Shown none{false, false, false, false, false, false, false};
    const Shown plan{true, true, false, false, false, false, false};
    const Shown faces{false, false, false, true, true, false, false};
    // Indexed by the numeric value of the edition mode, from 0 to 7. Adding or reordering modes
    // means changing this table too, since the loop's upper bound follows the enumeration and not
    // the array's size.
    const Shown expected[] = {plan, faces, none, faces, faces, none, none, faces};
    std::vector<Shown> results;
    for (int mode = 0; mode <= int(eEditionModeStateTransitionPrint3DTo2D); ++mode)
    {
        SCOPED_TRACE(mode);
        WallVisibilityScene scene;
        // Each mode is entered from a new scene, so the result does not depend on the mode before
        // it.
        scene.update(EEditionModeState(mode));
        results.push_back(shownOf(*scene.freeWall));
        EXPECT_EQ(results.back(), expected[mode]);
    }
    // The passage from the print preview back to the plan is shown like the
    // passage from 3D to 2D.
    EXPECT_EQ(results[7], results[4]);
}

// The room's walls stand between a floor slab and a ceiling slab chunk.
TEST(WallVisibility, SlabChunksNeverShowTopOrBottom)
{
    // Both cameras are tried because the first person view shows walls that the orbit view leaves
    // out.
    for (const core::PerspectiveCameraState camera : {core::OrbitalCamera, core::FPSCamera})
    {
        SCOPED_TRACE(int(camera));
        WallVisibilityScene scene;
        scene.cameras.setPerspectiveCameraState(camera);
        scene.update(core::eEditionModeState3D);
        // The counters keep the test from passing emptily: without them, a storey with no slab
        // chunks would skip every check in the loop.
        int slabs = 0;
        int slabsWithFaces = 0;
        for (ShownWall* entity : scene.world.scene.node().wallEntities())
        {
            if (!entity->wall() || !entity->wall()->isSlab())
                continue;
            ++slabs;
            // Side faces are only counted, since at least one slab chunk must show them, whereas
            // the top and bottom are checked on each chunk.
            slabsWithFaces += entity->face(arch::eWallSideLeft)->isVisible() ? 1 : 0;
            EXPECT_FALSE(entity->face(ShownWall::kFaceTop)->isVisible());
            EXPECT_FALSE(entity->face(ShownWall::kFaceBottom)->isVisible());
        }
        EXPECT_GT(slabs, 0);
        EXPECT_GT(slabsWithFaces, 0);
    }
}

// A stack of two chunks: the dash of an invisible wall is drawn by the
// bottom chunk only, and the upper chunk, selected, leaves the selection
// once when the bottom chunk is hidden.
TEST(WallVisibility, StackedChunks)
{
    WallVisibilityScene scene;
    // The free wall spans 0 to 2.5, so a second one at 2.5 stands directly on it. The call also
    // renews scene.freeWall, which is why both pointers are asserted afterwards.
    ShownWall* upper = scene.stackOnFreeWall(2.5f);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(scene.freeWall, nullptr);
    const arch::Wall& bottom = *scene.freeWall->wall();
    // Confirms that the two lines really form one stack with the expected bottom; otherwise the
    // dash checks below would prove nothing.
    ASSERT_TRUE(bottom.isBottomChunk());
    ASSERT_FALSE(upper->wall()->isBottomChunk());
    WallVisibilityScene::hide(*scene.freeWall);
    WallVisibilityScene::hide(*upper);
    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(scene.freeWall->visibility(), ShownWall::Invisible);
    EXPECT_TRUE(scene.freeWall->invisibleStroke()->isVisible());
    EXPECT_FALSE(upper->invisibleStroke()->isVisible());
    EXPECT_FALSE(scene.world.selection.isEntitySelected(upper));

    scene.world.selection.select(upper);
    scene.update(core::eEditionModeState3D);
    // Being invisible is not enough to drop a selected chunk: after the 3D update the count is
    // still 0, which also shows that select itself is not counted as a toggle.
    EXPECT_EQ(scene.world.selection.toggles, 0);
    // Far below the edited wall top, the plan shows neither chunk.
    scene.menu.altitude.set(20.0f);
    scene.update(core::eEditionModeState2D);
    EXPECT_FALSE(scene.freeWall->isVisible());
    EXPECT_FALSE(scene.world.selection.isEntitySelected(upper));
    // Exactly one toggle is expected although both chunks of the stack are hidden. A second one
    // would put the chunk back into the selection.
    EXPECT_EQ(scene.world.selection.toggles, 1);
    // Going through 3D and back with another menu altitude makes the stack be worked out again
    // while upper is already deselected; the count must stay at 1.
    scene.update(core::eEditionModeState3D);
    scene.menu.altitude.set(21.0f);
    scene.update(core::eEditionModeState2D);
    EXPECT_FALSE(scene.world.selection.isEntitySelected(upper));
    EXPECT_EQ(scene.world.selection.toggles, 1);
}

TEST(WallVisibility, HiddenSelectedWallLeavesTheSelectionOnce)
{
    WallVisibilityScene scene;
    scene.update(core::eEditionModeState2D);
    scene.world.selection.select(scene.freeWall);
    scene.update(core::eEditionModeState2D);
    // Baseline: updating a selected wall that stays displayed leaves the selection alone, so the
    // toggle counted later comes from the hiding.
    EXPECT_EQ(scene.world.selection.toggles, 0);

    // The edited wall top puts the wall far below the plan's storey.
    scene.menu.altitude.set(20.0f);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.freeWall->visibility(), ShownWall::NotDisplayed);
    EXPECT_FALSE(scene.world.selection.isEntitySelected(scene.freeWall));
    EXPECT_EQ(scene.world.selection.toggles, 1);
    scene.menu.altitude.set(21.0f);
    // The wall stays hidden at 21, and neither this update nor the change to 3D may toggle it
    // again.
    scene.update(core::eEditionModeState2D);
    scene.update(core::eEditionModeState3D);
    EXPECT_FALSE(scene.world.selection.isEntitySelected(scene.freeWall));
    EXPECT_EQ(scene.world.selection.toggles, 1);
}

// The entity counts as selected but the model's element list does not hold
// it: hiding it toggles nothing, since a toggle would select the element.
TEST(WallVisibility, HiddenWallOutsideTheElementListIsNotToggled)
{
    WallVisibilityScene scene;
    scene.world.selection.select(scene.freeWall);
    // Switched off only after select, so that the entity is already marked as selected when the
    // element list stops holding it.
    scene.world.selection.listsElements = false;
    scene.update(core::eEditionModeState2D);
    // Without this the final count of 0 could simply mean that the wall was not selected in the
    // first place.
    ASSERT_TRUE(scene.freeWall->isSelected());
    scene.menu.altitude.set(20.0f);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.freeWall->visibility(), ShownWall::NotDisplayed);
    EXPECT_EQ(scene.world.selection.toggles, 0);
}
} // namespace wallvisibilitytest
