/*
 * Loads damaged project messages and checks that they open, that repairs are logged, and that one
 * load repairs all it is going to. A case starts from a fixture, damages it by hand or through a
 * seeded mutator, and is loaded and saved in a fresh model; that save is loaded and saved once
 * more. Both saves must agree, exactly except for a small tolerance on object transforms. The
 * hand-made cases can also look for an ERROR line and inspect the storey, while the mutated ones
 * are judged by their saves alone.
 */
#include "FakeCatalogue.h"
#include "FakeMergeService.h"
#include "LogCapture.h"
#include "ModelSession.h"
#include "PersistenceFixture.h"

#include "Architecture/Comment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Wire.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace
{
// The fixture's storey with the entries of the text (fields of
// proto.arch.Storey) appended.
proto::arch::Architecture withEntries(const std::string& fixture, const std::string& storeyText)
{
    proto::arch::Architecture message = arch_test::readArchitectureFixture(fixture);
    proto::arch::Storey extra;
    google::protobuf::TextFormat::Parser parser;
    // The text holds only the entries to add, so required fields may be absent; without this the
    // parser would refuse it.
    parser.AllowPartialMessage(true);
    EXPECT_TRUE(parser.ParseFromString(storeyText, &extra)) << storeyText;
    // Merging appends to repeated fields, so the new nodes, lists and objects follow the fixture's
    // own and the indices of those used elsewhere do not shift.
    message.mutable_storeys(0)->MergeFrom(extra);
    return message;
}

// The last argument goes inside the object's braces after the transform, which is where a record
// from recordOn belongs. std::to_string writes the decimal separator of the current C locale, so
// the text needs the numeric locale that the DamagedProjects constructor sets.
std::string objectEntry(uint32_t id, const std::string& type, float x, float y, const std::string& more = "")
{
    return "objects { super { super { id { value: " + std::to_string(id) + " } } } type_name: \"" + type +
           "\" meta_data {} transform { position { x: " + std::to_string(x) + " y: " + std::to_string(y) +
           " z: 0 } orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } " + more + " }\n";
}

// One record tying an object to the left side of the element given. It has no braces around it
// that make it an entry of its own: it is text to be placed inside an object.
std::string recordOn(uint32_t element)
{
    return "constraints2 { element_id { value: " + std::to_string(element) +
           " } surface_id: \"eNodeAnchorSideLeft_side\" transform { position { x: 0 y: 0.5 z: 0 } "
           "orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } }";
}

// Numbers come as text so that a case can write nan or -inf. The height and thickness go to the
// left and right side of both anchors, so one bad value here counts four times in the log, and a
// bad height with a bad thickness eight times.
std::string nodeEntry(uint32_t id, const std::string& x, const std::string& y, const std::string& height = "2.5",
                      const std::string& thickness = "0.2")
{
    const std::string side = "{ height: " + height + " thickness: " + thickness + " meta_data {} visible: true }";
    const std::string anchor = "{ left_side " + side + " right_side " + side + " }";
    return "nodes { super { super { id { value: " + std::to_string(id) + " } } } position { x: " + x + " y: " + y +
           " } next_anchor " + anchor + " prev_anchor " + anchor + " flags: 0 }\n";
}

// A fresh model with the fakes of the editing layer installed: the storey
// node, the catalogue (a table, a wall object) and the merge solver.
struct Model
{
    Model()
    {
        // The factory gives each catalogue type its box: the table is 1.0 by 0.8 and 0.75 high,
        // the window 1.2 by 0.2 and 1.2 high. A type used in an object entry has to appear in both
        // tables to have a constraint type and a box here.
        catalogue.types = {{"table", arch::ConstraintTypeWallCollision}, {"window", arch::ConstraintTypeWall}};
        factory.objectBoxes = {
            {"table", math::AABB3(math::Vector3<float>(-0.5f, -0.4f, 0.0f), math::Vector3<float>(0.5f, 0.4f, 0.75f))},
            {"window",
             math::AABB3(math::Vector3<float>(-0.6f, -0.1f, 0.0f), math::Vector3<float>(0.6f, 0.1f, 1.2f))}};
        // All three are installed in the constructor, so they are in place before loadAndSave can
        // load a message.
        architecture.setStoreyNodeFactory(&factory);
        architecture.setCatalogue(&catalogue);
        architecture.setMergeService(&merges);
    }

    // The deterministic bytes of the model's save after loading the message.
    std::string loadAndSave(const proto::arch::Architecture& message)
    {
        architecture.load(message, architecture.version());
        proto::arch::Architecture saved;
        architecture.save(saved);
        // Plain protobuf serialization does not promise the same bytes for equal messages, so
        // saves are compared in a deterministic form.
        return arch_test::deterministicBytes(saved);
    }

    // Members are destroyed in reverse order, so the factory and the catalogue outlive the
    // architecture that was given their addresses. The merge service is built from the
    // architecture and therefore has to be declared after it.
    arch_test::FakeStoreyNodeFactory factory{arch_test::fakePlanBox()};
    arch_test::FakeCatalogue catalogue;
    arch::Architecture architecture{9};
    arch_test::FakeMergeService merges{architecture};
};

// save(load(x)), and the same once more from the first save: equal when one
// load repairs all it repairs.
struct RoundTrip
{
    std::string first;
    std::string second;
};

RoundTrip roundTrip(const proto::arch::Architecture& message)
{
    RoundTrip trip;
    // Each load runs in a model of its own, so the second save can depend only on the bytes of the
    // first and not on state left over from loading the damaged message.
    trip.first = Model().loadAndSave(message);
    proto::arch::Architecture again;
    // A partial parse lets a save through that lacks a required field; the loader then decides
    // what to do with it.
    EXPECT_TRUE(again.ParsePartialFromString(trip.first));
    trip.second = Model().loadAndSave(again);
    return trip;
}

// Every float of the transforms in the message (an object's, its records'),
// set to 0 after it is appended to out.
void takeTransforms(google::protobuf::Message& message, bool inTransform, std::vector<double>& out)
{
    const google::protobuf::Reflection* reflection = message.GetReflection();
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    // ListFields gives only the fields that are set, ordered by field number, so two messages of
    // the same shape yield their floats in the same order and can be compared by index.
    reflection->ListFields(message, &fields);
    for (const google::protobuf::FieldDescriptor* field : fields)
    {
        if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_FLOAT && inTransform &&
            !field->is_repeated())
        {
            // Putting 0 in place of the value takes it out of the later byte comparison, while
            // everything around it still has to match exactly.
            out.push_back(reflection->GetFloat(message, field));
            reflection->SetFloat(&message, field, 0.0f);
        }
        if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE)
            continue;
        // Once inside a Transform3f the flag stays on for everything below it, which reaches the
        // floats of position, orientation and scale. Floats of an object outside a transform stay
        // where they are.
        const bool transform = inTransform || field->message_type()->full_name() == "proto.math.Transform3f";
        if (field->is_repeated())
            for (int i = 0; i < reflection->FieldSize(message, field); ++i)
                takeTransforms(*reflection->MutableRepeatedMessage(&message, field, i), transform, out);
        else
            takeTransforms(*reflection->MutableMessage(&message, field), transform, out);
    }
}

// Two saves are the same model: byte for byte, but for the objects'
// transforms and those of their records, which each load derives from the
// other again and which may move by a rounding step; those within 1e-5.
bool sameSave(const std::string& first, const std::string& second)
{
    // Equal bytes settle it without parsing, which spares the work below for saves that did not
    // move at all.
    if (first == second)
        return true;
    proto::arch::Architecture a;
    proto::arch::Architecture b;
    if (!a.ParsePartialFromString(first) || !b.ParsePartialFromString(second))
        return false;
    std::vector<double> ta;
    std::vector<double> tb;
    // Only objects are gone through: a node or wire that differs by one rounding step still makes
    // the saves differ.
    for (proto::arch::Storey& storey : *a.mutable_storeys())
        for (proto::arch::Object& object : *storey.mutable_objects())
            takeTransforms(object, false, ta);
    for (proto::arch::Storey& storey : *b.mutable_storeys())
        for (proto::arch::Object& object : *storey.mutable_objects())
            takeTransforms(object, false, tb);
    // The number of floats is compared first because the loop below walks both lists with one
    // index. The bytes then cover all that is not a transform float.
    if (ta.size() != tb.size() || arch_test::deterministicBytes(a) != arch_test::deterministicBytes(b))
        return false;
    for (size_t i = 0; i < ta.size(); ++i)
        if (!(std::fabs(ta[i] - tb[i]) <= 1e-5))
            return false;
    return true;
}

// The first save as text, for a readable failure.
std::string asText(const std::string& bytes)
{
    proto::arch::Architecture message;
    message.ParsePartialFromString(bytes);
    std::string text;
    google::protobuf::TextFormat::PrintToString(message, &text);
    return text;
}

class DamagedProjects : public testing::Test
{
protected:
    // The entry texts are built with std::to_string, which follows this setting. Under a locale
    // with a decimal comma, 1.5 would be written as 1,500000 and the text format would not read it
    // as one number.
    DamagedProjects() { std::setlocale(LC_NUMERIC, "C"); }
};

// Each damaged project opens, logs its repair at ERROR, and its first save is
// saved again unchanged after one more load.
TEST_F(DamagedProjects, EachOpensLogsItsRepairAndSavesAFixedPoint)
{
    // The message is a function, so each one is built inside the loop under its own trace. A null
    // logged text means no log line is asked for, and a null check means that only the two saves
    // are compared.
    struct Case
    {
        const char* name;
        std::function<proto::arch::Architecture()> message;
        const char* logged; // a fragment of the ERROR line telling the repair
        std::function<void(arch::Storey&)> check;
    };
    const std::vector<Case> cases = {
        {"older project: a contour node that no control point lists",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("v2-room-and-free-wall.txtpb");
             // The node stays in its contour and loses only the control point's reference to it.
             // The load must give it a control point again, keeping the room.
             message.mutable_storeys(0)->mutable_control_points(1)->clear_node_ids(); // node 11's point
             return message;
         },
         "nodes ( 11 ) without a control point",
         [](arch::Storey& storey) {
             ASSERT_NE(storey.node(arch::Id(11)), nullptr);
             EXPECT_NE(storey.node(arch::Id(11))->controlPoint(), nullptr);
             EXPECT_EQ(storey.rooms().size(), 1u);
         }},
        {"older project: the free wall's node without a control point",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("v2-room-and-free-wall.txtpb");
             message.mutable_storeys(0)->mutable_control_points(4)->clear_node_ids(); // node 14's point
             return message;
         },
         "nodes ( 14 ) without a control point", nullptr},
        {"a stray node that an object's record names",
         [] {
             // Node 80 is in no list and on no control point, so the load removes it. The table's
             // record naming it goes too, but the table keeps its place at (2, 1.5).
             return withEntries("square-room.txtpb",
                                nodeEntry(80, "9", "9") + objectEntry(90, "table", 2.0f, 1.5f, recordOn(80)));
         },
         "Element 80, removed by a load repair",
         [](arch::Storey& storey) {
             EXPECT_EQ(storey.node(arch::Id(80)), nullptr);
             const arch::Object* table = storey.object(arch::Id(90));
             ASSERT_NE(table, nullptr);
             EXPECT_TRUE(table->constraints2().empty());
             EXPECT_NEAR(table->transform().position.x, 2.0f, 1e-5f);
             EXPECT_NEAR(table->transform().position.y, 1.5f, 1e-5f);
         }},
        {"a free wall with both ends not a number",
         [] {
             // Dropping both nodes leaves list 82 with nothing to join, so it has to go as well.
             // The four nodes and the room of the fixture must not be touched.
             return withEntries("square-room.txtpb",
                                nodeEntry(80, "nan", "nan") + nodeEntry(81, "nan", "nan") +
                                    "node_lists { super { super { id { value: 82 } } } closed: false "
                                    "node_ids { value: 80 } node_ids { value: 81 } altitude: 0 }\n"
                                    "control_points { super { super { id { value: 83 } } } node_ids { value: 80 } }\n"
                                    "control_points { super { super { id { value: 84 } } } node_ids { value: 81 } }");
         },
         "Node 80 holds a position that is not a finite number: dropped",
         [](arch::Storey& storey) {
             EXPECT_EQ(storey.node(arch::Id(80)), nullptr);
             EXPECT_EQ(storey.node(arch::Id(81)), nullptr);
             EXPECT_EQ(storey.nodeList(arch::Id(82)), nullptr);
             EXPECT_EQ(storey.nodes().size(), 4u);
             EXPECT_EQ(storey.rooms().size(), 1u);
         }},
        {"an infinite coordinate",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
             message.mutable_storeys(0)->mutable_nodes(2)->mutable_position()->set_x(
                 std::numeric_limits<float>::infinity());
             return message;
         },
         "Node 12 holds a position that is not a finite number: dropped",
         [](arch::Storey& storey) { EXPECT_EQ(storey.node(arch::Id(12)), nullptr); }},
        {"a height and a thickness not a number",
         [] {
             // The position is sound, so the node stays and only its sides are repaired: four
             // sides with a height and a thickness each make the 8 values in the log line.
             return withEntries("square-room.txtpb", nodeEntry(80, "10", "0", "nan", "-inf") +
                                                         nodeEntry(81, "14", "0") +
                                                         "node_lists { super { super { id { value: 82 } } } "
                                                         "node_ids { value: 80 } node_ids { value: 81 } }\n"
                                                         "control_points { super { super { id { value: 83 } } } "
                                                         "node_ids { value: 80 } }\n"
                                                         "control_points { super { super { id { value: 84 } } } "
                                                         "node_ids { value: 81 } }");
         },
         "Node 80 holds 8 values that are not finite numbers: repaired",
         [](arch::Storey& storey) {
             const arch::Node* node = storey.node(arch::Id(80));
             ASSERT_NE(node, nullptr);
             for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                 for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                 {
                     EXPECT_TRUE(std::isfinite(node->anchorSide(anchor, side)->height()));
                     EXPECT_TRUE(std::isfinite(node->anchorSide(anchor, side)->thickness()));
                 }
         }},
        {"older project: a node at a huge coordinate",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("v2-room-and-free-wall.txtpb");
             // This value is finite, so a test for nan and infinity alone would let it pass; it is
             // the model's range that drops the node. Its neighbour and list 21 stay.
             message.mutable_storeys(0)->mutable_nodes(0)->mutable_position()->set_x(-2.5e30f);
             return message;
         },
         "Node 10 holds a position out of the model's range: dropped",
         [](arch::Storey& storey) {
             EXPECT_EQ(storey.node(arch::Id(10)), nullptr);
             EXPECT_NE(storey.node(arch::Id(11)), nullptr);
             EXPECT_NE(storey.nodeList(arch::Id(21)), nullptr);
         }},
        {"older project: a huge wall thickness",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("v2-room-and-free-wall.txtpb");
             proto::arch::Node& node = *message.mutable_storeys(0)->mutable_nodes(1);
             // Two anchors with two sides each give the 4 values that the log line counts, all
             // repaired to a thickness of 0.2.
             for (proto::arch::NodeAnchor* anchor : {node.mutable_next_anchor(), node.mutable_prev_anchor()})
                 for (proto::arch::NodeAnchorSide* side : {anchor->mutable_left_side(), anchor->mutable_right_side()})
                     side->set_thickness(3.5e12f);
             return message;
         },
         "Node 11 holds 4 values out of the model's range: repaired",
         [](arch::Storey& storey) {
             const arch::Node* node = storey.node(arch::Id(11));
             ASSERT_NE(node, nullptr);
             EXPECT_FLOAT_EQ(node->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight)->thickness(), 0.2f);
         }},
        {"a huge wall height and one not a number",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
             proto::arch::NodeAnchor& anchor = *message.mutable_storeys(0)->mutable_nodes(2)->mutable_next_anchor();
             // One side fails by range and the other by not being a number. The node still logs a
             // single line, which counts both and names both causes.
             anchor.mutable_left_side()->set_height(1e9f);
             anchor.mutable_right_side()->set_height(std::nanf(""));
             return message;
         },
         "Node 12 holds 2 values that are not finite numbers or out of the model's range: repaired",
         [](arch::Storey& storey) {
             const arch::Node* node = storey.node(arch::Id(12));
             ASSERT_NE(node, nullptr);
             // The project's default height.
             EXPECT_FLOAT_EQ(node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->height(), 2.5f);
             EXPECT_FLOAT_EQ(node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideRight)->height(), 2.5f);
         }},
        {"a wire and an object far away",
         [] {
             // The object is repaired where the wire is dropped: the table's z falls back to 0
             // while its x and y are kept, but one coordinate out of range costs wire 40 as a
             // whole. Wire 41 shows that the loss stops there.
             proto::arch::Architecture message = withEntries(
                 "square-room.txtpb", "objects { super { super { id { value: 90 } } } type_name: \"table\" "
                                      "meta_data {} transform { position { x: 2 y: 1.5 z: 4e7 } orientation { x: 0 "
                                      "y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } }");
             message.mutable_storeys(0)->mutable_wires(0)->mutable_start_point()->set_x(-3e6f);
             return message;
         },
         "Wire 40 holds a value out of the model's range: dropped",
         [](arch::Storey& storey) {
             EXPECT_EQ(storey.wire(arch::Id(40)), nullptr);
             EXPECT_NE(storey.wire(arch::Id(41)), nullptr);
             const arch::Object* table = storey.object(arch::Id(90));
             ASSERT_NE(table, nullptr);
             EXPECT_EQ(table->transform().position.z, 0.0f);
             EXPECT_NEAR(table->transform().position.x, 2.0f, 1e-5f);
             EXPECT_NEAR(table->transform().position.y, 1.5f, 1e-5f);
         }},
        {"a wire, a comment and a plan not numbers",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
             proto::arch::Storey& storey = *message.mutable_storeys(0);
             // For these three kinds a single bad number drops the whole entry, even when it is
             // only the opacity of a plan. The second wire and the first comment are untouched and
             // must remain.
             storey.mutable_wires(0)->mutable_end_point()->set_z(std::nanf(""));
             storey.mutable_comments(1)->mutable_position()->set_y(std::numeric_limits<float>::infinity());
             storey.mutable_plans(0)->set_opacity(std::nanf(""));
             return message;
         },
         "Wire 40 holds a value that is not a finite number: dropped",
         [](arch::Storey& storey) {
             EXPECT_EQ(storey.wire(arch::Id(40)), nullptr);
             EXPECT_NE(storey.wire(arch::Id(41)), nullptr);
             EXPECT_NE(storey.comment(arch::Id(50)), nullptr);
             EXPECT_EQ(storey.comment(arch::Id(51)), nullptr);
             EXPECT_EQ(storey.plan(), nullptr);
         }},
        {"an object turned and scaled by values not numbers",
         [] {
             // The three values are the z position, the x of the orientation and the y of the
             // scale. The object stays, and its sound x position of 2 has to survive the repair of
             // the others.
             return withEntries("square-room.txtpb",
                                "objects { super { super { id { value: 90 } } } type_name: \"table\" meta_data {} "
                                "transform { position { x: 2 y: 1 z: inf } orientation { x: nan y: 0 z: 0 w: 1 } "
                                "scale { x: 1 y: -inf z: 1 } } }");
         },
         "Object 90 holds 3 values that are not finite numbers: repaired",
         [](arch::Storey& storey) {
             const arch::Object* table = storey.object(arch::Id(90));
             ASSERT_NE(table, nullptr);
             const math::Transform3& t = table->transform();
             for (float value : {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.x, t.scale.y})
                 EXPECT_TRUE(std::isfinite(value));
             EXPECT_NEAR(t.position.x, 2.0f, 1e-5f);
         }},
        {"a contour node standing on its neighbour",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
             proto::arch::Storey& storey = *message.mutable_storeys(0);
             // Node 11 onto node 10, with sides of another thickness.
             storey.mutable_nodes(1)->mutable_position()->set_x(0.0f);
             for (proto::arch::NodeAnchor* anchor :
                  {storey.mutable_nodes(1)->mutable_next_anchor(), storey.mutable_nodes(1)->mutable_prev_anchor()})
                 for (proto::arch::NodeAnchorSide* side : {anchor->mutable_left_side(), anchor->mutable_right_side()})
                     side->set_thickness(0.4f);
             return message;
         },
         nullptr, nullptr},
        {"a wall side without a height (its anchor missing)",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
             // Clearing the anchor removes both of its sides at once, so the values have to come
             // from somewhere else on load and must then be the same on the next one.
             message.mutable_storeys(0)->mutable_nodes(3)->clear_next_anchor();
             return message;
         },
         nullptr, nullptr},
        {"a closed contour of two nodes with a window on it",
         [] {
             proto::arch::Architecture message = withEntries(
                 "square-room.txtpb", objectEntry(91, "window", 2.0f, 0.0f, recordOn(11)));
             proto::arch::NodeList& contour = *message.mutable_storeys(0)->mutable_node_lists(0);
             // Removes two ids from index 2 on, leaving the first two of the contour. Two nodes
             // cannot enclose an area, so the load opens the list and the room over it goes. The
             // window stays in the storey but loses its record on node 11.
             contour.mutable_node_ids()->DeleteSubrange(2, 2);
             return message;
         },
         "Node list 20 is closed over two nodes",
         [](arch::Storey& storey) {
             ASSERT_NE(storey.nodeList(arch::Id(20)), nullptr);
             EXPECT_FALSE(storey.nodeList(arch::Id(20))->closed());
             EXPECT_EQ(storey.nodeList(arch::Id(20))->nodeCount(), 2u);
             EXPECT_TRUE(storey.rooms().empty());
             ASSERT_NE(storey.object(arch::Id(91)), nullptr);
             EXPECT_TRUE(storey.object(arch::Id(91))->constraints2().empty());
         }},
        {"older project: a duplicate node that leaves a list of one",
         [] {
             proto::arch::Architecture message = arch_test::readArchitectureFixture("v2-duplicate-nodes.txtpb");
             // Node 14 onto node 12: list 11 keeps one node.
             message.mutable_storeys(0)->mutable_nodes(4)->mutable_position()->set_x(10.005f);
             return message;
         },
         nullptr,
         [](arch::Storey& storey) {
             // A list of one node is no wall, so it is removed together with the node that was
             // left in it.
             EXPECT_EQ(storey.nodeList(arch::Id(11)), nullptr);
             EXPECT_EQ(storey.node(arch::Id(12)), nullptr);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const proto::arch::Architecture message = test.message();
        {
            // The capture starts before the model is built and ends before the round trip, so the
            // two further loads of the same message do not add to the count.
            LogCapture log;
            Model model;
            model.loadAndSave(message);
            if (test.logged)
            {
                // Exactly one line is expected: a repair that is told again, for example once for
                // each side of a node, fails as much as one that is not told.
                EXPECT_EQ(log.count(eLogLevelError, test.logged), 1);
            }
            if (test.check)
                test.check(*model.architecture.currentStorey());
        }
        // Loads the damaged message afresh rather than reusing the model above, whose storey the
        // check was given by non-const reference.
        const RoundTrip trip = roundTrip(message);
        EXPECT_TRUE(sameSave(trip.first, trip.second)) << asText(trip.first) << "\n---- second save ----\n"
                                                       << asText(trip.second);
    }
}

// Values of the model's own settings and levels that are not numbers, or
// lie beyond the model's range, are ignored; the rest opens.
TEST_F(DamagedProjects, ModelSettingsThatAreNotNumbersAreIgnored)
{
    struct Case
    {
        const char* name;
        float height;
        float thickness;
        float altitude;
        const char* problem; // as the ERROR lines tell it
    };
    // The second row holds finite numbers only, so it reaches the range test; the first is caught
    // as not finite. Both must end in the same way, with the setting left as it was.
    const Case cases[] = {
        {"not numbers", std::nanf(""), std::numeric_limits<float>::infinity(), std::nanf(""), "not a finite number"},
        {"beyond the range", 1e9f, 3.5e12f, -2.5e30f, "out of the model's range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
        message.set_default_height(c.height);
        message.set_default_wall_thickness(c.thickness);
        proto::arch::StoreyDesc* level = message.add_storeydescs();
        level->set_altitude(c.altitude);
        level->set_name("attic");
        LogCapture log;
        Model model;
        // Read before the load, because these are the values that have to remain when the
        // message's own are ignored.
        const float height = model.architecture.defaultHeight();
        const float thickness = model.architecture.defaultWallThickness();
        model.loadAndSave(message);
        EXPECT_EQ(model.architecture.defaultHeight(), height);
        EXPECT_EQ(model.architecture.defaultWallThickness(), thickness);
        const std::string problem = c.problem;
        EXPECT_EQ(log.count(eLogLevelError, "The default height is " + problem + ": ignored"), 1);
        EXPECT_EQ(log.count(eLogLevelError, "The default wall thickness is " + problem + ": ignored"), 1);
        // The level is found in the log by its name, and its one bad altitude must be reported
        // once.
        EXPECT_EQ(log.count(eLogLevelError, "Level \"attic\""), 1);
        EXPECT_EQ(model.architecture.currentStorey()->nodes().size(), 4u);
    }
}

// Seeded structural damage to the model's fixtures: fields dropped, ids
// repeated or zeroed, nodes moved onto their neighbours, records naming other
// elements. Every message opens (the sanitizers watch), and every first save
// is a fixed point.
class MessageMutator
{
public:
    // The standard fixes the output of mt19937 for a given seed, and the methods take remainders
    // of that output directly, so a seed gives the same damage on every platform. Adding, removing
    // or reordering a draw changes the message behind each seed.
    explicit MessageMutator(uint32_t seed) : mRandom(seed) {}

    void mutate(proto::arch::Architecture& message)
    {
        proto::arch::Storey& storey = *message.mutable_storeys(0);
        // One to three edits, each working on the result of the one before: a draw of 5 gives 1 +
        // 5 % 3 = 3. An edit that finds nothing to work on returns without a change, so a message
        // can also come out undamaged.
        const int edits = 1 + static_cast<int>(mRandom() % 3);
        for (int e = 0; e < edits; ++e)
        {
            switch (mRandom() % 4)
            {
            case 0:
                dropField(storey);
                break;
            case 1:
                changeId(storey);
                break;
            case 2:
                moveNodeOntoNeighbour(storey);
                break;
            default:
                renameRecord(storey);
                break;
            }
        }
    }

private:
    using Message = google::protobuf::Message;
    using Field = google::protobuf::FieldDescriptor;

    // Every (message, field) set in the message and below it.
    static void setFields(Message& message, std::vector<std::pair<Message*, const Field*>>& out)
    {
        // A message is entered before those inside it. A repeated field gives one pair however
        // long it is, and then the pairs of each element: four nodes give one pair for the nodes
        // field and four sets below it. The pointers lead into the message itself, so they are
        // gathered anew for each edit.
        const google::protobuf::Reflection* reflection = message.GetReflection();
        std::vector<const Field*> fields;
        reflection->ListFields(message, &fields);
        for (const Field* field : fields)
        {
            out.emplace_back(&message, field);
            if (field->cpp_type() != Field::CPPTYPE_MESSAGE)
                continue;
            if (field->is_repeated())
                for (int i = 0; i < reflection->FieldSize(message, field); ++i)
                    setFields(*reflection->MutableRepeatedMessage(&message, field, i), out);
            else
                setFields(*reflection->MutableMessage(&message, field), out);
        }
    }

    static void ids(Message& message, std::vector<proto::arch::Id*>& out)
    {
        std::vector<std::pair<Message*, const Field*>> fields;
        setFields(message, fields);
        for (const auto& [owner, field] : fields)
        {
            // Matching on the message type finds an element's own id and the ids by which others
            // refer to it alike, so a later change can break either end of a reference.
            if (field->cpp_type() != Field::CPPTYPE_MESSAGE || field->message_type()->full_name() != "proto.arch.Id")
                continue;
            const google::protobuf::Reflection* reflection = owner->GetReflection();
            if (field->is_repeated())
                for (int i = 0; i < reflection->FieldSize(*owner, field); ++i)
                    out.push_back(static_cast<proto::arch::Id*>(reflection->MutableRepeatedMessage(owner, field, i)));
            else
                out.push_back(static_cast<proto::arch::Id*>(reflection->MutableMessage(owner, field)));
        }
    }

    void dropField(proto::arch::Storey& storey)
    {
        std::vector<std::pair<Message*, const Field*>> fields;
        setFields(storey, fields);
        if (fields.empty())
            return;
        // The choice is even over all pairs, so fields that occur in many elements are hit more
        // often than those of the storey itself.
        const auto& [owner, field] = fields[mRandom() % fields.size()];
        const google::protobuf::Reflection* reflection = owner->GetReflection();
        if (!field->is_repeated())
        {
            reflection->ClearField(owner, field);
            return;
        }
        const int size = reflection->FieldSize(*owner, field);
        if (size == 0)
            return;
        // A repeated field loses one element rather than all of them. The element is swapped with
        // the last, which is then removed, so the order changes too: dropping b from a, b, c, d
        // leaves a, d, c.
        reflection->SwapElements(owner, field, static_cast<int>(mRandom() % size), size - 1);
        reflection->RemoveLast(owner, field);
    }

    void changeId(proto::arch::Storey& storey)
    {
        std::vector<proto::arch::Id*> all;
        ids(storey, all);
        if (all.empty())
            return;
        proto::arch::Id* target = all[mRandom() % all.size()];
        // One draw in three gives the id 0. Otherwise the value of another id in the storey is
        // copied, which can make two elements share an id or turn a reference to another element;
        // if the same id is drawn twice, nothing changes.
        target->set_value(mRandom() % 3 == 0 ? 0u : all[mRandom() % all.size()]->value());
    }

    void moveNodeOntoNeighbour(proto::arch::Storey& storey)
    {
        if (storey.node_lists_size() == 0)
            return;
        const proto::arch::NodeList& list = storey.node_lists(static_cast<int>(mRandom() % storey.node_lists_size()));
        // With fewer than two ids there is no neighbour, and the remainder below would divide by
        // zero for a single one.
        if (list.node_ids_size() < 2)
            return;
        // Picks a node that has a successor in the list: with four ids the index is 0 to 2. The
        // closing step from the last node to the first is not tried.
        const int at = static_cast<int>(mRandom() % (list.node_ids_size() - 1));
        proto::arch::Node* moved = nullptr;
        const proto::arch::Node* onto = nullptr;
        // The ids may already be damaged by an earlier edit. When several nodes carry the id the
        // last one is used, and when none does the pointer stays null and no node is moved.
        for (proto::arch::Node& node : *storey.mutable_nodes())
        {
            if (node.super().super().id().value() == list.node_ids(at).value())
                moved = &node;
            if (node.super().super().id().value() == list.node_ids(at + 1).value())
                onto = &node;
        }
        // Both pointers are the same node when two neighbouring ids in the list are equal; copying
        // its position would do nothing. Otherwise both nodes end at exactly the same place.
        if (moved && onto && moved != onto)
            *moved->mutable_position() = onto->position();
    }

    void renameRecord(proto::arch::Storey& storey)
    {
        std::vector<proto::arch::Id*> all;
        ids(storey, all);
        std::vector<proto::arch::ObjectConstraint2*> records;
        for (proto::arch::Object& object : *storey.mutable_objects())
            for (proto::arch::ObjectConstraint2& record : *object.mutable_constraints2())
                records.push_back(&record);
        if (records.empty() || all.empty())
            return;
        // The new id can belong to any kind of element, be 0 after an earlier edit, or be the one
        // already there. Since C++17 the record is drawn before the id, which keeps the order of
        // the two draws settled.
        records[mRandom() % records.size()]->mutable_element_id()->set_value(all[mRandom() % all.size()]->value());
    }

    std::mt19937 mRandom;
};

TEST_F(DamagedProjects, MutatedMessagesOpenAndSaveFixedPoints)
{
    // The fixtures, each with a table standing against a wall and a window
    // hung on one by their records.
    const std::string furniture =
        objectEntry(90, "table", 2.0f, 0.6f, recordOn(10)) + objectEntry(91, "window", 2.0f, 0.0f, recordOn(11));
    // Parsed once and copied for each message. The third fixture gets only a table, with its
    // record on element 4, as the ids differ from those of the other two.
    const std::vector<proto::arch::Architecture> bases = {
        withEntries("square-room.txtpb", furniture),
        withEntries("v2-room-and-free-wall.txtpb", furniture),
        withEntries("v2-duplicate-nodes.txtpb", objectEntry(90, "table", 3.0f, 0.6f, recordOn(4))),
    };
    // HD_DAMAGED_PROJECTS sets how many messages, HD_DAMAGED_PROJECT the one
    // message to run alone (its seed, as a failure prints it).
    int first = 0;
    int count = 10000;
    // Text that is no number reads as 0 and a negative number is raised to 0; the loop then does
    // not run and the test passes without a message.
    if (const char* value = std::getenv("HD_DAMAGED_PROJECTS"))
        count = std::max(0, std::atoi(value));
    if (const char* value = std::getenv("HD_DAMAGED_PROJECT"))
    {
        // The number serves as the seed and also picks the fixture, so running it alone rebuilds
        // the very message of the full run. It takes precedence over the count set above.
        first = std::max(0, std::atoi(value));
        count = 1;
    }
    int repaired = 0;
    std::vector<int> unstable;
    const auto start = std::chrono::steady_clock::now();
    for (int seed = first; seed < first + count; ++seed)
    {
        // The fixtures take turns: seed 7 takes index 7 % 3 = 1, the room with the free wall.
        const proto::arch::Architecture& base = bases[static_cast<size_t>(seed) % bases.size()];
        proto::arch::Architecture message = base;
        MessageMutator(static_cast<uint32_t>(seed)).mutate(message);
        RoundTrip trip;
        {
            // Covers both loads of the round trip, so a message counts as repaired once, whichever
            // load logged the problem. The block ends the capture before a failure is reported.
            LogCapture log;
            trip = roundTrip(message);
            // A message whose loads logged a problem was repaired.
            repaired += log.problems() != 0 ? 1 : 0;
        }
        if (sameSave(trip.first, trip.second))
            continue;
        // Every failing seed is kept, though only the first three are printed in full. The failure
        // is not fatal, so the loop goes on and the total at the end is complete.
        unstable.push_back(seed);
        // The first few in full: how the saves differ, the damage (the
        // message against its fixture) and the first save.
        if (unstable.size() <= 3)
            ADD_FAILURE() << "message " << seed << " is not a fixed point:\n"
                          << arch_test::sameBytes(trip.first, trip.second).message() << "\n---- its damage ----\n"
                          << arch_test::sameBytes(arch_test::deterministicBytes(base),
                                                  arch_test::deterministicBytes(message))
                                 .message()
                          << "\n---- first save ----\n"
                          << asText(trip.first);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Puts the number into the test report as well, where it shows whether the mutations still
    // cause repairs at all.
    RecordProperty("repaired", repaired);
    std::printf("[ DamagedProjects ] %d mutated messages, %d repaired at load, %zu not fixed points, %.1f s\n",
                count, repaired, unstable.size(), seconds);
    std::string seeds;
    // At most 20 seeds are listed; each can be given to HD_DAMAGED_PROJECT to run that message
    // alone.
    for (size_t i = 0; i < unstable.size() && i < 20; ++i)
        seeds += " " + std::to_string(unstable[i]);
    EXPECT_TRUE(unstable.empty()) << unstable.size() << " messages are not fixed points, the first:" << seeds;
}
} // namespace
