// A placed box brought against the surfaces it nearly touches.
#include "Core/Scene/BoxSurfaceSnapping.h"

#include "Math/Polygon3.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace boxsurfacesnappingtest
{
namespace
{
using V3 = math::Vector3<float>;

// A vertical rectangle in the plane normal . p + d = 0, spanning along from
// `from` to `to` on the axis (x or y) the plane runs along, 3 high.
arch::ConstraintSurface side(const std::string& id, const V3& normal, float d, float from, float to)
{
    arch::ConstraintSurface surface;
    surface.id = id;
    surface.plane = math::Plane(normal, d);
    const bool alongY = normal.x != 0.0f;
    const float at = -d * (alongY ? normal.x : normal.y);
    math::Polygon3 rectangle;
    for (const auto& corner : {std::make_pair(from, 0.0f), std::make_pair(to, 0.0f), std::make_pair(to, 3.0f),
                               std::make_pair(from, 3.0f)})
        rectangle.outer.push_back(alongY ? V3(at, corner.first, corner.second) : V3(corner.first, at, corner.second));
    surface.polygons.push_back(rectangle);
    return surface;
}

struct SnapCase
{
    const char* name;
    V3 position;
    std::vector<arch::ConstraintSurface> surfaces;
    float distance;
    V3 expected;
    std::vector<std::string> used;
};

TEST(BoxSurfaceSnapping, NearFacesLandOnTheSurfaces)
{
    // The side at x 1 facing -x, a second one behind it at 1.05, and the
    // side at y 1 facing -y.
    const arch::ConstraintSurface east = side("east", V3(-1, 0, 0), 1.0f, -5.0f, 5.0f);
    const arch::ConstraintSurface eastBehind = side("eastBehind", V3(-1, 0, 0), 1.05f, -5.0f, 5.0f);
    const arch::ConstraintSurface eastAside = side("eastAside", V3(-1, 0, 0), 1.0f, 2.0f, 5.0f);
    const arch::ConstraintSurface north = side("north", V3(0, -1, 0), 1.0f, -5.0f, 5.0f);
    const std::vector<SnapCase> cases = {
        {"within reach", V3(0.45f, 0, 0), {east}, 0.1f, V3(0.5f, 0, 0), {"east"}},
        {"out of reach", V3(0.45f, 0, 0), {east}, 0.04f, V3(0.45f, 0, 0), {}},
        {"poking through", V3(0.55f, 0, 0), {east}, 0.1f, V3(0.5f, 0, 0), {"east"}},
        {"centre beside the outline", V3(0.45f, 0, 0), {eastAside}, 0.1f, V3(0.45f, 0, 0), {}},
        // The nearer side (north, 0.04 off) first.
        {"into a corner", V3(0.45f, 0.46f, 0), {east, north}, 0.1f, V3(0.5f, 0.5f, 0), {"north", "east"}},
        {"nearest of one direction", V3(0.45f, 0, 0), {eastBehind, east}, 0.2f, V3(0.5f, 0, 0), {"east"}},
    };
    const math::AABB3 box(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
    for (const SnapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<arch::ConstraintSurface> used = {north};
        const math::Transform3 placed(c.position, math::Quaternion::IDENTITY, V3(1, 1, 1));
        const V3 snapped = core::BoxSurfaceSnapping::snap(box, placed, c.surfaces, c.distance, used);
        EXPECT_NEAR(snapped.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(snapped.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(snapped.z, c.expected.z, 1e-6f);
        std::vector<std::string> ids;
        for (const arch::ConstraintSurface& surface : used)
            ids.push_back(surface.id);
        EXPECT_EQ(ids, c.used);
    }
}

// The face turned towards the surface counts, whatever the box's turn and
// scale.
TEST(BoxSurfaceSnapping, ClearanceOfATurnedScaledBox)
{
    const math::AABB3 box(V3(-0.5f, -0.25f, 0.0f), V3(0.5f, 0.25f, 1.0f));
    const float half = 0.70710678f;
    // A quarter turn: the scaled local x (2 long) runs along world y.
    const math::Transform3 placed(V3(0, 0, 0), math::Quaternion(half, 0, 0, half), V3(2, 1, 1));
    EXPECT_NEAR(core::BoxSurfaceSnapping::clearance(box, placed, math::Plane(V3(0, -1, 0), 3.0f)), 2.0f, 1e-5f);
    EXPECT_NEAR(core::BoxSurfaceSnapping::clearance(box, placed, math::Plane(V3(-1, 0, 0), 3.0f)), 2.75f, 1e-5f);
}
} // namespace
} // namespace boxsurfacesnappingtest
