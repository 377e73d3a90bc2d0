#pragma once

#include "Math/Matrix4.h"
#include "Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine3D
{
class Light;

// One shadow map: a depth texture with its framebuffer, lent to a light for
// one frame.
struct ShadowMap
{
    // The light that holds the map this frame, or null.
    Light* light = nullptr;
    uint32_t framebuffer = 0;
    uint32_t depthTexture = 0;
    // 0 when the target needs no colour buffer.
    uint32_t colorRenderbuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The process-wide bookkeeping of lights and shadow maps: every light, the
// lights that want shadows, the shadow maps made at engine set-up (sorted by
// area, largest first) and, per shadow map in use, the six arrays from which
// the renderer uploads the shadow uniforms of a draw.
class ShadowMapPool
{
public:
    // The most shadow maps there can be.
    static constexpr int32_t kShadowMapLimit = 8;

    // Created on first use, never destroyed.
    static ShadowMapPool& instance();
    ShadowMapPool(const ShadowMapPool&) = delete;
    ShadowMapPool& operator=(const ShadowMapPool&) = delete;

    void addLight(Light* light);
    // Erases the first occurrence.
    void removeLight(Light* light);
    bool hasLight(const Light* light) const;
    void addShadowLight(Light* light);
    // Takes the light's map back, clears every record it holds and erases it
    // from the shadow lights.
    void removeShadowLight(Light* light);

    // Appends a record made at engine set-up and sorts the records by area,
    // largest first.
    void addShadowMap(const ShadowMap& record);
    // Makes a shadow map of the size (its depth texture and framebuffer) and
    // adds it. Nothing while the render engine's shadows flag is off. A map
    // whose framebuffer is incomplete is deleted again with an error line,
    // so no light is ever lent a map it cannot draw into. True when added.
    bool createShadowMap(int32_t width, int32_t height);
    // The engine set-up's maps, made once: with the shadows flag, the count
    // becomes the maximum and that many maps are made, the first as large as
    // the driver allows up to 4096, the others up to 1024; without it the
    // count becomes 0 and none is made.
    void createShadowMaps();
    // Takes every map from its light, deletes every map's GL objects and
    // empties the maps, the shadow lights and the six arrays.
    void clear();

    // n when n is below 9, else 8.
    void setMaxShadowMaps(int32_t n);
    int32_t getMaxShadowMaps() const { return mMaxShadowMaps; }
    // Resizes the six arrays (new elements zero) to n, limited to the
    // maximum; makes or frees no shadow map.
    void setShadowMapCount(uint32_t n);
    int32_t getShadowMapCount() const { return mShadowMapCount; }
    // Bytes of the depth textures: width x height x 4 over every record.
    size_t memoryUsage() const;

    const std::vector<Light*>& getLights() const { return mLights; }
    const std::vector<Light*>& getShadowLights() const { return mShadowLights; }
    std::vector<ShadowMap>& getShadowMaps() { return mShadowMaps; }

    // Per shadow map in use: "u_shadowMaps", "u_CPS_to_LPS_matrices",
    // "u_shadowLightTypes", "u_shadowLightVectors", "u_shadowIntensities"
    // and "u_shadowBaseBiases".
    std::vector<uint32_t> mShadowTextures;
    std::vector<math::Matrix4> mShadowMatrices;
    std::vector<int32_t> mShadowLightTypes;
    std::vector<math::Vector3<float>> mShadowLightVectors;
    std::vector<float> mShadowIntensities;
    std::vector<float> mShadowBaseBiases;

private:
    ShadowMapPool() = default;

    std::vector<Light*> mLights;
    int32_t mShadowMapCount = 0;
    int32_t mMaxShadowMaps = 0;
    std::vector<ShadowMap> mShadowMaps;
    std::vector<Light*> mShadowLights;
};
} // namespace engine3D
