#pragma once

#include "Math/Polygon.h"
#include "Math/Vector3.h"

#include <cmath>
#include <random>
#include <vector>

// Ten thousand small simple outlines (8 to 20 points, as cut caps and roof
// pieces are), flat and in a wall plane, for the tessellation benchmarks.
// Header only.
namespace testsupport
{
struct SmallOutlines
{
    std::vector<std::vector<math::Vector3<float>>> spatial;
    std::vector<math::Polygon2> flat;

    SmallOutlines()
    {
        std::mt19937 random(10000);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 10000; ++i)
        {
            const int count = 8 + int(random() % 13);
            // One point per sector around the origin: a simple outline.
            std::vector<float> angles(static_cast<size_t>(count));
            for (size_t k = 0; k < angles.size(); ++k)
                angles[k] = 6.2831853f * (float(k) + 0.8f * unit(random)) / float(count);
            math::Polygon2 polygon;
            std::vector<math::Vector3<float>> outline;
            for (const float a : angles)
            {
                const float r = 0.3f + unit(random);
                polygon.outer.emplace_back(r * std::cos(a), r * std::sin(a));
                // In a wall plane: x along the wall, z up.
                outline.emplace_back(r * std::cos(a), 2.0f, r * std::sin(a));
            }
            flat.push_back(polygon);
            spatial.push_back(outline);
        }
    }
};

inline const SmallOutlines& smallOutlines()
{
    static const SmallOutlines outlines;
    return outlines;
}
} // namespace testsupport
