/*
 * Exercises the life of a wire in a storey: creation, moving, saving and loading, destruction, and
 * the undo and redo of these. Undoable changes are made between begin() and end(), each pair
 * forming one undo step, while the calls named WithoutCommand bypass that history. Undo and redo
 * find wires by id and may build a new object, so the tests look a wire up again after it has been
 * rebuilt. Recorded listener events and captured log lines show the order of notices and the
 * handling of commands whose wire has gone.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "RecordingStoreyListener.h"

#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/Environment.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::Id;
using arch::Wire;
using arch::WireSnapshot;
using math::Vector3;
using testing_support::LogCapture;

namespace
{
class Wires : public arch_test::ModelFixture
{
protected:
    // Through the undoable creation, in a group of its own.
    Wire* create(const Vector3<float>& start, const Vector3<float>& finish)
    {
        WireSnapshot snapshot;
        snapshot.startPoint = start;
        snapshot.endPoint = finish;
        begin();
        Wire* wire = storey.createWire(snapshot);
        end();
        return wire;
    }
    // Moves the wire in a group of its own, so that one undo() reverts exactly this move.
    void move(Wire* wire, const Vector3<float>& start, const Vector3<float>& finish)
    {
        begin();
        wire->setPoints(start, finish);
        end();
    }
    static std::string text(const Vector3<float>& p)
    {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
};

// However the points arrive (creation, a move, a load), the flag says
// whether the wire is at least 0.2 long.
TEST_F(Wires, ValidityFollowsThePoints)
{
    struct Case
    {
        Vector3<float> end;
        bool valid;
    };
    // The limit itself counts as valid, so 0.2 passes and 0.19 does not. The length is the
    // straight distance: (0.1, 0.1, 0.1) is about 0.173 long and too short, although its
    // coordinates add up to 0.3. The last case shows that height alone is enough.
    const Case cases[] = {{{0.2f, 0, 0}, true},  {{0.19f, 0, 0}, false}, {{0.1f, 0.1f, 0.1f}, false},
                          {{0.1f, 0, 0}, false}, {{0, 0, 0}, false},     {{0, 0, 2.5f}, true}};
    for (const Case& c : cases)
    {
        Wire* created = create({0, 0, 0}, c.end);
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(c.valid, created->isValid()) << "created to " << text(c.end);

        // Moved from a length on the other side of the limit.
        Wire* moved = create({0, 0, 0}, c.valid ? Vector3<float>(0.1f, 0, 0) : Vector3<float>(1, 0, 0));
        move(moved, {0, 0, 0}, c.end);
        EXPECT_EQ(c.valid, moved->isValid()) << "moved to " << text(c.end);

        proto::arch::Wire message;
        created->save(message);
        // The message is filled before this, because clearing the storey destroys both wires and
        // their pointers must not be used afterwards.
        storey.clear();
        Wire loaded(&storey);
        loaded.load(message);
        // Comparing the point first shows that the flag was worked out for the loaded end and not
        // for a default one.
        EXPECT_EQ(c.end, loaded.getEndPoint());
        EXPECT_EQ(c.valid, loaded.isValid()) << "loaded to " << text(c.end);
    }
}

TEST_F(Wires, UndoAndRedoOfAMoveCarryTheValidity)
{
    Wire* wire = create({0, 0, 0}, {1, 0, 0});
    // The id is kept because the wire object itself does not outlast the undo of its creation.
    const Id id = wire->getId();
    move(wire, {0, 0, 0}, {0.1f, 0, 0});
    ASSERT_FALSE(wire->isValid());

    undo();
    EXPECT_EQ(Vector3<float>(1, 0, 0), wire->getEndPoint());
    EXPECT_TRUE(wire->isValid());
    redo();
    EXPECT_EQ(Vector3<float>(0.1f, 0, 0), wire->getEndPoint());
    EXPECT_FALSE(wire->isValid());

    // Undoing the creation and redoing everything rebuilds the short wire
    // from its snapshot, the flag with it.
    undo();
    // The first undo takes back the move and the second the creation, so the id no longer finds a
    // wire.
    undo();
    EXPECT_EQ(nullptr, storey.wire(id));
    redo();
    // The redo built a new object, so the old pointer is replaced. The wire is back at length 1
    // and valid until the second redo repeats the move to 0.1.
    wire = storey.wire(id);
    ASSERT_NE(nullptr, wire);
    EXPECT_TRUE(wire->isValid());
    redo();
    EXPECT_FALSE(wire->isValid());
}

TEST_F(Wires, OneCommandPerChangeOfEitherPoint)
{
    Wire* wire = create({0, 0, 0}, {0.1f, 0, 0});
    begin();
    // The points equal the current ones, so no command is recorded and the wire stays too short.
    wire->setPoints({0, 0, 0}, {0.1f, 0, 0});
    EXPECT_EQ(0u, commandCount());
    EXPECT_FALSE(wire->isValid());
    // The first call changes only the end and the second only the start; each records one command,
    // which gives two.
    wire->setPoints({0, 0, 0}, {0, 0.3f, 0});
    wire->setPoints({0, 0, 0.5f}, {0, 0.3f, 0});
    EXPECT_EQ(2u, commandCount());
    end();
    // Both commands share a group, so a single undo goes back past the two moves to the wire as it
    // was created.
    undo();
    EXPECT_EQ(Vector3<float>(0, 0, 0), wire->getStartPoint());
    EXPECT_EQ(Vector3<float>(0.1f, 0, 0), wire->getEndPoint());

    // Without an open group nothing changes.
    LogCapture log;
    wire->setPoints({1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(1, log.count(eLogLevelError, "No command group is open"));
    EXPECT_EQ(Vector3<float>(0.1f, 0, 0), wire->getEndPoint());
}

TEST_F(Wires, BoxAndPersistence)
{
    Wire* wire = create({1, 5, 0}, {3, 2, 2.5f});
    const math::AABB3 box = wire->aabb();
    // The box takes the smaller and larger value on each axis separately: y runs from 5 down to 2
    // along the wire, so its minimum comes from the end point while x and z take theirs from the
    // start.
    EXPECT_EQ(Vector3<float>(1, 2, 0), box.minimum);
    EXPECT_EQ(Vector3<float>(3, 5, 2.5f), box.maximum);
    EXPECT_EQ(wire, wire->asWire());
    EXPECT_EQ(nullptr, wire->asComment());
    // The mask has one bit per type, here the general element type and the wire type, so a wire
    // matches a search for either.
    EXPECT_EQ((1u << arch::eElementTypeElement) | (1u << arch::eElementTypeWire), wire->typeMask());

    proto::arch::Wire saved;
    wire->save(saved);
    std::string bytes;
    ASSERT_TRUE(saved.SerializeToString(&bytes));
    proto::arch::Wire parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    const Id id = wire->getId();
    // The saved wire has to leave the storey, otherwise the lookup by id in the loop below would
    // find it instead of showing that loading registers nothing.
    storey.clear();

    struct Case
    {
        const char* name;
        bool start, end;
    };
    // A point missing from the message loads as zero, without disturbing the id or the other
    // point.
    for (const Case& c : {Case{"all", true, true}, Case{"no end", true, false}, Case{"no points", false, false}})
    {
        proto::arch::Wire message = parsed;
        if (!c.start)
            message.clear_start_point();
        if (!c.end)
            message.clear_end_point();
        Wire loaded(&storey);
        loaded.load(message);
        EXPECT_EQ(id, loaded.getId()) << c.name;
        EXPECT_EQ(c.start ? Vector3<float>(1, 5, 0) : Vector3<float>(0.0f), loaded.getStartPoint()) << c.name;
        EXPECT_EQ(c.end ? Vector3<float>(3, 2, 2.5f) : Vector3<float>(0.0f), loaded.getEndPoint()) << c.name;
        EXPECT_EQ(nullptr, storey.wire(id)) << "a loaded wire registers through the storey's loader";
    }
}

TEST_F(Wires, UndoAndRedoRebuildTheWireUnderItsId)
{
    arch_test::RecordingStoreyListener listener(storey);
    storey.addListener(&listener);
    Wire* wire = create({1, 2, 3}, {4, 5, 6});
    ASSERT_NE(nullptr, wire);
    const Id id = wire->getId();
    const std::string idText = std::to_string(id.value());
    const std::string created = "created " + idText + " listed kind registered";
    // The destruction is announced while the wire is still listed and registered, so a listener
    // can still look it up; the notice about the element comes after it.
    const std::string destroyed = "destroyed " + idText + " listed kind registered, element " + idText;
    // Taking the events also empties the record, so each later comparison sees only what the last
    // step caused.
    EXPECT_EQ(created, listener.take());

    // Finds the wire by id each time, because every rebuild may give a different object. A failed
    // ASSERT leaves only this lambda, and the test goes on with its next step.
    auto expectRebuilt = [&](const char* step) {
        Wire* rebuilt = storey.wire(id);
        ASSERT_NE(nullptr, rebuilt) << step;
        EXPECT_EQ(Vector3<float>(1, 2, 3), rebuilt->getStartPoint()) << step;
        EXPECT_EQ(Vector3<float>(4, 5, 6), rebuilt->getEndPoint()) << step;
        EXPECT_EQ(rebuilt, architecture.element(id)) << step;
    };
    undo();
    EXPECT_EQ(destroyed, listener.take());
    // Undoing the creation also releases the id, which the redo then has to claim again for the
    // same wire.
    EXPECT_FALSE(architecture.isIdUsed(id));
    redo();
    EXPECT_EQ(created, listener.take());
    expectRebuilt("redo of the creation");

    begin();
    storey.destroyWire(storey.wire(id));
    end();
    EXPECT_EQ(1u, commandCount());
    EXPECT_EQ(destroyed, listener.take());
    EXPECT_EQ(nullptr, storey.wire(id));
    undo();
    EXPECT_EQ(created, listener.take());
    expectRebuilt("undo of the destruction");
    redo();
    EXPECT_EQ(destroyed, listener.take());
    EXPECT_EQ(nullptr, storey.wire(id));
    // The listener is a local object and the storey outlives it, so it has to be taken off before
    // the test returns.
    storey.removeListener(&listener);
}

TEST_F(Wires, CommandsWhoseWireIsGoneLogAndSkip)
{
    Wire* wire = create({0, 0, 0}, {1, 0, 0});
    move(wire, {0, 0, 0}, {2, 0, 0});
    // Something outside the history destroys the wire: the move and the
    // creation find nothing to undo.
    storey.destroyWireWithoutCommand(wire);
    LogCapture log;
    undo();
    undo();
    EXPECT_EQ(2, log.count(eLogLevelError, "no element has id"));
    // The two missing wires are the only problems logged: each undo reports its own and then
    // carries on.
    EXPECT_EQ(2, log.problems());

    // The same for the destruction's redo.
    wire = create({0, 0, 0}, {1, 0, 0});
    const Id id = wire->getId();
    begin();
    storey.destroyWire(wire);
    end();
    undo();
    ASSERT_NE(nullptr, storey.wire(id));
    // The undo brought the wire back, and it is now removed outside the history, so the redo of
    // the destruction finds nothing to destroy.
    storey.destroyWireWithoutCommand(storey.wire(id));
    redo();
    // The same capture is still running, so the count is the two earlier errors plus this one.
    EXPECT_EQ(3, log.count(eLogLevelError, "no element has id"));
}

TEST_F(Wires, ClearingTheStoreyLeavesOnlyTheEnvironment)
{
    arch_test::RecordingStoreyListener listener(storey);
    storey.addListener(&listener);
    std::vector<Id> ids;
    for (float x : {1.0f, 2.0f})
        ids.push_back(create({0, 0, 0}, {x, 0, 0})->getId());
    begin();
    arch::CommentSnapshot note;
    note.text = "socket";
    ids.push_back(storey.createComment(note)->getId());
    end();
    // Drops the events of the three creations, so that the comparison below holds only those of
    // the clearing.
    listener.take();

    architecture.clearCurrentStorey();
    // The wires last first, each announced and then unregistered, then the
    // comment.
    const std::string w0 = std::to_string(ids[0].value()), w1 = std::to_string(ids[1].value()),
                      c = std::to_string(ids[2].value());
    EXPECT_EQ("destroyed " + w1 + " listed kind registered, element " + w1 + ", destroyed " + w0 +
                  " listed kind registered, element " + w0 + ", destroyed " + c +
                  " listed kind registered, element " + c,
              listener.take());
    for (Id id : ids)
    {
        EXPECT_EQ(nullptr, architecture.element(id));
        EXPECT_FALSE(architecture.isIdUsed(id));
    }
    // The environment keeps its place under id 1, and it adds nothing to the storey's box, which
    // is empty again.
    EXPECT_EQ(architecture.environment(), architecture.element(Id(1)));
    EXPECT_TRUE(storey.aabb().isEmpty());
    storey.removeListener(&listener);
}
} // namespace
