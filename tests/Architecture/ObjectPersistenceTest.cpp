/*
 * Loads objects written as text entries into the square room and checks what becomes of them. Each
 * test passes entries to load, then looks the objects up by id or saves the storey into a fresh
 * message and inspects that. Covered are meta data keys, transforms and constraint types, the
 * older single constraint record and the newer constraints2 records. The table-driven tests share
 * one architecture across their cases, so state set by a case stays until the next load or setter
 * replaces it.
 */
#include "LogCapture.h"
#include "ObjectLoadFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/ShallowObjectConstraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using arch::Id;
using arch::Object;
using arch_test::expectNear;
using arch_test::objectEntry;

namespace
{
// Adds nothing to the load fixture; it gives these tests their own suite name.
class ObjectPersistence : public arch_test::ObjectLoadFixture
{
};

// In the message a material is a custom data entry whose key ends in ".material"; in memory the
// map is keyed by the name before it. Loading strips the ending and saving puts it back.
TEST_F(ObjectPersistence, MaterialsAreKeyedBySubObject)
{
    struct Case
    {
        const char* key;
        Object::MetaData expected;
    };
    // The ending may occur twice and still leaves the bare "seat". A key without it, such as
    // "colour", is no material and yields an empty map, not an entry of its own.
    const Case cases[] = {
        {"chair_leg.material", {{"chair_leg", "oak"}}},
        {"seat.material.material", {{"seat", "oak"}}},
        {"colour", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        load(objectEntry(80, "table", 1.0f, 1.0f, 0.0f,
                         std::string("meta_data { custom_data { key: \"") + c.key + "\" value_string: \"oak\" } }"));
        ASSERT_NE(nullptr, object(80));
        EXPECT_EQ(c.expected, object(80)->metaData());
    }

    // Object 80 now comes from the last case, whose map is empty, so the one entry saved below can
    // only stem from this setter.
    object(80)->setMetaDataWithoutCommand({{"chair_leg", "oak"}});
    proto::arch::Storey saved;
    architecture.currentStorey()->save(saved);
    // These two counts are asserted rather than expected, because index 0 of an empty repeated
    // field must not be read.
    ASSERT_EQ(1, saved.objects_size());
    ASSERT_EQ(1, saved.objects(0).meta_data().custom_data_size());
    EXPECT_EQ("chair_leg.material", saved.objects(0).meta_data().custom_data(0).key());
    EXPECT_EQ("oak", saved.objects(0).meta_data().custom_data(0).value_string());
}

TEST_F(ObjectPersistence, LoadedTransformAndRule)
{
    // A quarter turn about z is the quaternion (cos 45°, 0, 0, sin 45°) with w first. Sine and
    // cosine are equal at 45°, about 0.7071, so one constant serves for both w and z.
    const float c45 = std::cos(3.14159265f / 4.0f);
    struct Case
    {
        const char* name;
        int32_t version;
        std::string entry;
        math::Transform3 expected;
        arch::EConstraintType type;
        // Number of log lines expected, not of axes clamped: the case beyond the site is limited
        // on all three axes and still logs a single line.
        int clampLines;
    };
    // The type "sofa" is not in the catalogue and falls back to the wall collision rule. The 2D
    // entry gives sine 1 and cosine 0, a 90° turn that becomes a half-angle quaternion; its z
    // comes from the element's altitude 1.2 and its z scale is 1. Format 3 adds the quarter turn
    // to a stored rotation of none. Components that are not numbers take neutral values, 0 for
    // position and 1 for scale, with the rotation becoming the identity, while good components
    // such as scale x = 2 are kept. That replacement logs no clamp line.
    const Case cases[] = {
        {"unknown type", 9, objectEntry(80, "sofa", 1.0f, 2.0f, 0.0f), {{1, 2, 0}, {1, 0, 0, 0}, {1, 1, 1}},
         arch::ConstraintTypeWallCollision, 0},
        {"known type", 9, objectEntry(80, "shelf", 1.0f, 2.0f, 0.5f), {{1, 2, 0.5f}, {1, 0, 0, 0}, {1, 1, 1}},
         arch::ConstraintTypeFlyingAllowed, 0},
        {"2D transform at the element's altitude", 9,
         "objects { super { super { id { value: 80 } } deprecated_altitude: 1.2 } type_name: \"shelf\" "
         "meta_data {} deprecated_transform2 { position { x: 1 y: 2 } orientation { s: 1 c: 0 } "
         "scale { x: 2 y: 3 } } }",
         {{1, 2, 1.2f}, {c45, 0, 0, c45}, {2, 3, 1}}, arch::ConstraintTypeFlyingAllowed, 0},
        {"format 3 turns a quarter", 3, objectEntry(80, "table", 1.0f, 2.0f, 0.0f),
         {{1, 2, 0}, {c45, 0, 0, c45}, {1, 1, 1}}, arch::ConstraintTypeWallCollision, 0},
        {"beyond the site", 9, objectEntry(80, "shelf", 70.0f, -80.0f, 60.0f),
         {{50, -50, 50}, {1, 0, 0, 0}, {1, 1, 1}}, arch::ConstraintTypeFlyingAllowed, 1},
        {"below the ground", 9, objectEntry(80, "shelf", 1.0f, 1.0f, -3.0f), {{1, 1, 0}, {1, 0, 0, 0}, {1, 1, 1}},
         arch::ConstraintTypeFlyingAllowed, 1},
        {"not a number", 9,
         "objects { super { super { id { value: 80 } } } type_name: \"shelf\" meta_data {} transform { "
         "position { x: nan y: 1 z: 0.5 } orientation { x: nan y: 0 z: 0 w: nan } scale { x: 2 y: nan z: nan } } }",
         {{0, 1, 0.5f}, {1, 0, 0, 0}, {2, 1, 1}}, arch::ConstraintTypeFlyingAllowed, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the load, so that the count belongs to this case
        // alone.
        testing_support::LogCapture log;
        load(c.entry, c.version);
        Object* loaded = object(80);
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(c.type, loaded->constraintType());
        expectNear(c.expected, loaded->transform());
        EXPECT_EQ(c.clampLines, log.count(eLogLevelInfo, "outside the site, clamped to"));
    }
}

TEST_F(ObjectPersistence, WithoutCatalogueOneErrorAndRuleZero)
{
    // Takes away the catalogue the fixture's constructor set. This has to happen before load,
    // which is when an object gets its constraint type.
    architecture.setCatalogue(nullptr);
    testing_support::LogCapture log;
    load(objectEntry(80, "window", 1.0f, 1.0f, 0.0f) + objectEntry(81, "shelf", 2.0f, 1.0f, 0.0f));
    // Two objects are loaded but the missing catalogue is reported once, not once per object.
    EXPECT_EQ(1, log.count(eLogLevelError, "No catalogue"));
    ASSERT_NE(nullptr, object(80));
    ASSERT_NE(nullptr, object(81));
    // With the catalogue, the window would get the wall rule and the shelf the flying one, so both
    // results here show the fallback.
    EXPECT_EQ(arch::ConstraintTypeWallCollision, object(80)->constraintType());
    EXPECT_EQ(arch::ConstraintTypeWallCollision, object(81)->constraintType());
}

// Covers both directions at version 9, the default of load: a legacy constraint in the text gives
// no constraints2 record, and one set in memory is left out of the saved message.
TEST_F(ObjectPersistence, LegacyRecordIsNeitherReadNorWrittenFromFormat8)
{
    load(objectEntry(80, "table", 1.0f, 1.0f, 0.0f,
                     "constraint { prev_node_id { value: 10 } nodelist_id { value: 20 } position_from_center { x: 0 "
                     "y: 0 } node_anchor_side: 0 altitude: 0.3 }"));
    Object* table = object(80);
    ASSERT_NE(nullptr, table);
    EXPECT_TRUE(table->constraints2().empty());

    // List 20 and node 10 exist and belong together, so the record is a fitting one and its
    // absence from the saved message is not due to a failed lookup.
    arch::ObjectConstraint record;
    record.nodeList = architecture.currentStorey()->nodeList(Id(20));
    record.prevNode = architecture.currentStorey()->node(Id(10));
    table->setConstraintWithoutCommand(record);
    proto::arch::Storey saved;
    architecture.currentStorey()->save(saved);
    ASSERT_EQ(1, saved.objects_size());
    EXPECT_FALSE(saved.objects(0).has_constraint());
    // The legacy record is not turned into a constraints2 record on saving either.
    EXPECT_EQ(0, saved.objects(0).constraints2_size());
}

// An open list 21 of nodes 14 and 15 beside the square room's ring 20.
const char* const OPEN_LIST =
    "nodes { super { super { id { value: 14 } } } position { x: 6 y: 0 } next_anchor { left_side { height: 2.5 "
    "thickness: 0.2 meta_data {} visible: true } right_side { height: 2.5 thickness: 0.2 meta_data {} visible: true "
    "} } prev_anchor { left_side { height: 2.5 thickness: 0.2 meta_data {} visible: true } right_side { height: 2.5 "
    "thickness: 0.2 meta_data {} visible: true } } flags: 0 }\n"
    "nodes { super { super { id { value: 15 } } } position { x: 8 y: 0 } next_anchor { left_side { height: 2.5 "
    "thickness: 0.2 meta_data {} visible: true } right_side { height: 2.5 thickness: 0.2 meta_data {} visible: true "
    "} } prev_anchor { left_side { height: 2.5 thickness: 0.2 meta_data {} visible: true } right_side { height: 2.5 "
    "thickness: 0.2 meta_data {} visible: true } } flags: 0 }\n"
    "node_lists { super { super { id { value: 21 } } } closed: false node_ids { value: 14 } node_ids { value: 15 } "
    "altitude: 0 }\n"
    "control_points { super { super { id { value: 34 } } } node_ids { value: 14 } }\n"
    "control_points { super { super { id { value: 35 } } } node_ids { value: 15 } }\n";

// A legacy record names a wall segment by its list and the node the segment starts from. In a
// closed list each node starts a segment; in an open one the last node starts none, so 15 in list
// 21 does not fit while 14 does.
TEST_F(ObjectPersistence, UnfittingWallSegmentsLeaveTheLegacyRecord)
{
    arch::Storey& storey = load(std::string(OPEN_LIST) + objectEntry(80, "table", 1.0f, 1.0f, 0.0f));
    Object* table = object(80);
    ASSERT_NE(nullptr, table);
    struct Case
    {
        const char* name;
        bool secondary;
        uint32_t list;
        uint32_t node;
        bool kept;
        // Equal to kept in all six cases: an unfitting pair loses its list together with its node.
        bool listKept;
    };
    // List id 0 is for a record that has a node but no list. The secondary pair is held to the
    // same rule as the primary one.
    const Case cases[] = {
        {"segment of the ring", false, 20, 10, true, true},
        {"last node of an open list", false, 21, 15, false, false},
        {"node of another list", false, 20, 14, false, false},
        {"node without the record's list", false, 0, 10, false, false},
        {"secondary: last node of an open list", true, 21, 15, false, false},
        {"secondary: segment of the open list", true, 21, 14, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new record per case leaves the pair not under test null. The conditionals below yield
        // the member itself, so the assignment writes into the chosen pair of the record.
        arch::ObjectConstraint record;
        (c.secondary ? record.secondaryNodeList : record.nodeList) = storey.nodeList(Id(c.list));
        (c.secondary ? record.secondaryPrevNode : record.prevNode) = storey.node(Id(c.node));
        table->setConstraintWithoutCommand(record);
        // The table is the same object throughout, so the setter has just replaced what the
        // previous case left; the check is run by hand on that record.
        storey.dropUnfittingLegacyRecords();
        const arch::ObjectConstraint& after = table->constraint();
        EXPECT_EQ(c.kept ? storey.node(Id(c.node)) : nullptr, c.secondary ? after.secondaryPrevNode : after.prevNode);
        EXPECT_EQ(c.listKept ? storey.nodeList(Id(c.list)) : nullptr,
                  c.secondary ? after.secondaryNodeList : after.nodeList);
    }
}

// The rule kept after loading is that an object's transform and the one computed from its record
// agree. The test asks only for that agreement, not which of the two gave way.
TEST_F(ObjectPersistence, RecordsPlaceEveryObjectWhereItStandsAfterLoad)
{
    // This record disagrees on purpose with the entry of table 80, which says (2, 1.5, 0) while
    // the record says (1, 1, 0).
    const std::string onFloor = "constraints2 { element_id { value: 60 } surface_id: \"floor\" transform { position "
                                "{ x: 1 y: 1 z: 0 } orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } }";
    const std::string onWall = "constraints2 { element_id { value: 10 } surface_id: \"eNodeAnchorSideLeft_center\" "
                               "transform { position { x: 1 y: 0 z: 1 } orientation { x: 0 y: 0 z: 0 w: 1 } "
                               "scale { x: 1 y: 1 z: 1 } } }";
    // A record that would place the object beyond the site: the object does
    // not go there, and its record must follow where it stands.
    const std::string offSite = "constraints2 { element_id { value: 4294967295 } surface_id: \"Ground\" transform { "
                                "position { x: 70 y: 1 z: 0 } orientation { x: 0 y: 0 z: 0 w: 1 } "
                                "scale { x: 1 y: 1 z: 1 } } }";
    load(objectEntry(80, "table", 2.0f, 1.5f, 0.0f, onFloor) + objectEntry(81, "window", 1.0f, 0.0f, 1.0f, onWall) +
         objectEntry(82, "table", 49.0f, 1.0f, 0.0f, offSite));
    ASSERT_NE(nullptr, object(82));
    // The site ends at 50. The entry's x = 49 is within it and the record's x = 70 is not, so
    // following the record unchecked would fail here.
    EXPECT_GE(50.0f, object(82)->transform().position.x);
    for (uint32_t id : {80u, 81u, 82u})
    {
        SCOPED_TRACE(id);
        Object* loaded = object(id);
        ASSERT_NE(nullptr, loaded);
        // Exactly one record must remain, and front() below needs a vector that is not empty.
        ASSERT_EQ(1u, loaded->constraints2().size());
        expectNear(loaded->transform(), loaded->constraints2().front().computeWorldTransform(loaded->localBox()));
    }
}
} // namespace
