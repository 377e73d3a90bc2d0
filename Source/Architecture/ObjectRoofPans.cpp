#include "Architecture/CutVolume.h"
#include "Architecture/Object.h"
#include "Math/Matrix4.h"

#include <cmath>
#include <limits>

namespace arch
{
namespace
{
// Below this the cosine of a pan's slope counts as zero: the pan is vertical
// and has no height above it to keep.
constexpr float VERTICAL_COSINE = 1e-6f;
// How far the outlines of the pans are grown, so that points on a pan's
// border still find the pan.
constexpr float OUTLINE_MARGIN = 0.1f;
// A point must stand more than this above a pan to be kept above it.
constexpr float ABOVE_PAN = 0.01f;

std::vector<CutVolume> roofPanVolumes(const Object& object)
{
    std::vector<CutVolume> pans;
    for (CutVolume& volume : object.modelCutVolumes())
    {
        if (volume.type == eCutVolumeRoofPan)
            pans.push_back(std::move(volume));
    }
    return pans;
}

// Inside a hole of the polygon is outside it.
bool polygonContains(const math::Polygon2& polygon, const math::Vector2<float>& point)
{
    for (const math::Ring2<float>& hole : polygon.inners)
    {
        if (hole.containsPoint(point))
            return false;
    }
    return polygon.outer.containsPoint(point);
}

float slopeCosine(const math::Vector3<float>& normal)
{
    return std::cos(normal.angle(math::Vector3<float>::UNIT_Z));
}
} // namespace

std::vector<math::Plane> Object::roofPanPlanesLocalBinding()
{
    std::vector<math::Plane> planes;
    for (const CutVolume& volume : roofPanVolumes(*this))
        planes.push_back(volume.plane);
    return planes;
}

std::vector<math::MultiPolygon2> Object::roofPanPlanesMultiPoly2DLocalBiggerBinding()
{
    std::vector<math::MultiPolygon2> outlines;
    for (const CutVolume& volume : roofPanVolumes(*this))
    {
        math::MultiPolygon2 outline = volume.footprint;
        for (math::Polygon2& polygon : outline)
            polygon.outer.offset(-OUTLINE_MARGIN);
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

math::Vector3<float> Object::keepHeightAboveRoofPans(const math::Vector3<float>& point) const
{
    const std::vector<math::Plane>& planes = roofPanPlanes();
    const std::vector<math::MultiPolygon2>& outlines = roofPanOutlines();
    const math::Vector2<float> plan(point.x, point.y);

    // The nearest pan under the point, among those whose outline holds it.
    bool underSomePan = false;
    const math::Plane* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < planes.size() && i < outlines.size(); ++i)
    {
        if (std::abs(slopeCosine(planes[i].normal)) <= VERTICAL_COSINE)
            continue;
        for (const math::Polygon2& polygon : outlines[i])
        {
            if (!polygonContains(polygon, plan))
                continue;
            underSomePan = true;
            const float distance = planes[i].distance(point);
            if (distance > ABOVE_PAN && distance < nearestDistance)
            {
                nearest = &planes[i];
                nearestDistance = distance;
            }
            break;
        }
    }
    if (underSomePan && !nearest)
        return point;
    const math::Plane ground(math::Vector3<float>(0.0f, 0.0f, 1.0f), -0.0f);
    const math::Plane& pan = nearest ? *nearest : ground;
    const float distance = nearest ? nearestDistance : point.z;

    const float localCosine = slopeCosine(pan.normal);
    const math::Transform3& world = mTransform.isUpdating() ? mTransform.cachedValue() : transform();
    math::Plane worldPan = pan;
    worldPan.transform(world.toMatrix());
    const float worldCosine = slopeCosine(worldPan.normal);
    if (std::abs(localCosine) <= VERTICAL_COSINE || std::abs(worldCosine) <= VERTICAL_COSINE || world.scale.z == 0.0f)
        return point;
    // Heights measured vertically, before and after the transform.
    const float localHeight = distance / localCosine;
    const float worldHeight = worldPan.distance(world.transformPoint(point)) / worldCosine;
    return math::Vector3<float>(point.x, point.y, point.z - (worldHeight - localHeight) / world.scale.z);
}
} // namespace arch
