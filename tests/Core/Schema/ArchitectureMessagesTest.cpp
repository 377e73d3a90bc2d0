/*
 * Parses encoded building messages and checks three outcomes: a complete fixture yields its
 * values, a vector lacking a required component fails the entire parse, and unknown fields do no
 * harm. The bytes come from named fixtures or from a randomly filled message. A log capture ties
 * the refused parse to the field path it reported.
 */
#include "SchemaTestSupport.h"

#include "Architecture/architecture.pb.h"
#include "Math/math.pb.h"
#include "Utilities/Log.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <sstream>

using google::protobuf::util::MessageDifferencer;

TEST(ArchitectureMessages, ReadAFixtureEncodedByTheCompiler)
{
    proto::arch::Id id;
    ASSERT_TRUE(id.ParseFromString(schematest::fixture("id-seven")));
    EXPECT_EQ(id.value(), 7u);

    proto::arch::Architecture building;
    ASSERT_TRUE(building.ParseFromString(schematest::fixture("architecture-wire")));
    ASSERT_EQ(building.storeys_size(), 1);
    ASSERT_EQ(building.storeys(0).wires_size(), 1);
    const proto::arch::Wire& wire = building.storeys(0).wires(0);
    EXPECT_EQ(wire.super().super().id().value(), 2u);
    // A zero component is still present on the wire, as the writers set every component.
    EXPECT_TRUE(wire.start_point().has_z());
    EXPECT_EQ(wire.end_point().z(), 3.0f);
    EXPECT_EQ(building.environment().meta_data().custom_data(0).value_string(), "grass");
}

TEST(ArchitectureMessages, AVectorWithoutZRejectsTheWholeBuildingAndLogsWhy)
{
    const std::string bytes = schematest::fixture("architecture-wire-without-z");
    // Both ways the readers parse: from a byte string and from a stream.
    for (const bool fromStream : {false, true})
    {
        // A fresh capture per pass, so that the error logged for the byte string cannot satisfy
        // the checks for the stream.
        schematest::LogCapture log;
        proto::arch::Architecture building;
        std::istringstream in(bytes);
        const bool parsed = fromStream ? building.ParseFromIstream(&in) : building.ParseFromString(bytes);
        EXPECT_FALSE(parsed) << fromStream;
        EXPECT_TRUE(log.contains(eLogLevelError, "Protobuf error: ")) << fromStream;
        EXPECT_TRUE(log.contains(eLogLevelError, "storeys[0].wires[0].start_point.z")) << fromStream;
    }
}

TEST(ArchitectureMessages, SkipFieldsTheSchemaDoesNotKnow)
{
    std::mt19937 random(7);
    proto::arch::Architecture building;
    schematest::fillRandomly(building, random);
    std::string bytes = building.SerializeAsString();
    // Field 99 as a varint (5), then field 100 as a length-delimited "abc".
    bytes += std::string("\x98\x06\x05", 3);
    // The key is 100 * 8 + 2 = 802, written as a2 06. The literal is split because a, b and c are
    // hex digits and would join the \x03 escape.
    bytes += std::string("\xa2\x06\x03" "abc", 6);

    proto::arch::Architecture back;
    ASSERT_TRUE(back.ParseFromString(bytes));
    // Parsing keeps unknown fields and the comparison counts them, so they must go before the
    // messages can be equal.
    back.DiscardUnknownFields();
    EXPECT_TRUE(MessageDifferencer::Equals(building, back));
}
