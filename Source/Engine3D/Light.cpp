#include "Engine3D/Light.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/Transform3.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace engine3D
{
namespace
{
// Orthographic; height, aspect, near and far are replaced whenever the
// shadow camera is fitted.
Frustum directionalShadowFrustum()
{
    return Frustum(2.5132742f, 0.0f, 1.0f, 0.0f, 30.0f);
}

// Perspective, 130 degrees.
Frustum perspectiveShadowFrustum()
{
    return Frustum(2.268928f, 1.0f, 1.0f, 50.0f);
}

// Asks each caster to drop the light; the direct removal after it only
// guarantees progress should a caster not list the light.
void releaseCasters(Light* light, RenderList<Renderable>& casters)
{
    while (!casters.empty())
    {
        Renderable* caster = casters[0];
        caster->removeShadowLight(light);
        casters.remove(caster);
    }
}
} // namespace

Light::Light() : mShadowFrustum(directionalShadowFrustum())
{
    mCasterBatchStorages.keepSpareItems = true;
    mCasterBatchRenderables.keepSpareItems = true;
    ShadowMapPool::instance().addLight(this);
}

Light::~Light()
{
    ShadowMapPool& pool = ShadowMapPool::instance();
    pool.removeLight(this);
    // Also without shadow casting: a record lent to the light must not keep it.
    pool.removeShadowLight(this);
    // Whether or not it casts shadows, no renderable may keep the light once
    // it is gone.
    releaseCasters(this, mBatchableCasters);
    releaseCasters(this, mNonBatchableCasters);
    mCasterBatchRenderables.deleteEverySlot();
    mCasterBatchStorages.deleteEverySlot();
}

void Light::setType(int32_t type)
{
    if (type == mType)
        return;
    mType = ELightType(type);
    if (type == eLightTypeDirectional)
        mShadowFrustum.assign(directionalShadowFrustum());
    else if (type == eLightTypePoint || type == eLightTypeSpot)
        mShadowFrustum.assign(perspectiveShadowFrustum());
}

void Light::setCastShadows(bool castShadows)
{
    if (castShadows == mCastShadows)
        return;
    if (!castShadows)
    {
        ShadowMapPool::instance().removeShadowLight(this);
        mCastShadows = false;
        return;
    }
    mCastShadows = true;
    ShadowMapPool::instance().addShadowLight(this);
}

void Light::setActive(bool active)
{
    mActive = active;
}

void Light::setShadowIntensity(float intensity)
{
    mShadowIntensity = intensity > 0.0f ? std::min(intensity, 1.0f) : 0.0f;
}

void Light::setShadowMap(ShadowMap* shadowMap)
{
    mShadowMap = shadowMap;
}

const math::Matrix4& Light::getViewMatrix()
{
    transformDirty.get();
    return mViewMatrix;
}

uint32_t Light::transformDirtyBinding()
{
    const math::Transform3& world = worldTransform.get();
    mViewMatrix = math::Transform3::viewMatrix(world.rotation, world.position + mOffset);
    mShadowFrustum.setViewMatrix(mViewMatrix);
    return transformDirty.isNeverEvaluated() ? 0u : transformDirty.cachedValue() + 1u;
}

void Light::updateShadowFrustum()
{
    transformDirty.get();
    if (mLitBox.isEmpty())
    {
        mShadowFrustum.setOrthoWidth(0.0f);
        mShadowFrustum.setNearPlane(0.0f);
        mShadowFrustum.setFarPlane(0.0f);
        return;
    }
    const math::Vector3<float> margin(0.2f, 0.2f, 0.2f);
    math::AABB3 box(mLitBox.minimum - margin, mLitBox.maximum + margin);
    box.transformByMatrix(mViewMatrix);

    // Centre the box on the shadow camera's axis, in light-view space.
    const math::Vector3<float> centre = box.center();
    const math::Transform3 shift(math::Vector3<float>(-centre.x, -centre.y, 0.0f), math::Quaternion::IDENTITY,
                                 math::Vector3<float>(1.0f, 1.0f, 1.0f));
    mShadowFrustum.setViewMatrix(shift.toMatrix() * mViewMatrix);

    const float width = std::fabs(box.maximum.x - box.minimum.x);
    const float height = std::fabs(box.maximum.y - box.minimum.y);
    mShadowFrustum.setAspectRatio(width / height);
    mShadowFrustum.setOrthoWidth(width);

    const float a = std::fabs(box.minimum.z);
    const float b = std::fabs(box.maximum.z);
    mShadowFrustum.setNearPlane(b > a ? a : b);
    mShadowFrustum.setFarPlane(b > a ? b : a);
}

void Light::beginShadowMapRendering()
{
    if (!mShadowMap)
        return;
    transformDirty.get();
    // Fitting below starts again from the light's own view.
    mShadowFrustum.setViewMatrix(mViewMatrix);
    const GLFunctions& f = gl();
    f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, mShadowMap->framebuffer);
    RenderDriver::setClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    f.clearDepth(1.0);
    f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f.viewport(0, 0, mShadowMap->width, mShadowMap->height);
    if (mType == eLightTypeDirectional)
        updateShadowFrustum();
}

void Light::bindShadowFramebuffer(uint32_t framebuffer)
{
    const GLenum unused[2] = {GL_COLOR_ATTACHMENT0, GL_STENCIL_ATTACHMENT};
    RenderDriver::invalidateFramebuffer(GL_DRAW_FRAMEBUFFER, 2, unused);
    gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}
} // namespace engine3D
