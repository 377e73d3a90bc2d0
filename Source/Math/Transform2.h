#pragma once

#include "Math/MessageTypes.h"
#include "Math/Vector2.h"

namespace math
{
// A 2D placement: p' = position + (c sx px - s sy py, s sx px + c sy py),
// with the rotation given by its sine s and cosine c. Only older stored
// files carry it.
struct Transform2
{
    Vector2<float> position{0.0f, 0.0f};
    float s = 0.0f;
    float c = 1.0f;
    Vector2<float> scale{1.0f, 1.0f};

    Vector2<float> transformPoint(const Vector2<float>& p) const
    {
        const float px = scale.x * p.x;
        const float py = scale.y * p.y;
        return Vector2<float>(position.x + (c * px - s * py), position.y + (s * px + c * py));
    }

    void toMessage(proto::math::Transform2f& message) const;
    void fromMessage(const proto::math::Transform2f& message);
};
} // namespace math
