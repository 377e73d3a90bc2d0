#pragma once

#include "Math/Vector2.h"

#include <clipper.hpp>

#include <cmath>
#include <vector>

namespace clippertest
{
// Integer units per metre of the clipper paths.
constexpr double kClipperScale = 1 << 20;

// Appends the points as a clipper path, counter-clockwise.
template <typename Points>
void addClipperPath(const Points& points, ClipperLib::Paths& paths)
{
    ClipperLib::Path path;
    for (const math::Vector2<float>& p : points)
        path.emplace_back(ClipperLib::cInt(std::llround(double(p.x) * kClipperScale)),
                          ClipperLib::cInt(std::llround(double(p.y) * kClipperScale)));
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    paths.push_back(path);
}

// The area of the operation's result on the subject and clip paths, as the
// independent clipper measures it.
inline double clipperResultArea(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
                                ClipperLib::ClipType operation)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty())
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(operation, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const ClipperLib::Path& path : solution)
        area += ClipperLib::Area(path);
    return area / (kClipperScale * kClipperScale);
}

// The area of the union of the paths.
inline double clipperUnionArea(const ClipperLib::Paths& paths)
{
    return clipperResultArea(paths, ClipperLib::Paths(), ClipperLib::ctUnion);
}

// The area of the union of the outlines, each taken counter-clockwise.
inline double clipperUnionArea(const std::vector<std::vector<math::Vector2<float>>>& outlines)
{
    ClipperLib::Paths paths;
    for (const std::vector<math::Vector2<float>>& outline : outlines)
        addClipperPath(outline, paths);
    return clipperUnionArea(paths);
}
} // namespace clippertest
