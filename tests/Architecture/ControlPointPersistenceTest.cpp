/*
 * Checks how a control point is read from and written to its protobuf message. A control point is
 * first created in the storey under its id, then load attaches the nodes the message names, and
 * save writes their ids back. Errors in a message are expected in the log while the rest of it
 * still loads.
 */
#include "LogCapture.h"
#include "NodeListFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <vector>

using arch::ControlPoint;
using arch::Node;
using testing_support::LogCapture;

namespace
{
class ControlPointPersistence : public arch_test::NodeListFixture
{
protected:
    ControlPoint* loadPoint(const proto::arch::ControlPoint& message)
    {
        // Entered under the id the message carries, as the storey's loader does.
        arch::ControlPointSnapshot snapshot;
        snapshot.id = arch::Id(message.super().super().id().value());
        ControlPoint* point = storey.createControlPointWithoutCommand(snapshot);
        point->load(message);
        return point;
    }
};

TEST_F(ControlPointPersistence, LoadAttachesTheNamedNodesOldIdsFirst)
{
    for (const char* name : {"a", "b", "c", "d"})
        named(name);
    // Current and deprecated ids are two separate repeated fields, so the order of these calls
    // between them is lost. The deprecated a and b come first, then c; the unknown 777777 is
    // logged and skipped.
    proto::arch::ControlPoint message;
    message.mutable_super()->mutable_super()->mutable_id()->set_value(90);
    message.add_node_ids()->set_value(node("c")->getId().value());
    message.add_deprecated_node_ids(node("a")->getId().value());
    message.add_node_ids()->set_value(777777);
    message.add_deprecated_node_ids(node("b")->getId().value());
    LogCapture log;
    ControlPoint* point = loadPoint(message);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<Node*>{node("a"), node("b"), node("c")}), point->nodes());
    EXPECT_EQ(point, node("a")->controlPoint());
    EXPECT_EQ(1, log.count(eLogLevelError, "no node has id 777777"));

    // A second control point naming a node the first one holds.
    proto::arch::ControlPoint second;
    second.mutable_super()->mutable_super()->mutable_id()->set_value(91);
    second.add_node_ids()->set_value(node("b")->getId().value());
    second.add_node_ids()->set_value(node("d")->getId().value());
    ControlPoint* other = loadPoint(second);
    // Node b stays with the control point that had it first, and the refusal does not stop d,
    // named after it, from being attached.
    EXPECT_EQ(std::vector<Node*>{node("d")}, other->nodes());
    EXPECT_EQ(point, node("b")->controlPoint());
    EXPECT_EQ(1, log.count(eLogLevelError, "already has a control point"));
}

TEST_F(ControlPointPersistence, SaveWritesTheNodeIdsInOrder)
{
    for (const char* name : {"a", "b"})
        named(name);
    arch::ControlPointSnapshot snapshot;
    snapshot.id = architecture.newId();
    ControlPoint* point = storey.createControlPointWithoutCommand(snapshot);
    // Registered against the order in which the nodes were made, so that the saved ids must follow
    // registration.
    point->registerNode(node("b"));
    point->registerNode(node("a"));
    proto::arch::ControlPoint message;
    point->save(message);
    // True only when every required field is set, so the save has to be complete without the
    // deprecated fields.
    EXPECT_TRUE(message.IsInitialized());
    EXPECT_EQ(0, message.deprecated_node_ids_size());
    EXPECT_FALSE(message.has_deprecated_position());
    ASSERT_EQ(2, message.node_ids_size());
    EXPECT_EQ(node("b")->getId().value(), message.node_ids(0).value());
    EXPECT_EQ(node("a")->getId().value(), message.node_ids(1).value());
}
} // namespace
