/*
 * Covers the life of a room on a contour: its creation from a snapshot, the sizes it reads from
 * the contour's sides, its removal, its saved message and its property setters. Room and contour
 * point at each other, and the tests check both ends of that link after destroying, undoing and
 * loading. Work between begin() and end() forms one undo step, and commandCount() tells how many
 * commands the latest step held.
 */
#include "ModelDump.h"
#include "ModelFixture.h"
#include "PlanBuilder.h"

#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using arch::NodeList;
using arch::Room;

namespace
{
// A 4 m square contour drawn through the undoable operations (sides 2.5 m
// high, 0.1 m thick) and a room on it.
class RoomFixture : public arch_test::ModelFixture
{
protected:
    // x shifts the contour so that a test can have two that do not overlap, for example 0 to 4 and
    // 10 to 14.
    NodeList* square(float x = 0.0f)
    {
        arch_test::PlanBuilder plan(storey);
        arch_test::PlanBuilder::Line line;
        line.points = {{x, 0}, {x + 4, 0}, {x + 4, 4}, {x, 4}};
        line.closed = true;
        begin();
        NodeList* list = plan.draw(line);
        end();
        return list;
    }
    // The snapshot names the contour by id, not by pointer, so the contour must already be in the
    // storey.
    Room* roomOn(NodeList* contour, const std::string& name = "living")
    {
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        snapshot.name = name;
        begin();
        Room* room = storey.createRoom(snapshot);
        end();
        return room;
    }
    // The room's message, under a new id and naming another contour, ready
    // to load into a room built for loading.
    proto::arch::Room saved(const Room& room, NodeList* contour)
    {
        proto::arch::Room message;
        room.save(message);
        // The id sits three base messages deep. A new one is needed because the saved room still
        // exists in the storey under the old id.
        architecture.newId().save(*message.mutable_super()->mutable_super()->mutable_super()->mutable_id());
        // Null keeps the contour id that save() wrote.
        if (contour)
            contour->getId().save(*message.mutable_contour_id());
        return message;
    }
};

class Rooms : public RoomFixture
{
};

TEST_F(Rooms, HeightThicknessAndWallHeightFollowTheContourSides)
{
    NodeList* contour = square();
    Room* room = roomOn(contour);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(room, contour->room());
    EXPECT_FLOAT_EQ(2.5f, room->getHeight());
    // Twice the 0.1 of a single side, since a wall has a left and a right one.
    EXPECT_FLOAT_EQ(0.2f, room->getThickness());
    EXPECT_EQ(4u, room->getVertexCount());

    std::vector<arch::Node*> nodes;
    contour->nodes(nodes);
    // One side goes down to 2.0 while the others stay at 2.5, and the room then reports 2.0, the
    // lowest of them. No step is open here, hence the variant without a command.
    nodes[2]->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight)->setHeightWithoutCommand(2.0f);
    EXPECT_FLOAT_EQ(2.0f, room->getHeight());
    begin();
    room->setWallHeight(2.5f);
    end();
    EXPECT_EQ(1u, commandCount()) << "only the side not yet at the height";
    EXPECT_FLOAT_EQ(2.5f, room->getHeight());
    begin();
    room->setThickness(0.3f);
    end();
    EXPECT_FLOAT_EQ(0.3f, room->getThickness());
    EXPECT_TRUE(room->hasControlPoint(nodes[0]->controlPoint()));

    // A contour without nodes.
    begin();
    NodeList* empty = storey.createNodeList();
    end();
    Room* bare = roomOn(empty);
    // The largest float is what a minimum taken over no sides leaves behind. Callers must expect
    // it from a room whose contour has no nodes, while thickness and vertex count come out as 0.
    EXPECT_EQ(3.4028235e38f, bare->getHeight());
    EXPECT_EQ(0.0f, bare->getThickness());
    EXPECT_EQ(0u, bare->getVertexCount());
    EXPECT_FALSE(bare->hasControlPoint(nodes[0]->controlPoint()));
}

// Records the room and element callbacks in order.
struct RoomEvents : arch::StoreyListener
{
    void roomDestroyed(arch::Room*) override { events += "room "; }
    void elementDestroyed(arch::Element*) override { events += "element "; }
    // The callbacks append their words here, so one comparison checks the order as well as the
    // number of calls.
    std::string events;
};

TEST_F(Rooms, DestroyingTellsTheListenersAndOneUndoBringsTheRoomBack)
{
    NodeList* contour = square();
    Room* room = roomOn(contour);
    begin();
    // These values go in a step of their own, so the later undo reverts the destruction but not
    // them, and they show whether the room came back with its properties.
    room->setFloorMaterial("oak", true);
    room->setIsCeilingVisible(false, true);
    end();
    // Copied while the room exists: after the destruction the id is the way to find it again, as
    // the old pointer must not be used.
    const arch::Id id = room->getId();
    RoomEvents events;
    storey.addListener(&events);
    begin();
    storey.destroyRoom(room);
    end();
    // The listener lives on the stack and has to leave the storey before it goes out of scope.
    // Removed here, it also takes no part in the undo below.
    storey.removeListener(&events);
    EXPECT_EQ("room element ", events.events);
    EXPECT_EQ(nullptr, contour->room());
    EXPECT_EQ(nullptr, storey.room(id));
    undo();
    Room* back = storey.room(id);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(back, contour->room());
    EXPECT_EQ("living", back->name());
    EXPECT_EQ("oak", back->floorMaterial());
    EXPECT_FALSE(back->isCeilingVisible());
}

TEST_F(Rooms, DeletingOrOpeningTheContourDestroysTheRoomInTheSameStep)
{
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE(opening ? "opening" : "deleting");
        // The two runs use x = 0 and x = 10, because the undo leaves the first contour in the
        // storey.
        NodeList* contour = square(10.0f * opening);
        Room* room = roomOn(contour);
        const arch::Id id = room->getId();
        const arch::Id contourId = contour->getId();
        // Taken after the room is made, so the state the undo has to return to is the one with the
        // room.
        const std::string before = arch_test::dumpModel(storey);
        begin();
        if (opening)
            contour->openAfter(contour->firstNode());
        else
            storey.destroyNodeList(contour);
        end();
        // The step made one call, on the contour, and the room went with it; a single undo has to
        // restore both.
        EXPECT_EQ(nullptr, storey.room(id));
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
        ASSERT_NE(nullptr, storey.room(id));
        // Room and contour are looked up anew by id, since the pointers from before the step may
        // no longer be valid.
        EXPECT_EQ(storey.nodeList(contourId), storey.room(id)->contour());
        EXPECT_EQ(storey.room(id), storey.nodeList(contourId)->room());
    }
}

TEST_F(Rooms, ADeletedContourLeavesNoPointerBehind)
{
    // Without commands the contour may go before its room; the room then
    // has no contour and forgets it.
    begin();
    NodeList* open = storey.createNodeList();
    end();
    Room* room = roomOn(open);
    storey.destroyNodeListWithoutCommand(open);
    EXPECT_EQ(nullptr, room->contour());
    // The count stays callable without a contour and falls back to 0.
    EXPECT_EQ(0u, room->getVertexCount());
}

class RoomPersistence : public RoomFixture
{
};

TEST_F(RoomPersistence, AFreshRoomWritesTenEntriesAndEveryValueComesBack)
{
    Room* room = roomOn(square());
    proto::arch::Room message;
    room->save(message);
    // The order matters too, as the checks by index depend on it: entry 7 is ceiling.visible, 1 in
    // a fresh room, and entry 8 is isTerrain, 0.
    const std::vector<std::string> keys{"floor.material",           "ceiling.material",
                                        "topslabtop.material",      "bottomslabbottom.material",
                                        "topslabopenings.material", "bottomslabopenings.material",
                                        "side.material",            "ceiling.visible",
                                        "isTerrain",                "name"};
    ASSERT_EQ(static_cast<int>(keys.size()), message.meta_data().custom_data_size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], message.meta_data().custom_data(static_cast<int>(i)).key());
    EXPECT_EQ(1, message.meta_data().custom_data(7).value_int());
    EXPECT_EQ(0, message.meta_data().custom_data(8).value_int());

    // Every value set, then saved and loaded into a room built for loading.
    begin();
    room->setFloorMaterial("f", true);
    room->setCeilingMaterial("c", true);
    room->setSideMaterial("s", true);
    room->setTopSlabTopMaterial("tt", true);
    room->setBottomSlabBottomMaterial("bb", true);
    room->setTopSlabOpeningsMaterial("to", true);
    room->setBottomSlabOpeningsMaterial("bo", true);
    room->setName("kitchen", true);
    room->setIsCeilingVisible(false, true);
    end();
    // The first contour already has its room, so the loaded one goes on a second contour.
    NodeList* other = square(10);
    proto::arch::Room written = saved(*room, other);
    // Written straight into the message. The slab values differ from the default of 0.25, so a
    // thickness that load() passed over would show.
    written.set_floor_thickness(0.05f);
    written.set_top_slab_thickness(0.3f);
    written.set_bottom_slab_thickness(0.4f);
    // A repeated key: the last value wins.
    auto* repeated = written.mutable_meta_data()->add_custom_data();
    repeated->set_key("name");
    repeated->set_value_string("dining");
    // Built directly on the storey and not through createRoom(), this room gets its contour and
    // properties from load().
    Room loaded(&storey);
    ASSERT_TRUE(loaded.load(written));
    EXPECT_EQ(other, loaded.contour());
    // load() also sets the link back from the contour to the room.
    EXPECT_EQ(&loaded, other->room());
    EXPECT_EQ("f", loaded.floorMaterial());
    EXPECT_EQ("c", loaded.ceilingMaterial());
    EXPECT_EQ("s", loaded.sideMaterial());
    EXPECT_EQ("tt", loaded.topSlabTopMaterial());
    EXPECT_EQ("bb", loaded.bottomSlabBottomMaterial());
    EXPECT_EQ("to", loaded.topSlabOpeningsMaterial());
    EXPECT_EQ("bo", loaded.bottomSlabOpeningsMaterial());
    EXPECT_EQ("dining", loaded.name());
    EXPECT_FALSE(loaded.isCeilingVisible());
    EXPECT_FALSE(loaded.isTerrain());
    EXPECT_FLOAT_EQ(0.05f, loaded.floorThickness());
    EXPECT_FLOAT_EQ(0.3f, loaded.topSlabThickness());
    EXPECT_FLOAT_EQ(0.4f, loaded.bottomSlabThickness());
    // The list takes its slab bottom from the room now on it, 0.4 below its own altitude.
    EXPECT_FLOAT_EQ(other->altitude() - 0.4f, other->slabBottomAltitude());
}

TEST_F(RoomPersistence, LoadFillsDefaultsHidesATerrainsCeilingAndRefusesAMissingContour)
{
    Room* room = roomOn(square());
    NodeList* other = square(10);
    struct Case
    {
        std::string what;
        int version;
        // A plain function pointer is enough because the lambdas capture nothing. It runs after
        // the common values are set, so it can clear or change them.
        void (*edit)(proto::arch::Room&);
        bool accepted;
        float floor, top, bottom;
        bool ceiling;
    };
    // Before the edit the message carries floor 0.05, top 0.3 and bottom 0.4. Missing slab values
    // become 0.25; at data version 4 the floor value is ignored and gives 0, while the slabs are
    // still read. In the refused cases the numbers are fillers that nothing compares.
    const std::vector<Case> cases{
        {"no slab thicknesses", 9,
         [](proto::arch::Room& m) {
             m.clear_top_slab_thickness();
             m.clear_bottom_slab_thickness();
         },
         true, 0.05f, 0.25f, 0.25f, true},
        {"data version 4", 4, [](proto::arch::Room&) {}, true, 0.0f, 0.3f, 0.4f, true},
        {"terrain with a visible ceiling", 9,
         [](proto::arch::Room& m) {
             // Sets the terrain flag and leaves ceiling.visible at 1, so the hidden ceiling has to
             // come from load() itself.
             for (auto& entry : *m.mutable_meta_data()->mutable_custom_data())
                 if (entry.key() == "isTerrain")
                     entry.set_value_int(1);
         },
         true, 0.05f, 0.3f, 0.4f, false},
        {"no contour", 9, [](proto::arch::Room& m) { m.clear_contour_id(); }, false, 0, 0, 0, false},
        {"unknown contour", 9, [](proto::arch::Room& m) { arch::Id(999999).save(*m.mutable_contour_id()); }, false, 0,
         0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        proto::arch::Room message = saved(*room, other);
        message.set_floor_thickness(0.05f);
        message.set_top_slab_thickness(0.3f);
        message.set_bottom_slab_thickness(0.4f);
        c.edit(message);
        // Has to precede load(), whose floor thickness depends on it. It is set again for each
        // case because version 4 would otherwise carry over into the cases after it.
        architecture.setLoadedVersion(c.version);
        Room loaded(&storey);
        EXPECT_EQ(c.accepted, loaded.load(message));
        if (!c.accepted)
        {
            EXPECT_EQ(nullptr, loaded.contour());
            continue;
        }
        EXPECT_FLOAT_EQ(c.floor, loaded.floorThickness());
        EXPECT_FLOAT_EQ(c.top, loaded.topSlabThickness());
        EXPECT_FLOAT_EQ(c.bottom, loaded.bottomSlabThickness());
        EXPECT_EQ(c.ceiling, loaded.isCeilingVisible());
    }
}

class RoomCommands : public RoomFixture
{
};

TEST_F(RoomCommands, CountsFollowSkipIfEqualAndTheTerrainCeilingRule)
{
    Room* room = roomOn(square());
    begin();
    room->setFloorMaterial("oak", true);
    end();
    begin();
    // The flag asks to skip an equal value: with true the second oak adds no command, with false
    // it adds one all the same.
    room->setFloorMaterial("oak", true);
    end();
    EXPECT_EQ(0u, commandCount());
    begin();
    room->setFloorMaterial("oak", false);
    end();
    EXPECT_EQ(1u, commandCount());
    undo();
    // The command holds oak as both old and new value, so undo and redo change nothing visible.
    EXPECT_EQ("oak", room->floorMaterial());
    redo();
    EXPECT_EQ("oak", room->floorMaterial());

    // Terrain hides the ceiling in the same step; one undo shows it again.
    begin();
    room->setIsTerrain(true, true);
    end();
    EXPECT_EQ(2u, commandCount());
    EXPECT_TRUE(room->isTerrain());
    EXPECT_FALSE(room->isCeilingVisible());
    undo();
    EXPECT_FALSE(room->isTerrain());
    EXPECT_TRUE(room->isCeilingVisible());
    // Brings the terrain state back, which is the starting point the next step needs.
    redo();
    // Showing the ceiling of the terrain makes it an ordinary room.
    begin();
    room->setIsCeilingVisible(true, true);
    end();
    // One command for the ceiling and one for the terrain flag. The two exclude each other, so
    // setting either to true clears the other.
    EXPECT_EQ(2u, commandCount());
    EXPECT_TRUE(room->isCeilingVisible());
    EXPECT_FALSE(room->isTerrain());

    begin();
    room->resetProperties();
    end();
    EXPECT_EQ(6u, commandCount());
    begin();
    // Unlike the setters called with true, the reset does not skip values that are already equal,
    // so the repeat issues 6 commands again.
    room->resetProperties();
    end();
    EXPECT_EQ(6u, commandCount()) << "also when everything is already reset";
}
} // namespace
