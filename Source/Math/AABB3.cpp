#include "Math/AABB3.h"

#include "Math/Transform3.h"

namespace math
{
void AABB3::transform(const Transform3& t)
{
    if (isEmpty())
        return;
    Vector3<float> corners[8];
    for (size_t i = 0; i < 8; ++i)
    {
        const Vector3<float> corner((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                                    (i & 4) ? maximum.z : minimum.z);
        corners[i] = t.rotation.rotate(corner * t.scale);
    }
    Vector3<float>::computeBounds(8, corners, minimum, maximum);
    minimum += t.position;
    maximum += t.position;
}
} // namespace math
