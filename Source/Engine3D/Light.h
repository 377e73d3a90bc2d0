#pragma once

#include "Engine3D/Frustum.h"
#include "Engine3D/MovableObject.h"
#include "Engine3D/RenderList.h"
#include "Math/AABB3.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <string>

namespace engine3D
{
class DynamicStorage;
class Renderable;
struct ShadowMap;

enum ELightType : int32_t
{
    eLightTypeDirectional = 0,
    eLightTypePoint = 1,
    eLightTypeSpot = 2,
};

// A light of the scene graph: it lights renderables and may cast shadows
// through a shadow map that the pool lends it frame by frame. Its placement
// is its world transform as a movable object; its shadow camera looks down
// its local -z axis from there, moved by mOffset.
//
// Every light is listed in the shadow-map pool for its whole life. The
// renderables that took it as a shadow light are in one of its two caster
// lists; on destruction it takes itself out of each of them.
class Light : public MovableObject
{
public:
    Light();
    ~Light() override;

    ELightType getType() const { return mType; }
    // 0 gives the directional shadow frustum, 1 and 2 the perspective one;
    // any other value is stored with the frustum kept.
    void setType(int32_t type);
    bool getCastShadows() const { return mCastShadows; }
    // Joins or leaves the pool's shadow lights.
    void setCastShadows(bool castShadows);
    // Whether the light's shadow pass is drawn; lighting does not look at it.
    bool isActive() const { return mActive; }
    void setActive(bool active);
    float getShadowIntensity() const { return mShadowIntensity; }
    // Clamped to [0, 1]; a value not above 0, NaN included, gives 0.
    void setShadowIntensity(float intensity);
    ShadowMap* getShadowMap() const { return mShadowMap; }
    void setShadowMap(ShadowMap* shadowMap);
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    // The view matrix of the shadow camera, brought up to date first.
    const math::Matrix4& getViewMatrix();
    // Fits the orthographic shadow camera of a directional light around
    // mLitBox as seen from the light: centred on its axis, as wide, high and
    // deep as the box plus 0.2 on every side. An empty box gives width, near
    // and far 0.
    void updateShadowFrustum();
    // Starts the light's shadow pass: binds its shadow map's framebuffer for
    // drawing, clears it (depth 1), sets the viewport to the map and points
    // the shadow camera from the light (fitted around mLitBox for a
    // directional light). Nothing without a shadow map.
    void beginShadowMapRendering();
    // Binds the framebuffer for drawing; after the pass, the caller gives
    // back the one that was bound before.
    void bindShadowFramebuffer(uint32_t framebuffer);

    void emptySlot() {}
    uint32_t transformDirtyBinding();

    // Renderables that took this light as a shadow light: those batched
    // through their dynamic storage, and the others.
    RenderList<Renderable> mBatchableCasters;
    RenderList<Renderable> mNonBatchableCasters;
    // Working lists of the light's shadow pass, filled by the scene. The
    // batch objects (spare ones included) belong to the light.
    RenderList<Renderable> mCulledCasters;
    RenderList<DynamicStorage> mCasterBatchStorages;
    RenderList<Renderable> mCasterBatchRenderables;

    // Added to the world position to place the shadow camera's eye.
    math::Vector3<float> mOffset{0.0f, 0.0f, 0.0f};
    math::Vector3<float> mColor{1.0f, 1.0f, 1.0f};
    // Handed to the lighting shader as they are.
    math::Vector3<float> mAttenuation{0.06f, 0.04f, 0.02f};
    float mIntensity = 1.0f;
    float mShadowBaseBias = 0.05f;
    Frustum mShadowFrustum;
    // The inverse of the world placement, the eye moved by mOffset.
    math::Matrix4 mViewMatrix = math::Matrix4::ZERO;
    // What the shadow camera of a directional light must cover.
    math::AABB3 mLitBox;

    // A change counter: reading it after the world transform changed
    // rebuilds mViewMatrix and hands it to the shadow frustum.
    utilities::Property<uint32_t, Light, &Light::transformDirtyBinding, &Light::emptySlot> transformDirty{this};

private:
    ELightType mType = eLightTypeDirectional;
    float mShadowIntensity = 1.0f;
    ShadowMap* mShadowMap = nullptr;
    bool mCastShadows = false;
    bool mActive = true;
    std::string mName = "Light";
};
} // namespace engine3D
