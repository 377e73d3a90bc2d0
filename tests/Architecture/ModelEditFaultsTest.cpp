#include "ModelSession.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Storey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace model_edit_faults_test
{
using arch_test::ModelSession;
using math::Vector2;

namespace
{
math::Transform3 at(float x, float y, float z)
{
    return math::Transform3(math::Vector3<float>(x, y, z), math::Quaternion::IDENTITY,
                            math::Vector3<float>(1, 1, 1));
}

std::vector<uint32_t> walk(const arch::NodeList& list)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    std::vector<uint32_t> ids;
    for (const arch::Node* node : nodes)
        ids.push_back(node->getId().value());
    return ids;
}

// A free wall from (4,2) to (1,3), 18.43 degrees off the x axis, with a
// window hung at its middle.
struct SlantedWallWithWindow
{
    explicit SlantedWallWithWindow(ModelSession& session)
    {
        arch::Storey& storey = session.create();
        session.inGroup([&]() { list = arch_test::drawWall(storey, Vector2<float>(4, 2), Vector2<float>(1, 3)); });
        session.inGroup([&]() { window = arch_test::placeObject(storey, "window", at(2.5f, 2.5f, 1.0f), 0.6f); });
    }
    arch::NodeList* list = nullptr;
    arch::Object* window = nullptr;
};

// Moves the control point standing at `from` onto `to`, in a group.
void moveControlPoint(ModelSession& session, const Vector2<float>& from, const Vector2<float>& to)
{
    for (const auto& entry : session.storey().controlPoints())
        if (entry.second->position().x == from.x && entry.second->position().y == from.y)
        {
            arch::ControlPoint* point = entry.second;
            session.inGroup([&]() { point->setPosition(to); });
            return;
        }
    ADD_FAILURE() << "no control point at " << from.x << "," << from.y;
}

// An id looked up finds the element that carries it: the chunks all carry
// the invalid id, and a record set on the ground (no element) must not come
// back naming one of them, which would dangle once the wall goes.
TEST(ModelEditFaults, GroundRecordStaysOnTheGroundWhenWallsGo)
{
    ModelSession session;
    arch::Storey& storey = session.create();
    arch::NodeList* list = nullptr;
    session.inGroup([&]() { list = arch_test::drawWall(storey, Vector2<float>(0, 0), Vector2<float>(4, 0)); });
    ASSERT_NE(nullptr, list);
    ASSERT_FALSE(storey.walls().empty());
    EXPECT_EQ(nullptr, storey.element(arch::Id::INVALID));
    EXPECT_EQ(nullptr, storey.structure(arch::Id::INVALID));

    arch::Object* chair = nullptr;
    session.inGroup([&]() {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "chair";
        snapshot.localBox = ModelSession::chairBox();
        snapshot.transform = at(6, 6, 0);
        chair = storey.createObject(snapshot);
    });
    ASSERT_NE(nullptr, chair);
    const math::Transform3 place = chair->transform();
    session.inGroup([&]() { chair->setConstraints2({arch::ObjectConstraint2(nullptr, "Ground", place)}); });
    ASSERT_EQ(1u, chair->constraints2().size());
    EXPECT_EQ(nullptr, chair->constraints2()[0].element);

    // The record read back from the file names no element either.
    ModelSession reopened;
    ASSERT_NE(nullptr, reopened.open(session.save()));
    const arch::Object* read = reopened.storey().object(chair->getId());
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(1u, read->constraints2().size());
    EXPECT_EQ(nullptr, read->constraints2()[0].element);
    reopened.inGroup([&]() { reopened.storey().destroyNodeList(reopened.storey().nodeLists().at(0)); });
    EXPECT_NEAR(6.0f, read->transform().position.x, 1e-5f);

    session.inGroup([&]() { storey.destroyNodeList(list); });
    EXPECT_TRUE(storey.walls().empty());
    ASSERT_EQ(1u, chair->constraints2().size());
    EXPECT_EQ(nullptr, chair->constraints2()[0].element);
    EXPECT_EQ("Ground", chair->constraints2()[0].surfaceId);
    EXPECT_NEAR(6.0f, chair->transform().position.x, 1e-5f);
    EXPECT_NEAR(6.0f, chair->transform().position.y, 1e-5f);

    // Undo and redo look the record up again by its id.
    session.undo();
    session.redo();
    ASSERT_EQ(1u, chair->constraints2().size());
    EXPECT_EQ(nullptr, chair->constraints2()[0].element);
    EXPECT_NEAR(6.0f, chair->transform().position.x, 1e-5f);
}

// A window goes with the wall segment it hangs on when a move collapses the
// segment, whether the project was just drawn or opened from a file.
TEST(ModelEditFaults, WindowGoesWithItsCollapsedSegmentBeforeAndAfterReload)
{
    ModelSession drawn;
    SlantedWallWithWindow plan(drawn);
    ASSERT_NE(nullptr, plan.window);
    ASSERT_EQ(1u, plan.window->constraints2().size());
    ASSERT_NE(nullptr, plan.window->constraints2()[0].element);
    const arch::Id windowId = plan.window->getId();
    const std::string saved = drawn.save();

    ModelSession reopened;
    ASSERT_NE(nullptr, reopened.open(saved));
    ASSERT_NE(nullptr, reopened.storey().object(windowId));

    for (ModelSession* session : {&drawn, &reopened})
    {
        SCOPED_TRACE(session == &drawn ? "drawn" : "reopened");
        moveControlPoint(*session, Vector2<float>(4, 2), Vector2<float>(1, 3));
        EXPECT_EQ(nullptr, session->storey().object(windowId));
        EXPECT_TRUE(session->storey().objects().empty());
    }
    EXPECT_TRUE(
        arch_test::sameBytes(arch_test::canonicalBytes(drawn.save()), arch_test::canonicalBytes(reopened.save())));

    // Undo brings the window back on its segment in both.
    for (ModelSession* session : {&drawn, &reopened})
    {
        session->undo();
        const arch::Object* window = session->storey().object(windowId);
        ASSERT_NE(nullptr, window);
        ASSERT_EQ(1u, window->constraints2().size());
        EXPECT_NE(nullptr, window->constraints2()[0].element);
    }
}

// Saving what was opened writes back the bytes that were read, for a window
// on a wall that no axis lines up with.
TEST(ModelEditFaults, SlantedWindowSavesTheSameBytesAfterEveryReload)
{
    ModelSession drawn;
    SlantedWallWithWindow plan(drawn);
    ASSERT_NE(nullptr, plan.window);
    std::string previous = drawn.save();
    const std::string first = previous;
    for (int round = 1; round <= 3; ++round)
    {
        ModelSession reopened;
        ASSERT_NE(nullptr, reopened.open(previous));
        const std::string next = reopened.save();
        EXPECT_TRUE(arch_test::sameBytes(first, next)) << "round " << round;
        previous = next;
    }
}

// What is saved is what the model holds: a save right after the records
// change writes the place they give, not the place before.
TEST(ModelEditFaults, SaveRightAfterAnEditWritesTheNewPlace)
{
    ModelSession session;
    SlantedWallWithWindow plan(session);
    ASSERT_NE(nullptr, plan.window);
    const std::string afterEdit = session.save();
    plan.window->transform();
    EXPECT_TRUE(arch_test::sameBytes(afterEdit, session.save()));

    // The same for a record set on its own, without a read in between.
    arch::Object* window = plan.window;
    std::vector<arch::ObjectConstraint2> records = window->constraints2();
    ASSERT_EQ(1u, records.size());
    records[0].transform.position.x += 0.25f;
    session.inGroup([&]() { window->setConstraints2(records); });
    const std::string moved = session.save();
    window->transform();
    EXPECT_TRUE(arch_test::sameBytes(moved, session.save()));
    EXPECT_NE(afterEdit, moved);
}

// Undo gives a ring back exactly as it was, starting at the same node,
// whether a segment of it was removed or the whole list destroyed.
TEST(ModelEditFaults, UndoneRingStartsAtItsFirstNode)
{
    enum Deletion
    {
        Segment,
        List
    };
    for (Deletion deletion : {Segment, List})
    {
        SCOPED_TRACE(deletion == Segment ? "segment" : "list");
        ModelSession session;
        arch::Storey& storey = session.create();
        arch::NodeList* wall = nullptr;
        session.inGroup([&]() { wall = arch_test::drawWall(storey, Vector2<float>(6, 2), Vector2<float>(5, 1)); });
        ASSERT_NE(nullptr, wall);
        const arch::Id shared = wall->firstNode()->controlPoint()->getId();
        // From the control point at (6,2) up to (6,5), on to (4,5), closed.
        arch::NodeList* ring = nullptr;
        arch::Node* top = nullptr;
        session.inGroup([&]() {
            ring = storey.createNodeList();
            ring->appendNode(arch_test::drawNode(storey, Vector2<float>(6, 2), shared));
            top = arch_test::drawNode(storey, Vector2<float>(6, 5));
            ring->appendNode(top);
        });
        session.inGroup([&]() { ring->appendNode(arch_test::drawNode(storey, Vector2<float>(4, 5))); });
        session.inGroup([&]() { ring->close(); });
        ASSERT_TRUE(ring->closed());
        const arch::Id ringId = ring->getId();
        const std::vector<uint32_t> before = walk(*ring);
        ASSERT_EQ(3u, before.size());
        const std::string saved = session.save();

        if (deletion == Segment)
            session.inGroup([&]() { storey.destroyNodes({top}); });
        else
            session.inGroup([&]() { storey.destroyNodeList(ring); });
        session.undo();

        const arch::NodeList* back = storey.nodeList(ringId);
        ASSERT_NE(nullptr, back);
        EXPECT_TRUE(back->closed());
        EXPECT_EQ(before, walk(*back));
        EXPECT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(saved), arch_test::canonicalBytes(session.save())));
    }
}
} // namespace
} // namespace model_edit_faults_test
