#include "ModelSession.h"
#include "OpeningChecks.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using arch_test::ModelSession;
using math::Vector2;

namespace
{
using V2 = Vector2<float>;

// One project edited through the model's undoable operations, each edit in
// a group of its own, checked after every edit: every door and window on a
// wall, and the saved project saving the same bytes once reopened.
class OpeningsFollowWalls : public testing::Test
{
public:
    OpeningsFollowWalls() { restart(); }

    // A new, empty project.
    void restart()
    {
        mSession = std::make_unique<ModelSession>();
        mSession->create();
    }
    ModelSession& session() { return *mSession; }
    arch::Storey& storey() { return mSession->storey(); }

    void wall(V2 a, V2 b)
    {
        session().inGroup([&]() { arch_test::drawWall(storey(), a, b); });
    }
    // A new node at the point after the end node of its open list.
    void extend(V2 end, V2 to)
    {
        arch::Node* node = nodeAt(end);
        ASSERT_NE(nullptr, node);
        arch::NodeList* list = node->nodeList();
        const bool front = node == list->firstNode() && node != list->lastNode();
        session().inGroup([&]() { list->addNodeAfter(arch_test::drawNode(storey(), to), front ? nullptr : node); });
    }
    // The opening at the place, hung onto the walls within 0.6 of it.
    // Turned by yaw about the vertical, as the tool turns it along a wall.
    arch::Object* hang(const std::string& type, V2 at, float altitude, float yaw = 0.0f)
    {
        const math::Transform3 place(math::Vector3<float>(at.x, at.y, altitude),
                                     math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                                     math::Vector3<float>(1, 1, 1));
        arch::Object* hung = nullptr;
        session().inGroup([&]() { hung = arch_test::placeObject(storey(), type, place, 0.6f); });
        return hung;
    }
    // A wall from the control point at `from` to a new one at `to`.
    void wallFrom(V2 from, V2 to)
    {
        arch::ControlPoint* start = controlPointAt(from);
        ASSERT_NE(nullptr, start);
        session().inGroup([&]() {
            arch::NodeList* list = storey().createNodeList();
            list->appendNode(arch_test::drawNode(storey(), from, start->getId()));
            list->appendNode(arch_test::drawNode(storey(), to));
        });
    }
    // The opening dropped at the place as the plan view's object tool drops
    // it, with no face under the pointer. The plan has drawn the walls
    // first: every control point's wall chunks are laid out, as on screen.
    arch::Object* drop(const std::string& type, V2 at, float altitude, float yaw)
    {
        for (const auto& entry : storey().controlPoints())
            entry.second->walls();
        const math::Transform3 place(math::Vector3<float>(at.x, at.y, altitude),
                                     math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                                     math::Vector3<float>(1, 1, 1));
        arch::Object* dropped = nullptr;
        session().inGroup(
            [&]() { dropped = arch_test::dropObject(storey(), type, place, 0.6f, arch::ConstraintSurface()); });
        return dropped;
    }
    void move(V2 from, V2 to)
    {
        arch::ControlPoint* point = controlPointAt(from);
        ASSERT_NE(nullptr, point);
        session().inGroup([&]() { point->setPosition(to); });
    }
    // The node goes as the deleting tools take it: what it cut off is
    // attached again where it stands.
    void deleteNode(V2 at)
    {
        arch::Node* node = nodeAt(at);
        ASSERT_NE(nullptr, node);
        session().inGroup([&]() {
            storey().destroyNode(node);
            storey().reattachDetachedObjects();
        });
    }
    // The segment from the node goes, as the deleting tools take it.
    void deleteSegmentFrom(V2 at)
    {
        arch::Node* node = nodeAt(at);
        ASSERT_NE(nullptr, node);
        session().inGroup([&]() {
            storey().destroyNodes({node});
            storey().reattachDetachedObjects();
        });
    }

    // The window set at the place with one record per segment start and
    // surface given, in that order, each holding it there.
    void setWindow(V2 at, float yaw, const std::vector<std::pair<V2, std::string>>& on)
    {
        setObject("window", {at.x, at.y, 1.0f}, yaw, on);
    }
    void setObject(const std::string& type, math::Vector3<float> at, float yaw,
                   const std::vector<std::pair<V2, std::string>>& on)
    {
        session().inGroup([&]() {
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = type;
            snapshot.constraintType = ModelSession::constraintTypeOf(type);
            snapshot.localBox = ModelSession::boxOf(type);
            snapshot.transform =
                math::Transform3(at,
                                 math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                                 math::Vector3<float>(1, 1, 1));
            arch::Object* object = storey().createObject(snapshot);
            ASSERT_NE(nullptr, object);
            std::vector<arch::ObjectConstraint2> records;
            for (const auto& entry : on)
            {
                arch::ObjectConstraint2 record(nodeAt(entry.first), entry.second, math::Transform3());
                record.setWorldTransform(snapshot.localBox, snapshot.transform);
                records.push_back(record);
            }
            object->setConstraints2(records);
        });
    }
    arch::ControlPoint* controlPointAt(V2 p)
    {
        for (const auto& entry : storey().controlPoints())
            if (entry.second->position().xy() == p)
                return entry.second;
        return nullptr;
    }
    arch::Node* nodeAt(V2 p)
    {
        for (arch::Node* node : storey().nodes())
            if (node->position() == p)
                return node;
        return nullptr;
    }
    std::vector<arch::Object*> openings()
    {
        std::vector<arch::Object*> out;
        for (arch::Object* object : storey().objects())
            if (object->constraintType() == arch::ConstraintTypeWall)
                out.push_back(object);
        return out;
    }

    // Every opening on a wall, save-load-save equal.
    void check(const std::string& where)
    {
        EXPECT_EQ("", arch_test::openingFaults(storey())) << where;
        EXPECT_EQ("", arch_test::reloadFault(session().save())) << where;
    }

    std::unique_ptr<ModelSession> mSession;
};

// A free wall (0,0)-(6,0), 0.2 thick and 2.5 high, with an opening at
// (3,0), then one end moved: the opening stays within what is left of the
// wall, slid along it only as far as needed, on the same side and at the
// same height, or goes when the wall is too short for it. One undo brings
// it back where it stood.
TEST_F(OpeningsFollowWalls, ShortenedWallKeepsItsOpening)
{
    struct Case
    {
        const char* type;
        V2 from;
        V2 to;
        bool kept;
        float expectedX;
    };
    const Case cases[] = {
        // The window is 1 m wide: the metre left holds it exactly.
        {"window", {0, 0}, {5, 0}, true, 5.5f},
        {"window", {0, 0}, {4, 0}, true, 5.5f},
        {"window", {0, 0}, {1, 0}, true, 4.0f},
        {"window", {6, 0}, {2, 0}, true, 1.5f},
        {"window", {6, 0}, {4, 0}, true, 3.0f},
        {"window", {0, 0}, {5.5f, 0}, false, 0.0f},
        // The door is 0.9 m wide: it slides only as far as the wall's end.
        {"door", {0, 0}, {5, 0}, true, 5.55f},
        {"door", {6, 0}, {0.8f, 0}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.type) + " with (" + std::to_string(c.from.x) + ",0) moved to (" +
                                 std::to_string(c.to.x) + ",0)";
        restart();
        wall({0, 0}, {6, 0});
        const float altitude = std::string(c.type) == "door" ? 0.0f : 1.0f;
        arch::Object* opening = hang(c.type, {3, 0}, altitude);
        ASSERT_NE(nullptr, opening) << what;
        ASSERT_FALSE(opening->constraints2().empty()) << what;
        const arch::Id id = opening->getId();
        const std::string side = opening->constraints2().front().surfaceId;
        const math::Vector3<float> before = opening->transform().position;
        const std::string saved = session().save();

        move(c.from, c.to);
        check(what);
        arch::Object* after = storey().object(id);
        ASSERT_EQ(c.kept, after != nullptr) << what;
        if (after)
        {
            EXPECT_NEAR(c.expectedX, after->transform().position.x, 1e-3f) << what;
            EXPECT_NEAR(before.y, after->transform().position.y, 1e-3f) << what;
            EXPECT_NEAR(altitude, after->transform().position.z, 1e-3f) << what;
            ASSERT_FALSE(after->constraints2().empty()) << what;
            EXPECT_EQ(side, after->constraints2().front().surfaceId) << what;
        }
        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << what << ": undone";
    }
}

// Edits that take a segment away from under an opening: it moves onto the
// wall that holds it now, or goes; checked after every step.
TEST_F(OpeningsFollowWalls, RemovedSegmentLeavesNoRecordBehind)
{
    struct Case
    {
        const char* what;
        std::vector<std::function<void(OpeningsFollowWalls&)>> steps;
        size_t openingsLeft;
    };
    using T = OpeningsFollowWalls;
    const auto window = [](V2 at, float yaw = 0.0f) {
        return [at, yaw](T& t) { ASSERT_NE(nullptr, t.hang("window", at, 1.0f, yaw)); };
    };
    const Case cases[] = {
        // The window at (1.9,1.8) stands in the segment (1,0)-(2,2), near
        // its end, and in the third wall, which crosses it there; the
        // segment goes with its last node.
        {"window on two walls, last node deleted",
         {[](T& t) { t.wall({4, 4}, {1, 2}); }, [](T& t) { t.wall({4, 4}, {1, 0}); },
          [](T& t) { t.wall({1, 2.7f}, {2.7f, 1}); }, [](T& t) { t.extend({1, 0}, {2, 2}); },
          window({1.9f, 1.8f}, std::atan2(2.0f, 1.0f)),
          [](T& t) { t.extend({1, 2}, {6, 0}); }, [](T& t) { t.deleteNode({2, 2}); }},
         1},
        // The segment alone holds the window: it goes with it.
        {"window on one wall, last node deleted",
         {[](T& t) { t.wall({0, 3}, {0, 0}); }, [](T& t) { t.extend({0, 0}, {3, 0}); }, window({1.5f, 0}),
          [](T& t) { t.deleteNode({3, 0}); }},
         0},
        // A node in the middle of a chain: the segment from the node before
        // it now runs elsewhere.
        {"window before a deleted middle node",
         {[](T& t) { t.wall({0, 0}, {3, 0}); }, [](T& t) { t.extend({3, 0}, {3, 3}); }, window({1.5f, 0}),
          [](T& t) { t.deleteNode({3, 0}); }},
         0},
        // The chain is split: the segment from (3,0) goes, the ones on both
        // sides of it keep their windows.
        {"split chain",
         {[](T& t) { t.wall({0, 0}, {3, 0}); }, [](T& t) { t.extend({3, 0}, {6, 0}); },
          [](T& t) { t.extend({6, 0}, {9, 0}); }, window({1.5f, 0}), window({4.5f, 0}), window({7.5f, 0}),
          [](T& t) { t.deleteSegmentFrom({3, 0}); }},
         2},
    };
    for (const Case& c : cases)
    {
        restart();
        const std::string before = session().save();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            c.steps[i](*this);
            if (HasFatalFailure())
                return;
            check(std::string(c.what) + ", step " + std::to_string(i + 1));
        }
        EXPECT_EQ(c.openingsLeft, openings().size()) << c.what;
        while (session().history.canUndo())
            session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(before),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << c.what << ": undone";
    }
}
// A control point dissolves only where the walls run straight through it,
// and a ring keeps at least three nodes; one undo restores the project.
TEST_F(OpeningsFollowWalls, OnlyAPassThroughDissolves)
{
    struct Case
    {
        const char* what;
        std::vector<V2> points;
        bool closed;
        V2 dissolved;
        bool expected;
    };
    const Case cases[] = {
        {"straight chain", {{0, 0}, {1, 0}, {4, 0}}, false, {1, 0}, true},
        {"chain doubling back", {{0, 0}, {3, 0}, {1, 0}}, false, {3, 0}, false},
        {"chain turning", {{0, 0}, {3, 0}, {3, 2}}, false, {3, 0}, false},
        {"ring of four through a straight corner", {{0, 0}, {2, 0}, {4, 0}, {2, 3}}, true, {2, 0}, true},
        {"ring of three", {{0, 0}, {2, 0}, {4, 0}}, true, {2, 0}, false},
    };
    for (const Case& c : cases)
    {
        restart();
        session().inGroup([&]() {
            arch::NodeList* list = storey().createNodeList();
            for (V2 p : c.points)
                list->appendNode(arch_test::drawNode(storey(), p));
            if (c.closed)
                list->close();
            std::vector<arch::Node*> nodes;
            list->nodes(nodes);
            for (arch::Node* node : nodes)
                node->setFlags(util::Flags<arch::ENodeFlag>());
        });
        const std::string before = session().save();
        arch::ControlPoint* point = controlPointAt(c.dissolved);
        ASSERT_NE(nullptr, point) << c.what;
        bool dissolved = false;
        session().inGroup([&]() { dissolved = point->dissolve(nullptr); });
        EXPECT_EQ(c.expected, dissolved) << c.what;
        ASSERT_EQ(1u, storey().nodeLists().size()) << c.what;
        const arch::NodeList* list = storey().nodeLists().front();
        EXPECT_EQ(c.points.size() - (c.expected ? 1u : 0u), list->nodeCount()) << c.what;
        EXPECT_EQ(c.closed, list->closed()) << c.what;
        check(c.what);
        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(before),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << c.what << ": undone";
    }
}

// A ring (5,2), (4,4), (0,2) with a node inserted at (2,3); any one node
// deleted, then the deletion undone: the project saves what it saved
// before, the ring walking from the same node.
TEST_F(OpeningsFollowWalls, UndoneNodeDeletionKeepsTheRingOrder)
{
    for (V2 deleted : {V2(5, 2), V2(4, 4), V2(2, 3), V2(0, 2)})
    {
        const std::string what = "node at (" + std::to_string(deleted.x) + "," + std::to_string(deleted.y) + ")";
        restart();
        wall({5, 2}, {4, 4});
        extend({4, 4}, {0, 2});
        session().inGroup([&]() { storey().nodeLists().front()->close(); });
        arch::Node* after = nodeAt({4, 4});
        ASSERT_NE(nullptr, after);
        session().inGroup([&]() { after->nodeList()->addNodeAfter(arch_test::drawNode(storey(), {2, 3}), after); });
        const std::string before = session().save();
        deleteNode(deleted);
        check(what);
        session().undo();
        // Entries in id order: undo brings the node back at the end of the
        // storey's list; the ring's own order must be the one saved.
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(before), arch_test::canonicalBytes(session().save())))
            << what;
    }
}

// A room on the ring (0,0), (2,0), (4,0), (2,3), (1,1.5); one node deleted.
// A ring left with an area keeps its room; one whose nodes are left in a
// line loses it in the same step, and one undo brings both back.
TEST_F(OpeningsFollowWalls, NodeDeletionKeepsOnlyARoomWithAnArea)
{
    struct Case
    {
        const char* what;
        std::vector<V2> deleted;
        bool roomKept;
    };
    const Case cases[] = {
        {"corner deleted, a triangle left", {{1, 1.5f}}, true},
        {"two nodes deleted, a triangle left", {{1, 1.5f}, {2, 0}}, true},
        {"apex deleted, the rest in a line", {{2, 3}, {1, 1.5f}}, false},
    };
    for (const Case& c : cases)
    {
        restart();
        session().inGroup([&]() {
            arch::NodeList* list = storey().createNodeList();
            for (V2 p : {V2(0, 0), V2(2, 0), V2(4, 0), V2(2, 3), V2(1, 1.5f)})
                list->appendNode(arch_test::drawNode(storey(), p));
            list->close();
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            ASSERT_NE(nullptr, storey().createRoom(snapshot));
        });
        ASSERT_EQ(1u, storey().rooms().size()) << c.what;
        for (V2 p : c.deleted)
        {
            const std::string before = session().save();
            deleteNode(p);
            EXPECT_EQ("", arch_test::flatRoomFaults(storey())) << c.what;
            check(c.what);
            session().undo();
            EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(before),
                                             arch_test::canonicalBytes(session().save()), 1e-4))
                << c.what << ": undone";
            deleteNode(p);
        }
        EXPECT_EQ(c.roomKept ? 1u : 0u, storey().rooms().size()) << c.what;
    }
}

// An opening hung where a wall crosses the one it stands on, (0,0)-(6,0),
// keeps a record on each; then an end of either wall moves. The opening
// follows its own wall alone: a crossing wall that moves leaves it where it
// stood, and one whose own wall turns keeps it on that wall. One undo brings
// the project back.
TEST_F(OpeningsFollowWalls, CrossingWallsNeverPullAnOpeningOffItsWall)
{
    struct Case
    {
        const char* type;
        V2 from;
        V2 to;
        bool ownWallMoved;
    };
    const Case cases[] = {
        {"window", {0, -0.3f}, {0, -1.8f}, false},
        {"door", {0, -0.3f}, {0, -1.8f}, false},
        {"window", {6, 0.3f}, {6, 1.8f}, false},
        {"window", {6, 0.3f}, {4, 0.3f}, false},
        {"window", {6, 0}, {6, 0.5f}, true},
        {"door", {0, 0}, {0, -0.5f}, true},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.type) + " with (" + std::to_string(c.from.x) + "," +
                                 std::to_string(c.from.y) + ") moved to (" + std::to_string(c.to.x) + "," +
                                 std::to_string(c.to.y) + ")";
        restart();
        wall({0, 0}, {6, 0});
        // Nearly along it, crossing it at (3,0).
        wall({0, -0.3f}, {6, 0.3f});
        const float altitude = std::string(c.type) == "door" ? 0.0f : 1.0f;
        arch::Object* opening = hang(c.type, {3.4f, 0}, altitude);
        ASSERT_NE(nullptr, opening) << what;
        ASSERT_LE(2u, opening->constraints2().size()) << what << ": hung on both walls";
        const arch::Id id = opening->getId();
        const arch::Element* primary = opening->constraints2().front().element;
        ASSERT_EQ(nodeAt({0, 0}), primary) << what << ": first on the wall it stands in";
        const math::Vector3<float> before = opening->transform().position;
        check(what + ": hung");
        const std::string saved = session().save();

        move(c.from, c.to);
        check(what);
        arch::Object* after = storey().object(id);
        ASSERT_NE(nullptr, after) << what;
        ASSERT_FALSE(after->constraints2().empty()) << what;
        EXPECT_EQ(primary, after->constraints2().front().element) << what;
        const math::Vector3<float> own = after->constraints2().front().computeWorldTransform(after->localBox()).position;
        EXPECT_LT(after->transform().position.distance(own), 1e-3f) << what << ": where its first record puts it";
        if (!c.ownWallMoved)
        {
            EXPECT_LT(after->transform().position.distance(before), 1e-3f) << what << ": its own wall did not move";
        }

        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << what << ": undone";
    }
}

// A segment goes near a window, with the window's own or beside it: the
// window stays where it stood, on a wall, or goes. It never jumps to where
// a record on another wall alone would put it, nor hangs past that wall's
// end, nor moves at a reopening; one undo brings the project back.
TEST_F(OpeningsFollowWalls, SegmentDeletionNeverMovesAnOpening)
{
    struct Case
    {
        const char* what;
        std::vector<std::function<void(OpeningsFollowWalls&)>> walls;
        std::optional<V2> at;
        std::function<void(OpeningsFollowWalls&)> before;
        V2 deleted;
    };
    using T = OpeningsFollowWalls;
    const Case cases[] = {
        // Nearly along each other, crossing at (3,0); the second wall then
        // turns about its far end, its record no longer where the window is.
        {"crossing wall turned away",
         {[](T& t) { t.wall({0, 0}, {6, 0}); }, [](T& t) { t.wall({0, -0.3f}, {6, 0.3f}); }},
         V2(3.4f, 0),
         [](T& t) { t.move({0, -0.3f}, {0, -1.8f}); },
         {0, 0}},
        {"crossing wall shortened",
         {[](T& t) { t.wall({0, 0}, {6, 0}); }, [](T& t) { t.wall({0, -0.3f}, {6, 0.3f}); }},
         V2(3.4f, 0),
         [](T& t) { t.move({6, 0.3f}, {4.2f, 0.12f}); },
         {0, 0}},
        // A wall ending short of the window's, whose axis runs on through
        // the window: a record on it holds the window where it stands, but
        // past that wall's end, where it cannot hold it alone.
        {"wall ending short of the window",
         {[](T& t) { t.wall({4, 4.5f}, {3, 0}); }, [](T& t) { t.wall({1, 2}, {3.5f, 4}); }},
         {},
         [](T& t) {
             t.setWindow({3.75f, 3.8f}, std::atan2(-4.5f, -1.0f),
                         {{{4, 4.5f}, "eNodeAnchorSideLeft_center"}, {{1, 2}, "eNodeAnchorSideRight_center"}});
         },
         {4, 4.5f}},
        // A ring (1,2.5), (3,4), (5,6) and a second wall lying over its
        // first segment, the other way, on the same control points; the
        // segment after the window's goes, and the window's wall, its end
        // now free, has the other one's thickness over its whole side.
        {"wall lying over the window's, next segment deleted",
         {[](T& t) {
             t.session().inGroup([&]() {
                 arch::NodeList* ring = t.storey().createNodeList();
                 for (V2 p : {V2(1, 2.5f), V2(3, 4), V2(5, 6)})
                     ring->appendNode(arch_test::drawNode(t.storey(), p));
                 ring->close();
                 arch::NodeList* over = t.storey().createNodeList();
                 for (V2 p : {V2(3, 4), V2(1, 2.5f)})
                     over->appendNode(arch_test::drawNode(t.storey(), p, t.controlPointAt(p)->getId()));
                 arch::NodeList* branch = t.storey().createNodeList();
                 branch->appendNode(arch_test::drawNode(t.storey(), {3, 4}, t.controlPointAt({3, 4})->getId()));
                 branch->appendNode(arch_test::drawNode(t.storey(), {1, 1}));
             });
         },
         [](T& t) { t.wall({4, 2}, {0, 4}); }},
         {},
         [](T& t) {
             t.setWindow({1.9045f, 3.17962f}, std::atan2(1.5f, 2.0f), {{{1, 2.5f}, "eNodeAnchorSideLeft_center"}});
         },
         {3, 4}},
        // A chain split by the deletion: the segments after it move whole
        // to a new list, the window hanging out past the chain's end with
        // them, its centre 0.04 m past it.
        {"window past the end of a split chain",
         {[](T& t) { t.wall({0, 0}, {3, 0}); }, [](T& t) { t.extend({3, 0}, {6, 0}); },
          [](T& t) { t.extend({6, 0}, {9, 0}); }},
         {},
         [](T& t) { t.setWindow({9.04f, 0}, 0.0f, {{{6, 0}, "eNodeAnchorSideLeft_center"}}); },
         {3, 0}},
    };
    for (const Case& c : cases)
    {
        restart();
        for (const auto& step : c.walls)
            step(*this);
        if (c.at)
            hang("window", *c.at, 1.0f);
        c.before(*this);
        ASSERT_EQ(1u, openings().size()) << c.what;
        arch::Object* opening = openings().front();
        const arch::Id id = opening->getId();
        check(std::string(c.what) + ": before");
        const math::Vector3<float> stood = opening->transform().position;
        const std::string saved = session().save();

        deleteSegmentFrom(c.deleted);
        check(c.what);
        if (const arch::Object* after = storey().object(id))
        {
            EXPECT_LT(after->transform().position.distance(stood), 1e-3f) << c.what << ": where it stood";
        }
        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << c.what << ": undone";
    }
}

// A segment inside a chain goes: the chain splits, and the windows of the
// segments moved to the new list keep their records on them all along, so
// no window waits without a record for the deletion's end; each stays where
// it stood.
TEST_F(OpeningsFollowWalls, SplitChainKeepsTheRecordsOfItsMovedSegments)
{
    wall({0, 0}, {3, 0});
    extend({3, 0}, {6, 0});
    extend({6, 0}, {9, 0});
    extend({9, 0}, {12, 0});
    for (float x : {1.5f, 7.5f, 10.5f})
        ASSERT_NE(nullptr, hang("window", {x, 0}, 1.0f));
    std::vector<std::pair<arch::Id, math::Vector3<float>>> moved;
    for (arch::Object* window : openings())
        if (window->transform().position.x > 6.0f)
            moved.emplace_back(window->getId(), window->transform().position);
    ASSERT_EQ(2u, moved.size());
    const std::string saved = session().save();

    arch::Node* start = nodeAt({3, 0});
    ASSERT_NE(nullptr, start);
    session().inGroup([&]() {
        storey().destroyNodes({start});
        for (const auto& entry : moved)
        {
            const arch::Object* window = storey().object(entry.first);
            ASSERT_NE(nullptr, window);
            EXPECT_FALSE(window->constraints2().empty()) << "window at " << entry.second.x << " before the end";
        }
        storey().reattachDetachedObjects();
    });
    check("split chain");
    for (const auto& entry : moved)
    {
        const arch::Object* window = storey().object(entry.first);
        ASSERT_NE(nullptr, window);
        EXPECT_LT(window->transform().position.distance(entry.second), 1e-4f) << entry.second.x;
        EXPECT_EQ(nodeAt({entry.second.x < 9.0f ? 6.0f : 9.0f, 0}), window->constraints2().front().element)
            << entry.second.x;
    }
    session().undo();
    EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session().save()),
                                     1e-4));
}

// A wall's end moves in, past an object it holds: right after the move the
// object stands on what is left of the wall, slid along it only as far as
// needed, both where it is shown and where its first record alone puts it;
// one undo brings it back.
TEST_F(OpeningsFollowWalls, ShortenedWallSlidesItsObjectOntoWhatIsLeft)
{
    struct Case
    {
        const char* what;
        const char* type;
        V2 at;
        float altitude;
        bool crossingWall;
        V2 to;
        float expectedX;
    };
    const Case cases[] = {
        // The 0.9 m door at 3.4 reaches 3.85; a wall crossing its own at
        // (3,0) holds it too.
        {"door held by two walls", "door", {3.4f, 0}, 0.0f, true, {3.8f, 0}, 3.35f},
        // The 0.8 m shelf against the wall's right face reaches 3.4.
        {"shelf on the wall", "shelf", {3, -0.25f}, 1.2f, false, {3.2f, 0}, 2.8f},
    };
    for (const Case& c : cases)
    {
        restart();
        wall({0, 0}, {6, 0});
        if (c.crossingWall)
            wall({0, -0.3f}, {6, 0.3f});
        arch::Object* object = hang(c.type, c.at, c.altitude);
        ASSERT_NE(nullptr, object) << c.what;
        ASSERT_FALSE(object->constraints2().empty()) << c.what;
        ASSERT_EQ(nodeAt({0, 0}), object->constraints2().front().element) << c.what;
        if (c.crossingWall)
        {
            ASSERT_LE(2u, object->constraints2().size()) << c.what;
        }
        const arch::Id id = object->getId();
        const math::Vector3<float> before = object->transform().position;
        const std::string saved = session().save();

        move({6, 0}, c.to);
        const arch::Object* after = storey().object(id);
        ASSERT_NE(nullptr, after) << c.what;
        const math::Vector3<float> shown = after->transform().position;
        const math::Vector3<float> recorded =
            after->constraints2().front().computeWorldTransform(after->localBox()).position;
        EXPECT_NEAR(c.expectedX, shown.x, 1e-3f) << c.what;
        EXPECT_NEAR(c.expectedX, recorded.x, 1e-3f) << c.what << ": by its first record";
        EXPECT_NEAR(before.y, shown.y, 1e-3f) << c.what;
        EXPECT_NEAR(before.z, shown.z, 1e-3f) << c.what;
        check(c.what);

        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << c.what << ": undone";
    }
}

// A window and a shelf held by the wall (3.5,0)-(6,0) they stand on and,
// first, by the face of the wall (0,0)-(3,0) in line with it, past that
// wall's end; the wall holding them goes. Hung again, only the first record
// is left, on a wall they stand past the end of: both go, as an opening
// does, in the same undo step.
TEST_F(OpeningsFollowWalls, RehungPastItsWallsEndAWallObjectGoes)
{
    struct Case
    {
        const char* type;
        math::Vector3<float> at;
        const char* surface;
    };
    const Case cases[] = {
        {"window", {4.5f, 0, 1.0f}, "eNodeAnchorSideRight_center"},
        {"shelf", {4.5f, -0.25f, 1.2f}, "eNodeAnchorSideRight_side"},
    };
    for (const Case& c : cases)
    {
        restart();
        wall({0, 0}, {3, 0});
        wall({3.5f, 0}, {6, 0});
        setObject(c.type, c.at, 0.0f, {{{0, 0}, c.surface}, {{3.5f, 0}, c.surface}});
        ASSERT_EQ(1u, storey().objects().size()) << c.type;
        const std::string saved = session().save();

        deleteSegmentFrom({3.5f, 0});
        EXPECT_TRUE(storey().objects().empty()) << c.type;

        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << c.type << ": undone";
    }
}

// A room made on the ring (1,4), (2,1), (3,1.5), (4,2), (2,0.5), a short
// wall going on from (2,1); the window on (1,4)-(2,1) is held by the face of
// its right side, which the walls meeting at (2,1) cut down to nothing, its
// ends a rounding apart. The window keeps its place in its wall, also once
// reopened, and one undo takes the room away again.
TEST_F(OpeningsFollowWalls, RoomOnARingKeepsItsOpeningsInTheirWalls)
{
    arch::NodeList* ring = nullptr;
    session().inGroup([&]() {
        ring = storey().createNodeList();
        for (V2 p : {V2(1, 4), V2(2, 1), V2(3, 1.5f), V2(4, 2), V2(2, 0.5f)})
            ring->appendNode(arch_test::drawNode(storey(), p));
        ring->close();
        arch::NodeList* stub = storey().createNodeList();
        stub->appendNode(arch_test::drawNode(storey(), {2, 1}, controlPointAt({2, 1})->getId()));
        stub->appendNode(arch_test::drawNode(storey(), {2.5f, 1}));
    });
    setObject("window", {1.49403f, 2.51476f, 0.5f}, std::atan2(-3.0f, 1.0f), {{{1, 4}, "eNodeAnchorSideRight_center"}});
    ASSERT_EQ(1u, openings().size());
    const arch::Id id = openings().front()->getId();
    const math::Vector3<float> stood = openings().front()->transform().position;
    check("before");
    const std::string saved = session().save();
    // The pointer passes over the walls first, and the plan view reads the
    // faces near it: the walls' sides are laid out before the room is made,
    // as in the program.
    arch_test::wallFacesNear(storey(), stood, 0.6f);

    session().inGroup([&]() {
        arch::RoomSnapshot snapshot;
        snapshot.contourId = ring->getId();
        ASSERT_NE(nullptr, storey().createRoom(snapshot));
    });
    check("room made");
    const arch::Object* after = storey().object(id);
    ASSERT_NE(nullptr, after);
    EXPECT_LT(after->transform().position.distance(stood), 1e-3f) << "where it stood";

    session().undo();
    EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session().save()),
                                     1e-4))
        << "undone";
}
} // namespace

// A node put into the middle of a short wall, a window on either side face
// hanging out past the wall's start or standing beyond the new node: the
// one beyond it goes to the new node's segment, the one before the start
// keeps its record on the start, and neither moves. One turned across the
// wall beside it, its centre just beyond the new node, is not held by the
// new node's segment: it stays on the start. (The windows set before the
// start or beside the wall stand in no wall by their centre: only their
// records and the reload are checked for them.)
TEST_F(OpeningsFollowWalls, InsertedNodeTakesOnlyTheOpeningsBeyondIt)
{
    struct Case
    {
        float x;
        const char* side;
        bool onTheNewNode;
        bool standsIn;
        float y = 0.0f;
        float yaw = 0.0f;
    };
    const Case cases[] = {
        {-0.45f, "eNodeAnchorSideLeft_center", false, false},
        {-0.45f, "eNodeAnchorSideRight_center", false, false},
        {0.4f, "eNodeAnchorSideLeft_center", true, true},
        {0.4f, "eNodeAnchorSideRight_center", true, true},
        {0.1f, "eNodeAnchorSideRight_center", false, true},
        {0.3f, "eNodeAnchorSideLeft_center", false, false, 0.45f, static_cast<float>(M_PI) / 4.0f},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string("window at ") + std::to_string(c.x) + ", " + std::to_string(c.y) +
                                 " on " + c.side;
        restart();
        wall({0, 0}, {0.5f, 0});
        setWindow({c.x, c.y}, c.yaw, {{{0, 0}, c.side}});
        const auto checkAfter = [&](const std::string& where) {
            if (c.standsIn)
                check(where);
            else
                EXPECT_EQ("", arch_test::reloadFault(session().save())) << where;
        };
        checkAfter(what + ": set");
        const arch::Id id = openings().front()->getId();
        const math::Vector3<float> before = openings().front()->transform().position;

        arch::Node* start = nodeAt({0, 0});
        session().inGroup([&]() { start->nodeList()->addNodeAfter(arch_test::drawNode(storey(), {0.25f, 0}), start); });
        checkAfter(what);
        const arch::Object* window = storey().object(id);
        ASSERT_NE(nullptr, window) << what;
        ASSERT_FALSE(window->constraints2().empty()) << what;
        EXPECT_EQ(c.onTheNewNode ? nodeAt({0.25f, 0}) : start, window->constraints2().front().element) << what;
        EXPECT_LT(window->transform().position.distance(before), 1e-3f) << what;
    }
}

namespace
{
// A free wall (5,6)-(2,2) going on to (5,0) and (5,1), 0.2 m thick; a
// window 1 m wide with its sill at 0.8 m hung at (5,0.5) on the last
// segment, turned along it; a node put into (2,2)-(5,0) at (4.1,0.6). Then
// the end node at (5,1) goes, as the selection tool deletes it: the window's
// wall goes, and the wall (4.1,0.6)-(5,0) it touches with a corner, its
// centre 0.417 m from that wall's axis, does not take it. It goes with its
// wall, in the same undo step.
TEST_F(OpeningsFollowWalls, ADeletedWallsOpeningIsNotHungOnAWallItOnlyTouches)
{
    wall({5, 6}, {2, 2});
    extend({2, 2}, {5, 0});
    extend({5, 0}, {5, 1});
    arch::Object* window = hang("window", {5, 0.5f}, 0.8f, static_cast<float>(M_PI) / 2.0f);
    ASSERT_NE(nullptr, window);
    ASSERT_FALSE(window->constraints2().empty());
    ASSERT_EQ(nodeAt({5, 0}), window->constraints2().front().element) << "first in the wall it stands in";
    const arch::Id id = window->getId();
    check("hung");
    arch::Node* start = nodeAt({2, 2});
    session().inGroup([&]() { start->nodeList()->addNodeAfter(arch_test::drawNode(storey(), {4.1f, 0.6f}), start); });
    check("node put in");
    ASSERT_NE(nullptr, storey().object(id));
    const std::string saved = session().save();

    deleteNode({5, 1});
    check("end node deleted");
    EXPECT_EQ(nullptr, storey().object(id)) << "the window stands in no wall";

    session().undo();
    EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session().save()),
                                     1e-4))
        << "undone";
}

// A junction on the free wall (0,0)-(4,0): a wall (2.1,-2)-(2.1,0) ends on
// its axis from below, a wall (2,0.1)-(2,3) on its face from above. A window
// at (2,0), along the first wall, with one record on it; then that wall
// goes, its segment or its whole list. The window stands in the wall from
// below by its centre (0.1 m from its axis) and only touches the one from
// above, whose axis runs through its centre but ends before it: it is hung
// on the wall from below, where it stood, in the same undo step.
TEST_F(OpeningsFollowWalls, ADeletedWallsOpeningIsHungOnTheWallItStandsInAtAJunction)
{
    for (const bool wholeList : {false, true})
    {
        const std::string where = wholeList ? "list deleted" : "segment deleted";
        restart();
        wall({0, 0}, {4, 0});
        wall({2, 0.1f}, {2, 3});
        wall({2.1f, -2}, {2.1f, 0});
        setWindow({2, 0}, 0.0f, {{{0, 0}, "eNodeAnchorSideLeft_center"}});
        ASSERT_EQ(1u, openings().size());
        const arch::Id id = openings().front()->getId();
        check(where + ": set");
        const std::string saved = session().save();

        if (wholeList)
        {
            arch::NodeList* list = nodeAt({0, 0})->nodeList();
            session().inGroup([&]() {
                storey().destroyNodeList(list);
                storey().reattachDetachedObjects();
            });
        }
        else
            deleteSegmentFrom({0, 0});
        check(where);
        const arch::Object* window = storey().object(id);
        ASSERT_NE(nullptr, window) << where << ": it stands in the wall from below";
        ASSERT_FALSE(window->constraints2().empty()) << where;
        EXPECT_EQ(nodeAt({2.1f, -2}), window->constraints2().front().element)
            << where << ": hung on the wall it stands in, not on (2,0.1)-(2,3)";
        EXPECT_NEAR(2.0f, window->transform().position.x, 1e-3f) << where;
        EXPECT_NEAR(0.0f, window->transform().position.y, 1e-3f) << where;
        EXPECT_NEAR(1.0f, window->transform().position.z, 1e-3f) << where;

        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                         arch_test::canonicalBytes(session().save()), 1e-4))
            << where << ": undone";
    }
}

// A ring (3,4.5), (3,4), (6,0), and a free wall (4,5)-(0,2) crossing its
// 0.5 m segment (3,4.5)-(3,4) at (3,4.25); a door there, its first record on
// the ring's segment, its second on the free wall. The free wall's far end
// moves from (0,2) to (1,4): the door keeps to its first record's wall, where
// it stood; one undo brings the project back.
TEST_F(OpeningsFollowWalls, AnotherWallsMoveLeavesAJunctionsDoorInItsOwnWall)
{
    for (const char* side : {"eNodeAnchorSideLeft_center", "eNodeAnchorSideRight_center"})
        for (const char* other : {"eNodeAnchorSideLeft_center", "eNodeAnchorSideRight_center"})
        {
            const std::string what = std::string(side) + ", " + other;
            restart();
            session().inGroup([&]() {
                arch::NodeList* ring = storey().createNodeList();
                for (V2 p : {V2(3, 4.5f), V2(3, 4), V2(6, 0)})
                    ring->appendNode(arch_test::drawNode(storey(), p));
                ring->close();
            });
            wall({4, 5}, {0, 2});
            // The pointer passes over the walls first: their sides are laid
            // out before the door is set, as in the program.
            arch_test::wallFacesNear(storey(), {3, 4.25f, 0}, 0.6f);
            setObject("door", {3, 4.25f, 0}, -static_cast<float>(M_PI) / 2.0f,
                      {{{3, 4.5f}, side}, {{4, 5}, other}});
            ASSERT_EQ(1u, openings().size());
            const arch::Id id = openings().front()->getId();
            const math::Vector3<float> stood = openings().front()->transform().position;
            check(what + ": set");
            const std::string saved = session().save();

            move({0, 2}, {1, 4});
            check(what + ": free wall's end moved");
            const arch::Object* door = storey().object(id);
            ASSERT_NE(nullptr, door) << what;
            EXPECT_EQ(nodeAt({3, 4.5f}), door->constraints2().front().element) << what;
            EXPECT_LT(door->transform().position.distance(stood), 1e-3f) << what << ": where it stood";

            session().undo();
            EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                             arch_test::canonicalBytes(session().save()), 1e-4))
                << what << ": undone";
        }
}

// A ring (0,4), (0,3), (-2,3), (-2,4) and a free wall (4,2)-(-4,5) crossing
// its segment (0,4)-(0,3) at (0,3.5); a window there, its first record on
// the free wall, its second on the ring. The free wall's end (4,2) moves to
// (2,0): the window stands in its first record's wall afterwards, or goes.
TEST_F(OpeningsFollowWalls, AMovedWallTakesItsJunctionsWindowAlongOrLetsItGo)
{
    session().inGroup([&]() {
        arch::NodeList* ring = storey().createNodeList();
        for (V2 p : {V2(0, 4), V2(0, 3), V2(-2, 3), V2(-2, 4)})
            ring->appendNode(arch_test::drawNode(storey(), p));
        ring->close();
    });
    wall({4, 2}, {-4, 5});
    setObject("window", {0, 3.5f, 1.0f}, std::atan2(3.0f, -8.0f),
              {{{4, 2}, "eNodeAnchorSideLeft_center"}, {{0, 4}, "eNodeAnchorSideLeft_center"}});
    ASSERT_EQ(1u, openings().size());
    check("set");
    const std::string saved = session().save();

    move({4, 2}, {2, 0});
    check("free wall's end moved");

    session().undo();
    EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session().save()),
                                     1e-4))
        << "undone";
}
} // namespace

namespace
{
// A ring whose last segment runs back from its end to its start, a window
// hung on that segment by one record, and a short wall going on from the
// end; then the ring's start moves, so that the walls meeting around it cut
// the window's side of the segment down to about a millimetre. The window
// keeps the segment's direction (its centre surface turns with the axis,
// not with the few roundings its cut-short side keeps) and stands where its
// record puts it along the axis, however the walls' outlines were brought
// up to date; the saved project reopens to the same bytes.
TEST_F(OpeningsFollowWalls, AWallsCutShortSideKeepsItsWindowAlongTheAxis)
{
    struct Case
    {
        const char* name;
        std::vector<V2> ring;
        V2 window;
        const char* side;
        V2 stub;
        V2 from;
        V2 to;
    };
    const Case cases[] = {
        // The side (6,4)-(1,0) is left 1.1 mm long once (2,1) moves to
        // (1,0); the window hangs 2.75 m from (6,4).
        {"thin ring, start moved out", {{2, 1}, {4, 2.5f}, {6, 4}}, {3.7994f, 2.3508f},
         "eNodeAnchorSideRight_center", {6.5f, 4}, {2, 1}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        session().inGroup([&]() {
            arch::NodeList* ring = storey().createNodeList();
            for (V2 p : c.ring)
                ring->appendNode(arch_test::drawNode(storey(), p));
            ring->close();
        });
        const V2 end = c.ring.back();
        const V2 start = c.ring.front();
        setWindow(c.window, std::atan2(start.y - end.y, start.x - end.x), {{end, c.side}});
        ASSERT_EQ(1u, openings().size());
        const arch::Id id = openings().front()->getId();
        check("set");
        session().inGroup([&]() {
            arch::NodeList* stub = storey().createNodeList();
            stub->appendNode(arch_test::drawNode(storey(), end, controlPointAt(end)->getId()));
            stub->appendNode(arch_test::drawNode(storey(), c.stub));
        });
        move(c.from, c.to);
        // The ring's outline first, as a room tried on it lays it out.
        for (const arch::NodeList* list : storey().nodeLists())
            list->unorderedPolygon();
        const arch::Object* window = storey().object(id);
        ASSERT_NE(nullptr, window);
        const V2 moved = c.from == start ? c.to : start;
        const V2 axis = (moved - end).normalized(1e-6f);
        const math::Vector3<float> across = window->transform().rotation.rotate(math::Vector3<float>(1, 0, 0));
        EXPECT_NEAR(0.0f, across.x * axis.y - across.y * axis.x, 1e-5f) << "turned off the axis";
        const V2 at = window->transform().position.xy();
        const V2 offset = at - end;
        EXPECT_NEAR(0.0f, offset.x * axis.y - offset.y * axis.x, 2e-3f) << "off the axis";
        check("start moved");
    }
}

// A wall (1,1)-(1,4), a list (2,1)-(0,4)-(2,4) crossing it, and a wall from
// (1,4) to (0,3); a door dropped in that last wall, turned along it, where
// the others pass, so that it holds records on all three. Then (2,4) moves
// onto (0,4): the segment (0,4)-(2,4) collapses. The door loses its records
// there and stays in its own wall, where it stood; it is not hung again
// where it crosses (1,1)-(1,4), 0.32 m from that wall's axis.
TEST_F(OpeningsFollowWalls, ACollapsedWallLeavesACrossingDoorInItsOwnWall)
{
    wall({1, 1}, {1, 4});
    wall({2, 1}, {0, 4});
    extend({0, 4}, {2, 4});
    wallFrom({1, 4}, {0, 3});
    arch::Object* door = drop("door", {0.7f, 3.7f}, 0.0f, static_cast<float>(M_PI) / 4.0f);
    ASSERT_NE(nullptr, door);
    ASSERT_GT(door->constraints2().size(), 1u) << "held by the walls it crosses too";
    arch::Node* own = door->constraints2().front().element->asNode();
    ASSERT_NE(nullptr, own);
    ASSERT_EQ(V2(0, 3), own->nextNode()->position()) << "first in the wall it stands in";
    const arch::Id id = door->getId();
    const math::Vector3<float> stood = door->transform().position;
    check("dropped");
    const std::string saved = session().save();

    move({2, 4}, {0, 4});
    check("segment collapsed");
    door = storey().object(id);
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(own, door->constraints2().front().element);
    EXPECT_LT(door->transform().position.distance(stood), 1e-3f) << "where it stood";

    session().undo();
    EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session().save()),
                                     1e-4))
        << "undone";
}
} // namespace

namespace
{
using T = OpeningsFollowWalls;

// Two walls in line sharing their joint at (2,0): (0,0)-(2,0) and
// (2,0)-(5,0), 0.2 m thick, drawn in either order, the second from the
// first's end, or as one list.
struct Joint
{
    const char* what;
    std::function<void(T&)> draw;
};
const Joint JOINTS[] = {
    {"(0,0)-(2,0) drawn first", [](T& t) { t.wall({0, 0}, {2, 0}); t.wallFrom({2, 0}, {5, 0}); }},
    {"(5,0)-(2,0) drawn first", [](T& t) { t.wall({5, 0}, {2, 0}); t.wallFrom({2, 0}, {0, 0}); }},
    {"one list", [](T& t) { t.wall({0, 0}, {2, 0}); t.extend({2, 0}, {5, 0}); }},
};

// The node that starts the segment between the two points, either way.
arch::Node* segmentBetween(arch::Storey& storey, V2 a, V2 b)
{
    for (arch::Node* node : storey.nodes())
    {
        const arch::Node* next = node->nextNode();
        if (node->nodeList() && next && next != node &&
            ((node->position() == a && next->position() == b) || (node->position() == b && next->position() == a)))
            return node;
    }
    return nullptr;
}

// The wall of the two whose segment holds x.
arch::Node* wallHolding(arch::Storey& storey, float x)
{
    return x < 2.0f ? segmentBetween(storey, {0, 0}, {2, 0}) : segmentBetween(storey, {2, 0}, {5, 0});
}
} // namespace

// A door or window set across the joint of two walls in line, its centre on
// either side of it (or wholly in one wall, touching the other), placed as
// the placing tool places it or dropped as the plan's tool drops it with
// any face near it under the pointer: its first record names the wall its
// centre stands in, whichever wall was drawn first, and the surfaces the
// placement shows start with that wall's; it stays where it was set.
TEST_F(OpeningsFollowWalls, AnOpeningAcrossAJointIsHeldFirstByTheWallItsCentreStandsIn)
{
    struct Case
    {
        const char* type;
        float x;
    };
    const Case cases[] = {{"window", 2.5f}, {"window", 2.3f}, {"window", 1.8f}, {"window", 1.5f},
                          {"door", 2.2f},   {"door", 1.8f},   {"door", 2.45f}};
    for (const Joint& joint : JOINTS)
        for (const Case& c : cases)
        {
            const float altitude = std::string(c.type) == "door" ? 0.0f : 1.0f;
            const math::Vector3<float> at(c.x, 0, altitude);
            restart();
            joint.draw(*this);
            const std::vector<arch::ConstraintSurface> faces = arch_test::wallFacesNear(storey(), at, 0.6f);
            ASSERT_FALSE(faces.empty()) << joint.what;
            // Placed; dropped with no face under the pointer; dropped with
            // each face near.
            for (size_t pointer = 0; pointer < faces.size() + 2; ++pointer)
            {
                std::string how = pointer == 0 ? ", placed" : ", dropped";
                if (pointer > 1)
                    how += " on face " + faces[pointer - 2].id + " of " +
                           std::to_string(faces[pointer - 2].element->getId().value());
                const std::string what = std::string(joint.what) + ", " + c.type + " at " + std::to_string(c.x) + how;
                const math::Transform3 place(at, math::Quaternion::IDENTITY, math::Vector3<float>(1, 1, 1));
                arch::Object* opening = nullptr;
                session().inGroup([&]() {
                    opening = pointer == 0 ? arch_test::placeObject(storey(), c.type, place, 0.6f)
                                           : arch_test::dropObject(storey(), c.type, place, 0.6f,
                                                                   pointer == 1 ? arch::ConstraintSurface()
                                                                                : faces[pointer - 2]);
                });
                ASSERT_NE(nullptr, opening) << what;
                ASSERT_FALSE(opening->constraints2().empty()) << what;
                EXPECT_EQ(wallHolding(storey(), c.x), opening->constraints2().front().element) << what;
                EXPECT_LT(opening->transform().position.distance(at), 2e-3f) << what;
                check(what);

                // The surfaces a drag shows, first that of the wall it
                // stands in.
                math::Transform3 placed;
                std::vector<arch::ConstraintSurface> contacts;
                std::vector<arch::ObjectConstraint2> records;
                opening->computeConstraints2ForTransform(placed, place, place, arch::ConstraintSurface(), {}, 0.6f,
                                                         false, true, true, false, at, true, true, true, contacts,
                                                         records);
                ASSERT_FALSE(contacts.empty()) << what;
                EXPECT_EQ(wallHolding(storey(), c.x), contacts.front().element) << what << ": shown";
                session().undo();
            }
        }
}

// A door or window set across the joint of two walls in line, then one
// wall's far end moved sideways or the other wall deleted: one whose centre
// stands in a wall left stays in that wall, where it stood when that wall
// did not move, moved back along it until it no longer reaches past its
// free end, or within the segment of a wall that turned; one whose centre
// stood in the deleted wall goes. One undo brings the project back.
TEST_F(OpeningsFollowWalls, AnOpeningAcrossAJointStaysInTheWallItsCentreStandsIn)
{
    struct Case
    {
        const char* what;
        const char* type;
        float x;
        std::function<void(T&)> edit;
        bool kept;
        // Where it stands afterwards along x; NaN where its wall turned.
        float expectedX;
    };
    const auto moveW1 = [](T& t) { t.move({0, 0}, {0, 1}); };
    const auto deleteWall = [](V2 a, V2 b) {
        return [a, b](T& t) {
            arch::Node* start = segmentBetween(t.storey(), a, b);
            ASSERT_NE(nullptr, start);
            t.session().inGroup([&]() {
                t.storey().destroyNodes({start});
                t.storey().reattachDetachedObjects();
            });
        };
    };
    const float turned = std::nanf("");
    const Case cases[] = {
        {"wholly in the second wall, the first turned", "window", 2.5f, moveW1, true, 2.5f},
        {"wholly in the second wall, the second deleted", "window", 2.5f, deleteWall({2, 0}, {5, 0}), false, 0.0f},
        {"centre in the first wall, the first turned", "window", 1.8f, moveW1, true, turned},
        {"centre in the first wall, the second deleted", "window", 1.8f, deleteWall({2, 0}, {5, 0}), true, 1.5f},
        {"door's centre in the first wall, the second deleted", "door", 1.8f, deleteWall({2, 0}, {5, 0}), true,
         1.55f},
        {"centre in the second wall, the first deleted", "window", 2.3f, deleteWall({0, 0}, {2, 0}), true, 2.5f},
        {"door's centre in the second wall, the first deleted", "door", 2.2f, deleteWall({0, 0}, {2, 0}), true,
         2.45f},
    };
    for (const Joint& joint : JOINTS)
        for (const Case& c : cases)
        {
            const std::string what = std::string(joint.what) + ", " + c.what + " (" + c.type + ")";
            restart();
            joint.draw(*this);
            const float altitude = std::string(c.type) == "door" ? 0.0f : 1.0f;
            arch::Object* opening = hang(c.type, {c.x, 0}, altitude);
            ASSERT_NE(nullptr, opening) << what;
            const arch::Id id = opening->getId();
            const arch::Node* own = wallHolding(storey(), c.x);
            check(what + ": set");
            const std::string saved = session().save();

            c.edit(*this);
            if (HasFatalFailure())
                return;
            check(what);
            const arch::Object* after = storey().object(id);
            EXPECT_EQ(c.kept, after != nullptr) << what;
            if (after)
            {
                const arch::OpeningWallReach reach = arch::openingWallReach(*after);
                EXPECT_EQ(own, reach.start) << what;
                const math::Vector3<float> stands = after->transform().position;
                if (std::isnan(c.expectedX))
                {
                    EXPECT_GE(reach.low, -1e-3f) << what;
                    EXPECT_LE(reach.high, reach.length + 1e-3f) << what;
                }
                else
                {
                    EXPECT_NEAR(c.expectedX, stands.x, 1e-3f) << what;
                    EXPECT_NEAR(0.0f, stands.y, 1e-3f) << what;
                }
                EXPECT_NEAR(altitude, stands.z, 1e-3f) << what;
            }

            session().undo();
            EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved),
                                             arch_test::canonicalBytes(session().save()), 1e-4))
                << what << ": undone";
        }
}

// A door (0.9 m) or window (1 m) whose centre stands in the short wall
// (0,0)-(x,0), across its joint with the wall (x,0)-(5,0) in line; that wall
// deleted. One longer than the wall left goes; a shorter one is moved back
// within it. No part of it hangs past either end of its wall, and one undo
// brings the project back.
TEST_F(OpeningsFollowWalls, AnOpeningLongerThanTheWallLeftGoes)
{
    struct Case
    {
        float joint;
        const char* type;
        float x;
        bool kept;
    };
    const Case cases[] = {
        {0.8f, "window", 0.6f, false},
        {0.8f, "door", 0.55f, false},
        {1.4f, "window", 1.2f, true},
        {1.4f, "door", 1.2f, true},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.type) + " at " + std::to_string(c.x) + " in a wall " +
                                 std::to_string(c.joint) + " m long";
        restart();
        wall({0, 0}, {c.joint, 0});
        wallFrom({c.joint, 0}, {5, 0});
        const float altitude = std::string(c.type) == "door" ? 0.0f : 1.0f;
        arch::Object* opening = hang(c.type, {c.x, 0}, altitude);
        ASSERT_NE(nullptr, opening) << what;
        ASSERT_EQ(segmentBetween(storey(), {0, 0}, {c.joint, 0}), arch::openingWallReach(*opening).start) << what;
        ASSERT_GT(arch::openingWallReach(*opening).high, c.joint + 0.1f) << what << ": across the joint";
        const arch::Id id = opening->getId();
        const std::string saved = session().save();

        arch::Node* other = segmentBetween(storey(), {c.joint, 0}, {5, 0});
        ASSERT_NE(nullptr, other) << what;
        session().inGroup([&]() {
            storey().destroyNodes({other});
            storey().reattachDetachedObjects();
        });
        check(what);
        const arch::Object* after = storey().object(id);
        EXPECT_EQ(c.kept, after != nullptr) << what;
        if (after)
        {
            const arch::OpeningWallReach reach = arch::openingWallReach(*after);
            EXPECT_GE(reach.low, -1e-3f) << what;
            EXPECT_LE(reach.high, reach.length + 1e-3f) << what;
        }
        session().undo();
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session().save()),
                                         1e-4))
            << what << ": undone";
    }
}
