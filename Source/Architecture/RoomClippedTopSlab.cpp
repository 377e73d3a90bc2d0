/*
 * Builds the upper face of the slab over a room as separate triangles. The floor shape is
 * triangulated and lifted to the slab's top, giving a flat list of points, three to a triangle. If
 * roofs reach the room, the architecture clips that list before it is split into one polygon per
 * triangle.
 */
#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/Triangulation.h"
#include "Utilities/Log.h"

namespace arch
{
math::MultiPolygon<math::Polygon3> Room::clippedTopSlabTopBinding()
{
    math::MultiPolygon<math::Polygon3> face;
    std::vector<math::Triangle2> triangles;
    if (math::triangulatePolygons(getGeometry(), triangles) == math::eTriangulationStatusFailed)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "room %s: its floor shape gives no top slab face",
                       getDebugName().c_str());
        return face;
    }
    const float altitude = mContour ? mContour->altitude() : 0.0f;
    // With altitude 3, height 2.5 and slab thickness 0.2, the points start out at z 5.7.
    const float z = altitude + getHeight() + topSlabThickness();
    // Triangles and corners both in reverse order: the face is seen from
    // above as the underside of whatever stands on it.
    std::vector<math::Vector3<float>> points;
    points.reserve(triangles.size() * 3);
    for (auto triangle = triangles.rbegin(); triangle != triangles.rend(); ++triangle)
    {
        for (int corner = 2; corner >= 0; --corner)
            points.emplace_back((*triangle)[corner].x, (*triangle)[corner].y, z);
    }

    const math::AABB3& box = aabb();
    std::vector<Object*> roofs;
    for (Object* object : getCollidingObjects())
    {
        // A roof that ends at or below the room's bottom cannot cut the slab.
        if (object->constraintType() == ConstraintTypeRoof && object->aabb().maximum.z > box.minimum.z)
            roofs.push_back(object);
    }
    if (!roofs.empty())
    {
        const Storey* owner = storey();
        // A room without a storey or architecture keeps its unclipped face.
        if (const Architecture* model = owner ? owner->architecture() : nullptr)
            model->clipRoofTriangles(roofs, box, points);
    }

    face.reserve(points.size() / 3);
    // The bound i + 3 keeps an incomplete last triple from being read.
    for (size_t i = 0; i + 3 <= points.size(); i += 3)
    {
        math::Polygon3 polygon;
        polygon.outer.assign(points.begin() + static_cast<std::ptrdiff_t>(i),
                             points.begin() + static_cast<std::ptrdiff_t>(i + 3));
        face.push_back(std::move(polygon));
    }
    return face;
}
} // namespace arch
