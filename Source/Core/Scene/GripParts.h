#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <string>

namespace engine3D
{
class SceneNode;
}

namespace core
{
class Entity;
class SubEntity;

// What the rotate, scale and move handles share: their textured quads, the
// overlay layer they are drawn in, the world scale that keeps them at one
// size on screen and their hiding during scene captures.
class GripParts
{
public:
    using V2 = math::Vector2<float>;
    using V3 = math::Vector3<float>;

    // The drag position of a handle while no drag is in progress.
    static constexpr V3 kNoDrag{FLT_MAX, FLT_MAX, FLT_MAX};
    // Render flags of the overlay layer, drawn over the scene.
    static constexpr uint16_t kOverlayLayer = 64;

    struct Quad
    {
        std::array<V3, 4> corners;
        std::array<V2, 4> texCoords;
    };

    // A new pickable part of the entity, shaded "DiffuseTexture" with the
    // skin image (resolved by the skin manager) as its diffuse texture, drawn
    // by one renderable of the given name that owns a static vertex data
    // holding the quad.
    static SubEntity* createTexturedPart(Entity& entity, const std::string& partName,
                                         const std::string& renderableName, const std::string& image,
                                         const Quad& quad);
    // A new pickable part of the entity, shaded "DiffuseColor", drawn by one
    // renderable of the given name that owns a static vertex data holding the
    // untextured quad of the four corners.
    static SubEntity* createColouredPart(Entity& entity, const std::string& partName,
                                         const std::string& renderableName, const std::array<V3, 4>& corners);
    // Moves the part's renderables into the application's architecture scene,
    // in the overlay layer at the render order.
    static void showInOverlay(SubEntity& part, uint32_t order);
    // Draws the part's renderables from both sides.
    static void disableFaceCulling(SubEntity& part);

    // Takes the handle off the node it hangs on, if any. The node is read
    // without recording: a binding that calls this writes it.
    static void detach(Entity& handle);

    // Gives the node the uniform local scale that keeps a handle under it at
    // one size on screen at the node's world position, keeping its position
    // and rotation, and returns that scale (1 without a camera manager). The
    // camera and the node's world transform are read with dependency
    // recording, so a binding calling this runs again after a zoom or a move.
    static float keepScreenSize(engine3D::SceneNode& node);
    // The uniform scale that keeps a handle drawn at the world point at one
    // size on screen, with the growth base (1 without a camera manager). The
    // camera is read with dependency recording.
    static float screenScale(const V3& point, float base);
    // The growth base of keepScreenSize.
    static constexpr float kWorldScaleBase = 0.98f;

    // Whether a handle its owner wants shown is drawn: not while a scene
    // capture runs. The capture mode is read with dependency recording.
    static bool isShown(bool wanted);
};
} // namespace core
