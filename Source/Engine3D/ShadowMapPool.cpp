#include "Engine3D/ShadowMapPool.h"

#include "Engine3D/Light.h"

#include <algorithm>

namespace engine3D
{
namespace
{
void eraseFirst(std::vector<Light*>& lights, const Light* light)
{
    const auto found = std::find(lights.begin(), lights.end(), light);
    if (found != lights.end())
        lights.erase(found);
}
} // namespace

ShadowMapPool& ShadowMapPool::instance()
{
    // Never destroyed: lights may outlive static destruction.
    static ShadowMapPool* pool = new ShadowMapPool();
    return *pool;
}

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
    std::stable_sort(mShadowMaps.begin(), mShadowMaps.end(), [](const ShadowMap& a, const ShadowMap& b) {
        return int64_t(a.width) * a.height > int64_t(b.width) * b.height;
    });
}

void ShadowMapPool::setMaxShadowMaps(int32_t n)
{
    mMaxShadowMaps = n < kShadowMapLimit + 1 ? n : kShadowMapLimit;
}

void ShadowMapPool::setShadowMapCount(uint32_t n)
{
    // More maps in use than were made would send the light manager past the
    // end of the records.
    const int32_t count = int32_t(std::min<uint32_t>(n, uint32_t(std::max(mMaxShadowMaps, 0))));
    if (count == mShadowMapCount)
        return;
    const size_t size = size_t(count);
    mShadowTextures.resize(size, 0u);
    mShadowMatrices.resize(size, math::Matrix4::ZERO);
    mShadowLightTypes.resize(size, 0);
    mShadowLightVectors.resize(size, math::Vector3<float>(0.0f, 0.0f, 0.0f));
    mShadowIntensities.resize(size, 0.0f);
    mShadowBaseBiases.resize(size, 0.0f);
    mShadowMapCount = count;
}

size_t ShadowMapPool::memoryUsage() const
{
    size_t bytes = 0;
    for (const ShadowMap& record : mShadowMaps)
        bytes += size_t(record.width) * size_t(record.height) * 4u;
    return bytes;
}
} // namespace engine3D
