// Conversions between the math value types and their stored messages. Fields
// are mapped by name: the quaternion is held (w, x, y, z) in memory and
// stored with the field numbers x = 1, y = 2, z = 3, w = 4. An absent
// sub-message reads as its default instance, whose fields are all 0.
#include "Math/AABB2.h"
#include "Math/AABB3.h"
#include "Math/Quaternion.h"
#include "Math/Transform2.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Math/math.pb.h"

namespace math
{
namespace
{
// Message is a template parameter because the generated classes share only the names of their
// accessors, not a base class that declares them.
template <typename Message, typename T>
void writeXY(Message& message, T x, T y)
{
    message.set_x(x);
    message.set_y(y);
}

template <typename Message, typename T>
void writeXYZ(Message& message, T x, T y, T z)
{
    message.set_x(x);
    message.set_y(y);
    message.set_z(z);
}

// The targets are references to the caller's own members, so all three old values are overwritten,
// also when the message is empty.
template <typename Message, typename T>
void readXYZ(const Message& message, T& x, T& y, T& z)
{
    x = message.x();
    y = message.y();
    z = message.z();
}
} // namespace

// A full specialization is an ordinary function rather than a template, so it is defined once in a
// source file; in a header, without inline, each including source would define it again.
template <>
void Vector2<float>::toMessage(proto::math::Vector2f& message) const
{
    writeXY(message, x, y);
}

template <>
void Vector2<float>::fromMessage(const proto::math::Vector2f& message)
{
    x = message.x();
    y = message.y();
}

template <>
void Vector3<float>::toMessage(proto::math::Vector3f& message) const
{
    writeXYZ(message, x, y, z);
}

template <>
void Vector3<float>::fromMessage(const proto::math::Vector3f& message)
{
    readXYZ(message, x, y, z);
}

// T is deduced as double here, so the helper passes the components on without narrowing them to
// float.
template <>
void Vector3<double>::toMessage(proto::math::Vector3d& message) const
{
    writeXYZ(message, x, y, z);
}

template <>
void Vector3<double>::fromMessage(const proto::math::Vector3d& message)
{
    readXYZ(message, x, y, z);
}

template <>
void Vector4<float>::toMessage(proto::math::Vector4f& message) const
{
    writeXYZ(message, x, y, z);
    message.set_w(w);
}

template <>
void Vector4<float>::fromMessage(const proto::math::Vector4f& message)
{
    readXYZ(message, x, y, z);
    w = message.w();
}

// The four components are stored as they are, without normalizing.
void Quaternion::toMessage(proto::math::Quaternionf& message) const
{
    writeXYZ(message, x, y, z);
    message.set_w(w);
}

// An empty message gives (0, 0, 0, 0), which is not the identity rotation; that needs w = 1.
void Quaternion::fromMessage(const proto::math::Quaternionf& message)
{
    w = message.w();
    readXYZ(message, x, y, z);
}

void Transform3::toMessage(proto::math::Transform3f& message) const
{
    // The mutable accessors create a sub-message that is absent, so all three are present after
    // writing, even when their values are 0.
    position.toMessage(*message.mutable_position());
    rotation.toMessage(*message.mutable_orientation());
    scale.toMessage(*message.mutable_scale());
}

void Transform3::fromMessage(const proto::math::Transform3f& message)
{
    // An absent scale reads as (0, 0, 0), not (1, 1, 1), so an empty message does not yield the
    // identity transform.
    position.fromMessage(message.position());
    rotation.fromMessage(message.orientation());
    scale.fromMessage(message.scale());
}

void Transform2::toMessage(proto::math::Transform2f& message) const
{
    // s and c are copied as a pair, with no conversion to an angle on the way, and reading takes
    // them back unchanged.
    position.toMessage(*message.mutable_position());
    message.mutable_orientation()->set_s(s);
    message.mutable_orientation()->set_c(c);
    scale.toMessage(*message.mutable_scale());
}

void Transform2::fromMessage(const proto::math::Transform2f& message)
{
    position.fromMessage(message.position());
    // Without an orientation in the message both become 0.
    s = message.orientation().s();
    c = message.orientation().c();
    scale.fromMessage(message.scale());
}

void AABB3::toMessage(proto::math::AABB3f& message) const
{
    // The corners are written without comparing them, so a box whose minimum exceeds its maximum
    // is stored that way.
    minimum.toMessage(*message.mutable_minimum());
    maximum.toMessage(*message.mutable_maximum());
}

void AABB3::fromMessage(const proto::math::AABB3f& message)
{
    // An empty message reads as a box with both corners at the origin, which is a single point and
    // not an inverted box.
    minimum.fromMessage(message.minimum());
    maximum.fromMessage(message.maximum());
}

void AABB2::toMessage(proto::math::AABB2f& message) const
{
    minimum.toMessage(*message.mutable_minimum());
    maximum.toMessage(*message.mutable_maximum());
}

void AABB2::fromMessage(const proto::math::AABB2f& message)
{
    // Both corners are replaced, so nothing of the former box is merged in.
    minimum.fromMessage(message.minimum());
    maximum.fromMessage(message.maximum());
}
} // namespace math
