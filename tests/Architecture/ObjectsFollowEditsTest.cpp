#include "ModelDump.h"
#include "TransformNear.h"
#include "WallObjectFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using arch::Node;
using arch::NodeList;
using arch::Object;
using arch::ObjectConstraint;
using arch::ObjectConstraint2;
using math::Transform3;

namespace
{
const char* const RIGHT_SIDE = "eNodeAnchorSideRight_side";
const char* const LEFT_SIDE = "eNodeAnchorSideLeft_side";

class ObjectsFollowEdits : public arch_test::WallObjectFixture
{
protected:
    // A window hung on a wall side of the node at the relative x.
    Object* windowOn(Node* node, const char* side, float x)
    {
        return attach(arch::ConstraintTypeWall, {{node, side}}, at(x, 0, 1.0f), boxOfHeight(1.2f));
    }
    // An object whose legacy record starts on the segment of prevNode,
    // optionally with a second wall starting at secondary.
    Object* onSegment(NodeList* list, Node* prevNode, float offset, Node* secondary = nullptr)
    {
        Object* object = create(arch::ConstraintTypeWall);
        ObjectConstraint record;
        record.nodeList = list;
        record.prevNode = prevNode;
        record.positionFromCenter.x = offset;
        if (secondary)
        {
            record.secondaryNodeList = list;
            record.secondaryPrevNode = secondary;
        }
        object->setConstraintWithoutCommand(record);
        return object;
    }
    // Whether the object's first record names a surface its element offers.
    static bool onItsSurface(const Object& object)
    {
        return !object.constraints2().front().getSurface(object.localBox()).id.empty();
    }
};

// A node inserted 1 m along a wall running +x: the windows on the previous
// node's sides that lie beyond it move to it, in place; those before it
// stay. One undo restores the model.
TEST_F(ObjectsFollowEdits, InsertedNodeTakesTheObjectsBeyondIt)
{
    NodeList* list = draw({{0, 0}, {6, 0}});
    Node* first = list->firstNode();
    struct Case
    {
        const char* side;
        float x;
        bool moves;
        float expectedX;
    };
    const Case cases[] = {
        {RIGHT_SIDE, 3.0f, true, 2.0f},
        {RIGHT_SIDE, 0.5f, false, 0.5f},
        {LEFT_SIDE, -3.0f, true, -2.0f},
        {LEFT_SIDE, -0.5f, false, -0.5f},
    };
    std::vector<Object*> windows;
    std::vector<Transform3> places;
    for (const Case& c : cases)
    {
        windows.push_back(windowOn(first, c.side, c.x));
        ASSERT_TRUE(onItsSurface(*windows.back())) << c.side << " " << c.x;
        places.push_back(windows.back()->transform());
    }
    const std::string before = arch_test::dumpModel(storey);

    begin();
    Node* added = storey.createNodeAt({1, 0}, arch::eNodeFlagCustomized);
    for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
    {
        added->anchor(anchor)->setHeight(2.5f);
        added->anchor(anchor)->setThickness(0.2f);
    }
    list->addNodeAfter(added, first);
    end();

    for (size_t i = 0; i < windows.size(); ++i)
    {
        const Case& c = cases[i];
        const std::string what = std::string(c.side) + " at " + std::to_string(c.x);
        const ObjectConstraint2& record = windows[i]->constraints2().front();
        EXPECT_EQ(c.moves ? added : first, record.element) << what;
        EXPECT_EQ(c.side, record.surfaceId) << what;
        EXPECT_NEAR(c.expectedX, record.transform.position.x, 1e-5f) << what;
        EXPECT_TRUE(onItsSurface(*windows[i])) << what;
        arch_test::expectSamePlace(places[i], windows[i]->transform(), 1e-5f, what);
    }
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

// Splitting a chain hands the objects whose legacy record starts on a
// moved node to the new list, by their first or second wall alike.
TEST_F(ObjectsFollowEdits, SplitHandsOverTheObjectsOfMovedNodes)
{
    NodeList* list = draw({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    std::vector<Node*> nodes;
    list->nodes(nodes);
    Object* onMoved = onSegment(list, nodes[2], 0.1f);
    Object* secondOnMoved = onSegment(list, nodes[0], 0.2f, nodes[2]);
    Object* staying = onSegment(list, nodes[0], 0.3f, nodes[1]);
    const std::string before = arch_test::dumpModel(storey);

    begin();
    NodeList* split = list->splitAt(nodes[1]);
    end();
    ASSERT_NE(nullptr, split);
    EXPECT_EQ(split, onMoved->constraint().nodeList);
    EXPECT_EQ(list, secondOnMoved->constraint().nodeList);
    EXPECT_EQ(split, secondOnMoved->constraint().secondaryNodeList);
    EXPECT_EQ(list, staying->constraint().nodeList);
    EXPECT_EQ(list, staying->constraint().secondaryNodeList);
    EXPECT_EQ((std::vector<Object*>{onMoved, secondOnMoved}), split->objects());
    // A record that changes leaves the list and comes back at its end.
    EXPECT_EQ((std::vector<Object*>{staying, secondOnMoved}), list->objects());
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

// Dissolving m of a straight p-m-q (|p - m| = 1, |m - q| = 3): legacy
// records move to the merged segment, measured from its middle; records on
// m's wall sides move to p, on both sides, in place. One undo restores all.
TEST_F(ObjectsFollowEdits, DissolvedNodeHandsItsObjectsOn)
{
    NodeList* list = draw({{0, 0}, {1, 0}, {4, 0}});
    std::vector<Node*> nodes;
    list->nodes(nodes);
    Node* p = nodes[0];
    Node* m = nodes[1];
    m->setFlagsWithoutCommand(util::Flags<arch::ENodeFlag>());
    Object* onPm = onSegment(list, p, 0.0f);
    Object* onMq = onSegment(list, m, 0.0f);
    Object* cornered = onSegment(list, p, 0.2f, m);
    Object* right = windowOn(m, RIGHT_SIDE, 1.0f);
    Object* left = windowOn(m, LEFT_SIDE, -1.0f);
    ASSERT_TRUE(onItsSurface(*right));
    ASSERT_TRUE(onItsSurface(*left));
    const Transform3 rightPlace = right->transform();
    const Transform3 leftPlace = left->transform();
    const std::string before = arch_test::dumpModel(storey);

    begin();
    ASSERT_TRUE(m->controlPoint()->dissolve(nullptr));
    end();
    EXPECT_EQ(p, onPm->constraint().prevNode);
    EXPECT_NEAR(-1.5f, onPm->constraint().positionFromCenter.x, 1e-5f);
    EXPECT_EQ(p, onMq->constraint().prevNode);
    EXPECT_NEAR(0.5f, onMq->constraint().positionFromCenter.x, 1e-5f);
    EXPECT_EQ(p, cornered->constraint().secondaryPrevNode);
    EXPECT_NEAR(0.2f - 1.5f, cornered->constraint().positionFromCenter.x, 1e-5f);
    struct Row
    {
        const char* what;
        Object* object;
        float expectedX;
        Transform3 place;
    };
    for (const Row& row : {Row{"right", right, 2.0f, rightPlace}, Row{"left", left, -2.0f, leftPlace}})
    {
        const ObjectConstraint2& record = row.object->constraints2().front();
        EXPECT_EQ(p, record.element) << row.what;
        EXPECT_NEAR(row.expectedX, record.transform.position.x, 1e-5f) << row.what;
        EXPECT_TRUE(onItsSurface(*row.object)) << row.what;
        arch_test::expectSamePlace(row.place, row.object->transform(), 1e-5f, row.what);
    }
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}
} // namespace
