/*
 * Loads four objects, saves them, loads the saved message into a second, separate architecture and
 * saves that too; the two messages must agree. Transforms are compared with a tolerance and then
 * cleared from both, which leaves the rest to an exact text comparison. One of the objects is of a
 * type the node factory refuses, to show that its data outlives a load that cannot create it.
 */
#include "FakeCatalogue.h"
#include "LogCapture.h"
#include "ObjectLoadFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"

#include <gtest/gtest.h>

#include <string>

using arch::Id;
using arch_test::objectEntry;

namespace
{
class ObjectRoundTrip : public arch_test::ObjectLoadFixture
{
protected:
    // Text of one constraints2 entry without rotation and at scale 1. The trailing space lets it
    // be joined to further fields.
    static std::string record(uint32_t element, const std::string& surface, float x, float y, float z)
    {
        return "constraints2 { element_id { value: " + std::to_string(element) + " } surface_id: \"" + surface +
               "\" transform { position { x: " + std::to_string(x) + " y: " + std::to_string(y) +
               " z: " + std::to_string(z) + " } orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } } ";
    }

    // Compares the ten floats of two transforms within 1e-5, then clears
    // both so that the rest of the messages can be compared exactly.
    static void compareAndClear(proto::math::Transform3f& a, proto::math::Transform3f& b)
    {
        math::Transform3 ta;
        math::Transform3 tb;
        ta.fromMessage(a);
        tb.fromMessage(b);
        arch_test::expectNear(ta, tb);
        a.Clear();
        b.Clear();
    }
};

TEST_F(ObjectRoundTrip, SavedLoadedAndSavedAgainIsTheSame)
{
    // Set before the load, as the refusal takes effect while objects are being created.
    factory.refusedTypes = {"ghost"};
    const std::string ghost =
        objectEntry(83, "ghost", 1.5f, 2.5f, 0.0f,
                    "meta_data { custom_data { key: \"body.material\" value_string: \"mist\" } } " +
                        record(60, "floor", 0.25f, 0.5f, 0.0f));
    testing_support::LogCapture log;
    // The ghost stands third in the text, before the lamp, but is saved last. The lamp rests on
    // the table's top: its record names element 80, and its height 0.75 is that of the table's
    // box.
    load(objectEntry(80, "table", 2.0f, 1.5f, 0.0f,
                     "meta_data { custom_data { key: \"top.material\" value_string: \"oak\" } } " +
                         record(60, "floor", 0.5f, -0.25f, 0.0f)) +
         objectEntry(81, "window", 1.0f, 0.0f, 1.0f, record(10, "eNodeAnchorSideLeft_center", 1.0f, 0.0f, 1.0f)) +
         ghost + objectEntry(82, "lamp", 2.0f, 1.5f, 0.75f, record(80, "Top", 0.0f, 0.0f, 0.75f)));
    ASSERT_NE(nullptr, object(80));
    ASSERT_NE(nullptr, object(81));
    ASSERT_NE(nullptr, object(82));
    EXPECT_EQ(nullptr, architecture.currentStorey()->element(Id(83)));
    EXPECT_EQ(1, log.count(eLogLevelError, "Null object \"ghost\""));

    // The comparison starts from this saved state and not from the text, so adjustments made by
    // the first load do not count as differences.
    proto::arch::Architecture first;
    architecture.save(first);

    arch_test::FakeStoreyNodeFactory otherFactory{arch_test::fakePlanBox()};
    otherFactory.objectBoxes = factory.objectBoxes;
    otherFactory.refusedTypes = factory.refusedTypes;
    arch_test::FakeCatalogue otherCatalogue;
    otherCatalogue.types = catalogue.types;
    // Declared after the factory and the catalogue it points to, so it is destroyed before them.
    // Both are set before load, which uses them.
    arch::Architecture fresh(9);
    fresh.setStoreyNodeFactory(&otherFactory);
    fresh.setCatalogue(&otherCatalogue);
    fresh.load(first, 9);
    proto::arch::Architecture second;
    fresh.save(second);

    // The refused object comes back byte for byte, last, and its id is
    // never handed out again.
    proto::arch::Object expectedGhost = withObjects(ghost).storeys(0).objects(0);
    // Asserted, since index 3 is read next.
    ASSERT_EQ(4, second.storeys(0).objects_size());
    EXPECT_EQ(expectedGhost.SerializeAsString(), second.storeys(0).objects(3).SerializeAsString());
    EXPECT_EQ(nullptr, fresh.currentStorey()->element(Id(83)));
    // The id counts as used although no element carries it; reusing it would give two saved
    // objects the same id.
    EXPECT_TRUE(fresh.isIdUsed(Id(83)));
    EXPECT_GT(fresh.newId().value(), 83u);

    ASSERT_EQ(first.storeys(0).objects_size(), second.storeys(0).objects_size());
    for (int i = 0; i < first.storeys(0).objects_size(); ++i)
    {
        SCOPED_TRACE(i);
        // Mutable references, because compareAndClear empties the transforms in the messages
        // themselves.
        proto::arch::Object& a = *first.mutable_storeys(0)->mutable_objects(i);
        proto::arch::Object& b = *second.mutable_storeys(0)->mutable_objects(i);
        EXPECT_FALSE(a.has_constraint());
        compareAndClear(*a.mutable_transform(), *b.mutable_transform());
        ASSERT_EQ(a.constraints2_size(), b.constraints2_size());
        for (int j = 0; j < a.constraints2_size(); ++j)
            compareAndClear(*a.mutable_constraints2(j)->mutable_transform(),
                            *b.mutable_constraints2(j)->mutable_transform());
    }
    // With the transforms gone, this covers what remains, including ids, meta data and the order
    // of entries, and prints readable text when it fails.
    EXPECT_EQ(first.DebugString(), second.DebugString());
    fresh.clearCurrentStorey();
}
} // namespace
