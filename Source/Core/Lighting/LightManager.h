#pragma once

#include "Core/Entities/ElementEntityInstanciationListener.h"

namespace engine3D
{
class Light;
}

#include "Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace math
{
struct AABB3;
}

namespace core
{
class ArchitectureSite;
class ObjectEntity;
class RoomEntity;

// Decides every frame which lights hold the shadow maps of the pool: the main
// light first, then in first-person view the ceiling light of the room the
// camera stands in, those of its neighbours in view, and the nearest lit rooms
// in view. It also switches the render engine's shadows and brightens the room
// lights while shadows are on. One instance at a time; main thread only.
class LightManager : public ElementEntityInstanciationListener
{
public:
    // The render-option bit of the shadows.
    static constexpr int32_t kRenderFlagShadows = 1;
    // The ceiling lights' colour while shadows are on, and off.
    static constexpr float kShadowedRoomLightLevel = 1.3f;

    LightManager();
    ~LightManager() override;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // The live manager, or null.
    static LightManager* instance();

    void entityAdded(ElementEntity* entity) override;
    void entityRemoved(ElementEntity* entity) override;
    void update(float /*seconds*/) {}

    // Sets or clears the shadows render flag (nothing when asked on without
    // depth textures) and sets the current storey's room lights accordingly.
    void setShadowsEnabled(bool on);

    // What the lending needs of the camera: its position, the perspective
    // camera state and whether a box is in its view.
    struct View
    {
        math::Vector3<float> cameraPosition{0.0f, 0.0f, 0.0f};
        int32_t perspectiveState = -1;
        std::function<bool(const math::AABB3&)> isInView;
    };

    // Every frame while shadows are on: takes every shadow map back and lends
    // them again, main light first, then in first-person view the camera's
    // room, its neighbours in view and the nearest lit rooms in view. Reads
    // the view from the camera manager.
    void updateLights();
    // The same with the view given; the main light is that of the scene
    // manager (null gives the first map to nobody).
    void updateLights(const View& view, engine3D::Light* mainLight);

    const std::vector<ObjectEntity*>& objectEntities() const { return mObjectEntities; }

private:
    // The application's current site, or null.
    static ArchitectureSite* currentSite();

    std::vector<ObjectEntity*> mObjectEntities;
};
} // namespace core
