/*
 * Checks what closing a ring of walls does to an architecture model: a room appears on a new
 * closed node list, and wall sides, object records, undo steps and events follow along. A test
 * builds its own RoomCreationPlan, draws walls into its storey, then closes the ring through the
 * plan or calls AutoRoomCreation directly. Direct changes to the model stand between begin and end
 * of the plan, which give them an undo group. Results are read from the room's contour, from the
 * plan's recorded merges and log, and from text dumps of the model taken before and after.
 */
#include "RoomCreationPlan.h"

#include "ModelDump.h"
#include "ObjectFactory.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using room_creation_test::Point;
using room_creation_test::RoomCreationPlan;

namespace
{
// The corners run counterclockwise with y up, and the first is not repeated at the end; code that
// needs a closed path repeats it itself.
const std::vector<Point> kSquare{{0, 0}, {4, 0}, {4, 4}, {0, 4}};

// Collects the pointers into a vector, so that callers can use range loops and indexes. The vector
// is a snapshot: nodes that join or leave the list later do not show in it.
std::vector<arch::Node*> nodesOf(const arch::NodeList& list)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    return nodes;
}

// Gives both anchors of every segment of the list the sides: the material
// names the segment and the side, the thicknesses differ by side.
void markSides(RoomCreationPlan& plan, arch::NodeList& list, const std::string& name, float left, float right)
{
    // Opens and closes its own group, so callers call this outside a begin and end pair of theirs.
    plan.begin();
    for (arch::Node* node : nodesOf(list))
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            // An end node of an open list has no neighbour on its outer side, and that anchor
            // describes no segment. For a wall of two nodes this leaves two anchors to mark: the
            // next one of the first node and the previous one of the second.
            if (!node->neighbour(anchor))
                continue;
            node->anchor(anchor)->setThicknesses(left, right);
            node->anchorSide(anchor, arch::eNodeAnchorSideLeft)->setMaterial(name + "-left");
            node->anchorSide(anchor, arch::eNodeAnchorSideRight)->setMaterial(name + "-right");
        }
    plan.end();
}

// Joins material and thickness so that one comparison covers both, for example "south-left
// 0.040000". Expected texts must use std::to_string as well, since it fixes the six decimals.
std::string sideText(const arch::NodeAnchorSide& side)
{
    return side.material() + " " + std::to_string(side.thickness());
}

TEST(AutoRoomCreation, ClosingASquareOfFreeWallsMakesOneRoomInOneUndoStep)
{
    RoomCreationPlan plan;
    const std::vector<arch::NodeList*> walls = plan.ringOfWalls(kSquare);
    // The state with the walls drawn but the ring not yet closed; a single undo has to lead back
    // to exactly this text.
    const std::string drawn = arch_test::dumpModel(plan.storey);
    // Two ids, one for each end of the fourth wall. They are kept here because the merge below
    // must list them first and in this order.
    const std::vector<arch::Id> requested = RoomCreationPlan::controlPointIdsOf(*walls[3]);

    plan.closeRing(requested);

    arch::Room* room = plan.onlyRoom();
    ASSERT_NE(nullptr, room);
    EXPECT_EQ("Room 01", room->name());
    EXPECT_FALSE(room->isTerrain());
    EXPECT_TRUE(room->isCeilingVisible());
    ASSERT_EQ(1u, plan.storey.nodeLists().size());
    const arch::NodeList& contour = *room->contour();
    EXPECT_TRUE(contour.closed());
    ASSERT_EQ(4u, contour.nodeCount());
    for (const arch::Node* node : nodesOf(contour))
    {
        EXPECT_EQ(util::Flags<arch::ENodeFlag>(1), node->flags());
        // Four nodes with two anchors of two sides each: sixteen sides are compared, so a corner
        // that was filled on one side only is noticed.
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
            {
                EXPECT_FLOAT_EQ(2.7f, node->anchorSide(anchor, side)->height());
                EXPECT_FLOAT_EQ(0.1f, node->anchorSide(anchor, side)->thickness());
            }
    }
    // One control point for each corner: the new list's nodes add none beside those of the walls.
    EXPECT_EQ(4u, plan.storey.controlPoints().size());
    EXPECT_EQ(1, plan.analyticsLines());

    // One merge, in the tool's group, over the requested control points and
    // then those of the eight path nodes.
    ASSERT_EQ(1u, plan.merge.calls.size());
    const arch_test::FakeMergeService::Call& merge = plan.merge.calls[0];
    EXPECT_FALSE(merge.snap);
    EXPECT_TRUE(merge.independent);
    EXPECT_TRUE(merge.nodeListIds.empty());
    EXPECT_EQ(plan.group, merge.group);
    // Two requested ids plus eight for the path nodes. Ids are repeated on purpose here, as the
    // fourth wall's ends are both requested and on the path, so a merge list without duplicates
    // would fail.
    ASSERT_EQ(10u, merge.controlPointIds.size());
    EXPECT_EQ(requested, std::vector<arch::Id>(merge.controlPointIds.begin(), merge.controlPointIds.begin() + 2));
    EXPECT_TRUE(AutoRoomCreation::requestedControlPointIds.empty());

    // The id is copied because undo takes the room out of the storey. From here on the room is
    // looked up again through the plan, and the old pointer is left alone.
    const arch::Id roomId = room->getId();
    const std::string closed = arch_test::dumpModel(plan.storey);
    // One call must take back the room, the new list and the removal of the walls together. If
    // closing were spread over several steps, the dump would still differ from the drawn state.
    plan.stack.undo();
    EXPECT_TRUE(plan.storey.rooms().empty());
    EXPECT_EQ(drawn, arch_test::dumpModel(plan.storey));
    plan.stack.redo();
    ASSERT_NE(nullptr, plan.onlyRoom());
    EXPECT_EQ(roomId, plan.onlyRoom()->getId());
    EXPECT_EQ(closed, arch_test::dumpModel(plan.storey));
}

TEST(AutoRoomCreation, EachCornerTakesTheSidesOfTheWallsItFollows)
{
    // Two walls run with the ring and two against it, whichever way the new
    // list turns; each names its sides.
    RoomCreationPlan plan;
    // Left and right are meant as seen when walking from `from` to `to`, so they swap when the
    // contour passes the wall the other way.
    struct Drawn
    {
        Point from;
        Point to;
        std::string name;
        float left;
        float right;
    };
    // The two thicknesses add up to 0.2 for each wall, yet all eight values differ. A side taken
    // from the wrong wall or from the wrong face therefore shows in the number as well as in the
    // material.
    const std::vector<Drawn> drawn{{{0, 0}, {4, 0}, "south", 0.04f, 0.16f},
                                   {{4, 4}, {4, 0}, "east", 0.05f, 0.15f},
                                   {{4, 4}, {0, 4}, "north", 0.06f, 0.14f},
                                   {{0, 0}, {0, 4}, "west", 0.07f, 0.13f}};
    arch::NodeList* last = nullptr;
    for (const Drawn& wall : drawn)
    {
        last = plan.wall(wall.from, wall.to);
        // The sides are marked before the ring is closed, because closing reads them from the
        // drawn walls.
        markSides(plan, *last, wall.name, wall.left, wall.right);
    }
    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*last));
    ASSERT_NE(nullptr, plan.onlyRoom());

    int against = 0;
    for (const arch::Node* node : nodesOf(*plan.onlyRoom()->contour()))
    {
        // The contour is closed, so the last node's next node is the first one and the loop covers
        // all four segments.
        const arch::Node* next = node->nextNode();
        for (const Drawn& wall : drawn)
        {
            // Segments are matched by the positions of their ends, in both directions, because the
            // contour has nodes of its own and its turning direction is not fixed by this test.
            const bool along = node->position() == wall.from && next->position() == wall.to;
            const bool reverse = node->position() == wall.to && next->position() == wall.from;
            if (!along && !reverse)
                continue;
            SCOPED_TRACE(wall.name);
            against += reverse ? 1 : 0;
            // Running against the wall, its right side is the new left side.
            const std::string left = wall.name + (along ? "-left " : "-right ") +
                                     std::to_string(along ? wall.left : wall.right);
            // The mirror of the text above. For the east wall passed in reverse, the left text is
            // "east-right 0.150000" and this one is "east-left 0.050000".
            const std::string right = wall.name + (along ? "-right " : "-left ") +
                                      std::to_string(along ? wall.right : wall.left);
            // A segment's sides are stored twice, at the next anchor of its start and at the
            // previous anchor of its end; both copies have to agree.
            for (const arch::NodeAnchor* anchor : {node->anchor(arch::eNodeAnchorNext), next->anchor(arch::eNodeAnchorPrev)})
            {
                EXPECT_EQ(left, sideText(*anchor->side(arch::eNodeAnchorSideLeft)));
                EXPECT_EQ(right, sideText(*anchor->side(arch::eNodeAnchorSideRight)));
            }
        }
    }
    // Holds for either turning direction: counterclockwise the east and west walls are passed in
    // reverse, clockwise the south and north walls. It also fails if the loop above matched no
    // wall and so compared nothing.
    EXPECT_EQ(2, against);
}

TEST(AutoRoomCreation, CornersWithoutMatchingWallsTakeTheDefaultSides)
{
    // Lone nodes 3.0 high stand at the corners: no wall of theirs runs
    // towards a neighbouring corner.
    RoomCreationPlan plan;
    std::vector<arch::Node*> path;
    for (const Point& corner : kSquare)
    {
        plan.draw({corner}, 3.0f);
        path.push_back(plan.controlPointAt(corner)->nodes().front());
    }
    // The path ends on its first node to describe a closed ring: four corners, five entries.
    path.push_back(path.front());
    std::vector<arch::ControlPoint*> reported;
    plan.begin();
    // createRoom is called directly with a ready path, since lone nodes have no segments along
    // which a ring could be found.
    arch::Room* room = AutoRoomCreation::createRoom(path.front(), path, reported, "", "", false, true);
    plan.end();

    ASSERT_NE(nullptr, room);
    // One control point is reported for each path entry, so the starting corner counts twice.
    EXPECT_EQ(5u, reported.size());
    ASSERT_EQ(4u, room->contour()->nodeCount());
    for (const arch::Node* node : nodesOf(*room->contour()))
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
            {
                const arch::NodeAnchorSide& value = *node->anchorSide(anchor, side);
                // The height is 2.7 although the nodes stand 3.0 high, which shows that the value
                // is the default and was not copied from the corner nodes.
                EXPECT_FLOAT_EQ(2.7f, value.height());
                EXPECT_FLOAT_EQ(0.1f, value.thickness());
                EXPECT_TRUE(value.isVisible());
                EXPECT_FALSE(value.isForTerrain());
                EXPECT_EQ("", value.material());
            }
}

TEST(AutoRoomCreation, AnOpenListEndingOnItsStartGivesItsFirstCornerBothEndSegments)
{
    RoomCreationPlan plan;
    arch::NodeList* list = plan.draw({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    const std::vector<arch::Node*> drawn = nodesOf(*list);
    ASSERT_EQ(5u, drawn.size());
    // Five nodes, but one shared control point at the start and end. The contour has a single node
    // there, so its two anchors must be filled from two different drawn nodes: the first and the
    // last.
    ASSERT_EQ(drawn.front()->controlPoint(), drawn.back()->controlPoint());
    // The first and the last segment name their sides.
    plan.begin();
    for (arch::NodeAnchor* anchor : {drawn[0]->anchor(arch::eNodeAnchorNext), drawn[1]->anchor(arch::eNodeAnchorPrev)})
    {
        anchor->side(arch::eNodeAnchorSideLeft)->setMaterial("first");
        anchor->side(arch::eNodeAnchorSideRight)->setMaterial("first");
        anchor->setThicknesses(0.05f, 0.05f);
    }
    for (arch::NodeAnchor* anchor : {drawn[3]->anchor(arch::eNodeAnchorNext), drawn[4]->anchor(arch::eNodeAnchorPrev)})
    {
        anchor->side(arch::eNodeAnchorSideLeft)->setMaterial("last");
        anchor->side(arch::eNodeAnchorSideRight)->setMaterial("last");
        anchor->setThicknesses(0.15f, 0.15f);
    }
    plan.end();

    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*list));

    const arch::Node* corner = plan.contourNodeAt({0, 0});
    ASSERT_NE(nullptr, corner);
    for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
    {
        // The turning direction is left open, so the neighbour decides which segment an anchor
        // belongs to: (4, 0) lies along the first one, and the other neighbour, (0, 4), along the
        // last.
        const bool towardsFirst = corner->neighbour(anchor)->position() == Point(4, 0);
        for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
        {
            EXPECT_EQ(towardsFirst ? "first" : "last", corner->anchorSide(anchor, side)->material());
            EXPECT_FLOAT_EQ(towardsFirst ? 0.05f : 0.15f, corner->anchorSide(anchor, side)->thickness());
        }
    }
}

// The square of four free walls, the one along y = 0 drawn from `from` to
// `to`, the one along x = 0 from (0, 4) to (0, 0).
struct SquareOfWalls
{
    SquareOfWalls(RoomCreationPlan& plan, Point fromValue, Point toValue) : from(fromValue), to(toValue)
    {
        // Only this wall changes direction between the cases. The other three are drawn the same
        // way each time, so a difference in the result comes from the bottom wall.
        bottom = plan.wall(from, to);
        plan.wall({4, 0}, {4, 4});
        plan.wall({4, 4}, {0, 4});
        left = plan.wall({0, 4}, {0, 0});
    }
    // Closes the ring from the left wall's control points and finds the new
    // list's nodes at the bottom wall's ends (a at `from`, b at `to`); false
    // when there is no room or no such node.
    bool close(RoomCreationPlan& plan)
    {
        plan.closeRing(RoomCreationPlan::controlPointIdsOf(*left));
        if (!plan.onlyRoom())
            return false;
        a = plan.contourNodeAt(from);
        b = plan.contourNodeAt(to);
        return a && b;
    }
    // Whether the new list runs against the bottom wall's drawing.
    bool reversed() const { return a->nextNode() != b; }

    Point from;
    Point to;
    // Drawn walls, to be used for setting up records before close. Closing a square leaves the
    // contour as the storey's one list, so these pointers must not be followed afterwards.
    arch::NodeList* bottom = nullptr;
    arch::NodeList* left = nullptr;
    // Null until close has found both nodes. reversed() follows `a` without a check, so it may be
    // called only after close returned true.
    const arch::Node* a = nullptr;
    const arch::Node* b = nullptr;
};

// A legacy record on a taken-over wall moves onto the new list, turned with
// it where the list runs the other way: a window's first support (its offset
// negated, its side swapped), and a cabinet's second support (its side
// swapped), whose first support on another taken-over wall moves too. The
// wall along y = 0 is drawn both ways: the new list runs with it once and
// against it once.
TEST(AutoRoomCreation, RecordsOnTakenOverWallsFollowOntoTheNewList)
{
    for (bool secondSupport : {false, true})
    {
        SCOPED_TRACE(secondSupport ? "cabinet, second support" : "window, first support");
        // Gathers which way the contour ran against the bottom wall. Both values must turn up, or
        // one half of the expectations below was never tried.
        std::set<bool> reversals;
        for (bool drawnBackwards : {false, true})
        {
            SCOPED_TRACE(drawnBackwards ? "drawn backwards" : "drawn forwards");
            RoomCreationPlan plan;
            SquareOfWalls square(plan, drawnBackwards ? Point(4, 0) : Point(0, 0),
                                 drawnBackwards ? Point(0, 0) : Point(4, 0));
            math::Transform3 place;
            arch::ObjectConstraint record;
            record.nodeAnchorSide = 0;
            if (secondSupport)
            {
                // In the corner at (0, 0): against the wall along x = 0
                // first, against the one along y = 0 second.
                place.position = math::Vector3<float>(0.4f, 0.4f, 0);
                record.nodeList = square.left;
                record.prevNode = square.left->firstNode();
                record.positionFromCenter = Point(1.5f, 0);
                record.secondaryNodeList = square.bottom;
                record.secondaryPrevNode = square.bottom->firstNode();
                record.secondaryNodeAnchorSide = 0;
            }
            else
            {
                place.position = math::Vector3<float>(3, 0, 1);
                record.nodeList = square.bottom;
                record.prevNode = square.bottom->firstNode();
                record.positionFromCenter = Point(1, 0);
            }
            arch::Object* object = arch_test::createObject(
                plan.storey, secondSupport ? arch::ConstraintTypeWallCollision : arch::ConstraintTypeWall, place);
            plan.begin();
            object->setConstraint(record);
            plan.end();

            ASSERT_TRUE(square.close(plan));
            const arch::NodeList* contour = plan.onlyRoom()->contour();
            // A record names the node where its segment starts in list order. When the contour
            // runs from b to a, that start is b, not the node at `from`.
            const arch::Node* onBottom = square.reversed() ? square.b : square.a;
            const int side = square.reversed() ? 1 : 0;
            reversals.insert(square.reversed());
            const arch::ObjectConstraint& moved = object->constraint();
            // Checked for both cases: the cabinet's first support is on the left wall, which is
            // taken over too. For it the test asks only that the node belongs to the contour.
            EXPECT_EQ(contour, moved.nodeList);
            ASSERT_NE(nullptr, moved.prevNode);
            EXPECT_EQ(contour, moved.prevNode->nodeList());
            if (secondSupport)
            {
                EXPECT_EQ(contour, moved.secondaryNodeList);
                EXPECT_EQ(onBottom, moved.secondaryPrevNode);
                EXPECT_EQ(side, moved.secondaryNodeAnchorSide);
            }
            else
            {
                EXPECT_EQ(onBottom, moved.prevNode);
                // The offset runs along the segment from its centre. The centre stays where it is
                // when the segment is turned, so only the sign changes: 1 becomes -1.
                EXPECT_FLOAT_EQ(square.reversed() ? -record.positionFromCenter.x : record.positionFromCenter.x,
                                moved.positionFromCenter.x);
                EXPECT_EQ(side, moved.nodeAnchorSide);
            }
            // The link must hold in both directions: the object names the list, and the list names
            // the object.
            EXPECT_TRUE(std::find(contour->objects().begin(), contour->objects().end(), object) !=
                        contour->objects().end());
            // Done in each pass, while this pass's plan and its storey still exist.
            arch_test::destroyObjects(plan.storey);
        }
        EXPECT_EQ(2u, reversals.size());
    }
}

// A window in the wall along y = 0, recorded on the centre surface of one
// side or the other, that wall drawn both ways: once the room takes the wall
// over, the window's record names the new list's segment and a surface
// facing the same way as before (the side whose room lights it), and the
// window stands where it stood.
TEST(AutoRoomCreation, AWindowOnATakenOverWallKeepsTheSideItFaces)
{
    std::set<bool> reversals;
    for (bool drawnBackwards : {false, true})
        for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
        {
            SCOPED_TRACE(std::string(drawnBackwards ? "drawn backwards, " : "drawn forwards, ") +
                         arch::NODE_ANCHOR_SIDE_NAMES[side]);
            RoomCreationPlan plan;
            SquareOfWalls square(plan, drawnBackwards ? Point(4, 0) : Point(0, 0),
                                 drawnBackwards ? Point(0, 0) : Point(4, 0));
            const math::AABB3 box(math::Vector3<float>(-0.5f, -0.1f, 0.0f), math::Vector3<float>(0.5f, 0.1f, 1.2f));
            math::Transform3 place;
            place.position = math::Vector3<float>(1.5f, 0, 1);
            arch::Object* window = arch_test::createObject(plan.storey, arch::ConstraintTypeWall, place, box);
            arch::ObjectConstraint2 record(square.bottom->firstNode(),
                                           std::string(arch::NODE_ANCHOR_SIDE_NAMES[side]) + "_center",
                                           math::Transform3());
            // Sets the record's transform from the window's place in the world, so that record and
            // object agree before the wall is taken over.
            record.setWorldTransform(box, place);
            plan.begin();
            window->setConstraints2({record});
            plan.end();
            // Read before closing, while the record's node still belongs to the drawn wall. The
            // normal is kept as a plain vector and can be compared afterwards.
            const math::Vector3<float> facing = record.getSurface(box).plane.normal;
            // A zero normal would give no direction to compare with; a unit normal has length 1
            // and passes.
            ASSERT_GT(facing.length(), 0.5f);

            ASSERT_TRUE(square.close(plan));
            reversals.insert(square.reversed());
            ASSERT_EQ(1u, window->constraints2().size());
            const arch::ObjectConstraint2& moved = window->constraints2().front();
            EXPECT_EQ(square.reversed() ? square.b : square.a, moved.element);
            // Directions are compared instead of surface names, because the name may change from
            // one side to the other when the list is turned. For unit normals the product is near
            // 1 for the same facing and near -1 for the opposite one.
            EXPECT_GT(moved.getSurface(box).plane.normal.dot(facing), 0.99f) << moved.surfaceId;
            EXPECT_LT(window->transform().position.distance(place.position), 1e-3f);
            arch_test::destroyObjects(plan.storey);
        }
    EXPECT_EQ(2u, reversals.size());
}

// The floor and the ceiling each take the material asked for them.
TEST(AutoRoomCreation, FloorAndCeilingTakeTheirOwnMaterials)
{
    RoomCreationPlan plan;
    const std::vector<arch::NodeList*> walls = plan.ringOfWalls(kSquare);
    // The two names differ, so swapping floor and ceiling on the way would fail the test.
    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*walls[3]), false, true, true, "oak boards", "white plaster");
    const arch::Room* room = plan.onlyRoom();
    ASSERT_NE(nullptr, room);
    EXPECT_EQ("oak boards", room->floorMaterial());
    EXPECT_EQ("white plaster", room->ceilingMaterial());
}

TEST(AutoRoomCreation, FreeStandingObjectsInsideTheNewRoomAreAttached)
{
    RoomCreationPlan plan;
    const std::vector<arch::NodeList*> walls = plan.ringOfWalls(kSquare);
    // A pillar: a closed list without a room cuts a hole in the floor.
    plan.draw({{1.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 2.5f}, {1.5f, 2.5f}}, 2.7f, true);
    // Cabinets without records, each 0.0002 from a wall face: the inner face
    // of the wall along y = 0, the pillar's inner face, the outer face.
    struct Case
    {
        const char* what;
        Point at;
        bool attached;
    };
    // The cabinet reaches 0.3 to either side in y. At 0.4002 its back is at 0.1002, just off the
    // wall face at 0.1; at 1.9002 it is at 1.6002, just off the pillar's face at 1.6. All three
    // are equally near a face, so distance cannot tell them apart, only whether they stand on the
    // room's floor.
    const std::vector<Case> cases{{"inside", {2, 0.4002f}, true},
                                  {"in the pillar's hole", {2, 1.9002f}, false},
                                  {"outside", {2, -0.4002f}, false}};
    const math::AABB3 cabinet(math::Vector3<float>(-0.2f, -0.3f, 0.0f), math::Vector3<float>(0.2f, 0.3f, 2.0f));
    std::vector<arch::Object*> objects;
    for (const Case& c : cases)
    {
        math::Transform3 place;
        place.position = math::Vector3<float>(c.at.x, c.at.y, 0.0f);
        objects.push_back(arch_test::createObject(plan.storey, arch::ConstraintTypeWallCollision, place, cabinet));
    }
    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*walls[3]));
    ASSERT_NE(nullptr, plan.onlyRoom());
    // Objects and cases share their index. The cabinets started without records, so a record found
    // now was made by closing the ring.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].attached, !objects[i]->constraints2().empty()) << cases[i].what;
    arch_test::destroyObjects(plan.storey);
}

TEST(AutoRoomCreation, ATerrainStaysATerrainWithoutWallHeightOrEvent)
{
    struct Case
    {
        bool terrain;
        const char* name;
        std::set<float> heights;
        int events;
    };
    // The wall along y = 0 is higher than the others.
    for (const Case& c : {Case{false, "Room 01", {3.0f}, 1}, Case{true, "Terrain 01", {2.5f, 3.0f}, 0}})
    {
        SCOPED_TRACE(c.name);
        RoomCreationPlan plan;
        plan.wall({0, 0}, {4, 0}, 3.0f);
        plan.wall({4, 0}, {4, 4}, 2.5f);
        plan.wall({4, 4}, {0, 4}, 2.5f);
        arch::NodeList* last = plan.wall({0, 4}, {0, 0}, 2.5f);

        plan.closeRing(RoomCreationPlan::controlPointIdsOf(*last), c.terrain);

        const arch::Room* room = plan.onlyRoom();
        ASSERT_NE(nullptr, room);
        EXPECT_EQ(c.name, room->name());
        EXPECT_EQ(c.terrain, room->isTerrain());
        EXPECT_EQ(!c.terrain, room->isCeilingVisible());
        EXPECT_EQ(c.events, plan.analyticsLines());
        // A set reduces the eight anchor heights to the distinct ones. Both 2.5 and 3.0 are exact
        // as floats, so plain equality is enough.
        std::set<float> heights;
        for (const arch::Node* node : nodesOf(*room->contour()))
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                heights.insert(node->anchor(anchor)->height());
        EXPECT_EQ(c.heights, heights);
    }
}

TEST(AutoRoomCreation, ARingThroughOnePlaceTwiceMakesNoRoomAndRecordsNothing)
{
    // Two triangles meet at the origin on two separate control points: the
    // only ring passes the origin twice, with four path nodes there.
    RoomCreationPlan plan;
    // Must be set before drawing: otherwise the triangle's first and last node would share the
    // control point at the origin.
    plan.builder.shareControlPoints = false;
    arch::NodeList* right = plan.draw({{0, 0}, {2, 1}, {2, -1}, {0, 0}});
    std::vector<arch::Node*> rightNodes = nodesOf(*right);
    ASSERT_NE(rightNodes.front()->controlPoint(), rightNodes.back()->controlPoint());
    plan.begin();
    arch::NodeList* left = plan.storey.createNodeList();
    // The ends are tied crosswise: this list starts on the control point where the right one ends,
    // and ends where the right one starts. The two open lists thus form one ring of six segments.
    // The points with an empty id get control points of their own.
    const std::vector<std::pair<Point, arch::Id>> leftPoints{{{0, 0}, rightNodes.back()->controlPoint()->getId()},
                                                             {{-2, -1}, arch::Id()},
                                                             {{-2, 1}, arch::Id()},
                                                             {{0, 0}, rightNodes.front()->controlPoint()->getId()}};
    for (const auto& point : leftPoints)
    {
        arch::NodeSnapshot snapshot;
        snapshot.position = point.first;
        snapshot.controlPointId = point.second;
        arch::Node* node = plan.storey.createNode(snapshot);
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            node->anchor(anchor)->setHeight(2.7f);
            node->anchor(anchor)->setThickness(0.2f);
        }
        left->appendNode(node);
    }
    plan.end();
    const std::string before = arch_test::dumpModel(plan.storey);
    const size_t lists = plan.storey.nodeLists().size();
    const size_t controlPoints = plan.storey.controlPoints().size();
    // Four from the right triangle plus two new ones from the left, as the left ends reuse
    // existing ones. Another count would mean that the ring was not set up as intended.
    ASSERT_EQ(6u, controlPoints);

    utilities::UndoCommandGroup* group = plan.begin();
    // Starts at (2, 1), away from the origin, so the search has to run into the doubled place on
    // its way round.
    AutoRoomCreation::createRoomsFromControlPoints({rightNodes[1]->controlPoint()->getId()}, true, "", "", false, true);
    plan.end();

    EXPECT_TRUE(plan.storey.rooms().empty());
    EXPECT_EQ(lists, plan.storey.nodeLists().size());
    EXPECT_EQ(controlPoints, plan.storey.controlPoints().size());
    // Stricter than equal dumps: changes that were made and then taken back would still have left
    // commands in the group.
    EXPECT_TRUE(group->commands().empty());
    EXPECT_TRUE(plan.merge.calls.empty());
    EXPECT_EQ(before, arch_test::dumpModel(plan.storey));
}

TEST(AutoRoomCreation, ARequestedControlPointLeadingWithAStubStillGetsItsRoom)
{
    // The stub is drawn first, so it holds the corner's first node.
    RoomCreationPlan plan;
    arch::NodeList* stub = plan.wall({4, 4}, {6, 6});
    plan.ringOfWalls(kSquare);
    const arch::ControlPoint* corner = plan.controlPointAt({4, 4});
    // One node from the stub and one from each of the two walls that meet here.
    ASSERT_EQ(3u, corner->nodes().size());
    ASSERT_EQ(stub, corner->nodes().front()->nodeList());
    // The id is kept so that the stub can be looked up after closing; a removed list then gives
    // null instead of a dangling pointer.
    const arch::Id stubId = stub->getId();

    plan.closeRing({corner->getId()});

    ASSERT_NE(nullptr, plan.onlyRoom());
    EXPECT_EQ(4u, plan.onlyRoom()->contour()->nodeCount());
    // The stub is no segment of the ring and stays.
    ASSERT_NE(nullptr, plan.storey.nodeList(stubId));
    EXPECT_EQ(2u, plan.storey.nodeList(stubId)->nodeCount());
    // The contour and the stub; the four walls of the ring are gone.
    EXPECT_EQ(2u, plan.storey.nodeLists().size());
}

TEST(AutoRoomCreation, WithoutAContextNothingChanges)
{
    RoomCreationPlan plan;
    const std::vector<arch::NodeList*> walls = plan.ringOfWalls(kSquare);
    // The context belongs to AutoRoomCreation as a whole, not to a call. It is cleared after the
    // walls are drawn, so the ring itself is the same as in the other tests.
    AutoRoomCreation::setContext(nullptr);
    utilities::UndoCommandGroup* group = plan.begin();
    AutoRoomCreation::createRoomsFromControlPoints(RoomCreationPlan::controlPointIdsOf(*walls[3]), true, "", "", false,
                                                   true);
    plan.end();
    EXPECT_TRUE(plan.storey.rooms().empty());
    EXPECT_TRUE(group->commands().empty());
    // The call gives up without touching the model, but it has to leave exactly one error in the
    // log.
    EXPECT_EQ(1, plan.log.count(eLogLevelError, "automatic room creation"));
}

TEST(AutoRoomCreation, WithoutAPlatformObjectTheEventBecomesAnError)
{
    RoomCreationPlan plan;
    const std::vector<arch::NodeList*> walls = plan.ringOfWalls(kSquare);
    // Removed after drawing and before closing, so that only the event lacks its receiver. The
    // room must still be made, and the lost event must show as one logged error.
    plan.platform.reset();
    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*walls[3]));
    ASSERT_NE(nullptr, plan.onlyRoom());
    EXPECT_EQ(0, plan.analyticsLines());
    EXPECT_EQ(1, plan.log.count(eLogLevelError, "no platform object for the event Create_new_room_from_free_walls"));
}
} // namespace
