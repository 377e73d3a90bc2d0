/*
 * Starts GL for the process, holds the render flags and keeps a registry that links renderables to
 * numeric ids. The constructor publishes the engine through a file-level pointer and hands the
 * resource locator its manager accesses; init then loads GL before anything that calls it.
 * Registration fills two structures kept in step: the ordered list, where a removal leaves a null
 * hole, and the id table, whose slots hold positions in that list. Compaction closes the holes and
 * rewrites those positions.
 */
#include "Engine3D/RenderEngine.h"

#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

namespace engine3D
{
namespace
{
RenderEngine* gRenderEngine = nullptr;
ShaderProgram* gShadowCasterProgram = nullptr;
ShaderProgram* gTranslucentShadowCasterProgram = nullptr;
} // namespace

RenderEngine::RenderEngine() : mMeshManager(std::make_unique<MeshManager>()), mIds(1)
{
    gRenderEngine = this;
    // The resources reach the material manager through the locator, which
    // lives in a lower layer; the manager is made on first request.
    platform::ResourceLocator::setMaterialManagerAccess([] { return MaterialManager::getInstance(); });
    // Models are reached the same way; the access answers null once the
    // manager is gone.
    platform::ResourceLocator::setMeshManagerAccess([] { return MeshManager::getInstance(); });
}

RenderEngine::~RenderEngine()
{
    // An older engine destroyed after a newer one was constructed must leave the newer one's
    // pointer and accesses in place.
    if (gRenderEngine == this)
    {
        gRenderEngine = nullptr;
        platform::ResourceLocator::setMaterialManagerAccess(nullptr);
        platform::ResourceLocator::setMeshManagerAccess(nullptr);
    }
    mMeshManager.reset();
}

RenderEngine* RenderEngine::instance()
{
    return gRenderEngine;
}

bool RenderEngine::init()
{
    // Without the entry points every later GL call would go through null.
    if (!RenderDriver::loadGL())
        return false;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Status: Using GLEW %s",
                   reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));
    RenderDriver::detectExtensions();
    mRenderFlags |= int32_t(kRenderOptionNormalMaps | kRenderOptionLighting);
    if (RenderDriver::hasExtension(RenderDriver::eDepthTexture))
        mRenderFlags |= int32_t(kRenderOptionShadows | kRenderOptionCelShading);

    // Before any program is linked, so that every link is recorded.
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        ShaderProgram::loadProgramCache(platform->temporaryPath() + "/shader.cache");
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[RenderEngine::init] no platform object: the shader cache stays off");

    // Acquired again when an earlier start could not link them (their
    // shader files were not there yet).
    if (!gShadowCasterProgram || gShadowCasterProgram->getGLName() == 0)
    {
        ShaderProgramManager& programs = ShaderProgramManager::getInstance();
        gShadowCasterProgram = programs.acquireFromPaths("Shader/DiffuseColor.vsh", "Shader/DiffuseColor.fsh");
        gTranslucentShadowCasterProgram =
            programs.acquireFromPaths("Shader/DiffuseTexture.vsh", "Shader/ShadowMapTranslent.fsh");
    }
    mInitialised = true;
    return true;
}

ShaderProgram* RenderEngine::getShadowCasterProgram()
{
    return gShadowCasterProgram;
}

ShaderProgram* RenderEngine::getTranslucentShadowCasterProgram()
{
    return gTranslucentShadowCasterProgram;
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
        // Slot 0 exists from construction, so the first id is 1, and the last one made here is
        // 0xFFFFFF.
        id = uint32_t(mIds.size());
        mIds.emplace_back();
    }
    else
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Every object id is in use: a renderable gets none");
    }
    // The position is the list size before the push_back below. The caller has to make the id
    // readable through getId, because unregisterRenderable and compact look the slot up by it.
    if (id)
        mIds[id] = IdSlot{renderable, mRenderables.size()};
    mRenderables.push_back(renderable);
    return id;
}

void RenderEngine::unregisterRenderable(Renderable* renderable)
{
    const uint32_t id = renderable->getId();
    size_t position = mRenderables.size();
    // The pointer comparison keeps a stale id from releasing a slot that belongs to another
    // renderable.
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
    // Trailing holes go at once: with A, B, C registered, removing B leaves A, null, C and one
    // hole; removing C then pops two entries and leaves A with no hole.
    while (!mRenderables.empty() && !mRenderables.back())
    {
        mRenderables.pop_back();
        --mHoles;
    }
    // Waiting until more than half of the entries are holes spreads the linear cost over many
    // removals: 65 holes among 129 entries trigger it, among 130 they do not.
    if (mHoles > 64 && mHoles * 2 > mRenderables.size())
        compact();
}

// The reference is to the live list: a later registration may move its storage, and a later
// removal may put a null in it.
const std::vector<Renderable*>& RenderEngine::getRenderables()
{
    compact();
    return mRenderables;
}

Renderable* RenderEngine::findRenderableByIdColour(uint8_t red, uint8_t green, uint8_t blue) const
{
    // Bytes 1, 2, 3 give 0x010203, which is 66051. Black gives id 0, whose slot stays empty, and a
    // released slot is empty too, so both answer null.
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
        // Moving entries forward in place works because kept is at most the index being read, so
        // no unread entry is overwritten.
        mRenderables[kept++] = renderable;
    }
    mRenderables.resize(kept);
    mHoles = 0;
}
} // namespace engine3D
