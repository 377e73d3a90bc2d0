#pragma once

#include "Architecture/RoofClipper.h"

namespace arch_test
{
// Stands in for the scene's clipper: removes from the triangles what lies
// inside the world boxes of the roofs it is given (in plan, for triangles
// within a box's height), and remembers the last call.
class FakeRoofClipper : public arch::RoofClipper
{
public:
    void clipTriangles(const std::vector<arch::Object*>& roofs, const math::AABB3& roomBox,
                       std::vector<math::Vector3<float>>& triangles) const override;

    mutable int calls = 0;
    mutable std::vector<arch::Object*> lastRoofs;
};
} // namespace arch_test
