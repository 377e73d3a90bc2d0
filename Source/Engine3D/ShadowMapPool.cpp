/*
 * Keeps the registered lights and the shadow map records, and makes and deletes the GL objects
 * behind those records. The maximum has to be set before createShadowMaps, since it starts at 0
 * and limits the count. Lights hold pointers straight into the record vector, so records must be
 * added before any is lent, and clear takes the pointers back before it empties the vector. The
 * six per-map arrays share one length, the count in use, which setShadowMapCount alone changes.
 */
#include "Engine3D/ShadowMapPool.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>

namespace engine3D
{
namespace
{
// Removes one entry and keeps the order of the rest; a light not in the list changes nothing.
void eraseFirst(std::vector<Light*>& lights, const Light* light)
{
    const auto found = std::find(lights.begin(), lights.end(), light);
    if (found != lights.end())
        lights.erase(found);
}

// Without a render engine shadows count as off.
bool shadowsOn()
{
    const RenderEngine* engine = RenderEngine::instance();
    return engine && (uint32_t(engine->getRenderFlags()) & kRenderOptionShadows) != 0;
}

void deleteGLObjects(const ShadowMap& map)
{
    const GLFunctions& f = gl();
    f.deleteFramebuffers(1, &map.framebuffer);
    f.deleteTextures(1, &map.depthTexture);
    // Only OpenGL 1 maps have a colour renderbuffer; for the others the name stayed 0.
    if (map.colorRenderbuffer != 0)
        f.deleteRenderbuffers(1, &map.colorRenderbuffer);
}
} // namespace

ShadowMapPool& ShadowMapPool::instance()
{
    // Never destroyed: lights may outlive static destruction.
    static ShadowMapPool* pool = new ShadowMapPool();
    return *pool;
}

// Does not look for duplicates: a light added twice needs two removals.
void ShadowMapPool::addLight(Light* light)
{
    mLights.push_back(light);
}

void ShadowMapPool::removeLight(Light* light)
{
    eraseFirst(mLights, light);
}

bool ShadowMapPool::hasLight(const Light* light) const
{
    return std::find(mLights.begin(), mLights.end(), light) != mLights.end();
}

void ShadowMapPool::addShadowLight(Light* light)
{
    mShadowLights.push_back(light);
}

// The light must not be null. Every record is searched, not just the first match, so none goes on
// naming the light.
void ShadowMapPool::removeShadowLight(Light* light)
{
    light->setShadowMap(nullptr);
    for (ShadowMap& record : mShadowMaps)
    {
        if (record.light == light)
            record.light = nullptr;
    }
    eraseFirst(mShadowLights, light);
}

void ShadowMapPool::addShadowMap(const ShadowMap& record)
{
    mShadowMaps.push_back(record);
    // Sorting moves records, so a pointer to one may afterwards show another map. Equal areas keep
    // the order in which they were added.
    std::stable_sort(mShadowMaps.begin(), mShadowMaps.end(), [](const ShadowMap& a, const ShadowMap& b) {
        // The product is taken in 64 bits: 65536 x 32768 is 2^31, one more than an int32_t can
        // hold.
        return int64_t(a.width) * a.height > int64_t(b.width) * b.height;
    });
}

bool ShadowMapPool::createShadowMap(int32_t width, int32_t height)
{
    if (!shadowsOn())
        return false;
    const GLFunctions& f = gl();
    // Both bindings are remembered so that the caller's render target is bound again after set-up.
    GLint framebufferBefore = 0;
    GLint renderbufferBefore = 0;
    f.getIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBefore);
    f.getIntegerv(GL_RENDERBUFFER_BINDING, &renderbufferBefore);

    ShadowMap map;
    map.width = width;
    map.height = height;
    // An OpenGL 1 framebuffer needs a colour buffer to be complete.
    const bool openGL1 = !RenderDriver::hasExtension(RenderDriver::eOpenGL2);
    if (openGL1)
    {
        f.genRenderbuffers(1, &map.colorRenderbuffer);
        f.bindRenderbuffer(GL_RENDERBUFFER, map.colorRenderbuffer);
        f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    }
    f.genTextures(1, &map.depthTexture);
    // The parameter calls and the storage call below are given no texture name, so the new texture
    // has to be bound first.
    f.bindTexture(GL_TEXTURE_2D, map.depthTexture);
    f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture has a single level, and GL's default minifying filter would need mipmaps for it
    // to be complete.
    f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLenum depthFormat = 0;
    GLenum depthType = 0;
    // The driver reports a failure itself.
    const bool allocated = RenderDriver::detectAndAttachShadowMapDepthTexture(width, height, depthFormat, depthType);

    f.genFramebuffers(1, &map.framebuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.depthTexture, 0);
    if (openGL1)
    {
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, map.colorRenderbuffer);
    }
    else
    {
        // With no colour attachment, reading and drawing colour are switched off, since desktop GL
        // may otherwise report the framebuffer as incomplete.
        const GLenum none = GL_NONE;
        f.readBuffer(GL_NONE);
        f.drawBuffers(1, &none);
    }
    // Asked while the new framebuffer is still bound; after the next line the answer would be
    // about the caller's.
    const GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER);
    f.bindFramebuffer(GL_FRAMEBUFFER, GLuint(framebufferBefore));
    f.bindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbufferBefore));

    // A light lent a map without depth storage would draw its shadow pass
    // into nothing and sample garbage.
    if (!allocated || status != GL_FRAMEBUFFER_COMPLETE)
    {
        // A failed allocation has already been reported, so only an incomplete framebuffer is
        // logged here.
        if (allocated)
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "[ShadowMapPool::createShadowMap] framebuffer of the %d x %d shadow map is incomplete "
                           "(status 0x%04X): map dropped",
                           width, height, status);
        // No record was added yet, so this is the last place that knows the GL names.
        deleteGLObjects(map);
        return false;
    }
    addShadowMap(map);
    return true;
}

void ShadowMapPool::createShadowMaps()
{
    if (!shadowsOn())
    {
        setShadowMapCount(0);
        return;
    }
    // A negative maximum counts as 0.
    setShadowMapCount(uint32_t(std::max(mMaxShadowMaps, 0)));
    const int32_t largest = RenderDriver::getMaxTextureSize();
    for (int32_t i = 0; i < mShadowMapCount; ++i)
    {
        // With a driver limit of 8192 the sides are 4096, 1024, 1024 and so on; with 2048 the
        // first becomes 2048 and the others stay at 1024.
        const int32_t side = std::min(largest, i == 0 ? 4096 : 1024);
        // A failure does not stop the loop. The count is cut afterwards to the records present:
        // from an empty pool, four wanted and one failed leaves 3.
        createShadowMap(side, side);
    }
    // The light manager indexes the maps by the count: never more in use
    // than were made.
    if (size_t(mShadowMapCount) > mShadowMaps.size())
        setShadowMapCount(uint32_t(mShadowMaps.size()));
}

void ShadowMapPool::clear()
{
    // Lights let go of their maps while the records still exist; after the clear below their
    // pointers would dangle.
    for (const ShadowMap& map : mShadowMaps)
    {
        if (map.light)
            map.light->setShadowMap(nullptr);
        deleteGLObjects(map);
    }
    // A light may hold a map whose record does not name it.
    for (Light* light : mLights)
    {
        const ShadowMap* held = light->getShadowMap();
        // Compares addresses only. A light without a map matches no record and is left alone.
        if (std::any_of(mShadowMaps.begin(), mShadowMaps.end(), [held](const ShadowMap& map) { return &map == held; }))
            light->setShadowMap(nullptr);
    }
    // The list of all lights is kept, as the lights themselves remain registered.
    mShadowMaps.clear();
    mShadowLights.clear();
    setShadowMapCount(0);
}

void ShadowMapPool::setMaxShadowMaps(int32_t n)
{
    // 9 becomes 8, while a negative value is stored as it is and treated as 0 where it is used.
    // The current count does not change.
    mMaxShadowMaps = n < kShadowMapLimit + 1 ? n : kShadowMapLimit;
}

void ShadowMapPool::setShadowMapCount(uint32_t n)
{
    // More maps in use than were made would send the light manager past the
    // end of the records.
    const int32_t count = int32_t(std::min<uint32_t>(n, uint32_t(std::max(mMaxShadowMaps, 0))));
    // An unchanged count leaves the array contents as they are.
    if (count == mShadowMapCount)
        return;
    const size_t size = size_t(count);
    // All six arrays are resized together so that one index fits each. Entries below the new size
    // keep their values.
    mShadowTextures.resize(size, 0u);
    mShadowMatrices.resize(size, math::Matrix4::ZERO);
    mShadowLightTypes.resize(size, 0);
    mShadowLightVectors.resize(size, math::Vector3<float>(0.0f, 0.0f, 0.0f));
    mShadowIntensities.resize(size, 0.0f);
    mShadowBaseBiases.resize(size, 0.0f);
    mShadowMapCount = count;
}

// A 4096 map and a 1024 map give 67108864 + 4194304 = 71303168 bytes. Four bytes per texel are
// assumed whatever depth format was chosen, and colour renderbuffers are left out.
size_t ShadowMapPool::memoryUsage() const
{
    size_t bytes = 0;
    for (const ShadowMap& record : mShadowMaps)
        bytes += size_t(record.width) * size_t(record.height) * 4u;
    return bytes;
}
} // namespace engine3D
