#include "ModelDump.h"
#include "ObjectFactory.h"
#include "WallObjectFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Id;
using arch::Node;
using arch::NodeList;
using arch::Object;
using arch::ObjectConstraint2;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
bool namesElement(const Object& object, const arch::Element* element)
{
    for (const ObjectConstraint2& record : object.constraints2())
        if (record.element == element)
            return true;
    return false;
}

class DetachedObjects : public arch_test::WallObjectFixture
{
protected:
    // A wardrobe standing 0.0002 in front of the wall of a straight chain
    // a-b-c-d along +x at y0, between b and c, attached to the sides of b
    // and of c as it stands.
    Object* wardrobeOnTwoNodes(float y0, NodeList*& list, std::vector<Node*>& nodes)
    {
        list = draw({{0, y0}, {1, y0}, {2.5f, y0}, {4, y0}});
        list->nodes(nodes);
        const math::AABB3 box(V3(-0.5f, -0.3f, 0), V3(0.5f, 0.3f, 2));
        Object* wardrobe = create(arch::ConstraintTypeWallCollision, box, at(1.75f, y0 + 0.4002f, 0));
        Transform3 result;
        std::vector<ConstraintSurface> contacts;
        std::vector<ObjectConstraint2> records = arch_test::attachmentsWhereItStands(*wardrobe, result, contacts);
        if (records.size() != 1 || records[0].element != nodes[1])
            return nullptr;
        ObjectConstraint2 onC(nodes[2], records[0].surfaceId, Transform3());
        onC.setWorldTransform(box, result);
        records.push_back(onC);
        wardrobe->setConstraints2WithoutCommand(records);
        return wardrobe;
    }
};

// Removing nodes records each object attached to them once, with the
// surface it stood on first; the deletion then ends by re-attaching the
// recorded objects (in place, on what is left) or by destroying them. The
// list is empty afterwards, and one undo restores the model.
TEST_F(DetachedObjects, RemovedNodesLeaveTheirObjectsToTheDeletion)
{
    for (bool reattach : {true, false})
    {
        NodeList* list = nullptr;
        std::vector<Node*> nodes;
        Object* wardrobe = wardrobeOnTwoNodes(reattach ? 0.0f : 10.0f, list, nodes);
        ASSERT_NE(nullptr, wardrobe);
        const Id wardrobeId = wardrobe->getId();
        const std::string firstSurface = wardrobe->constraints2().front().surfaceId;
        const Transform3 place = wardrobe->transform();
        const std::string before = arch_test::dumpModel(storey);

        begin();
        list->removeNode(nodes[1]);
        list->removeNode(nodes[2]);
        ASSERT_EQ(1u, storey.detachedObjects().size()) << reattach;
        EXPECT_EQ(wardrobe, storey.detachedObjects()[0].object);
        EXPECT_EQ(nodes[1], storey.detachedObjects()[0].surface.element);
        EXPECT_EQ(firstSurface, storey.detachedObjects()[0].surface.id);
        EXPECT_TRUE(wardrobe->constraints2().empty());
        if (reattach)
            storey.reattachDetachedObjects();
        else
            storey.destroyDetachedObjects();
        end();

        EXPECT_TRUE(storey.detachedObjects().empty()) << reattach;
        if (reattach)
        {
            // The chain a-d stands where the removed segments stood.
            ASSERT_FALSE(wardrobe->constraints2().empty());
            EXPECT_EQ(nodes[0], wardrobe->constraints2().front().element);
            EXPECT_FALSE(namesElement(*wardrobe, nodes[1]) || namesElement(*wardrobe, nodes[2]));
            for (size_t axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(place.position[axis], wardrobe->transform().position[axis], 1e-5f) << axis;
        }
        else
        {
            EXPECT_EQ(nullptr, storey.object(wardrobeId));
        }
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey)) << reattach;
        arch_test::destroyObjects(storey);
    }
}

// Destroying a room records each object attached to it once, with the
// surface it stood on; an object recorded before keeps its first record.
TEST_F(DetachedObjects, DestroyedRoomRecordsItsObjectsOnce)
{
    NodeList* contour = roomOfSize(4, 3);
    arch::Room* room = contour->room();
    const Id roomId = room->getId();
    Object* lamp = attach(arch::ConstraintTypeWallCollision, {{room, "floor"}, {room, "ceiling"}}, at(1, 1, 0));
    Object* light = attach(arch::ConstraintTypeRoomCeiling, {{room, "ceiling"}}, at(2, 1, 0));
    Object* recordedBefore = attach(arch::ConstraintTypeWallCollision, {{room, "floor"}}, at(3, 1, 0));
    ConstraintSurface earlier;
    earlier.id = "earlier";
    storey.addDetachedObject(recordedBefore, earlier);
    const std::string before = arch_test::dumpModel(storey);

    begin();
    storey.destroyRoom(room);
    end();
    const std::vector<arch::DetachedObject>& records = storey.detachedObjects();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(recordedBefore, records[0].object);
    EXPECT_EQ("earlier", records[0].surface.id);
    EXPECT_EQ(lamp, records[1].object);
    EXPECT_EQ("floor", records[1].surface.id);
    EXPECT_EQ(light, records[2].object);
    EXPECT_EQ("ceiling", records[2].surface.id);
    for (const Object* object : {lamp, light, recordedBefore})
        EXPECT_TRUE(object->constraints2().empty());

    undo();
    ASSERT_NE(nullptr, storey.room(roomId));
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}
// A wall of a furnished room deleted as the selection tool deletes it: the
// segment goes (opening the ring, which takes the room and records the
// armchair with the room's floor), then the recorded objects are attached
// again in the same group. The floor's room is gone by then: the armchair
// is attached again without it, where it stood, naming nothing that is
// gone; one undo brings the room and its records back.
TEST_F(DetachedObjects, DeletedWallOfAFurnishedRoom)
{
    NodeList* contour = roomOfSize(4, 4);
    arch::Room* room = contour->room();
    ASSERT_NE(nullptr, room);
    const math::AABB3 box(V3(-0.4f, -0.4f, 0), V3(0.4f, 0.4f, 0.9f));
    Object* armchair = create(arch::ConstraintTypeWallCollision, box, at(2, 2, 0));
    ObjectConstraint2 onFloor(room, "floor", Transform3());
    onFloor.setWorldTransform(box, at(2, 2, 0));
    armchair->setConstraints2WithoutCommand({onFloor});
    const Id armchairId = armchair->getId();
    const V3 stood = armchair->transform().position;
    const std::string before = arch_test::dumpModel(storey);

    begin();
    storey.destroyNodes({contour->firstNode()});
    storey.reattachDetachedObjects();
    end();

    EXPECT_TRUE(storey.rooms().empty());
    EXPECT_TRUE(storey.detachedObjects().empty());
    const Object* after = storey.object(armchairId);
    ASSERT_NE(nullptr, after);
    for (const ObjectConstraint2& record : after->constraints2())
        EXPECT_TRUE(!record.element || storey.contains(record.element)) << record.surfaceId;
    EXPECT_LT(after->transform().position.distance(stood), 1e-4f);

    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

// Without an open group no object can be destroyed: the call ends at once
// (it must not wait for records that never go) and keeps the records.
TEST_F(DetachedObjects, NothingIsDestroyedWithoutAnOpenGroup)
{
    Object* lamp = create(arch::ConstraintTypeWallCollision);
    storey.addDetachedObject(lamp, ConstraintSurface());
    storey.destroyDetachedObjects();
    EXPECT_EQ(lamp, storey.object(lamp->getId()));
    ASSERT_EQ(1u, storey.detachedObjects().size());
    EXPECT_EQ(lamp, storey.detachedObjects()[0].object);
}
} // namespace
