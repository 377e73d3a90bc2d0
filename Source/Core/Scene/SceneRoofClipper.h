#pragma once

#include "Architecture/RoofClipper.h"

namespace core
{
// The model's roof clipper on the scene's side: it asks the scene manager
// for the cut volumes of the roofs over a room and keeps what lies outside
// them (or inside a volume a roof keeps). Without a scene manager, or while
// the roofs give no volume, the triangles stay as they are.
class SceneRoofClipper : public arch::RoofClipper
{
public:
    void clipTriangles(const std::vector<arch::Object*>& roofs, const math::AABB3& roomBox,
                       std::vector<math::Vector3<float>>& triangles) const override;
};
} // namespace core
