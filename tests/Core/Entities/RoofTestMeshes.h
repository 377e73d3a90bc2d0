#pragma once

#include "ObjectEntityFixture.h"

#include "Math/Vector3.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rooftest
{
using V3 = math::Vector3<float>;
// The corners of a sub-mesh's triangles, three per triangle.
using Triangles = std::vector<V3>;

// A mesh of the name with one sub-mesh per triangle list; positions only,
// no material. Its vertex data needs the recording GL table. The sub-meshes
// are all named "pan", or "part0", "part1", ... when numbered (the parts an
// entity makes of a drawn mesh need names of their own).
inline std::unique_ptr<engine3D::Mesh> triangleMesh(const std::string& name, const std::vector<Triangles>& subMeshes,
                                                    bool numbered = false)
{
    return objecttest::loadedMesh(objecttest::triangleMeshRecord(name, subMeshes, numbered));
}

// The planar quad a, b, c, d as two triangles, wound as given.
inline Triangles quad(const V3& a, const V3& b, const V3& c, const V3& d)
{
    return {a, b, c, a, c, d};
}

// The flat rectangle at height z, counter-clockwise seen from above.
inline Triangles flatRectangle(float x0, float y0, float x1, float y1, float z)
{
    return quad(V3(x0, y0, z), V3(x1, y0, z), V3(x1, y1, z), V3(x0, y1, z));
}

// The two 30-degree pans of a gable roof, ridge along y at x = 0 and 2 * tan 30
// high, eaves at z = 0 on x = -2 and x = 2, from y = -2 to y = 2; each pan
// counter-clockwise seen from above.
inline Triangles gableLeftPan()
{
    const float ridge = 2.0f * std::tan(static_cast<float>(M_PI) / 6.0f);
    return quad(V3(-2, -2, 0), V3(0, -2, ridge), V3(0, 2, ridge), V3(-2, 2, 0));
}
inline Triangles gableRightPan()
{
    const float ridge = 2.0f * std::tan(static_cast<float>(M_PI) / 6.0f);
    return quad(V3(0, -2, ridge), V3(2, -2, 0), V3(2, 2, 0), V3(0, 2, ridge));
}
} // namespace rooftest
