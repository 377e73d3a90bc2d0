#pragma once

// Forward declarations of the generated math messages, so that the value
// types can declare their conversions without pulling in protobuf headers.
namespace proto
{
namespace math
{
class Vector2f;
class Vector3f;
class Vector2d;
class Vector2i;
class Vector3d;
class Vector3i;
class Vector4d;
class Vector4f;
class Vector4i;
class Quaternionf;
class Transform3f;
class Transform2f;
class AABB3f;
class AABB2f;
} // namespace math
} // namespace proto

namespace math
{
// The message type that stores a value type of a given precision.
template <typename T>
struct MessageTypes;

template <>
struct MessageTypes<float>
{
    using Vector2 = proto::math::Vector2f;
    using Vector3 = proto::math::Vector3f;
    using Vector4 = proto::math::Vector4f;
};

template <>
struct MessageTypes<double>
{
    using Vector2 = proto::math::Vector2d;
    using Vector3 = proto::math::Vector3d;
    using Vector4 = proto::math::Vector4d;
};

// Integer vectors (pixel positions) name their messages; nothing converts
// them yet.
template <>
struct MessageTypes<int>
{
    using Vector2 = proto::math::Vector2i;
    using Vector3 = proto::math::Vector3i;
    using Vector4 = proto::math::Vector4i;
};
} // namespace math
