/*
 * Attaches a wall's end node to a segment of another list that it stands on, and checks what
 * becomes of the split segment, the control points, the materials and the objects on the wall. The
 * tests draw their plans with SegmentFixture, make the attaching call between begin() and end(),
 * and compare the walked node positions; a text dump of the storey shows whether undo, or a
 * refused call, leaves the model as it was. The crossing tests cover the counterpart that gathers
 * candidates with an offset and changes nothing. The standOffs table feeds both groups, so
 * attaching and collecting must refuse the same points.
 */
#include "ModelDump.h"
#include "ModelFixture.h"
#include "ObjectFactory.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/MergeCandidate.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using arch::MergeCandidate;
using arch::Node;
using arch::NodeList;
using V2 = math::Vector2<float>;

namespace
{
// Walls drawn through the undoable operations, 2.5 high and 0.2 thick (0.1
// each side), in a first group; each test opens its own group for the step
// it checks, so that one undo takes back exactly that step.
class SegmentFixture : public arch_test::ModelFixture
{
protected:
    SegmentFixture() { begin(); }
    // Runs before the base class is torn down, so the storey still exists while its objects are
    // destroyed.
    ~SegmentFixture() override { arch_test::destroyObjects(storey); }

    // The nodes follow the order of the points, so the tests put the end to be attached last and
    // fetch it with lastNode().
    NodeList* line(const std::vector<V2>& points)
    {
        arch_test::PlanBuilder::Line drawn;
        drawn.points = points;
        return plan.draw(drawn);
    }
    // Answers null for an index past the end of the list.
    static Node* nodeOf(const NodeList* list, size_t index)
    {
        std::vector<Node*> nodes;
        list->nodes(nodes);
        return index < nodes.size() ? nodes[index] : nullptr;
    }
    static std::string point(const V2& p) { return arch_test::dumpNumber(p.x) + "," + arch_test::dumpNumber(p.y); }
    // The node positions in walk order, from the origin.
    static std::string walk(const NodeList* list, const V2& origin = V2(0.0f, 0.0f))
    {
        // Subtracting the origin lets a plan drawn at placeOf(i) be compared with text written for
        // (0, 0): a node at (22, 0) with origin (20, 0) reads "2,0".
        std::vector<Node*> nodes;
        list->nodes(nodes);
        std::string text;
        for (const Node* node : nodes)
            text += (text.empty() ? "" : " ") + point(node->position() - origin);
        return text;
    }
    // Each case of a table draws its plan this far from the previous one.
    static V2 placeOf(size_t index) { return V2(20.0f * static_cast<float>(index), 0.0f); }

    arch_test::PlanBuilder plan{storey};
};

// Works on its own copy of the points, so a table row stays as written and can serve another test.
std::vector<V2> shifted(std::vector<V2> points, const V2& by)
{
    for (V2& point : points)
        point = point + by;
    return points;
}

class SegmentAttachment : public SegmentFixture
{
};

class SegmentCrossings : public SegmentFixture
{
};

// A wall end (the last node of a second list) near a segment, where it does
// not stand on it.
struct StandOff
{
    const char* name;
    std::vector<V2> segment;
    // In the same coordinates as the segment; the tests shift both by placeOf(i).
    V2 end;
    bool shortSegment = false;
};

// Walls reach 0.1 to each side, and each row is refused for a different reason. (4.03, 4.03) is
// about 0.042 from the end node, nearer than half the thickness, yet past the end. The fourth row
// is 0.15 off the line, written as 0.15 times the unit normal (-0.7071, 0.7071).
const StandOff standOffs[] = {
    // On a node of the list: the list has a node there already.
    {"on a node of the list", {{0, 0}, {2, 0}, {4, 0}}, {2, 0}},
    // Diagonal segments, so that the point lies in the segment's box but not
    // in its footprint.
    {"beyond the end", {{0, 0}, {4, 4}}, {4.03f, 4.03f}},
    {"before the start", {{0, 0}, {4, 4}}, {-0.03f, -0.03f}},
    {"beyond the wall's thickness", {{0, 0}, {4, 4}}, {2.0f - 0.15f * 0.70710678f, 2.0f + 0.15f * 0.70710678f}},
    // Inside the footprint that a segment shorter than 0.001 still gets, but
    // far from both of its nodes.
    {"segment shorter than 0.001", {{0, 0}, {0.0005f, 0}}, {-0.035f, 0.036f}, true},
};

// Runs attach() on two equal plans. Both must split the segment at m's control point; the flag
// decides whether that point first goes onto the segment's line or stays where the wall end was
// drawn.
TEST_F(SegmentAttachment, MovesTheControlPointOntoTheSegmentOnlyWhenAsked)
{
    // A segment of length 4 along (0.6, 0.8); the wall end stands 0.05 off
    // its line, 1.2 from its start.
    const V2 d(2.4f, 3.2f);
    // A unit vector at right angles to d, since 2.4 * -0.8 + 3.2 * 0.6 = 0, so the 0.05 below is a
    // true distance. It is less than the half thickness of 0.1, so the end stands on the segment.
    const V2 normal(-0.8f, 0.6f);
    for (bool move : {true, false})
    {
        SCOPED_TRACE(move ? "moved" : "not moved");
        begin();
        const V2 start = V2(0.1f, 0.2f) + placeOf(move ? 0 : 1);
        // start + (0.72, 0.96) + (-0.04, 0.03), which is start + (0.68, 0.99).
        const V2 p = start + d * 0.3f + normal * 0.05f;
        NodeList* wall = line({start, start + d});
        NodeList* other = line({p + normal, p});
        Node* n = wall->firstNode();
        Node* x = wall->lastNode();
        Node* m = other->lastNode();
        // Tell the two halves of the split segment apart.
        n->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->setMaterialWithoutCommand("n left");
        n->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideRight)->setMaterialWithoutCommand("n right");
        x->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft)->setMaterialWithoutCommand("x left");
        x->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight)->setMaterialWithoutCommand("x right");

        begin();
        std::vector<Node*> created;
        m->attach(n, move, created);
        end();

        ASSERT_EQ(1u, created.size());
        Node* k = created[0];
        EXPECT_EQ(k, n->nextNode());
        EXPECT_EQ(x, k->nextNode());
        EXPECT_EQ(3u, wall->nodeCount());
        // The new node does not just lie at the same place: it shares m's control point, so the
        // two walls are joined there.
        EXPECT_EQ(m->controlPoint(), k->controlPoint());
        EXPECT_EQ(m->position(), k->position());
        EXPECT_EQ(0u, k->flags().value());
        // Each half keeps the look of the whole segment: the sides towards n take the materials of
        // n's next sides, the sides towards x those of x's previous sides.
        EXPECT_EQ("n left", k->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft)->material());
        EXPECT_EQ("n right", k->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight)->material());
        EXPECT_EQ("x left", k->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->material());
        EXPECT_EQ("x right", k->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideRight)->material());
        if (move)
        {
            // The cross product is the distance from the line times the length of d. With length
            // 4, the bound 1e-6 allows about 2.5e-7 off the line.
            const double cross = static_cast<double>(m->position().x - start.x) * d.y -
                                 static_cast<double>(m->position().y - start.y) * d.x;
            EXPECT_LT(std::fabs(cross), 1e-6);
        }
        else
            EXPECT_EQ(p, m->position());
    }
}

// Each row goes through three forms: 0 lets m look for segments itself, 1 names the segment and
// asks for the move, 2 names it without the move. A refusal must leave no created node, no command
// and no change in the dump.
TEST_F(SegmentAttachment, NothingIsAttachedWhereTheEndDoesNotStandOnTheSegment)
{
    for (size_t i = 0; i < std::size(standOffs); ++i)
    {
        const StandOff& c = standOffs[i];
        SCOPED_TRACE(c.name);
        begin();
        const V2 at = c.end + placeOf(i);
        NodeList* wall = line(shifted(c.segment, placeOf(i)));
        Node* m = line({at + V2(0.0f, 1.0f), at})->lastNode();
        // Taken once for the row: since each form must change nothing, one dump serves for the
        // three.
        const std::string before = arch_test::dumpModel(storey);
        for (int form = 0; form < 3; ++form)
        {
            SCOPED_TRACE(form);
            begin();
            std::vector<Node*> created;
            if (form == 0)
                m->attachOntoSegments({}, created);
            else
                m->attach(wall->firstNode(), form == 1, created);
            end();
            EXPECT_TRUE(created.empty());
            EXPECT_EQ(0u, commandCount());
            EXPECT_EQ(before, arch_test::dumpModel(storey));
        }
        // The short segment's footprint does hold the point: the segment's
        // length is what refuses it.
        if (c.shortSegment)
        {
            // This row is drawn at (80, 0). The point lies about 0.05 from the start node, some
            // hundred times the segment's length of 0.0005.
            EXPECT_TRUE(wall->firstNode()->virtualGeometryToNextNode().containsPoint(at));
        }
    }
}

TEST_F(SegmentAttachment, AThirdListThroughThePointGetsItsNodeListedFirst)
{
    NodeList* across = line({{0, 0}, {4, 0}});
    NodeList* along = line({{2, -2}, {2, 2}});
    NodeList* other = line({{3, 1}, {2.03f, 0.04f}});
    // The end is 0.04 from one segment and 0.03 from the other, so it stands on both. As they are
    // at right angles, moving onto one and then the other ends at (2, 0) in either order.
    Node* m = other->lastNode();
    const std::string before = arch_test::dumpModel(storey);

    begin();
    std::vector<Node*> created;
    m->attachOntoSegments({}, created);
    end();

    ASSERT_EQ(2u, created.size());
    // The node inserted first is created first, and listed last.
    EXPECT_LT(created[1]->getId().value(), created[0]->getId().value());
    EXPECT_NE(created[0]->nodeList(), created[1]->nodeList());
    EXPECT_EQ("0,0 2,0 4,0", walk(across));
    EXPECT_EQ("2,-2 2,0 2,2", walk(along));
    EXPECT_EQ("3,1 2,0", walk(other));
    // The wall end and the two inserted nodes now hang on one control point.
    EXPECT_EQ(3u, m->controlPoint()->nodeCount());
    const std::string after = arch_test::dumpModel(storey);

    // One undo takes back both insertions and the move, because they were made in one group.
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
    redo();
    EXPECT_EQ(after, arch_test::dumpModel(storey));
}

// An object's x offset is counted from the middle of the segment that starts at its prevNode. A
// split changes that middle, so the constraint has to be rewritten for the object to stay where it
// is.
TEST_F(SegmentAttachment, ObjectsOnTheSplitSegmentKeepTheirPlaceAlongTheWall)
{
    // P (0,0) to X (4,0), then on to Y (4,3); the node comes in 1 m from P.
    NodeList* wall = line({{0, 0}, {4, 0}, {4, 3}});
    Node* p = nodeOf(wall, 0);
    Node* x = nodeOf(wall, 1);
    Node* m = line({{1, 1}, {1, 0.05f}})->lastNode();
    struct Case
    {
        const char* name;
        Node* prevNode;
        float offset;
        bool onInserted;
        float expected;
    };
    // The middle of P to X is 2 from P; after the split at 1 the halves have their middles at 0.5
    // and 2.5. Offset 0 lies at 2, so it becomes 2 - 2.5 = -0.5 on the second half; 1.5 lies at
    // 3.5 and becomes 1; -1.5 lies at 0.5 and becomes 0 on the first half, which still starts at
    // P.
    const Case cases[] = {
        {"middle of the segment", p, 0.0f, true, -0.5f},
        {"beyond the new node", p, 1.5f, true, 1.0f},
        {"before the new node", p, -1.5f, false, 0.0f},
        {"on the next segment", x, 0.25f, false, 0.25f},
        {"on no segment", nullptr, 0.25f, false, 0.25f},
    };
    std::vector<arch::Object*> objects;
    std::vector<arch::ObjectConstraint> records;
    for (const Case& c : cases)
    {
        arch::ObjectConstraint record;
        record.nodeList = wall;
        record.prevNode = c.prevNode;
        record.positionFromCenter = V2(c.offset, 0.3f);
        record.nodeAnchorSide = 1;
        objects.push_back(arch_test::createObject(storey, arch::ConstraintTypeWall));
        // Set without a command, so the undo below has just the attachment to take back.
        objects.back()->setConstraintWithoutCommand(record);
        records.push_back(record);
    }
    const std::string before = arch_test::dumpModel(storey);

    begin();
    std::vector<Node*> created;
    m->attachOntoSegments({}, created);
    end();

    ASSERT_EQ(1u, created.size());
    Node* k = created[0];
    ASSERT_EQ("0,0 1,0 4,0 4,3", walk(wall));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const arch::ObjectConstraint& now = objects[i]->constraint();
        EXPECT_EQ(c.onInserted ? k : c.prevNode, now.prevNode);
        EXPECT_NEAR(c.expected, now.positionFromCenter.x, 1e-5f);
        EXPECT_EQ(0.3f, now.positionFromCenter.y);
        EXPECT_EQ(1, now.nodeAnchorSide);
        EXPECT_EQ(wall, now.nodeList);
        if (c.prevNode == p)
        {
            // The distance from P, measured from the middle of the segment the
            // object now lies on, is what it was on the whole segment.
            const Node* segmentStart = now.prevNode;
            const float length = (segmentStart->nextNode()->position() - segmentStart->position()).length();
            // For the first row the new node is 1 from P and the half is 3 long: 1 + 1.5 - 0.5 =
            // 2.
            const float fromP = (segmentStart->position() - p->position()).length() + length * 0.5f +
                                now.positionFromCenter.x;
            EXPECT_NEAR(2.0f + c.offset, fromP, 1e-5f);
        }
    }

    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
    // Compared whole and without tolerance: undo has to bring back the stored record, since
    // offsets computed back could differ by rounding.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(records[i] == objects[i]->constraint()) << cases[i].name;
}

TEST_F(SegmentAttachment, ListFormAttachesBothWaysOutsideTheExcludedLists)
{
    // A moved wall whose first end stands near the segment of `base`, and
    // the ends of two other walls standing on the moved wall's segment.
    struct Case
    {
        const char* name;
        bool nearFirst;
        bool excludeBase;
        bool excludeNear;
        const char* moved;
        const char* base;
    };
    // The moved wall's first end drops from y = 0.05 onto the base, while the other walls' ends
    // stay and the moved wall bends to meet them at (2.04, 1) and (2.03, 2). The second row swaps
    // the drawing order of those two walls, which must not change the walk.
    const Case cases[] = {
        {"near end drawn first", true, false, false, "2,0 2.04,1 2.03,2 2,3", "0,0 2,0 4,0"},
        {"far end drawn first", false, false, false, "2,0 2.04,1 2.03,2 2,3", "0,0 2,0 4,0"},
        {"base excluded", true, true, false, "2,0.05 2.04,1 2.03,2 2,3", "0,0 4,0"},
        {"near wall excluded", true, false, true, "2,0 2.03,2 2,3", "0,0 2,0 4,0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const V2 o = placeOf(i);
        begin();
        NodeList* moved = line(shifted({{2, 0.05f}, {2, 3}}, o));
        NodeList* base = line(shifted({{0, 0}, {4, 0}}, o));
        NodeList* nearWall = nullptr;
        if (c.nearFirst)
            nearWall = line(shifted({{3, 1}, {2.04f, 1}}, o));
        NodeList* farWall = line(shifted({{3, 2}, {2.03f, 2}}, o));
        if (!c.nearFirst)
            nearWall = line(shifted({{3, 1}, {2.04f, 1}}, o));
        std::vector<NodeList*> excluded{moved};
        if (c.excludeBase)
            excluded.push_back(base);
        if (c.excludeNear)
            excluded.push_back(nearWall);
        const std::string before = arch_test::dumpModel(storey);

        begin();
        std::vector<Node*> created;
        moved->attachOntoSegments(excluded, created);
        end();

        EXPECT_EQ(c.moved, walk(moved, o));
        EXPECT_EQ(c.base, walk(base, o));
        // The other walls' ends did not move.
        EXPECT_EQ("3,1 2.04,1", walk(nearWall, o));
        EXPECT_EQ("3,2 2.03,2", walk(farWall, o));
        // Both lists began with two nodes, so what goes beyond two was inserted: 4 - 2 + 3 - 2 = 3
        // in the first two rows, and 2 in the rows that exclude a wall.
        EXPECT_EQ(static_cast<size_t>(moved->nodeCount() - 2 + base->nodeCount() - 2), created.size());
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
    }
}

TEST_F(SegmentCrossings, OffsetsTowardsAndFromTheSegmentAreOpposite)
{
    NodeList* wall = line({{0, 0}, {4, 0}});
    Node* m = line({{1.5f, 1}, {1.5f, 0.05f}})->lastNode();
    Node* n = wall->firstNode();
    std::vector<MergeCandidate> out;
    // With true the offset takes the node to the segment, from y = 0.05 down to 0; with false it
    // takes the segment to the node. Each call appends its candidate.
    m->collectSegmentCrossing(n, true, out);
    m->collectSegmentCrossing(n, false, out);
    ASSERT_EQ(2u, out.size());
    for (const MergeCandidate& candidate : out)
    {
        EXPECT_EQ(MergeCandidate::eNodeOntoSegment, candidate.kind);
        EXPECT_EQ(m, candidate.node);
        EXPECT_EQ(n, candidate.segmentNode);
        EXPECT_EQ(nullptr, candidate.source);
        EXPECT_EQ(nullptr, candidate.target);
    }
    EXPECT_EQ("0,-0.05", point(out[0].offset));
    EXPECT_EQ("0,0.05", point(out[1].offset));
    // The last node has no segment.
    m->collectSegmentCrossing(wall->lastNode(), true, out);
    EXPECT_EQ(2u, out.size());
}

TEST_F(SegmentCrossings, NoCandidateWhereTheEndDoesNotStandOnTheSegment)
{
    for (size_t i = 0; i < std::size(standOffs); ++i)
    {
        const StandOff& c = standOffs[i];
        SCOPED_TRACE(c.name);
        const V2 at = c.end + placeOf(i);
        NodeList* wall = line(shifted(c.segment, placeOf(i)));
        Node* m = line({at + V2(0.0f, 1.0f), at})->lastNode();
        std::vector<MergeCandidate> out;
        // The flag turns the offset round but must not decide whether there is a candidate, so
        // both values are tried.
        for (bool towards : {true, false})
            m->collectSegmentCrossing(wall->firstNode(), towards, out);
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(SegmentCrossings, ListFormSkipsExcludedListsAndSegmentsAtTheSameControlPoint)
{
    // Makes the middle node of the sharing list use the control point that the moved wall already
    // has at (2, 0.05); the node count asserted below depends on it.
    plan.shareControlPoints = true;
    NodeList* moved = line({{2, 0.05f}, {2, 3}});
    NodeList* base = line({{0, 0}, {4, 0}});
    NodeList* crossing = line({{3, 1.5f}, {2.04f, 1.5f}});
    // Shares the moved wall's first control point and runs on past it.
    NodeList* sharing = line({{-1, 0.05f}, {2, 0.05f}, {3, 0.05f}});
    ASSERT_EQ(2u, moved->firstNode()->controlPoint()->nodeCount());
    const std::map<const Node*, std::string> names = {
        {moved->firstNode(), "moved0"}, {base->firstNode(), "base0"}, {crossing->lastNode(), "crossing1"}};
    // Builds one sorted text, so the order of collecting does not matter. A node missing from the
    // name table shows as "?", which makes an unexpected candidate spoil the comparison.
    auto describe = [&names](const std::vector<MergeCandidate>& out) {
        std::vector<std::string> lines;
        for (const MergeCandidate& c : out)
        {
            auto name = [&names](const Node* node) {
                auto found = names.find(node);
                return found == names.end() ? std::string("?") : found->second;
            };
            lines.push_back(name(c.node) + " onto " + name(c.segmentNode) + " by " + point(c.offset));
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "; ";
        return text;
    };
    // Both offsets say how the moved wall would have to go: 0.04 along x for its segment to reach
    // the crossing wall's end at 2.04, and 0.05 down for its first end to reach the base.
    const std::string both = "crossing1 onto moved0 by 0.04,0; moved0 onto base0 by 0,-0.05; ";
    struct Case
    {
        const char* name;
        std::vector<NodeList*> excluded;
        std::string expected;
    };
    // Excluding the sharing list makes no difference: its segments meet at the moved wall's own
    // control point and give no candidate anyway. Nor does the moved list have to be excluded to
    // be kept from meeting itself.
    const Case cases[] = {
        {"the moved list excluded", {moved}, both},
        {"nothing excluded", {}, both},
        {"base excluded", {moved, base}, "crossing1 onto moved0 by 0.04,0; "},
        {"crossing wall excluded", {moved, crossing}, "moved0 onto base0 by 0,-0.05; "},
        {"the sharing list excluded", {moved, sharing}, both},
    };
    const std::string before = arch_test::dumpModel(storey);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MergeCandidate> out;
        moved->collectSegmentCrossings(c.excluded, out);
        EXPECT_EQ(c.expected, describe(out));
    }
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}
} // namespace
