/*
 * Converts math values to protobuf messages with toMessage() and back with fromMessage(), then
 * compares the results. The quaternion and the 3D transform also pass through serialised bytes,
 * while the other values are read straight from the message. Further cases fix what unset fields
 * turn into.
 */
#include "Math/AABB2.h"
#include "Math/AABB3.h"
#include "Math/Quaternion.h"
#include "Math/Transform2.h"
#include "Math/Transform3.h"
#include "Math/Vector4.h"
#include "Math/math.pb.h"

#include <gtest/gtest.h>

#include <cfloat>

using V3 = math::Vector3<float>;

TEST(MessageConversion, QuaternionFieldsAreMappedByName)
{
    const math::Quaternion q(0.1f, 0.2f, 0.3f, 0.4f); // w, x, y, z in memory
    proto::math::Quaternionf message;
    q.toMessage(message);
    EXPECT_TRUE(message.IsInitialized());
    // All four values differ, so copying in memory order would show at once: x would read 0.1
    // instead of 0.2.
    EXPECT_EQ(message.x(), 0.2f);
    EXPECT_EQ(message.y(), 0.3f);
    EXPECT_EQ(message.z(), 0.4f);
    EXPECT_EQ(message.w(), 0.1f);
    // On the wire x is field 1 and w field 4.
    const auto* descriptor = proto::math::Quaternionf::descriptor();
    // Field numbers identify values in serialised data, so renumbering them would make stored
    // messages read wrongly.
    EXPECT_EQ(descriptor->FindFieldByNumber(1)->name(), "x");
    EXPECT_EQ(descriptor->FindFieldByNumber(4)->name(), "w");

    proto::math::Quaternionf parsed;
    ASSERT_TRUE(parsed.ParseFromString(message.SerializeAsString()));
    math::Quaternion back;
    back.fromMessage(parsed);
    EXPECT_EQ(back, q);
}

TEST(MessageConversion, TransformRoundTripAndAbsentParts)
{
    const math::Transform3 t(V3(1, -2, 3.5f), math::Quaternion(0.5f, -0.5f, 0.5f, 0.5f), V3(2, 2, 0.25f));
    proto::math::Transform3f message;
    t.toMessage(message);
    EXPECT_TRUE(message.IsInitialized());
    EXPECT_EQ(message.orientation().w(), 0.5f);
    EXPECT_EQ(message.orientation().x(), -0.5f);
    proto::math::Transform3f parsed;
    ASSERT_TRUE(parsed.ParseFromString(message.SerializeAsString()));
    math::Transform3 back;
    back.fromMessage(parsed);
    EXPECT_EQ(back, t);

    // Absent parts read as zero: a zero rotation and a zero scale.
    proto::math::Transform3f partial;
    // Only the position is created; orientation and scale stay unset.
    V3(4, 5, 6).toMessage(*partial.mutable_position());
    math::Transform3 fromPartial;
    // Overwrites rotation and scale with zeros instead of keeping earlier values, so a sender that
    // means identity must write both.
    fromPartial.fromMessage(partial);
    EXPECT_EQ(fromPartial.position, V3(4, 5, 6));
    EXPECT_EQ(fromPartial.rotation, math::Quaternion(0, 0, 0, 0));
    EXPECT_EQ(fromPartial.scale, V3(0, 0, 0));
}

TEST(MessageConversion, VectorsBoxesAndTransform2)
{
    proto::math::Vector3d vd;
    math::Vector3<double>(1.0 / 3.0, 2, 3).toMessage(vd);
    math::Vector3<double> d(0, 0, 0);
    d.fromMessage(vd);
    // A third has no exact float value, so equality fails if any step narrows the double.
    EXPECT_EQ(d.x, 1.0 / 3.0);

    proto::math::Vector4f colour;
    math::Vector4<float>(0.1f, 0.2f, 0.3f, 1.0f).toMessage(colour);
    EXPECT_TRUE(colour.IsInitialized());
    math::Vector4<float> c(0.0f);
    c.fromMessage(colour);
    EXPECT_EQ(c, math::Vector4<float>(0.1f, 0.2f, 0.3f, 1.0f));

    proto::math::Vector3f unset;
    // Starts from nines to show that unset fields are written as zero, not skipped.
    V3 fromUnset(9, 9, 9);
    fromUnset.fromMessage(unset);
    EXPECT_EQ(fromUnset, V3(0, 0, 0));

    // The canonical empty box survives a round trip.
    proto::math::AABB3f box;
    math::AABB3().toMessage(box);
    // Starts as a valid box, so bounds left untouched by fromMessage() would be noticed.
    math::AABB3 back(V3(0, 0, 0), V3(1, 1, 1));
    back.fromMessage(box);
    EXPECT_EQ(back.minimum, V3(FLT_MAX));
    EXPECT_EQ(back.maximum, V3(-FLT_MAX));

    using V2 = math::Vector2<float>;
    proto::math::AABB2f box2;
    math::AABB2(V2(-1, -2), V2(3, 4)).toMessage(box2);
    math::AABB2 back2;
    back2.fromMessage(box2);
    EXPECT_EQ(back2, math::AABB2(V2(-1, -2), V2(3, 4)));

    math::Transform2 t2;
    t2.position = V2(1, 2);
    t2.s = 0.6f;
    t2.c = 0.8f;
    t2.scale = V2(3, 4);
    proto::math::Transform2f m2;
    t2.toMessage(m2);
    EXPECT_TRUE(m2.IsInitialized());
    EXPECT_EQ(m2.orientation().s(), 0.6f);
    math::Transform2 back3;
    back3.fromMessage(m2);
    // One point exercises every field: (1, 1) scales to (3, 4), turns to about (0, 5) and ends
    // near (1, 7).
    EXPECT_EQ(back3.transformPoint(V2(1, 1)), t2.transformPoint(V2(1, 1)));
}
