#include "WallObjectFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

using arch::NodeList;
using arch::Object;
using arch::ObjectConstraint;

namespace
{
class RoomObjectLists : public arch_test::WallObjectFixture
{
protected:
    // An object at the plan position whose legacy record names the list
    // and the segment start (none: the room's own surfaces).
    Object* recordedOn(NodeList* list, arch::Node* prevNode, float x, float y)
    {
        Object* object = create(arch::ConstraintTypeWallCollision, boxOfHeight(1.0f), at(x, y, 0));
        ObjectConstraint record;
        record.nodeList = list;
        record.prevNode = prevNode;
        object->setConstraintWithoutCommand(record);
        return object;
    }
    static std::vector<Object*> listed(const arch::Room& room, void (arch::Room::*query)(std::vector<Object*>&) const)
    {
        std::vector<Object*> out;
        (room.*query)(out);
        return out;
    }
};

// One contour with a window on its wall (just outside the contour line), a
// table held by the room itself and a lamp standing in an enclosed room,
// and a chair outside: the constrained objects are the contour's in their
// order, the room-attached ones the table only, the objects inside those
// whose position lies inside the contour.
TEST_F(RoomObjectLists, ThreeListsOfOneContour)
{
    NodeList* contour = roomOfSize(6, 6);
    NodeList* enclosed = square(2, 2, 2);
    roomOn(enclosed);
    Object* window = recordedOn(contour, contour->firstNode(), 3, -0.05f);
    Object* table = recordedOn(contour, nullptr, 1, 1);
    Object* lamp = recordedOn(enclosed, nullptr, 3, 3);
    create(arch::ConstraintTypeWallCollision, boxOfHeight(1.0f), at(8, 3, 0));
    const arch::Room& room = *contour->room();

    EXPECT_EQ((std::vector<Object*>{window, table}), listed(room, &arch::Room::getConstrainedObjects));
    EXPECT_EQ(std::vector<Object*>{table}, listed(room, &arch::Room::getRoomAttachedObjects));
    EXPECT_EQ((std::vector<Object*>{table, lamp}), listed(room, &arch::Room::getObjectsInside));
    EXPECT_EQ(std::vector<Object*>{lamp}, listed(*enclosed->room(), &arch::Room::getObjectsInside));
}

// A contour of one point has no inside, even for an object standing on it.
TEST_F(RoomObjectLists, AContourOfOnePointHasNothingInside)
{
    begin();
    NodeList* list = storey.createNodeList();
    list->appendNode(storey.createNodeAt({5, 5}, arch::eNodeFlagCustomized));
    end();
    arch::Room* room = roomOn(list);
    ASSERT_NE(nullptr, room);
    create(arch::ConstraintTypeWallCollision, boxOfHeight(1.0f), at(5, 5, 0));
    EXPECT_TRUE(listed(*room, &arch::Room::getObjectsInside).empty());
}
} // namespace
