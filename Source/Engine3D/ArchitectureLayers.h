#pragma once

#include "Engine3D/RenderList.h"

#include <cstdint>

namespace math
{
struct Transform3;
}

namespace engine3D
{
class DynamicStorage;
class Frustum;
class Light;
class Renderable;

// The render layers of the architecture scene. Layer i has the mask 1 << i;
// a renderable registers in every layer its flags select (bits 0 to 9; bits
// 10 to 15 select nothing). Per layer it keeps the registered renderables,
// the frame's culled entries and the batches built from them: the batch
// storages and the renderables that draw them, slot for slot. The batch
// objects, the spare ones past each list's count included, belong to these
// layers and are deleted with them; the registered renderables are not.
//
// It also prepares the lists of a frame: culling, sort keys and sorts, and
// batching, which merges the renderables that would draw alike into a few
// large vertex batches.
class ArchitectureLayers
{
public:
    static constexpr int32_t kLayerCount = 10;
    // The layer index buildBatches is given for a light's casters.
    static constexpr int32_t kCasterLayer = 9;

    // Grouping policies of buildBatches. Two renderables share a group when
    // their point-light and shadow-light lists are equal entry by entry,
    // their materials are equal and their primitive modes are the same.
    struct MaterialLightsAndModePolicy;
    // Layer 4: the same, the primitive mode included, so that a line
    // renderable never joins a triangle batch.
    using MaterialAndLightsPolicy = MaterialLightsAndModePolicy;
    // A light's casters: neither material is transparent, or both have the
    // same diffuse texture.
    struct ShadowCasterPolicy;

    // Batch vertex data get GL buffers when glBuffers is set (off without a
    // GL context).
    explicit ArchitectureLayers(bool glBuffers = true);
    ~ArchitectureLayers();
    ArchitectureLayers(const ArchitectureLayers&) = delete;
    ArchitectureLayers& operator=(const ArchitectureLayers&) = delete;

    int32_t getRenderLayerCount() const { return kLayerCount; }
    uint16_t getRenderLayerMask(int32_t layer) const { return uint16_t(1u << layer); }
    // Appends the renderable to each selected layer, without a duplicate check.
    void addRenderable(Renderable* renderable, uint16_t flags);
    // Takes the first entry of the renderable out of each selected layer; the
    // last entry moves into its slot. A layer without it is left unchanged.
    void removeRenderable(Renderable* renderable, uint16_t flags);

    // Merges the members of source (or of their visible part, put into
    // culled, when cull is set) into batches: one batch per group of members
    // that draw alike, continued in a further batch when the next member
    // would take it to 65,535 vertices. Members without vertices, and
    // transparent ones outside layers 7 and 8, join no batch. Batch objects
    // are reused slot by slot across frames, except in layer 8 whose batches
    // are made anew each time.
    template <typename Policy>
    void buildBatches(int32_t layer, Frustum& frustum, bool cull, const RenderList<Renderable>& source,
                      RenderList<Renderable>& culled, RenderList<DynamicStorage>& storages,
                      RenderList<Renderable>& batches);
    // The renderables of source whose box passes the frustum, in order.
    static void cullRenderList(Frustum& frustum, const RenderList<Renderable>& source,
                               RenderList<Renderable>& output);
    // Sort keys: the squared distance from the camera to each box centre (of
    // the transparent renderables only, when asked); the others keep theirs.
    static void computeCameraDistances(const math::Transform3& camera, const RenderList<Renderable>& list,
                                       bool transparentOnly);
    // Height keys, then lessByHeight.
    static void sortByHeight(const math::Transform3& camera, RenderList<Renderable>& list);
    // Camera distances of all, then lessForOverlay.
    static void sortByDistance(const math::Transform3& camera, RenderList<Renderable>& list);
    // Culls into output, keys of its transparent entries, then lessForElements.
    static void cullAndSortByDistance(Frustum& frustum, const math::Transform3& camera,
                                      const RenderList<Renderable>& source, RenderList<Renderable>& output);
    // With shadows on, for a light that is active, casts shadows and holds a
    // shadow map: its batchable casters batched and the others sorted by
    // lessForShadowCasters; the active sun first fits its shadow camera and
    // culls both lists by it.
    void prepareShadowCasters(Light& light, const Light* activeSun);
    // Material::assignShadowLights for every entry, in order.
    static void assignShadowLights(const RenderList<Renderable>& list);
    // Material::updateShaderProgram for every entry with a material, in order.
    static void updateMaterialShaders(const RenderList<Renderable>& list);

    RenderList<Renderable> mLayerRenderables[kLayerCount];
    RenderList<Renderable> mCulledRenderables[kLayerCount];
    RenderList<DynamicStorage> mBatchStorages[kLayerCount];
    RenderList<Renderable> mBatchRenderables[kLayerCount];

private:
    // The batch object pair of slot k, made when the slot holds none.
    void prepareBatchSlot(uint32_t k, const Renderable& first, RenderList<DynamicStorage>& storages,
                          RenderList<Renderable>& batches);

    bool mGLBuffers;
};
} // namespace engine3D
