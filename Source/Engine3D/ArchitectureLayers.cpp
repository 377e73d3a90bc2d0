#include "Engine3D/ArchitectureLayers.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Renderable.h"

namespace engine3D
{
ArchitectureLayers::ArchitectureLayers()
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        mBatchStorages[layer].keepSpareItems = true;
        mBatchRenderables[layer].keepSpareItems = true;
    }
}

ArchitectureLayers::~ArchitectureLayers()
{
    // Every capacity slot may hold a batch object kept for reuse; slots that
    // never held one are null.
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        for (uint32_t i = 0; i < mBatchRenderables[layer].capacity; ++i)
            delete mBatchRenderables[layer].items[i];
        for (uint32_t i = 0; i < mBatchStorages[layer].capacity; ++i)
            delete mBatchStorages[layer].items[i];
    }
}

void ArchitectureLayers::addRenderable(Renderable* renderable, uint16_t flags)
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        if (flags & getRenderLayerMask(layer))
            mLayerRenderables[layer].push(renderable);
    }
}

void ArchitectureLayers::removeRenderable(Renderable* renderable, uint16_t flags)
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        if (flags & getRenderLayerMask(layer))
            mLayerRenderables[layer].remove(renderable);
    }
}
} // namespace engine3D
