#pragma once

#include "Math/Vector2.h"

#include <clipper.hpp>

#include <cmath>
#include <vector>

namespace cliptest
{
// The area of the union of the outlines as the Clipper library computes it
// (an outside oracle for the polygon booleans), each outline taken
// counter-clockwise, on a grid of 2^-20.
inline double clipperUnionArea(const std::vector<std::vector<math::Vector2<float>>>& outlines)
{
    constexpr double kScale = 1 << 20;
    ClipperLib::Paths paths;
    for (const std::vector<math::Vector2<float>>& outline : outlines)
    {
        ClipperLib::Path path;
        for (const math::Vector2<float>& p : outline)
            path.emplace_back(std::llround(p.x * kScale), std::llround(p.y * kScale));
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
        paths.push_back(path);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const ClipperLib::Path& path : solution)
        area += ClipperLib::Area(path);
    return area / (kScale * kScale);
}
} // namespace cliptest
