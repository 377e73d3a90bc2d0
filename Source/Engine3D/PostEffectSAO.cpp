/*
 * Runs ambient occlusion as four passes chosen by the pass index: occlusion from depth, two blurs
 * along one axis each, and the composition over the picture. applyPrepass acquires the three
 * programs and looks up their uniforms, so it must run before apply, which does nothing until the
 * camera and all three programs are there. Passes 1 to 3 read as their intermediate texture what
 * the pass before them wrote.
 */
#include "Engine3D/PostEffectSAO.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Math/Matrix4.h"

#include <cfloat>
#include <cmath>

namespace engine3D
{
namespace
{
// Must match the cases in apply; the last index is the one that writes the next picture.
constexpr int32_t kPassCount = 4;

ShaderProgram* acquireSAO(const char* fragment)
{
    return ShaderProgramManager::getInstance().acquireFromPaths("Shader/SAO/SAO.vsh", fragment);
}

// P x (x, y, z, 1) divided by its w; a w of exactly 0 gives FLT_MAX everywhere.
void project(const math::Matrix4& p, float x, float y, float z, float out[3])
{
    float v[4];
    for (int row = 0; row < 4; ++row)
        v[row] = p[size_t(row)] * x + p[size_t(4 + row)] * y + p[size_t(8 + row)] * z + p[size_t(12 + row)];
    for (int i = 0; i < 3; ++i)
        out[i] = v[3] == 0.0f ? FLT_MAX : v[i] / v[3];
}
} // namespace

PostEffectSAO::~PostEffectSAO()
{
    release(mAOProgram);
    release(mBlurProgram);
    release(mComposerProgram);
}

// Each program is tested on its own, so one that failed to load is tried again without touching
// the others. Locations belong to a program and are looked up along with it.
void PostEffectSAO::applyPrepass(int32_t)
{
    if (!mAOProgram)
    {
        mAOProgram = acquireSAO("Shader/SAO/SAO_AO.pix");
        mDepthBuffer = lookUp(mAOProgram, "CS_Z_buffer");
        mProjInfo = lookUp(mAOProgram, "projInfo");
        mClipInfo = lookUp(mAOProgram, "clipInfo");
        mProjScale = lookUp(mAOProgram, "projScale");
    }
    if (!mBlurProgram)
    {
        mBlurProgram = acquireSAO("Shader/SAO/SAO_blur.pix");
        mSource = lookUp(mBlurProgram, "source");
        mAxis = lookUp(mBlurProgram, "axis");
    }
    if (!mComposerProgram)
    {
        mComposerProgram = acquireSAO("Shader/SAO/SAO_composer.pix");
        mDiffuseBuffer = lookUp(mComposerProgram, "diffuse_buffer");
        mAOBuffer = lookUp(mComposerProgram, "AO_buffer");
    }
}

// Dereferences mCamera and mAOProgram without a test; apply has checked both.
void PostEffectSAO::applyOcclusion(uint32_t depth)
{
    const GLFunctions& f = gl();
    mAOProgram->bind();
    bindTexture(0, depth, mDepthBuffer);

    Frustum frustum(mCamera->getFrustum());
    frustum.setViewMatrix(mCamera->getViewMatrix());
    const double n = -double(frustum.nearPlane.get());
    const float farDistance = frustum.farPlane.get();
    frustum.updateProjection();
    const math::Matrix4& p = frustum.projectionMatrix;

    // Scale and offset from pixels to view rays. In a symmetric projection p[2] and p[6] are 0, so
    // width 800 and p[0] = 1 give -0.0025 and 1: pixel 0 maps to 1 and pixel 800 to -1.
    const float projInfo[4] = {-2.0f / (float(mWidth) * p[0]), -2.0f / (float(mHeight) * -p[5]),
                               (1.0f - p[2]) / p[0], (1.0f - p[6]) / -p[5]};
    if (mProjInfo != ShaderProgram::kNoLocation)
        f.uniform4fv(mProjInfo, 1, projInfo);

    // A far distance of 0 (or an infinite one) is the infinite far plane.
    float clipInfo[3] = {float(n), -1.0f, 1.0f};
    // Near 0.1 and far 100 give (10, 99.9, -100). The infinite values above are this triple
    // divided by far as far grows without bound: (n, n / far - 1, 1) tends to (n, -1, 1).
    if (farDistance != 0.0f && std::isfinite(farDistance))
    {
        const double far = -double(farDistance);
        clipInfo[0] = float(n * far);
        clipInfo[1] = float(n - far);
        clipInfo[2] = float(far);
    }
    if (mClipInfo != ShaderProgram::kNoLocation)
        f.uniform3fv(mClipInfo, 1, clipInfo);

    // Pixels per metre at one metre's distance.
    float a[3];
    float b[3];
    // Projects two points one unit apart in height, both one unit in front of the eye. In a
    // symmetric perspective only y differs, by p[5]: 1.5 at a height of 600 gives 900.
    project(p, 0.0f, 1.0f, -1.0f, a);
    project(p, 0.0f, 0.0f, -1.0f, b);
    const float squares = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    if (mProjScale != ShaderProgram::kNoLocation)
        f.uniform1f(mProjScale, float(std::sqrt(double(squares)) * double(mHeight)));
}

void PostEffectSAO::apply(uint32_t colour, uint32_t depth, uint32_t, uint32_t intermediate, int32_t pass, int32_t)
{
    if (!mCamera || !mAOProgram || !mBlurProgram || !mComposerProgram)
        return;
    switch (pass)
    {
    case 0:
        applyOcclusion(depth);
        break;
    case 1:
    case 2:
    {
        mBlurProgram->bind();
        bindTexture(0, intermediate, mSource);
        // Pass 1 blurs along (1, 0) and pass 2 along (0, 1), so together they cover both
        // directions.
        const int32_t axis[2] = {pass == 1 ? 1 : 0, pass == 1 ? 0 : 1};
        if (mAxis != ShaderProgram::kNoLocation)
            gl().uniform2iv(mAxis, 1, axis);
        break;
    }
    case 3:
        mComposerProgram->bind();
        bindTexture(0, colour, mDiffuseBuffer);
        bindTexture(1, intermediate, mAOBuffer);
        break;
    default:
        break;
    }
}

int32_t PostEffectSAO::getRequiredBuffers() const
{
    return 4;
}

int32_t PostEffectSAO::getPassCount() const
{
    return kPassCount;
}

// True for passes 0 to 2; the composition writes the next picture.
bool PostEffectSAO::needsIntermediateTarget(int32_t pass) const
{
    return pass != kPassCount - 1;
}

std::string PostEffectSAO::getName() const
{
    return "SAO";
}
} // namespace engine3D
