#include "Engine3D/RenderEngine.h"

#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/Renderable.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

namespace engine3D
{
namespace
{
RenderEngine* gInstance = nullptr;
}

RenderEngine::RenderEngine() : mMeshManager(std::make_unique<MeshManager>()), mIds(1)
{
    gInstance = this;
    // The resources reach the material manager through the locator, which
    // lives in a lower layer; the manager is made on first request.
    platform::ResourceLocator::setMaterialManagerAccess([] { return MaterialManager::getInstance(); });
    // Models are reached the same way; the access answers null once the
    // manager is gone.
    platform::ResourceLocator::setMeshManagerAccess([] { return MeshManager::getInstance(); });
}

RenderEngine::~RenderEngine()
{
    if (gInstance == this)
    {
        gInstance = nullptr;
        platform::ResourceLocator::setMaterialManagerAccess(nullptr);
        platform::ResourceLocator::setMeshManagerAccess(nullptr);
    }
    mMeshManager.reset();
}

RenderEngine* RenderEngine::instance()
{
    return gInstance;
}

void RenderEngine::setRenderFlags(int32_t flags)
{
    mRenderFlags = flags;
    invalidateMaterials();
}

void RenderEngine::invalidateMaterials()
{
    for (Renderable* renderable : mRenderables)
    {
        if (renderable && renderable->getMaterial())
            renderable->getMaterial()->setShaderDirty(true);
    }
}

uint32_t RenderEngine::registerRenderable(Renderable* renderable)
{
    uint32_t id = 0;
    if (!mFreeIds.empty())
    {
        id = mFreeIds.back();
        mFreeIds.pop_back();
    }
    else if (mIds.size() <= kMaxRenderableId)
    {
        id = uint32_t(mIds.size());
        mIds.emplace_back();
    }
    else
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Every object id is in use: a renderable gets none");
    }
    if (id)
        mIds[id] = IdSlot{renderable, mRenderables.size()};
    mRenderables.push_back(renderable);
    return id;
}

void RenderEngine::unregisterRenderable(Renderable* renderable)
{
    const uint32_t id = renderable->getId();
    size_t position = mRenderables.size();
    if (id && id < mIds.size() && mIds[id].renderable == renderable)
    {
        position = mIds[id].position;
        mIds[id] = IdSlot();
        mFreeIds.push_back(id);
    }
    else
    {
        // Only a renderable that got no id is searched for.
        for (size_t i = mRenderables.size(); i-- > 0;)
        {
            if (mRenderables[i] == renderable)
            {
                position = i;
                break;
            }
        }
    }
    if (position >= mRenderables.size())
        return;
    mRenderables[position] = nullptr;
    ++mHoles;
    while (!mRenderables.empty() && !mRenderables.back())
    {
        mRenderables.pop_back();
        --mHoles;
    }
    if (mHoles > 64 && mHoles * 2 > mRenderables.size())
        compact();
}

const std::vector<Renderable*>& RenderEngine::getRenderables()
{
    compact();
    return mRenderables;
}

Renderable* RenderEngine::findRenderableByIdColour(uint8_t red, uint8_t green, uint8_t blue) const
{
    const uint32_t id = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return id < mIds.size() ? mIds[id].renderable : nullptr;
}

void RenderEngine::compact()
{
    if (!mHoles)
        return;
    size_t kept = 0;
    for (Renderable* renderable : mRenderables)
    {
        if (!renderable)
            continue;
        const uint32_t id = renderable->getId();
        if (id)
            mIds[id].position = kept;
        mRenderables[kept++] = renderable;
    }
    mRenderables.resize(kept);
    mHoles = 0;
}
} // namespace engine3D
