#pragma once

#include "Math/Matrix4.h"

#include <array>
#include <vector>

namespace engine3D
{
class Renderable;

// The depth samples of one renderable on the pick grid: 61 x 61 points over
// the pick square, row-major (index = row * 61 + column), rows growing
// upward on the screen. A depth is the normalised device depth plus 1 (0 at
// the near plane, 2 at the far plane), FLT_MAX where nothing was hit.
struct PickRecord
{
    static constexpr int kGridSide = 61;
    static constexpr int kGridPoints = kGridSide * kGridSide;
    using DepthGrid = std::array<float, kGridPoints>;

    Renderable* renderable = nullptr;
    DepthGrid depth;
    // Maps (column, row, depth, 1) back to view space.
    math::Matrix4 inverseGridProjection = math::Matrix4::ZERO;
    // Maps view space to world space.
    math::Matrix4 inverseView = math::Matrix4::ZERO;
};

// The records of one sampled render list, in the list's order.
struct PickRecordList
{
    // Set by the caller: samples of this and later lists are no longer
    // hidden by nearer samples of earlier lists.
    bool startsDepthGroup = false;
    std::vector<PickRecord> records;
};
} // namespace engine3D
