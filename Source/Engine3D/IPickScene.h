#pragma once

#include "Math/Vector3.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine3D
{
class Renderable;
struct AreaPickResult;
struct ViewportRect;

// The two picks of a scene that the application runs under the pointer: a
// ray pick of one renderable and an area pick that gathers scored hits by a
// key. The application reaches its main scene's picks through this, so that
// they can be scripted without a GL context.
class IPickScene
{
public:
    using RenderableFilter = std::function<bool(Renderable*)>;
    using PickKey = std::function<unsigned int(Renderable*)>;

    virtual ~IPickScene() = default;

    // The renderable under the screen point that accept takes, or null; on a
    // hit, hitPoint (when not null) receives the world point.
    virtual Renderable* pickWithPickLayer(int x, int y, const ViewportRect& viewport, const RenderableFilter& accept,
                                          math::Vector3<float>* hitPoint) = 0;
    // Appends to output one result per key of the renderables found around
    // the screen point, best first. A renderable in excluded, or for which
    // skip answers true, is not tested.
    virtual void pickTouchArea(int x, int y, const ViewportRect& viewport, const std::vector<Renderable*>* excluded,
                               const RenderableFilter& skip, const PickKey& key,
                               std::vector<std::unique_ptr<AreaPickResult>>* output) = 0;
};
} // namespace engine3D
