#include "ModelDump.h"
#include "WallObjectFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::ControlPoint;
using arch::Node;
using arch::NodeList;
using arch::Object;
using arch::ObjectConstraint;
using math::Vector2;

namespace
{
class NodeListCleanup : public arch_test::WallObjectFixture
{
protected:
    // An object of the type at the plan point whose legacy record stands on
    // the segment that starts at `start`, at the offset from its middle.
    Object* onSegment(arch::EConstraintType type, Vector2<float> at, NodeList* list, Node* start, float offset,
                      int side = arch::eNodeAnchorSideLeft)
    {
        Object* object = create(type, boxOfHeight(1.0f), this->at(at.x, at.y, 0.0f));
        ObjectConstraint record;
        record.nodeList = list;
        record.prevNode = start;
        record.positionFromCenter = Vector2<float>(offset, 0.0f);
        record.nodeAnchorSide = side;
        object->setConstraintWithoutCommand(record);
        return object;
    }
    static std::vector<Node*> nodesOf(const NodeList& list)
    {
        std::vector<Node*> nodes;
        list.nodes(nodes);
        return nodes;
    }
    // Where the legacy record puts the object.
    static math::Vector3<float> placeOf(const Object& object)
    {
        math::Transform3 t = object.transform();
        object.applyConstraintToTransform(object.constraint(), t);
        return t.position;
    }
};

// A node dragged onto the other end of a segment with objects on it: a
// door or window goes with the segment, anything else takes the room.
TEST_F(NodeListCleanup, ADraggedNodeCollapsingASegmentReleasesItsObjects)
{
    enum Outcome
    {
        eDestroyed,
        eUnchanged,
        eRoomRecord
    };
    struct Case
    {
        const char* what;
        bool moveStart;       // the segment's first node moves, else its second
        Vector2<float> to;
        arch::EConstraintType type;
        Outcome outcome;
    };
    // The segment runs from (0, 1) to (4, 1), in a room.
    const std::vector<Case> cases{
        {"end to 0.009 from the start", false, {0.009f, 1.0f}, arch::ConstraintTypeWall, eDestroyed},
        {"end to 0.01 from the start", false, {0.01f, 1.0f}, arch::ConstraintTypeWall, eUnchanged},
        {"start to 0.009 from the end", true, {3.991f, 1.0f}, arch::ConstraintTypeWallAttached, eDestroyed},
        {"another type", false, {0.009f, 1.0f}, arch::ConstraintTypeWallSideOriented, eRoomRecord},
        {"another type at 0.01", false, {0.01f, 1.0f}, arch::ConstraintTypeWallSideOriented, eUnchanged},
    };
    NodeList* contour = draw({{-1, -1}, {6, -1}, {6, 3}, {-1, 3}}, true);
    roomOn(contour);
    ASSERT_NE(nullptr, contour->room());
    NodeList* wall = draw({{0, 1}, {4, 1}});
    Node* first = wall->firstNode();
    Node* last = wall->lastNode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Object* object = onSegment(c.type, {3.0f, 1.5f}, wall, first, 0.0f);
        const arch::Id id = object->getId();
        const ObjectConstraint record = object->constraint();
        const ObjectConstraint fromRoom =
            object->computeConstraintFromPosition(object->transform(), [](const ObjectConstraint&) { return true; });
        ASSERT_EQ(contour, fromRoom.nodeList);
        const std::string before = arch_test::dumpModel(storey);

        Node* moved = c.moveStart ? first : last;
        begin();
        moved->setPosition(c.to);
        end();
        EXPECT_EQ(c.to, moved->position());
        switch (c.outcome)
        {
        case eDestroyed:
            EXPECT_EQ(nullptr, storey.object(id));
            break;
        case eUnchanged:
            ASSERT_EQ(object, storey.object(id));
            EXPECT_EQ(record, object->constraint());
            break;
        case eRoomRecord:
            ASSERT_EQ(object, storey.object(id));
            EXPECT_EQ(fromRoom, object->constraint());
            break;
        }
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
        storey.destroyObjectWithoutCommand(storey.object(id));
    }
}

TEST_F(NodeListCleanup, ConsecutiveNodesOnOneControlPointBecomeOne)
{
    NodeList* list = draw({{0, 0}, {4, 0}, {4, 0}, {4, 0}, {8, 0}});
    const std::vector<Node*> n = nodesOf(*list);
    ASSERT_EQ(n[1]->controlPoint(), n[3]->controlPoint());
    // On the segment after the last merged node; on a zero-length segment
    // with its second wall further on; with both walls on one segment; and
    // by a record on the merged node.
    Object* door = onSegment(arch::ConstraintTypeWall, {6, 0}, list, n[3], 0.5f);
    Object* corner = onSegment(arch::ConstraintTypeWallSideOriented, {4, 0.5f}, list, n[2], 0.0f);
    Object* both = onSegment(arch::ConstraintTypeWallSideOriented, {6, 0.5f}, list, n[3], 0.0f);
    for (Object* object : {corner, both})
    {
        ObjectConstraint record = object->constraint();
        record.secondaryNodeList = list;
        record.secondaryPrevNode = n[3];
        object->setConstraintWithoutCommand(record);
    }
    Object* shelf = window(n[3], 0.5f, 1.0f);
    const std::string before = arch_test::dumpModel(storey);

    std::vector<ControlPoint*> out;
    begin();
    EXPECT_FALSE(list->mergeCoincidentNodes(out));
    end();
    EXPECT_TRUE(out.empty());
    EXPECT_EQ((std::vector<Node*>{n[0], n[1], n[4]}), nodesOf(*list));
    EXPECT_EQ(n[1], door->constraint().prevNode);
    EXPECT_FLOAT_EQ(0.5f, door->constraint().positionFromCenter.x);
    EXPECT_EQ(n[1], corner->constraint().prevNode);
    EXPECT_EQ(n[1], corner->constraint().secondaryPrevNode);
    // Both supports on the merged node follow it: the second one must not
    // be left naming a destroyed node.
    EXPECT_EQ(n[1], both->constraint().prevNode);
    EXPECT_EQ(n[1], both->constraint().secondaryPrevNode);
    ASSERT_EQ(1u, shelf->constraints2().size());
    EXPECT_EQ(n[1], shelf->constraints2()[0].element);
    EXPECT_EQ("eNodeAnchorSideLeft_center", shelf->constraints2()[0].surfaceId);
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

TEST_F(NodeListCleanup, ARingOfTwoPointsOpensAndItsClosingSegmentTurnsAround)
{
    NodeList* ring = draw({{0, 0}, {4, 0}, {4, 0}}, true);
    roomOn(ring);
    const std::vector<Node*> n = nodesOf(*ring);
    // On the closing segment, from (4, 0) back to (0, 0), a metre from its
    // middle towards the start of the ring, on its left.
    Object* cabinet = onSegment(arch::ConstraintTypeWallSideOriented, {1, 0}, ring, n[2], 1.0f);
    Object* pane = onSegment(arch::ConstraintTypeWall, {1, 0}, ring, n[2], 1.0f);
    const math::Vector3<float> cabinetPlace = placeOf(*cabinet);
    const math::Vector3<float> panePlace = placeOf(*pane);
    const std::string before = arch_test::dumpModel(storey);

    std::vector<ControlPoint*> out;
    begin();
    EXPECT_FALSE(ring->mergeCoincidentNodes(out));
    end();
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ring->closed());
    EXPECT_EQ(nullptr, ring->room());
    EXPECT_TRUE(storey.rooms().empty());
    EXPECT_EQ((std::vector<Node*>{n[0], n[1]}), nodesOf(*ring));
    for (const Object* object : {cabinet, pane})
    {
        EXPECT_EQ(n[0], object->constraint().prevNode);
        EXPECT_FLOAT_EQ(-1.0f, object->constraint().positionFromCenter.x);
    }
    EXPECT_EQ(arch::eNodeAnchorSideRight, cabinet->constraint().nodeAnchorSide);
    // Reversed, the segment puts both where they stood: the same point of
    // the wall, on the same face of it.
    const math::Vector3<float> cabinetAfter = placeOf(*cabinet);
    const math::Vector3<float> paneAfter = placeOf(*pane);
    EXPECT_NEAR(cabinetPlace.x, cabinetAfter.x, 1e-4f);
    EXPECT_NEAR(cabinetPlace.y, cabinetAfter.y, 1e-4f);
    EXPECT_NEAR(panePlace.x, paneAfter.x, 1e-4f);
    EXPECT_NEAR(panePlace.y, paneAfter.y, 1e-4f);
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

TEST_F(NodeListCleanup, AListLeftWithOneNodeGoesAndReportsItsControlPoint)
{
    // Each case at its own place; undo leaves the model as it found it.
    for (bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "control point shared" : "control point alone");
        const float x = shared ? 8.0f : 4.0f;
        if (shared)
            draw({{x, -1}, {x, 0}, {x, 1}});
        NodeList* list = draw({{x, 0}, {x, 0}});
        const arch::Id listId = list->getId();
        const std::vector<Node*> n = nodesOf(*list);
        ControlPoint* point = n[0]->controlPoint();
        ASSERT_EQ(point, n[1]->controlPoint());
        const arch::Id pointId = point->getId();
        // Objects held by either node must not keep a record naming it.
        Object* shelves[] = {window(n[0], x, 1.0f), window(n[1], x, 1.5f)};
        const size_t nodesBefore = storey.nodes().size();
        const std::string before = arch_test::dumpModel(storey);

        std::vector<ControlPoint*> out;
        begin();
        EXPECT_TRUE(list->mergeCoincidentNodes(out));
        end();
        EXPECT_EQ(std::vector<ControlPoint*>{point}, out);
        EXPECT_EQ(nullptr, storey.nodeList(listId));
        EXPECT_EQ(nodesBefore - 2, storey.nodes().size());
        EXPECT_EQ(shared, storey.controlPoint(pointId) != nullptr);
        for (const Object* shelf : shelves)
            for (const arch::ObjectConstraint2& record : shelf->constraints2())
                EXPECT_TRUE(record.element != n[0] && record.element != n[1]);
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
    }
}
} // namespace
