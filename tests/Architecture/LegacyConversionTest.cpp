/*
 * Reads saved object entries, written as protobuf text, and checks which constraint records they
 * turn into. Most tests go through readRecords(), which sets the project's format and then has an
 * already loaded object read the entry: format 7 converts the single legacy constraint, while
 * formats 8 and 9 read the newer records. The tests on cycles and on a whole older project use
 * load() instead, because there the objects have to be read together. A support that cannot be
 * found ends as a ground record, or as no record when it was the secondary one.
 */
#include "LogCapture.h"
#include "ObjectLoadFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using arch::Id;
using arch::Object;
using arch_test::expectNear;
using arch_test::objectEntry;

namespace
{
// The square room with a shelf (free in the air) at (1, 1, 0.9), a window
// (a wall object) at (0, 1, 1) and a table at (2, 2, 0), loaded without
// records; each test then reads records as a project of an older format.
class LegacyConversion : public arch_test::ObjectLoadFixture
{
protected:
    void SetUp() override
    {
        load(objectEntry(80, "shelf", 1.0f, 1.0f, 0.9f) + objectEntry(81, "window", 0.0f, 1.0f, 1.0f) +
             objectEntry(82, "table", 2.0f, 2.0f, 0.0f));
        // A failed assertion in SetUp() keeps the test body from running, so the tests may use
        // these three objects without checking them again.
        ASSERT_NE(nullptr, object(80));
        ASSERT_NE(nullptr, object(81));
        ASSERT_NE(nullptr, object(82));
    }

    // Reads the fields (of proto.arch.Object) as the object's saved entry
    // of a project of the format.
    void readRecords(Object* target, int32_t format, const std::string& fields)
    {
        proto::arch::Object entry;
        google::protobuf::TextFormat::Parser parser;
        // The texts give only the constraint fields; the parser would otherwise refuse a message
        // whose required fields are unset.
        parser.AllowPartialMessage(true);
        ASSERT_TRUE(parser.ParseFromString(fields, &entry)) << fields;
        // The format has to be set first, since loadConstraint() decides by it whether the legacy
        // record is read and whether gable heights are lowered.
        architecture.setLoadedVersion(format);
        target->loadConstraint(entry);
    }
};

// NaN marks a height that is not compared, so that every real number, 0 included, can still be an
// expected value. It never equals itself, which is why the check uses std::isnan.
const float NO_Z = std::nanf("");

TEST_F(LegacyConversion, LegacyRecordBecomesRecords)
{
    struct Case
    {
        const char* name;
        uint32_t object;
        const char* constraint;
        int64_t element; // -1: none
        const char* surface;
        float z; // relative z; NaN: not checked
        int errors;
    };
    // For a free object the small altitude 0.0205 is dropped to 0 while 0.022 is kept; a wall
    // object keeps both. Free objects go to the "_side" surface of the node and wall objects to
    // "_center", with side 0 as left and 1 as right. A node list is replaced by its room, so list
    // 20 gives element 60.
    const Case cases[] = {
        {"wall node 0.0205, free object", 80,
         "prev_node_id { value: 10 } nodelist_id { value: 20 } node_anchor_side: 0 altitude: 0.0205", 10,
         "eNodeAnchorSideLeft_side", 0.0f, 0},
        {"wall node 0.0205, wall object", 81,
         "prev_node_id { value: 10 } nodelist_id { value: 20 } node_anchor_side: 0 altitude: 0.0205", 10,
         "eNodeAnchorSideLeft_center", 0.0205f, 0},
        {"wall node 0.022, free object", 80,
         "prev_node_id { value: 10 } nodelist_id { value: 20 } node_anchor_side: 1 altitude: 0.022", 10,
         "eNodeAnchorSideRight_side", 0.022f, 0},
        {"wall node 0.022, wall object", 81,
         "prev_node_id { value: 10 } nodelist_id { value: 20 } node_anchor_side: 0 altitude: 0.022", 10,
         "eNodeAnchorSideLeft_center", 0.022f, 0},
        {"wall node without altitude keeps the object's z", 80, "prev_node_id { value: 11 } node_anchor_side: 0", 11,
         "eNodeAnchorSideLeft_side", 0.9f, 0},
        {"node list: its room's floor", 82, "nodelist_id { value: 20 }", 60, "floor", NO_Z, 0},
        {"node list, over the top slab", 82, "nodelist_id { value: 20 } is_over_top_slab: true", 60, "topSlabTop",
         NO_Z, 0},
        {"older bare list number", 82, "deprecated_nodelist_id: 20", 60, "floor", NO_Z, 0},
        {"missing node list", 82, "nodelist_id { value: 99 }", -1, "Ground", NO_Z, 1},
        {"another object's top", 80, "object_id { value: 82 } object_side: 5", 82, "Top", NO_Z, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* target = object(c.object);
        testing_support::LogCapture log;
        readRecords(target, 7,
                    std::string("constraint { position_from_center { x: 0 y: 0 } ") + c.constraint + " }");
        // The same objects serve several cases, so reading must replace the earlier record and not
        // add to it.
        ASSERT_EQ(1u, target->constraints2().size());
        const arch::ObjectConstraint2& record = target->constraints2().front();
        // An element of -1 stands for a ground record, which has no element.
        const arch::Element* expected =
            c.element < 0 ? nullptr : architecture.currentStorey()->element(Id(static_cast<uint32_t>(c.element)));
        EXPECT_EQ(expected, record.element);
        EXPECT_EQ(c.surface, record.surfaceId);
        if (!std::isnan(c.z))
        {
            EXPECT_NEAR(c.z, record.transform.position.z, 1e-6f);
        }
        // Most cases expect 0 here, so an error logged for a support that does exist fails as
        // well.
        EXPECT_EQ(c.errors, log.count(eLogLevelError, "does not exist, it is placed on the ground"));
    }
}

TEST_F(LegacyConversion, NoSupportGivesOneGroundRecordAtTheWorldTransform)
{
    Object* table = object(82);
    // Copied before reading, so that the record is compared with where the table stood and not
    // with a transform the reading might have changed.
    const math::Transform3 world = table->transform();
    // One entry has no constraint at all, the other has one that names no support; both must end
    // on the ground.
    for (const char* fields : {"meta_data {}", "constraint { position_from_center { x: 0 y: 0 } node_anchor_side: 0 }"})
    {
        SCOPED_TRACE(fields);
        readRecords(table, 7, fields);
        ASSERT_EQ(1u, table->constraints2().size());
        EXPECT_EQ(nullptr, table->constraints2().front().element);
        EXPECT_EQ("Ground", table->constraints2().front().surfaceId);
        EXPECT_EQ(world, table->constraints2().front().transform);
    }
}

TEST_F(LegacyConversion, SecondaryRecordOnlyWithAnElement)
{
    struct Case
    {
        const char* secondary;
        size_t records;
        const char* surface;
    };
    // The primary record on node 10 is always there, so the secondary one is at index 1. Object
    // 999 does not exist: a secondary support is then left out, where a primary one would fall
    // back to the ground.
    const Case cases[] = {
        {"secondary_object_id { value: 82 } secondary_object_side: 5", 2, "Top"},
        {"secondary_prev_node_id { value: 12 } secondary_node_anchor_side: 1", 2, "eNodeAnchorSideRight_side"},
        {"secondary_nodelist_id { value: 20 }", 2, "floor"},
        {"secondary_object_id { value: 999 } secondary_object_side: 5", 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondary);
        readRecords(object(80), 7,
                    std::string("constraint { position_from_center { x: 0 y: 0 } node_anchor_side: 0 "
                                "prev_node_id { value: 10 } altitude: 0.5 ") +
                        c.secondary + " }");
        ASSERT_EQ(c.records, object(80)->constraints2().size());
        if (c.records == 2)
        {
            EXPECT_EQ(c.surface, object(80)->constraints2()[1].surfaceId);
        }
    }
}

TEST_F(LegacyConversion, GableRecordsOfFormat8AreLowered)
{
    const Object* shelf = object(80);
    const arch::Room* room = architecture.currentStorey()->room(Id(60));
    ASSERT_NE(nullptr, room);
    ASSERT_FLOAT_EQ(2.5f, room->getHeight());
    // Taken from the room, so the test does not depend on the slab's thickness. At format 8 a
    // gable height of 3 becomes 3 - 2.5 = 0.5, less that thickness.
    const float lowering = room->getHeight() + room->topSlabThickness();
    const std::string gable = "constraints2 { element_id { value: 10 } surface_id: \"eNodeAnchorSideLeft_gable\" "
                              "transform { position { x: 0 y: 0 z: 3 } orientation { x: 0 y: 0 z: 0 w: 1 } "
                              "scale { x: 1 y: 1 z: 1 } } } ";
    const std::string plain = "constraints2 { element_id { value: 10 } surface_id: \"eNodeAnchorSideLeft_side\" "
                              "transform { position { x: 0 y: 0 z: 3 } orientation { x: 0 y: 0 z: 0 w: 1 } "
                              "scale { x: 1 y: 1 z: 1 } } } ";
    // The legacy record is not read from format 8 on.
    const std::string legacy = "constraint { position_from_center { x: 0 y: 0 } node_anchor_side: 0 "
                               "nodelist_id { value: 20 } }";
    struct Case
    {
        int32_t format;
        std::string fields;
        float z;
    };
    // Only the gable surface at format 8 is lowered; the same record at format 9 and a side
    // surface at format 8 keep their 3.
    const Case cases[] = {
        {8, gable + legacy, 3.0f - lowering},
        {9, gable + legacy, 3.0f},
        {8, plain + legacy, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        readRecords(object(80), c.format, c.fields);
        // One record, on node 10: the legacy constraint in the same entry, which points to node
        // list 20, has added nothing.
        ASSERT_EQ(1u, shelf->constraints2().size());
        EXPECT_EQ(architecture.currentStorey()->node(Id(10)), shelf->constraints2().front().element);
        EXPECT_FLOAT_EQ(c.z, shelf->constraints2().front().transform.position.z);
    }
}

// A record on another object, as saved from format 8 on.
std::string onObject(uint32_t id)
{
    return "constraints2 { element_id { value: " + std::to_string(id) +
           " } surface_id: \"Top\" transform { position { x: 0 y: 0 z: 0 } orientation { x: 0 y: 0 z: 0 w: 1 } "
           "scale { x: 1 y: 1 z: 1 } } } ";
}

TEST_F(LegacyConversion, RecordClosingACycleOfObjectsIsDropped)
{
    struct Case
    {
        const char* name;
        std::string entries;
        size_t records[3];
    };
    // Entries are read in order and the record that would close the circle is the one to go. In
    // the pair, 90 keeps its record on 91 and 91 loses the one on 90; with three objects only 92
    // loses its record. The chain shows that resting on an object listed later is fine as long as
    // the supports come to an end.
    const Case cases[] = {
        {"mutual pair",
         objectEntry(90, "table", 1, 1, 0, onObject(91)) + objectEntry(91, "table", 2, 1, 0, onObject(90)) +
             objectEntry(92, "table", 3, 1, 0),
         {1, 0, 0}},
        {"three objects",
         objectEntry(90, "table", 1, 1, 0, onObject(91)) + objectEntry(91, "table", 2, 1, 0, onObject(92)) +
             objectEntry(92, "table", 3, 1, 0, onObject(90)),
         {1, 1, 0}},
        {"on itself", objectEntry(90, "table", 1, 1, 0, onObject(90)) + objectEntry(91, "table", 2, 1, 0) +
                          objectEntry(92, "table", 3, 1, 0),
         {0, 0, 0}},
        {"a chain is kept",
         objectEntry(90, "table", 1, 1, 0, onObject(91)) + objectEntry(91, "table", 2, 1, 0, onObject(92)) +
             objectEntry(92, "table", 3, 1, 0),
         {1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        load(c.entries);
        for (uint32_t i = 0; i < 3; ++i)
        {
            ASSERT_NE(nullptr, object(90 + i));
            EXPECT_EQ(c.records[i], object(90 + i)->constraints2().size()) << "object " << 90 + i;
        }
    }
}

TEST_F(LegacyConversion, OlderProjectLoadsWithGroundAndRoomRecords)
{
    // The capture has to be in place before load(), since the error about node list 77 is logged
    // while loading.
    testing_support::LogCapture log;
    load(objectEntry(80, "table", 2.0f, 1.5f, 0.0f, "constraint { position_from_center { x: 0 y: 0 } "
                                                    "node_anchor_side: 0 nodelist_id { value: 20 } }") +
             objectEntry(81, "table", 1.0f, 1.0f, 0.0f, "constraint { position_from_center { x: 0 y: 0 } "
                                                        "node_anchor_side: 0 nodelist_id { value: 77 } }"),
         7);
    ASSERT_NE(nullptr, object(80));
    ASSERT_NE(nullptr, object(81));
    ASSERT_EQ(1u, object(80)->constraints2().size());
    // Node list 20 belongs to room 60, so the table's record names the room and not the list.
    EXPECT_EQ(architecture.currentStorey()->room(Id(60)), object(80)->constraints2().front().element);
    ASSERT_EQ(1u, object(81)->constraints2().size());
    EXPECT_EQ("Ground", object(81)->constraints2().front().surfaceId);
    EXPECT_EQ(1, log.count(eLogLevelError, "node list 77 does not exist"));
    // Falling back to the ground must not move the object: it stays at its saved position (1, 1,
    // 0).
    expectNear(math::Transform3({1, 1, 0}, math::Quaternion::IDENTITY, {1, 1, 1}), object(81)->transform());
}
} // namespace
