// The print exporter's room sets over plans drawn through the application's
// site: the printer fit, the analysis, exclusion with its hand-over of walls,
// the room list, and what the scene's readers show of it.

#include "PrintRoomSetsFixture.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RulerEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using engine3D::PrintableObjExporter;

namespace
{
class PrintRoomSets : public printtest::PrintRoomSetsFixture
{
};

// Footprints and heights in metres against the printer at each scale; a
// value at a limit does not fit.
TEST_F(PrintRoomSets, FitTable)
{
    struct Footprint
    {
        float x, y;
        int scale;
        bool fits;
    };
    const Footprint footprints[] = {
        {37.5f, 24.8f, 0, true},   {24.8f, 37.5f, 0, true},   {37.6f, 10.0f, 0, false}, {10.0f, 37.6f, 0, false},
        {37.6f, 24.9f, 0, false},  {24.9f, 24.9f, 0, false},  {18.75f, 12.4f, 1, true}, {12.4f, 18.75f, 1, true},
        {18.8f, 10.0f, 1, false},  {18.7f, 12.45f, 1, false}, {12.45f, 12.45f, 1, false},
    };
    for (const Footprint& f : footprints)
        EXPECT_EQ(PrintableObjExporter::footprintFits(f.x, f.y, f.scale), f.fits)
            << f.x << " x " << f.y << " at scale " << f.scale;
    struct Height
    {
        float height;
        int scale;
        bool fits;
    };
    const Height heights[] = {{19.7f, 0, true}, {19.8f, 0, false}, {19.9f, 0, false},
                              {9.99f, 1, true}, {10.0f, 1, false}, {10.1f, 1, false}};
    for (const Height& h : heights)
        EXPECT_EQ(PrintableObjExporter::heightFits(h.height, h.scale), h.fits)
            << h.height << " at scale " << h.scale;
}

// Two rooms drawn just before the entry, no frame between, sharing a wall:
// the room with the longer exterior walls is reached first and prints every
// wall of its contour, the other lists the shared one as shared. Excluding
// the first hands the wall over and marks the change; including it again
// hands it back and clears the mark.
TEST_F(PrintRoomSets, SharedWallHandOver)
{
    arch::Room* west = rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    arch::Room* east = rectangle(4.0f, 0.0f, 3.0f, 3.0f);
    PrintableObjExporter& exporter = enterPrintable();

    ASSERT_EQ(exporter.roomSets().size(), 1u);
    EXPECT_EQ(exporter.roomCount(), 2);
    const RoomSet& set = exporter.roomSets()[0];
    ASSERT_EQ(set.mRooms.size(), 2u);
    const PrintRoom& first = set.mRooms[0];
    const PrintRoom& second = set.mRooms[1];
    EXPECT_EQ(first.mEntity, entityOf(west));
    EXPECT_EQ(second.mEntity, entityOf(east));
    EXPECT_EQ(first.mWalls.size(), 4u);
    EXPECT_TRUE(first.mSharedWalls.empty());
    EXPECT_EQ(second.mWalls.size(), 3u);
    ASSERT_EQ(second.mSharedWalls.size(), 1u);
    const core::WallEntity* shared = second.mSharedWalls[0].mEntity;
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(lists(first.mWalls, shared));
    EXPECT_EQ(set.mChanges, std::set<int>{PrintableObjExporter::kNeverPriced});

    const int counter = exporter.roomExclusionCounter();
    ASSERT_TRUE(exporter.excludeRoom(0));
    EXPECT_TRUE(first.mExcluded);
    EXPECT_TRUE(lists(second.mWalls, shared));
    EXPECT_FALSE(lists(first.mWalls, shared));
    EXPECT_TRUE(lists(first.mSharedWalls, shared));
    EXPECT_EQ(set.mChanges, (std::set<int>{0, PrintableObjExporter::kNeverPriced}));
    EXPECT_EQ(exporter.roomExclusionCounter(), counter + 1);
    EXPECT_TRUE(exporter.isWallPrinted(shared));
    EXPECT_FALSE(exporter.isRoomPrinted(first.mEntity));
    EXPECT_EQ(exporter.countIncludedRooms(), 1);

    exporter.includeRoom(0);
    EXPECT_FALSE(first.mExcluded);
    EXPECT_TRUE(lists(first.mWalls, shared));
    EXPECT_TRUE(lists(second.mSharedWalls, shared));
    EXPECT_FALSE(lists(second.mWalls, shared));
    EXPECT_EQ(set.mChanges, std::set<int>{PrintableObjExporter::kNeverPriced});
    EXPECT_EQ(exporter.roomExclusionCounter(), counter + 2);
    EXPECT_EQ(exporter.countIncludedRooms(), 2);
}

// A room drawn inside another one hangs on its contour: same set, its parent
// named, not togglable until the parent is out; while it is out, the parent
// cannot come back alone.
TEST_F(PrintRoomSets, ChildRoomFollowsItsParent)
{
    arch::Room* outer = rectangle(0.0f, 0.0f, 6.0f, 4.0f);
    arch::Room* inner = room({{1.0f, 1.0f}, {2.5f, 1.0f}, {2.5f, 2.5f}, {1.0f, 2.5f}});
    // Apart, in a set of its own: something stays printed throughout.
    rectangle(20.0f, 0.0f, 2.0f, 2.0f);
    PrintableObjExporter& exporter = enterPrintable();

    ASSERT_EQ(exporter.roomSets().size(), 2u);
    const RoomSet& set = exporter.roomSets()[0];
    ASSERT_EQ(find(exporter, outer), std::make_pair(0, 0));
    ASSERT_EQ(find(exporter, inner), std::make_pair(0, 1));
    const PrintRoom& parent = set.mRooms[0];
    const PrintRoom& child = set.mRooms[1];
    EXPECT_TRUE(parent.mHasChildRoom);
    EXPECT_EQ(child.mParentRoom, entityOf(outer));
    EXPECT_EQ(parent.mParentRoom, nullptr);
    EXPECT_EQ(child.mWalls.size(), 4u);

    struct Step
    {
        const char* what;
        bool exclude;
        int row;
        bool answer;
        bool parentExcluded, childExcluded, parentTogglable, childTogglable;
    };
    const Step steps[] = {
        {"the child alone is refused", true, 1, false, false, false, true, false},
        {"the parent goes, the child may follow", true, 0, true, true, false, true, true},
        {"the child goes, the parent is held", true, 1, true, true, true, false, true},
        {"the held parent cannot come back", false, 0, true, true, true, false, true},
        {"the child comes back, so may the parent", false, 1, true, true, false, true, true},
        {"the parent comes back, holding the child", false, 0, true, false, false, true, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.exclude)
            EXPECT_EQ(exporter.excludeRoom(step.row), step.answer);
        else
            exporter.includeRoom(step.row);
        EXPECT_EQ(parent.mExcluded, step.parentExcluded);
        EXPECT_EQ(child.mExcluded, step.childExcluded);
        EXPECT_EQ(parent.mTogglable, step.parentTogglable);
        EXPECT_EQ(child.mTogglable, step.childTogglable);
        EXPECT_EQ(exporter.isRoomTogglable(1), step.childTogglable);
    }
}

// A raised room is in no set; a room that lost its contour is skipped
// without harm, and its neighbour is still printed.
TEST_F(PrintRoomSets, RoomsLeftOut)
{
    arch::Room* floor = rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    arch::Room* raised = room({{10.0f, 0.0f}, {13.0f, 0.0f}, {13.0f, 3.0f}, {10.0f, 3.0f}}, 0.5f);
    arch::Room* lost = rectangle(4.0f, 0.0f, 3.0f, 3.0f);
    ASSERT_NE(lost->contour(), nullptr);
    lost->releaseNodeList(lost->contour());
    ASSERT_EQ(lost->contour(), nullptr);
    ASSERT_NE(entityOf(lost), nullptr);

    PrintableObjExporter& exporter = enterPrintable();

    EXPECT_EQ(find(exporter, floor), std::make_pair(0, 0));
    EXPECT_EQ(find(exporter, raised), std::make_pair(-1, -1));
    EXPECT_EQ(find(exporter, lost), std::make_pair(-1, -1));
    EXPECT_EQ(exporter.roomCount(), 1);
    EXPECT_FALSE(exporter.isRoomPrinted(entityOf(raised)));
}

// Wall-attached objects hung on the seed's first contour node at heights h:
// the one whose bottom plus height is exactly 0.04 is not gathered from the
// seed's walls, the one above is.
TEST_F(PrintRoomSets, WallAttachedObjectsOfTheSeed)
{
    arch::Room* only = rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    const auto hang = [&](float height) {
        arch::ObjectSnapshot snapshot;
        snapshot.localBox.minimum = math::Vector3<float>(-0.1f, -0.1f, 0.0f);
        snapshot.localBox.maximum = math::Vector3<float>(0.1f, 0.1f, 0.2f);
        snapshot.constraintType = arch::ConstraintTypeWallAttached;
        arch::Object* object = engine.storey().createObjectWithoutCommand(snapshot);
        math::Transform3 relative;
        relative.position = math::Vector3<float>(1.0f, 0.0f, height);
        object->setConstraints2WithoutCommand(
            {arch::ObjectConstraint2(only->contour()->firstNode(), "eNodeAnchorSideLeft_center", relative)});
        return object;
    };
    arch::Object* low = hang(0.02f);
    arch::Object* high = hang(0.5f);
    engine.frame();
    ASSERT_FLOAT_EQ(low->getWorldBottom() + low->transform().position.z, 0.04f);
    PrintableObjExporter& exporter = enterPrintable();

    ASSERT_EQ(exporter.roomSets().size(), 1u);
    const PrintRoom& seed = exporter.roomSets()[0].mRooms[0];
    const auto gathered = [&seed](const arch::Object* object) {
        int count = 0;
        for (const auto* list : {&seed.mObjects, &seed.mSharedObjects})
            for (const auto& print : *list)
                count += print.mObject == object ? 1 : 0;
        return count;
    };
    EXPECT_EQ(gathered(low), 0);
    EXPECT_GE(gathered(high), 1);
    EXPECT_TRUE(exporter.isObjectPrinted(engine.site().getObjectEntity(high)));
    EXPECT_FALSE(exporter.isObjectPrinted(engine.site().getObjectEntity(low)));
}

// Two separate rooms, one per set: the last included room cannot go, nor
// the set when nothing else is included; an excluded room excluded again
// changes nothing, neither the change marks nor the counter.
TEST_F(PrintRoomSets, Refusals)
{
    rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    rectangle(10.0f, 0.0f, 3.0f, 3.0f);
    PrintableObjExporter& exporter = enterPrintable();
    ASSERT_EQ(exporter.countRoomsAtScale(), 2);
    ASSERT_TRUE(exporter.excludeRoom(0));
    const std::set<int> changes0 = exporter.roomSets()[0].mChanges;
    const std::set<int> changes1 = exporter.roomSets()[1].mChanges;
    const int counter = exporter.roomExclusionCounter();

    struct Refusal
    {
        const char* what;
        bool set;
        int row;
        bool answer;
    };
    const Refusal refusals[] = {
        {"the last included room", false, 1, false},
        {"the set of the last included room", true, 1, false},
        {"the excluded room again", false, 0, true},
        {"the excluded set again", true, 0, true},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        EXPECT_EQ(refusal.set ? exporter.excludeRoomSet(refusal.row) : exporter.excludeRoom(refusal.row),
                  refusal.answer);
        EXPECT_TRUE(exporter.isRoomExcluded(0));
        EXPECT_FALSE(exporter.isRoomExcluded(1));
        EXPECT_EQ(exporter.roomSets()[0].mChanges, changes0);
        EXPECT_EQ(exporter.roomSets()[1].mChanges, changes1);
        EXPECT_EQ(exporter.roomExclusionCounter(), counter);
    }
}

// Printable sets of 2, 1 and 3 rooms: the six rows, the sets' numbers and
// their first and last rooms; the highest room set's printed height at
// both scales, and the scale handed to the order client and forgotten by
// the next entry.
TEST_F(PrintRoomSets, RowsAndScale)
{
    rectangle(0.0f, 0.0f, 10.0f, 6.0f);
    rectangle(10.0f, 0.0f, 8.0f, 6.0f);
    rectangle(0.0f, 20.0f, 7.0f, 5.0f, 3.0f);
    for (float x : {0.0f, 2.0f, 4.0f})
        rectangle(x, 40.0f, 2.0f, 2.0f);
    PrintableObjExporter& exporter = enterPrintable();
    ASSERT_EQ(exporter.roomSets().size(), 3u);
    EXPECT_EQ(exporter.roomCount(), 6);
    EXPECT_EQ(exporter.countRoomsAtScale(), 6);
    EXPECT_EQ(exporter.countRoomSetsAtScale(), 3);

    struct Row
    {
        int set, room, number;
        bool first, last;
    };
    const Row rows[] = {{0, 0, 1, true, false}, {0, 1, 1, false, true}, {1, 0, 2, true, true},
                        {2, 0, 3, true, false}, {2, 1, 3, false, false}, {2, 2, 3, false, true}};
    for (int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        int room = row;
        int set = -1;
        exporter.rowToRoom(room, set);
        EXPECT_EQ(set, rows[row].set);
        EXPECT_EQ(room, rows[row].room);
        EXPECT_EQ(exporter.getRoomSetNumber(row), rows[row].number);
        EXPECT_EQ(exporter.isFirstInSet(row), rows[row].first);
        EXPECT_EQ(exporter.isLastRoomOfSet(row), rows[row].last);
        EXPECT_EQ(exporter.getRoom(row), exporter.roomSets()[size_t(set)].mRooms[size_t(room)].mEntity);
    }

    // The 3 m room, with its margin, is the highest.
    EXPECT_NEAR(exporter.getMaxRoomSetSize(), 3.2f, 1e-4f);
    exporter.setPrintScale(1);
    EXPECT_EQ(exporter.getPrintScale(), 1);
    EXPECT_EQ(exporter.fabZatWrapper()->mPrintScale, 1);
    EXPECT_NEAR(exporter.getMaxRoomSetSize(), 2.0f * 3.2f - 0.2f, 1e-4f);
    exporter.enterPrintMode();
    EXPECT_EQ(exporter.getPrintScale(), 0);
}

// With a single printable set, choosing every set selects that one; with
// none nothing changes.
TEST_F(PrintRoomSets, SingleSetSelectedForAll)
{
    // Too long for the printer at either scale, and reached first.
    rectangle(0.0f, 0.0f, 40.0f, 1.0f);
    arch::Room* small = rectangle(0.0f, 10.0f, 3.0f, 3.0f);
    PrintableObjExporter& exporter = enterPrintable();
    ASSERT_EQ(exporter.roomSets().size(), 2u);
    EXPECT_FALSE(exporter.roomSets()[0].mPrintableSmall);
    ASSERT_EQ(find(exporter, small).first, 1);
    EXPECT_TRUE(exporter.allRoomSets());

    exporter.setCurrentRoomSet(-1);
    EXPECT_FALSE(exporter.allRoomSets());
    EXPECT_EQ(exporter.currentRoomSet(), 1);
    EXPECT_EQ(engine.cameraManager().getPerspectiveCameraState(), core::TransitionPrint3DPreviewToPrint3DPreview);

    // Nothing is printable at the large scale.
    exporter.setPrintScale(1);
    exporter.setCurrentRoomSet(-1);
    EXPECT_FALSE(exporter.allRoomSets());
    EXPECT_EQ(exporter.currentRoomSet(), 1);
}

// In the print preview the wall entity printed only by room A shows its
// faces; once A is excluded it shows neither faces nor fill at the next
// frame, and its faces again once A is back.
TEST_F(PrintRoomSets, WallEntityFollowsExclusion)
{
    arch::Room* a = rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    rectangle(4.0f, 0.0f, 3.0f, 3.0f);
    engine.frame();
    PrintableObjExporter& exporter = enterPrintable();
    application().setEditionModeState(core::eEditionModeStatePrint3D);
    engine.cameraManager().setPerspectiveCameraState(core::Print3DPreview);
    ASSERT_EQ(find(exporter, a), std::make_pair(0, 0));
    // The wall of A at x = 0, printed by A alone.
    core::WallEntity* wall = nullptr;
    for (const auto& print : exporter.roomSets()[0].mRooms[0].mWalls)
    {
        const math::Segment2<float> segment = print.mWall->getSegment();
        if (segment.start.x == 0.0f && segment.end.x == 0.0f)
            wall = print.mEntity;
    }
    ASSERT_NE(wall, nullptr);
    const auto look = [&] {
        engine.frame();
        return std::string(wall->face(0)->isVisible() ? "faces" : "") + (wall->fill()->isVisible() ? "fill" : "");
    };
    EXPECT_EQ(look(), "faces");
    ASSERT_TRUE(exporter.excludeRoom(0));
    EXPECT_EQ(look(), "");
    exporter.includeRoom(0);
    EXPECT_EQ(look(), "faces");
}

// The ruler over a 4 x 3 and a 3 x 3 room, set 0 selected: the width of
// both, of the 4 m room alone once the other is out, and that width at the
// large scale.
TEST_F(PrintRoomSets, RulerFollowsExclusionAndScale)
{
    rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    rectangle(4.0f, 0.0f, 3.0f, 3.0f);
    engine.frame();
    wrapper.visible.set(true);
    PrintableObjExporter& exporter = enterPrintable();
    application().setEditionModeState(core::eEditionModeStatePrint3D);
    engine.cameraManager().setPerspectiveCameraState(core::Print3DPreview);
    exporter.setCurrentRoomSet(0);
    engine.cameraManager().setPerspectiveCameraState(core::Print3DPreview);
    core::RulerEntity* ruler = engine.site().rulerEntity();
    ASSERT_NE(ruler, nullptr);
    const auto width = [&] {
        engine.frame();
        return ruler->label(core::RulerEntity::eLabelWidthAbove)->text();
    };
    EXPECT_EQ(width(), "7.00 cm");
    ASSERT_TRUE(exporter.excludeRoom(1));
    EXPECT_EQ(width(), "4.00 cm");
    exporter.setPrintScale(1);
    EXPECT_EQ(width(), "8.00 cm");
}
} // namespace
