// The legacy record of an object computed from its world transform: which
// wall side, object side or room holds it, and the transform moved back onto
// such a record.
#include "LogCapture.h"
#include "ModelDump.h"
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Math/AABB2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using arch::Object;
using arch::ObjectConstraint;
using math::Quaternion;
using math::Transform3;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

namespace
{
Transform3 at(float x, float y, float z = 0.0f, float yaw = 0.0f)
{
    return Transform3(V3(x, y, z), Quaternion::fromAxisAngle(V3(0, 0, 1), yaw), V3(1, 1, 1));
}

// 1 m wide (x), 0.6 m deep (y), 2 m high, standing on its origin.
const math::AABB3 WARDROBE(V3(-0.5f, -0.3f, 0.0f), V3(0.5f, 0.3f, 2.0f));
// 1 m wide, 0.2 m deep, from 0.8 to 2 m.
const math::AABB3 WINDOW(V3(-0.5f, -0.1f, 0.8f), V3(0.5f, 0.1f, 2.0f));

class WallAttachmentModel : public arch_test::WallFixture
{
protected:
    // The objects go before the lists they name.
    ~WallAttachmentModel() override
    {
        while (!storey.objects().empty())
            storey.destroyObjectWithoutCommand(storey.objects().back());
    }
    Object* create(arch::EConstraintType type, const math::AABB3& box, const Transform3& transform,
                   const std::string& typeName = "thing")
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.constraintType = type;
        snapshot.localBox = box;
        snapshot.transform = transform;
        return storey.createObjectWithoutCommand(snapshot);
    }
    // The node of the list at the plan position.
    static arch::Node* nodeAt(arch::NodeList* list, float x, float y)
    {
        arch::Node* node = list->firstNode();
        for (uint32_t i = 0; node && i < list->nodeCount(); ++i, node = node->nextNode())
            if (node->position() == V2(x, y))
                return node;
        return nullptr;
    }
    // A 4 x 4 room from the origin, drawn counter-clockwise: its sides stand
    // 0.1 inside the axes, on the left of the list.
    arch::NodeList* room4()
    {
        arch::NodeList* contour = square(0, 0, 4);
        roomOn(contour);
        return contour;
    }
};

class WallAttachment : public WallAttachmentModel
{
};

TEST_F(WallAttachment, WardrobeTakesTheWallSideWithTheSearchAndTheRoomWithout)
{
    arch::NodeList* contour = room4();
    // Its back touches the south side (y = 0.1) when its origin stands 0.3
    // in front of it; 0.05 further out the footprint no longer meets it.
    struct Case
    {
        float y;
        bool searchWalls;
        bool onWall;
    };
    const Case cases[] = {{0.4f, true, true}, {0.4f, false, false}, {0.45f, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("y " + std::to_string(c.y) + (c.searchWalls ? " searching walls" : ""));
        Object* wardrobe = create(arch::ConstraintTypeWallCollision, WARDROBE, at(2.0f, c.y, 0.0f));
        const ObjectConstraint record = wardrobe->computeConstraintFromTransform(c.searchWalls, false,
                                                                                 wardrobe->transform());
        EXPECT_EQ(record.nodeList, contour);
        EXPECT_TRUE(record.valid);
        if (c.onWall)
        {
            EXPECT_EQ(record.prevNode, nodeAt(contour, 0, 0));
            EXPECT_EQ(record.nodeAnchorSide, arch::eNodeAnchorSideLeft);
            EXPECT_NEAR(record.positionFromCenter.x, 0.0f, 1e-5f);
            EXPECT_EQ(record.secondaryPrevNode, nullptr);
        }
        else
        {
            EXPECT_EQ(record.prevNode, nullptr);
            // The room record: the position from the contour's centroid.
            EXPECT_NEAR(record.positionFromCenter.x, 0.0f, 1e-5f);
            EXPECT_NEAR(record.positionFromCenter.y, c.y - 2.0f, 1e-5f);
            EXPECT_FALSE(record.isOverTopSlab);
        }
        EXPECT_NEAR(record.altitude, 0.0f, 1e-6f);
        storey.destroyObjectWithoutCommand(wardrobe);
    }
}

TEST_F(WallAttachment, WindowReachesHalfAMetreAndShortWallsNeverCount)
{
    struct Case
    {
        float wallLength;
        float gap; // from the window's box to the wall's outline
        bool found;
    };
    const Case cases[] = {{4.0f, 0.5f, true}, {4.0f, 0.7f, false}, {0.12f, 0.0f, true}, {0.09f, 0.0f, false}};
    // Each case 10 m north of the last.
    float y = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("wall " + std::to_string(c.wallLength) + " gap " + std::to_string(c.gap));
        y += 10.0f;
        arch::NodeList* wall = draw({{0, y}, {c.wallLength, y}});
        // South of the wall, whose outline reaches 0.1 south of its axis.
        Object* window =
            create(arch::ConstraintTypeWall, WINDOW, at(0.5f * c.wallLength, y - 0.1f - c.gap - 0.1f, 0.0f));
        const ObjectConstraint record = window->computeConstraintFromTransform(false, false, window->transform());
        if (c.found)
        {
            EXPECT_EQ(record.nodeList, wall);
            EXPECT_EQ(record.prevNode, wall->firstNode());
            // South of a wall drawn eastwards is its right.
            EXPECT_EQ(record.nodeAnchorSide, arch::eNodeAnchorSideRight);
        }
        else
        {
            // A free record: no support, the position and altitude kept.
            EXPECT_EQ(record.nodeList, nullptr);
            EXPECT_EQ(record.prevNode, nullptr);
            EXPECT_EQ(record.object, nullptr);
            EXPECT_NEAR(record.positionFromCenter.x, window->transform().position.x, 1e-6f);
            EXPECT_NEAR(record.positionFromCenter.y, window->transform().position.y, 1e-6f);
        }
        storey.destroyObjectWithoutCommand(window);
    }
}

TEST_F(WallAttachment, EqualDistancesGoToTheLargerVerticalOverlap)
{
    // Two parallel walls 1 apart, the wardrobe (0.8 deep here) touching both:
    // its centre is 0.4 from each side, so the taller overlap wins,
    // whichever of the two it is.
    const math::AABB3 deep(V3(-0.5f, -0.4f, 0.0f), V3(0.5f, 0.4f, 2.0f));
    struct Case
    {
        float southHeight;
        float northHeight;
        bool southWins;
    };
    const Case cases[] = {{2.5f, 1.0f, true}, {1.0f, 2.5f, false}};
    float y = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("south " + std::to_string(c.southHeight) + " north " + std::to_string(c.northHeight));
        y += 10.0f;
        arch::NodeList* south = draw({{0, y}, {4, y}}, false, c.southHeight);
        arch::NodeList* north = draw({{0, y + 1}, {4, y + 1}}, false, c.northHeight);
        Object* wardrobe = create(arch::ConstraintTypeWallCollision, deep, at(2.0f, y + 0.5f));
        const ObjectConstraint record = wardrobe->computeConstraintFromTransform(true, false, wardrobe->transform());
        EXPECT_EQ(record.prevNode, (c.southWins ? south : north)->firstNode());
        storey.destroyObjectWithoutCommand(wardrobe);
    }
}

TEST_F(WallAttachment, HiddenWallsCountForWallObjectsOnlyWhenAsked)
{
    // A wall whose four sides are hidden: its outline shrinks to the axis.
    arch::NodeList* wall = draw({{0, 0}, {4, 0}});
    arch::Node* first = wall->firstNode();
    begin();
    for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
    {
        first->anchorSide(arch::eNodeAnchorNext, side)->setVisible(false);
        first->nextNode()->anchorSide(arch::eNodeAnchorPrev, side)->setVisible(false);
    }
    end();
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        const math::AABB3& box;
        float y; // of the box's north face, south of the axis
        bool includeHidden;
        bool found;
    };
    const Case cases[] = {
        {"a window skips it", arch::ConstraintTypeWall, WINDOW, -0.4f, false, false},
        {"a window asked to include it", arch::ConstraintTypeWall, WINDOW, -0.4f, true, true},
        {"a wardrobe always sees it", arch::ConstraintTypeWallCollision, WARDROBE, -0.005f, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = create(c.type, c.box, at(2.0f, c.y - c.box.maximum.y));
        const ObjectConstraint record =
            object->computeConstraintFromTransform(true, c.includeHidden, object->transform());
        EXPECT_EQ(record.prevNode, c.found ? first : nullptr);
        storey.destroyObjectWithoutCommand(object);
    }
}

TEST_F(WallAttachment, CornerGivesASecondWallOrEmptiesTheRecordWhenTheFirstChanges)
{
    arch::NodeList* contour = room4();
    arch::Node* south = nodeAt(contour, 0, 0);
    arch::Node* west = nodeAt(contour, 0, 4);
    // The wardrobe (1 wide, 0.6 deep) in the south-west corner. Pushed into
    // the corner its centre stands 0.3 from the south side and 0.5 from the
    // west one, so the south wall is the first support there. Started
    // against the south side, the record keeps it with the west wall second;
    // started nearer the west side (its box into the west wall), the first
    // search takes the west wall and the check from the corner disagrees.
    struct Case
    {
        V2 position;
        bool kept;
    };
    const Case cases[] = {{{0.6f, 0.4f}, true}, {{0.35f, 0.4f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("at " + c.position.toGeoGebraString());
        Object* wardrobe = create(arch::ConstraintTypeWallCollision, WARDROBE, at(c.position.x, c.position.y));
        const ObjectConstraint record = wardrobe->computeWallConstraint(wardrobe->transform(), false,
                                                                        [](const ObjectConstraint&) { return true; });
        if (c.kept)
        {
            EXPECT_EQ(record.prevNode, south);
            EXPECT_EQ(record.secondaryPrevNode, west);
            EXPECT_EQ(record.secondaryNodeList, contour);
            EXPECT_EQ(record.secondaryObject, nullptr);
        }
        else
        {
            EXPECT_TRUE(record == ObjectConstraint()) << "an empty record";
        }
        storey.destroyObjectWithoutCommand(wardrobe);
    }
}

TEST_F(WallAttachment, SecondSearchSkipsTheFirstSupport)
{
    // A table against the south side and a small cabinet east of it,
    // touching both. Equally near both, the wall wins on its taller overlap
    // and the table is second; nearer the table, the table is first and the
    // wall second. The second is never the first support again.
    arch::NodeList* contour = room4();
    arch::Node* south = nodeAt(contour, 0, 0);
    const math::AABB3 tableBox(V3(-0.5f, -0.3f, 0.0f), V3(0.5f, 0.3f, 0.8f));
    Object* table = create(arch::ConstraintTypeWallCollision, tableBox, at(2.0f, 0.4f));
    const math::AABB3 box(V3(-0.2f, -0.2f, 0.0f), V3(0.2f, 0.2f, 1.0f));
    struct Case
    {
        V2 position;
        bool tableFirst;
    };
    const Case cases[] = {{{2.7f, 0.3f}, false}, {{2.68f, 0.305f}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("at " + c.position.toGeoGebraString());
        Object* cabinet = create(arch::ConstraintTypeWallCollision, box, at(c.position.x, c.position.y));
        const ObjectConstraint record = cabinet->computeWallConstraint(
            cabinet->transform(), false, [](const ObjectConstraint&) { return true; });
        EXPECT_EQ(record.object, c.tableFirst ? table : nullptr);
        EXPECT_EQ(record.prevNode, c.tableFirst ? nullptr : south);
        EXPECT_EQ(record.secondaryObject, c.tableFirst ? nullptr : table);
        EXPECT_EQ(record.secondaryPrevNode, c.tableFirst ? south : nullptr);
        EXPECT_EQ(c.tableFirst ? record.objectSide : record.secondaryObjectSide, arch::eObjectSideRight);
        storey.destroyObjectWithoutCommand(cabinet);
    }
}

TEST_F(WallAttachment, TransformMovedOntoTheRecord)
{
    arch::NodeList* contour = room4();
    arch::Node* south = nodeAt(contour, 0, 0);
    // Tilted and turned a little: only the yaw stays.
    const float yaw = 0.05f;
    const Quaternion tilted =
        Quaternion::fromAxisAngle(V3(0, 0, 1), yaw) * Quaternion::fromAxisAngle(V3(1, 0, 0), 0.3f);
    const Quaternion yawOnly = Quaternion::fromAxisAngle(V3(0, 0, 1), yaw);
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        float offset;
        float expectedX;
        float expectedY;
    };
    // The south segment runs from x 0 to 4: an object 1 wide may move 1.5
    // either way from its middle. A wardrobe stands off the axis by the
    // side's thickness (0.1) and half its depth; a window stays on the axis.
    const Case cases[] = {
        {"within the segment", arch::ConstraintTypeWallCollision, 1.2f, 3.2f, 0.4f},
        {"clamped at the east end", arch::ConstraintTypeWallCollision, 1.9f, 3.5f, 0.4f},
        {"clamped at the west end", arch::ConstraintTypeWallCollision, -7.0f, 0.5f, 0.4f},
        {"a window on the axis", arch::ConstraintTypeWall, 0.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = create(c.type, c.type == arch::ConstraintTypeWall ? WINDOW : WARDROBE, at(1, 1));
        ObjectConstraint record;
        record.nodeList = contour;
        record.prevNode = south;
        record.nodeAnchorSide = arch::eNodeAnchorSideLeft;
        record.positionFromCenter = V2(c.offset, 0.0f);
        Transform3 t(V3(1.0f, 1.0f, 0.7f), tilted, V3(1, 1, 1));
        object->applyConstraintToTransform(record, t);
        // Turned by 0.05 the box spans a little more than its width and
        // depth; the tolerance covers it.
        EXPECT_NEAR(t.position.x, c.expectedX, 0.02f);
        EXPECT_NEAR(t.position.y, c.expectedY, 0.03f);
        EXPECT_NEAR(std::fabs(t.rotation.dot(yawOnly)), 1.0f, 1e-6f);
        EXPECT_EQ(t.scale, V3(1, 1, 1));
        storey.destroyObjectWithoutCommand(object);
    }

    // A second wall with no chunk at the object's height (a wall standing
    // from 3 to 5.5 m): an ERROR, and the transform as it was.
    arch::NodeList* raised = draw({{6, 0}, {6, 4}}, false, 2.5f, 3.0f);
    Object* flying = create(arch::ConstraintTypeFlyingAllowed, WARDROBE, at(1, 1));
    ObjectConstraint high;
    high.nodeList = contour;
    high.prevNode = south;
    high.altitude = 0.2f;
    high.secondaryNodeList = raised;
    high.secondaryPrevNode = raised->firstNode();
    const Transform3 before(V3(1.0f, 1.0f, 0.7f), tilted, V3(1, 1, 1));
    Transform3 t = before;
    testing_support::LogCapture log;
    flying->applyConstraintToTransform(high, t);
    EXPECT_EQ(log.count(eLogLevelError, "secondaryWall null"), 1);
    EXPECT_EQ(t, before);
}

TEST_F(WallAttachment, UpdateStoresTheRecordByCommandAndUndoRestoresIt)
{
    arch::NodeList* contour = room4();
    Object* wardrobe = create(arch::ConstraintTypeWallCollision, WARDROBE, at(2.0f, 0.4f));
    begin();
    wardrobe->updateConstraintFromTransform(true, false);
    end();
    EXPECT_EQ(commandCount(), 1u);
    EXPECT_EQ(wardrobe->constraint().prevNode, nodeAt(contour, 0, 0));
    EXPECT_EQ(contour->objects(), std::vector<Object*>{wardrobe});

    // The same transform again changes nothing.
    begin();
    wardrobe->updateConstraintFromTransform(true, false);
    end();
    EXPECT_EQ(commandCount(), 0u);

    undo();
    undo();
    EXPECT_TRUE(wardrobe->constraint() == ObjectConstraint());
    EXPECT_TRUE(contour->objects().empty());
    redo();
    EXPECT_EQ(wardrobe->constraint().prevNode, nodeAt(contour, 0, 0));
    EXPECT_EQ(contour->objects(), std::vector<Object*>{wardrobe});
}

TEST_F(WallAttachment, RoomSearchAndFreeRecordsByType)
{
    arch::NodeList* contour = room4();
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        Transform3 transform;
        bool inRoom;
        float altitude;
        bool valid;
    };
    const Case cases[] = {
        {"a table on the floor", arch::ConstraintTypeWallCollision, at(1, 1, 0.0f), true, 0.0f, true},
        {"a lamp on the ceiling keeps altitude 0", arch::ConstraintTypeRoomCeiling, at(1, 1, 2.4f), true, 0.0f, true},
        {"outside the room: free", arch::ConstraintTypeWallCollision, at(6, 1, 0.5f), false, 0.5f, true},
        {"a ceiling lamp outside: 2.7", arch::ConstraintTypeRoomCeiling, at(6, 1, 0.5f), false, 2.7f, true},
        {"a roof: invalid and empty", arch::ConstraintTypeRoof, at(1, 1, 3.0f), false, 0.0f, false},
        {"a chimney: empty", arch::eConstraintTypeChimney, at(1, 1, 3.0f), false, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = create(c.type, WARDROBE, c.transform);
        const ObjectConstraint record = object->computeConstraintFromTransform(true, false, c.transform);
        EXPECT_EQ(record.nodeList, c.inRoom ? contour : nullptr);
        EXPECT_EQ(record.prevNode, nullptr);
        EXPECT_NEAR(record.altitude, c.altitude, 1e-5f);
        EXPECT_EQ(record.valid, c.valid);
        storey.destroyObjectWithoutCommand(object);
    }
}

TEST_F(WallAttachment, FilterRefusalsFallThrough)
{
    arch::NodeList* contour = room4();
    Object* wardrobe = create(arch::ConstraintTypeWallCollision, WARDROBE, at(2.0f, 0.4f));
    // Refusing wall records leaves the room; refusing every record with a
    // list leaves a free record, which the filter marks invalid.
    const ObjectConstraint roomOnly = wardrobe->computeConstraintForTransform(
        true, false, wardrobe->transform(), [](const ObjectConstraint& c) { return c.prevNode == nullptr; });
    EXPECT_EQ(roomOnly.nodeList, contour);
    EXPECT_EQ(roomOnly.prevNode, nullptr);
    const ObjectConstraint none = wardrobe->computeConstraintForTransform(
        true, false, wardrobe->transform(), [](const ObjectConstraint&) { return false; });
    EXPECT_EQ(none.nodeList, nullptr);
    EXPECT_FALSE(none.valid);
}

TEST_F(WallAttachment, PlanBoxSidePointsAndSegmentsRunCounterClockwise)
{
    const math::AABB2 box(V2(-1, -2), V2(3, 4));
    struct Case
    {
        int code;
        V2 point;
        V2 start;
        V2 end;
    };
    const Case cases[] = {{0, {-1, 0}, {-1, 4}, {-1, -2}},
                          {1, {3, 0}, {3, -2}, {3, 4}},
                          {2, {0, -2}, {-1, -2}, {3, -2}},
                          {3, {0, 4}, {3, 4}, {-1, 4}},
                          {6, {0, 0}, {0, 0}, {0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(box.axisPoint(c.code), c.point);
        EXPECT_EQ(box.sideSegment(c.code).start, c.start);
        EXPECT_EQ(box.sideSegment(c.code).end, c.end);
    }
}

TEST_F(WallAttachment, RemovingTheCarrierGivesTheRoomOrAFreeRecordAndOneUndoRestoresBoth)
{
    arch::NodeList* contour = room4();
    const math::AABB3 tableBox(V3(-0.5f, -0.3f, 0.0f), V3(0.5f, 0.3f, 0.8f));
    const math::AABB3 lampBox(V3(-0.1f, -0.1f, 0.0f), V3(0.1f, 0.1f, 0.4f));
    struct Case
    {
        const char* name;
        V2 position;
        bool inRoom;
    };
    const Case cases[] = {{"in the room", {1.0f, 1.0f}, true}, {"outside rooms", {7.0f, 1.0f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* table = create(arch::ConstraintTypeWallCollision, tableBox, at(c.position.x, c.position.y));
        table->setConstraintWithoutCommand(
            table->computeConstraintFromTransform(false, false, table->transform()));
        // The lamp stands on the table; the chair stands free and leans on
        // the table's east side second.
        Object* lamp = create(arch::ConstraintTypeWallCollision, lampBox, at(c.position.x, c.position.y, 0.8f));
        ObjectConstraint onTable;
        onTable.object = table;
        onTable.objectSide = arch::eObjectSideTop;
        onTable.thisSide = arch::eObjectSideBottom;
        onTable.altitude = 0.8f;
        lamp->setConstraintWithoutCommand(onTable);
        Object* chair = create(arch::ConstraintTypeWallCollision, lampBox, at(c.position.x + 0.6f, c.position.y));
        ObjectConstraint leaning = chair->computeFreeConstraint(chair->transform(), [](const ObjectConstraint&) {
            return true;
        });
        leaning.secondaryObject = table;
        leaning.secondaryObjectSide = arch::eObjectSideRight;
        chair->setConstraintWithoutCommand(leaning);
        const arch::Id tableId = table->getId();
        const std::string before = arch_test::dumpModel(storey);

        begin();
        storey.destroyObject(table);
        end();
        ASSERT_EQ(storey.object(tableId), nullptr);
        const auto expectDetached = [&]() {
            const ObjectConstraint& record = lamp->constraint();
            EXPECT_EQ(record.object, nullptr);
            EXPECT_EQ(record.prevNode, nullptr);
            EXPECT_EQ(record.nodeList, c.inRoom ? contour : nullptr);
            // From the contour's centroid in the room, the plan position
            // outside.
            const V2 expected = c.inRoom ? c.position - V2(2.0f, 2.0f) : c.position;
            EXPECT_NEAR(record.positionFromCenter.x, expected.x, 1e-5f);
            EXPECT_NEAR(record.positionFromCenter.y, expected.y, 1e-5f);
            EXPECT_NEAR(record.altitude, 0.8f, 1e-5f);
            EXPECT_TRUE(record.valid);
            ObjectConstraint chairExpected = leaning;
            chairExpected.secondaryObject = nullptr;
            EXPECT_TRUE(chair->constraint() == chairExpected);
        };
        expectDetached();

        undo();
        EXPECT_EQ(arch_test::dumpModel(storey), before);
        Object* back = storey.object(tableId);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(lamp->constraint().object, back);
        EXPECT_EQ(chair->constraint().secondaryObject, back);
        redo();
        EXPECT_EQ(storey.object(tableId), nullptr);
        expectDetached();
        storey.destroyObjectWithoutCommand(lamp);
        storey.destroyObjectWithoutCommand(chair);
    }
}

TEST_F(WallAttachment, CarriedObjectsLeaveTheCarrierDestroyedWithoutCommand)
{
    // Cleared without a history, the lamp takes the room under it as well.
    arch::NodeList* contour = room4();
    Object* table = create(arch::ConstraintTypeWallCollision, WARDROBE, at(1, 1));
    Object* lamp = create(arch::ConstraintTypeWallCollision, WINDOW, at(1, 1, 2.0f));
    ObjectConstraint onTable;
    onTable.object = table;
    lamp->setConstraintWithoutCommand(onTable);
    testing_support::LogCapture log;
    storey.destroyObjectWithoutCommand(table);
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    EXPECT_EQ(lamp->constraint().object, nullptr);
    EXPECT_EQ(lamp->constraint().nodeList, contour);
    EXPECT_EQ(contour->objects(), std::vector<Object*>{lamp});
}

class ConstraintDump : public WallAttachmentModel
{
};

TEST_F(ConstraintDump, WritesEachForm)
{
    arch::NodeList* contour = room4();
    arch::Node* south = nodeAt(contour, 0, 0);
    arch::Node* west = nodeAt(contour, 0, 4);
    Object* table = create(arch::ConstraintTypeWallCollision, WARDROBE, at(1, 1), "table");
    const std::string list = std::to_string(contour->getId().value());
    const std::string node = std::to_string(south->getId().value());
    const std::string other = std::to_string(table->getId().value());
    const std::string position = "Point[{1.500000000,-0.250000000}]";

    ObjectConstraint base;
    base.positionFromCenter = V2(1.5f, -0.25f);
    base.altitude = 0.75f;

    ObjectConstraint onNode = base;
    onNode.nodeList = contour;
    onNode.prevNode = south;
    onNode.nodeAnchorSide = arch::eNodeAnchorSideRight;
    onNode.thisSide = arch::eObjectSideBack;
    onNode.secondaryNodeList = contour;
    onNode.secondaryPrevNode = west;
    onNode.secondaryNodeAnchorSide = arch::eNodeAnchorSideLeft;

    ObjectConstraint onList = base;
    onList.nodeList = contour;
    onList.isOverTopSlab = true;
    onList.secondaryObject = table;
    onList.secondaryThisSide = arch::eObjectSideLeft;
    onList.secondaryObjectSide = arch::eObjectSideTop;

    ObjectConstraint onObject = base;
    onObject.object = table;
    onObject.objectSide = arch::eObjectSideTop;
    onObject.thisSide = arch::eObjectSideBottom;

    ObjectConstraint invalid = onNode;
    invalid.valid = false;

    struct Case
    {
        const char* name;
        ObjectConstraint record;
        std::string text;
    };
    const Case cases[] = {
        {"node", onNode,
         "rec primary[nodeList " + list + " prevNode " + node +
             " nodeAnchorSide eNodeAnchorSideRight thisSide Back altitude 0.750000 nodeList.altitude 0.000000 "
             "positionFromCenter " +
             position + "] secondary[secondaryNodeList " + list + " secondaryPrevNode " +
             std::to_string(west->getId().value()) +
             " secondaryNodeAnchorSide eNodeAnchorSideLeft secondaryThisSide Invalid]"},
        {"node list", onList,
         "rec primary[nodeList " + list +
             " thisSide Invalid isOverTopSlab 1 altitude 0.750000 nodeList.altitude 0.000000 positionFromCenter " +
             position + "] secondary[secondaryObject " + other +
             " (table) secondaryThisSide Left secondaryObjectSide Top]"},
        {"object", onObject,
         "rec primary[object " + other + " (table) thisSide Bottom objectSide Top altitude 0.750000 "
                                         "positionFromCenter " +
             position + "] secondary[]"},
        {"free", base, "rec primary[altitude 0.750000 positionFromCenter " + position + "] secondary[]"},
        {"invalid", invalid, "rec invalid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        c.record.dump("rec");
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, eLogLevelInfo);
        EXPECT_EQ(log.entries[0].text, c.text);
    }
}
} // namespace
