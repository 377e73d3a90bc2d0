/*
 * Feeds the light-scattering program the picture, its depth and the sun's place on the screen,
 * computed anew in each apply from the light's rotation and the camera's view. The program and its
 * uniform locations are fetched once in the constructor. Camera and light are set from outside;
 * without either, the effect reports itself disabled and apply does nothing.
 */
#include "Engine3D/PostEffectLightScattering.h"

#include "Engine3D/Camera.h"
#include "Engine3D/EShaderUniform.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Math/Matrix4.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"

#include <algorithm>

namespace engine3D
{
namespace
{

void send1f(int32_t location, float value)
{
    if (location != ShaderProgram::kNoLocation)
        gl().uniform1f(location, value);
}
} // namespace

// If no program comes back, lookUp yields kNoLocation for each uniform and apply returns early.
PostEffectLightScattering::PostEffectLightScattering()
{
    mProgram = ShaderProgramManager::getInstance().acquireFromPaths("Shader/LightScattering.vsh",
                                                                    "Shader/LightScattering.fsh");
    mExposure = lookUp(mProgram, "exposure");
    mDecay = lookUp(mProgram, "decay");
    mDensity = lookUp(mProgram, "density");
    mWeight = lookUp(mProgram, "weight");
    mLightScreenPos = lookUp(mProgram, "lightScreenPos");
    mLightColor = lookUp(mProgram, "lightColor");
    mRatio = lookUp(mProgram, "ratio");
}

PostEffectLightScattering::~PostEffectLightScattering()
{
    release(mProgram);
}

void PostEffectLightScattering::applyPrepass(int32_t)
{
}

void PostEffectLightScattering::apply(uint32_t colour, uint32_t depth, uint32_t, uint32_t, int32_t, int32_t)
{
    if (!mProgram || !mCamera || !mLight)
        return;
    const GLFunctions& f = gl();
    mProgram->bind();
    bindTexture(0, colour, mProgram->getUniformLocation(eShaderUniformTexture0));
    bindTexture(1, depth, mProgram->getUniformLocation(eShaderUniformTexture1));
    send1f(mExposure, 0.0034f);
    send1f(mDecay, 1.0f);
    send1f(mDensity, 0.84f);
    send1f(mWeight, 5.65f);

    // Towards the sun: the light shines along its local -z.
    const math::Vector3<float> toSun =
        -mLight->worldTransform.get().rotation.rotate(math::Vector3<float>(0.0f, 0.0f, -1.0f));

    // The sun is far away: its screen place depends on the view's rotation only.
    Frustum frustum(mCamera->getFrustum());
    // Works on a copy, so the camera's own frustum is left as it was.
    frustum.setViewMatrix(mCamera->getViewMatrix());
    math::Matrix4 rotation = frustum.viewMatrix;
    // Elements 12 to 14 hold the translation of a column-major matrix; clearing them keeps the sun
    // in place however far the camera moves.
    rotation[12] = 0.0f;
    rotation[13] = 0.0f;
    rotation[14] = 0.0f;
    rotation[15] = 1.0f;
    // Must run before projectionMatrix is read in the next statement.
    frustum.updateProjection();
    const math::Matrix4 toClip = frustum.projectionMatrix * rotation;
    const math::Vector3<float> far = toSun * 10.0f;
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = toClip[size_t(row)] * far.x + toClip[size_t(4 + row)] * far.y + toClip[size_t(8 + row)] * far.z +
                    toClip[size_t(12 + row)];
    // Maps -1..1 after the divide to 0..1 across the screen: clip x 5 with w 10 gives (0.5 + 1) *
    // 0.5 = 0.75. The distance factor 10 cancels here under a perspective projection.
    const float screen[2] = {(clip[0] / clip[3] + 1.0f) * 0.5f, (clip[1] / clip[3] + 1.0f) * 0.5f};
    if (mLightScreenPos != ShaderProgram::kNoLocation)
        f.uniform2fv(mLightScreenPos, 1, screen);

    const float intensity = mLight->getShadowIntensity();
    const float lightColour[3] = {intensity, intensity, intensity};
    if (mLightColor != ShaderProgram::kNoLocation)
        f.uniform3fv(mLightColor, 1, lightColour);

    // 1 looking straight at the sun, 0 from 60 degrees away (and behind).
    const math::Vector3<float> view = mCamera->getDirection();
    const float facing = view.x * toSun.x + view.y * toSun.y + view.z * toSun.z;
    // With unit vectors, a facing of 0.75 gives 0.5; at 0.5 and below the clamp gives 0.
    send1f(mRatio, (std::max(facing, 0.5f) - 0.5f) * 2.0f);
}

int32_t PostEffectLightScattering::getRequiredBuffers() const
{
    return 8;
}

// Checks the same pointers that apply needs, plus depth-texture support.
bool PostEffectLightScattering::isEnabled() const
{
    return mCamera && isSupported() && mLight;
}

std::string PostEffectLightScattering::getName() const
{
    return "LightScattering";
}
} // namespace engine3D
