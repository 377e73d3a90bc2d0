/*
 * Loads text fixtures of converted projects and checks what the load's completion step changes:
 * repeated nodes and control points without nodes go, walls and rooms are passed to the merge
 * service, and wall objects are aligned to their wall. Each test goes through loadFixture, which
 * builds the message, lets the test edit it and loads it with the group outer open. The results
 * are read from the log, the storey and the calls recorded in merges. An empty outer afterwards
 * shows that the load left no command in the caller's group.
 */
#include "FakeMergeService.h"
#include "LogCapture.h"
#include "ObjectLoadFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using arch::Id;
using testing_support::LogCapture;

namespace
{
// What the completion reported, in order.
std::vector<std::string> importLines(const LogCapture& log)
{
    // The rfind from position 0 can match only at the start of the text, so this is a prefix test.
    // Other info lines and other levels are passed over.
    std::vector<std::string> lines;
    for (const LogCapture::Entry& entry : log.entries)
        if (entry.level == eLogLevelInfo && entry.text.rfind("Error import v2", 0) == 0)
            lines.push_back(entry.text);
    return lines;
}

// One constraints2 entry in protobuf text format, with no rotation and unit scale; only the y
// offset varies. The trailing space lets further text follow directly.
std::string record(uint32_t element, const std::string& surface, float y = 0.0f)
{
    return "constraints2 { element_id { value: " + std::to_string(element) + " } surface_id: \"" + surface +
           "\" transform { position { x: 0 y: " + std::to_string(y) +
           " z: 0 } orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } } ";
}

// Projects converted from the older format, loaded with a recording merge
// service installed and a group of the caller's open around the load.
class V2Completion : public arch_test::ObjectLoadFixture
{
protected:
    V2Completion()
    {
        // std::to_string writes floats with the locale's decimal separator, and the protobuf text
        // built from them needs a point.
        std::setlocale(LC_NUMERIC, "C");
        architecture.setMergeService(&merges);
    }

    // The change runs after the extra objects are in the message, so it can edit them too. Several
    // calls in one test load into the same architecture, and the reference returned is to the
    // storey that is current after that load.
    arch::Storey& loadFixture(const std::string& name, const std::string& storeyText = std::string(),
                              const std::function<void(proto::arch::Architecture&)>& change = nullptr)
    {
        fixture = arch_test::readArchitectureFixture(name);
        proto::arch::Architecture message = withObjects(storeyText);
        if (change)
            change(message);
        // Opened before the load, so that a command leaking out of the completion would show up in
        // outer.
        architecture.setCurrentCommandGroup(&outer);
        architecture.load(message, architecture.version());
        return *architecture.currentStorey();
    }

    arch_test::FakeMergeService merges{architecture};
    utilities::UndoCommandGroup outer;
};

// Covers both clean-ups in one load: of nodes at one position the first stays and the later ones
// go, and a control point goes only when it has no node at all.
TEST_F(V2Completion, NodesRepeatedInTheirListAndControlPointsWithoutNodesGo)
{
    LogCapture log;
    // The table stands against node 6, which repeats node 2.
    arch::Storey& storey = loadFixture("v2-duplicate-nodes.txtpb",
                                       arch_test::objectEntry(80, "table", 0.4f, 0.5f, 0.0f,
                                                              record(6, "eNodeAnchorSideLeft_side", 0.5f)));

    // The whole list is compared, so the order of the reports and the absence of further ones are
    // checked as well.
    EXPECT_EQ((std::vector<std::string>{
                  "Error import v2 : different nodes ( 2 and 6 ) from same nodelist ( 10 ) at same position ( "
                  "Point[{0.000000000,0.000000000}] )",
                  "Error import v2 : different nodes ( 17 and 18 ) from same nodelist ( 16 ) at same position ( "
                  "Point[{20.000000000,0.000000000}] )",
                  // One node per list and pass: the third copy goes in the next pass.
                  "Error import v2 : different nodes ( 17 and 19 ) from same nodelist ( 16 ) at same position ( "
                  "Point[{20.000000000,0.000000000}] )",
                  "Error import v2 : control point ( 32 ) without a node"}),
              importLines(log));

    struct Case
    {
        uint32_t node;
        bool kept;
    };
    // Nodes 0.0101 apart are two nodes.
    const Case nodes[] = {{2, true}, {4, true}, {6, false}, {12, true}, {14, true},
                          {17, true}, {18, false}, {19, false}, {22, true}};
    // Node 2 stays and 6 goes; 17 stays while 18 and 19 both go.
    for (const Case& c : nodes)
        EXPECT_EQ(c.kept, storey.node(Id(c.node)) != nullptr) << "node " << c.node;
    // List 16 loses two nodes and still has two, so removing repeats leaves a wall with both its
    // ends.
    EXPECT_EQ(2u, storey.nodeList(Id(10))->nodeCount());
    EXPECT_EQ(2u, storey.nodeList(Id(16))->nodeCount());
    EXPECT_EQ(nullptr, storey.controlPoint(Id(32)));
    ASSERT_NE(nullptr, storey.controlPoint(Id(35)));
    // One node is enough to keep a control point.
    EXPECT_EQ(1u, storey.controlPoint(Id(35))->nodeCount());

    // No record of the table names the destroyed node (ASan tells if one
    // was followed).
    const arch::Object* table = object(80);
    ASSERT_NE(nullptr, table);
    // A record without an element is accepted. One that names an element must name one the storey
    // still holds.
    for (const arch::ObjectConstraint2& each : table->constraints2())
        EXPECT_TRUE(!each.element || storey.contains(each.element)) << each.surfaceId;
    EXPECT_TRUE(outer.commands().empty());
}

// Expects one merge call for the free wall and one for the room, in that order, and none when only
// a lone control point is left.
TEST_F(V2Completion, EachFreeWallAndEachRoomIsMergedOnce)
{
    using Ids = std::vector<Id>;
    struct Case
    {
        const char* what;
        std::function<void(proto::arch::Architecture&)> change;
        // The sorted control point ids and the node list ids of each expected call.
        std::vector<std::pair<Ids, Ids>> calls;
    };
    const Case cases[] = {
        {"a free wall and a room", nullptr,
         {{{Id(34), Id(35)}, {Id(21)}}, {{Id(30), Id(31), Id(32), Id(33)}, {Id(20)}}}},
        {"nothing but a control point without nodes",
         [](proto::arch::Architecture& m) {
             proto::arch::Storey& s = *m.mutable_storeys(0);
             s.clear_rooms();
             s.clear_node_lists();
             s.clear_nodes();
             // Copied by value, because clearing the control points would take the original away.
             proto::arch::ControlPoint lone = s.control_points(s.control_points_size() - 1);
             s.clear_control_points();
             *s.add_control_points() = lone;
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The service lives as long as the fixture, so calls of the previous case must be dropped
        // before loading again.
        merges.calls.clear();
        LogCapture log;
        const arch::Storey& storey = loadFixture("v2-room-and-free-wall.txtpb", std::string(), c.change);
        EXPECT_EQ(std::vector<std::string>{"Error import v2 : control point ( 36 ) without a node"},
                  importLines(log));
        EXPECT_EQ(nullptr, storey.controlPoint(Id(36)));
        // Stops here on a different count, since the loop below indexes the recorded calls by the
        // expected ones.
        ASSERT_EQ(c.calls.size(), merges.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            const arch_test::FakeMergeService::Call& call = merges.calls[i];
            EXPECT_FALSE(call.snap);
            EXPECT_FALSE(call.independent);
            // The chunk's or the room's own order of its control points.
            Ids points = call.controlPointIds;
            std::sort(points.begin(), points.end());
            EXPECT_EQ(c.calls[i].first, points) << "call " << i;
            EXPECT_EQ(c.calls[i].second, call.nodeListIds) << "call " << i;
            // Inside a group of its own, which never reaches the history.
            EXPECT_NE(nullptr, call.group);
            EXPECT_NE(&outer, call.group);
        }
        // The caller's group is current again once the merges are done.
        EXPECT_EQ(&outer, architecture.currentCommandGroup());
        EXPECT_TRUE(outer.commands().empty());
        EXPECT_EQ(0, log.count(eLogLevelError, ""));
    }
}

// A missing service costs one logged error and the merging, while the lone control point is still
// removed and the room stays.
TEST_F(V2Completion, WithoutAMergeServiceTheRestStillRuns)
{
    architecture.setMergeService(nullptr);
    LogCapture log;
    const arch::Storey& storey = loadFixture("v2-room-and-free-wall.txtpb");
    EXPECT_EQ(1, log.count(eLogLevelError, ""));
    // Together with the count above, this shows that the single error is the one about the
    // service.
    EXPECT_EQ(1, log.count(eLogLevelError, "merge service"));
    EXPECT_EQ(nullptr, storey.controlPoint(Id(36)));
    EXPECT_NE(nullptr, storey.room(Id(60)));
    EXPECT_TRUE(outer.commands().empty());
}

// Loads the same objects twice, first with the import flag off as a baseline and then with it on,
// so the differences come from the completion.
TEST_F(V2Completion, WallObjectsHangSquareOnTheirWall)
{
    // A window turned a little and off the wall's axis on the first wall of
    // the room; a table on the room's floor.
    const std::string objects =
        arch_test::objectEntry(81, "window", 2.0f, 0.05f, 1.0f) + arch_test::objectEntry(82, "table", 2.0f, 1.5f, 0.0f,
                                                                                        record(60, "floor"));
    auto turnWindow = [](proto::arch::Architecture& m) {
        proto::arch::Storey& s = *m.mutable_storeys(0);
        for (proto::arch::Object& o : *s.mutable_objects())
            if (o.type_name() == "window")
            {
                // A quaternion holds the half angle, so sin 0.1 and cos 0.1 turn the window by 0.2
                // rad about z.
                o.mutable_transform()->mutable_orientation()->set_z(std::sin(0.1f));
                o.mutable_transform()->mutable_orientation()->set_w(std::cos(0.1f));
            }
    };
    auto asImported = [&turnWindow](bool imported) {
        // The flag is captured by value because this lambda outlives the call that made it.
        return [&turnWindow, imported](proto::arch::Architecture& m) {
            turnWindow(m);
            m.set_v2project(imported);
        };
    };

    loadFixture("v2-room-and-free-wall.txtpb", objects, asImported(false));
    EXPECT_TRUE(object(81)->constraints2().empty());
    // A copy, because the second load replaces the objects it is read from.
    const std::vector<arch::ObjectConstraint2> tableAsSaved = object(82)->constraints2();
    ASSERT_EQ(1u, tableAsSaved.size());

    loadFixture("v2-room-and-free-wall.txtpb", objects, asImported(true));
    const std::vector<arch::ObjectConstraint2>& window = object(81)->constraints2();
    ASSERT_FALSE(window.empty());
    ASSERT_NE(nullptr, window.front().element);
    EXPECT_NE(nullptr, window.front().element->asNode());
    const math::Quaternion& rotation = window.front().transform.rotation;
    // The absolute value accepts both q and -q, which are the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(rotation.w), 1e-5f);
    EXPECT_NEAR(0.0f, rotation.x, 1e-5f);
    EXPECT_NEAR(0.0f, rotation.y, 1e-5f);
    EXPECT_NEAR(0.0f, rotation.z, 1e-5f);
    // The last load repair expresses the record again for the transform the
    // placement settles on, a millimetre off the face; unreset, the record
    // would keep the window's 5 cm off the axis.
    EXPECT_NEAR(0.0f, window.front().transform.position.y, 0.0015f);

    // The table already had a record, and the completion must leave its room, surface and
    // transform as they were saved.
    const std::vector<arch::ObjectConstraint2>& table = object(82)->constraints2();
    ASSERT_EQ(1u, table.size());
    EXPECT_EQ(architecture.currentStorey()->room(Id(60)), table.front().element);
    EXPECT_EQ(tableAsSaved.front().surfaceId, table.front().surfaceId);
    arch_test::expectNear(tableAsSaved.front().transform, table.front().transform);
    EXPECT_TRUE(outer.commands().empty());
}

// With the flag off, the repeated node 6 and the empty control point 32 survive and nothing is
// merged.
TEST_F(V2Completion, OnlyImportedProjectsAreCompletedAndTheFlagIsNotSaved)
{
    LogCapture log;
    const arch::Storey& storey = loadFixture("v2-duplicate-nodes.txtpb", std::string(),
                                             [](proto::arch::Architecture& m) { m.set_v2project(false); });
    EXPECT_TRUE(importLines(log).empty());
    EXPECT_NE(nullptr, storey.node(Id(6)));
    EXPECT_NE(nullptr, storey.controlPoint(Id(32)));
    EXPECT_TRUE(merges.calls.empty());

    loadFixture("v2-duplicate-nodes.txtpb");
    EXPECT_TRUE(architecture.isV2Project());
    proto::arch::Architecture saved;
    architecture.save(saved);
    // Presence is tested, not the value: a saved false would fail here too.
    EXPECT_FALSE(saved.has_v2project());
}
} // namespace
