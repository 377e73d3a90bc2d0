#pragma once

#include "Math/Vector3.h"

#include <string>
#include <vector>

namespace engine3D
{
class Renderable;
}

namespace core
{
// Whether the vertex data the scene entities make should mirror their
// arrays in GL buffers: only once a GL function table is installed. Without
// one (a headless run) the entities keep CPU data, which still gives boxes
// and picking, instead of calling into an empty table.
bool entityVertexDataUsesGL();

// A new renderable of the name that owns a line vertex data (3D positions
// only, dynamic usage) holding the points; its box starts empty, to be
// computed once it is placed.
engine3D::Renderable* newLineRenderable(const std::string& name, const std::vector<math::Vector3<float>>& points,
                                        bool sharedIndices);
// Replaces the points of the renderable's vertex data and recomputes its box.
void setLinePoints(engine3D::Renderable& renderable, const std::vector<math::Vector3<float>>& points);
} // namespace core
