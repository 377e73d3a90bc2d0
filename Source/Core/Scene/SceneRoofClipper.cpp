/*
 * Cuts a room's triangles with the volumes gathered from its roofs, replacing the caller's list
 * only once the clipping is done.
 */
#include "Core/Scene/SceneRoofClipper.h"

#include "Core/Scene/SceneManager.h"
#include "Engine3D/DynamicStorage.h"

namespace core
{
void SceneRoofClipper::clipTriangles(const std::vector<arch::Object*>& roofs, const math::AABB3& roomBox,
                                     std::vector<math::Vector3<float>>& triangles) const
{
    const SceneManager* sceneManager = SceneManager::instance();
    if (!sceneManager)
        return;
    std::vector<math::ConvexVolume> cuts;
    std::vector<math::ConvexVolume> kept;
    sceneManager->collectRoofClipVolumes(roofs, roomBox, false, false, false, cuts, kept);
    if (cuts.empty())
        return;
    // The clipper reads one list while filling the other; the swap then hands the result over
    // without copying vertices.
    std::vector<math::Vector3<float>> remaining;
    engine3D::DynamicStorage::clipPolygons(triangles, cuts, kept, remaining, nullptr);
    triangles.swap(remaining);
}
} // namespace core
