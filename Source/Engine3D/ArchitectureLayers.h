#pragma once

#include "Engine3D/RenderList.h"

#include <cstdint>

namespace engine3D
{
class DynamicStorage;
class Renderable;

// The render layers of the architecture scene. Layer i has the mask 1 << i;
// a renderable registers in every layer its flags select (bits 0 to 9; bits
// 10 to 15 select nothing). Per layer it keeps the registered renderables,
// the frame's culled entries and the batches built from them: the batch
// storages and the renderables that draw them, slot for slot. The batch
// objects, the spare ones past each list's count included, belong to these
// layers and are deleted with them; the registered renderables are not.
class ArchitectureLayers
{
public:
    static constexpr int32_t kLayerCount = 10;

    ArchitectureLayers();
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

    RenderList<Renderable> mLayerRenderables[kLayerCount];
    RenderList<Renderable> mCulledRenderables[kLayerCount];
    RenderList<DynamicStorage> mBatchStorages[kLayerCount];
    RenderList<Renderable> mBatchRenderables[kLayerCount];
};
} // namespace engine3D
