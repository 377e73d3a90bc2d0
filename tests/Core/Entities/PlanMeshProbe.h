/*
 * Turns drawn geometry into plain values that a test can compare. A part's vertices are copied out
 * as a flat list, which the triangle area then takes three at a time; the polygon area gives a
 * figure to hold against it. Both areas keep their sign, so winding matters. The colour helpers
 * compare four floats and print them for a failure message.
 */
#pragma once

#include "Core/Entities/SubEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/Polygon.h"
#include "Math/PolygonBooleans.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <cmath>
#include <string>
#include <vector>

// Reading back what the entities drew: vertex positions, areas and colours.
namespace planmeshprobe
{
// The vertex positions of the part's first renderable; none without one.
inline std::vector<math::Vector3<float>> positionsOf(const core::SubEntity& part)
{
    std::vector<math::Vector3<float>> points;
    const engine3D::Renderable* renderable = part.renderable(0);
    const engine3D::VertexData* data = renderable ? renderable->getVertexData() : nullptr;
    if (!data || !data->getVertices())
        return points;
    for (uint32_t n = 0; n < data->getVertexCount(); ++n)
    {
        // Reads the first three floats of the vertex, so the position must come first in the
        // layout.
        const float* p = reinterpret_cast<const float*>(data->getVertex(n));
        points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
}

// The signed area of the triangles' projections on the plan.
inline double planArea(const std::vector<math::Vector3<float>>& triangles)
{
    double area = 0.0;
    for (size_t first = 0; first + 2 < triangles.size(); first += 3)
    {
        const math::Vector3<float>& a = triangles[first];
        const math::Vector3<float>& b = triangles[first + 1];
        const math::Vector3<float>& c = triangles[first + 2];
        // Widened to double before subtracting, to limit rounding. (0,0), (4,0), (0,2) gives 4;
        // the reverse order gives -4.
        area += 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
    }
    return area;
}

// The signed area of the polygons, holes counted negative.
inline double polygonsArea(const math::MultiPolygon2& polygons)
{
    double area = 0.0;
    for (const math::Polygon2& polygon : polygons)
    {
        // Holes are added, not subtracted, so they must wind against the outer ring: 10 and -2
        // give 8.
        area += math::signedAreaInDouble(polygon.outer);
        for (const math::Ring2<float>& inner : polygon.inners)
            area += math::signedAreaInDouble(inner);
    }
    return area;
}

inline bool sameColour(const float* actual, const math::Vector4<float>& expected)
{
    return std::fabs(actual[0] - expected.x) < 1e-6f && std::fabs(actual[1] - expected.y) < 1e-6f &&
           std::fabs(actual[2] - expected.z) < 1e-6f && std::fabs(actual[3] - expected.w) < 1e-6f;
}

inline std::string colourText(const float* c)
{
    return std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]);
}
} // namespace planmeshprobe
