#include "Architecture/WallSideFrame.h"

#include "Architecture/ConstraintSurface.h"
#include "Math/Constants.h"

namespace arch
{
math::Vector3<float> toWallSideFrame(const math::Vector2<float>& normal, const math::Vector2<float>& vector)
{
    // The frame of a surface with that normal, as the object's binding
    // builds it, so that the move is undone exactly.
    ConstraintSurface side;
    const float length = normal.length();
    if (length > math::LENGTH_THRESHOLD)
        side.plane.normal = math::Vector3<float>(normal.x / length, normal.y / length, 0.0f);
    return side.frameRotation().inverse().rotate(math::Vector3<float>(vector.x, vector.y, 0.0f));
}
} // namespace arch
