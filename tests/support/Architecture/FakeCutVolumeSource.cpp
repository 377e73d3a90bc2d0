/*
 * Builds cut volumes by hand and hands them out by type name. A test creates volumes with box or
 * gableRoof, registers them under a name, and the code under test reads them back through
 * cutVolumes. Planes follow the convention normal · p + d = 0, and the polygons must lie in
 * agreement with them.
 */
#include "FakeCutVolumeSource.h"

#include <cmath>

namespace arch_test
{
namespace
{
// Counter-clockwise as long as x0 < x1 and y0 < y1.
math::Polygon2 rectangle(float x0, float y0, float x1, float y1)
{
    math::Polygon2 polygon;
    polygon.outer = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return polygon;
}

math::Polygon3 quad(const math::Vector3<float>& a, const math::Vector3<float>& b, const math::Vector3<float>& c,
                    const math::Vector3<float>& d)
{
    math::Polygon3 polygon;
    polygon.outer = {a, b, c, d};
    return polygon;
}
} // namespace

std::vector<arch::CutVolume> FakeCutVolumeSource::cutVolumes(const std::string& typeName) const
{
    // Counts lookups of unknown names too, which return an empty list.
    ++reads;
    const auto found = mVolumes.find(typeName);
    return found == mVolumes.end() ? std::vector<arch::CutVolume>() : found->second;
}

arch::CutVolume FakeCutVolumeSource::box(const std::string& name, int type, float x0, float y0, float x1, float y1,
                                         float z0, float z1)
{
    using V3 = math::Vector3<float>;
    arch::CutVolume volume;
    volume.name = name;
    volume.type = type;
    // With normal (0, 0, 1) and distance -z1, the plane holds the points at z = z1, the top of the
    // box.
    volume.plane = math::Plane(V3(0, 0, 1), -z1);
    volume.polygons.push_back(quad(V3(x0, y0, z1), V3(x1, y0, z1), V3(x1, y1, z1), V3(x0, y1, z1)));
    // The corners run the other way round from the top's, so this face looks down. The four sides
    // get no polygon.
    volume.polygons.push_back(quad(V3(x0, y1, z0), V3(x1, y1, z0), V3(x1, y0, z0), V3(x0, y0, z0)));
    volume.footprint.push_back(rectangle(x0, y0, x1, y1));
    return volume;
}

std::vector<arch::CutVolume> FakeCutVolumeSource::gableRoof()
{
    using V3 = math::Vector3<float>;
    const float slope = std::tan(static_cast<float>(M_PI) / 6.0f);
    // A run of 2 at 30 degrees rises 2 × 0.577, about 1.155.
    const float ridge = 2.0f * slope;
    const float sine = 0.5f;
    // Sine and cosine of 30 degrees, which give the plane normals unit length: 0.25 + 0.75 = 1.
    const float cosine = std::sqrt(3.0f) / 2.0f;
    arch::CutVolume left;
    left.name = "b_roof_left";
    left.type = arch::eCutVolumeRoofPan;
    // z = (x + 2) tan 30: normal (-sin 30, 0, cos 30) through (-2, 0, 0).
    left.plane = math::Plane(V3(-sine, 0, cosine), -2.0f * sine);
    left.polygons.push_back(quad(V3(-2, -2, 0), V3(0, -2, ridge), V3(0, 2, ridge), V3(-2, 2, 0)));
    left.footprint.push_back(rectangle(-2, -2, 0, 2));
    arch::CutVolume right;
    right.name = "b_roof_right";
    right.type = arch::eCutVolumeRoofPan;
    // z = (2 - x) tan 30: normal (sin 30, 0, cos 30) through (2, 0, 0).
    right.plane = math::Plane(V3(sine, 0, cosine), -2.0f * sine);
    right.polygons.push_back(quad(V3(0, -2, ridge), V3(2, -2, 0), V3(2, 2, 0), V3(0, 2, ridge)));
    right.footprint.push_back(rectangle(0, -2, 2, 2));
    return {left, right};
}
} // namespace arch_test
