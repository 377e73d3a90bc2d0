/*
 * Binds the cel-shading program with the picture on unit 0 and the object ids on unit 1. The
 * program is acquired in applyPrepass, so that must run before apply has any effect.
 */
#include "Engine3D/PostEffectCELShading.h"

#include "Engine3D/EShaderUniform.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"

namespace engine3D
{
namespace
{
// Indices into a program's location table.
constexpr int32_t kCustom0 = 11;
constexpr int32_t kCustom1 = 12;
} // namespace

PostEffectCELShading::~PostEffectCELShading()
{
    release(mProgram);
}

// While the pointer is null, each prepass tries to acquire again; once set, it is kept until
// destruction.
void PostEffectCELShading::applyPrepass(int32_t)
{
    if (!mProgram)
        mProgram = ShaderProgramManager::getInstance().acquireFromPaths(
            "Shader/CELShadingPostEffectByObjectColor.vsh", "Shader/CELShadingPostEffectByObjectColor.fsh");
}

void PostEffectCELShading::apply(uint32_t colour, uint32_t, uint32_t objectId, uint32_t, int32_t, int32_t)
{
    if (!mProgram)
        return;
    const GLFunctions& f = gl();
    mProgram->bind();
    // Outline width in pixels, and the picture's size in pixels.
    const float width[2] = {2.0f, 2.0f};
    // Comes from setViewportSize, so the size must be given before the pass is applied.
    const float size[2] = {float(mWidth), float(mHeight)};
    // Uniform calls act on the current program, hence bind above; a uniform the program lacks is
    // skipped.
    if (mProgram->getUniformLocation(kCustom0) != ShaderProgram::kNoLocation)
        f.uniform2fv(mProgram->getUniformLocation(kCustom0), 1, width);
    if (mProgram->getUniformLocation(kCustom1) != ShaderProgram::kNoLocation)
        f.uniform2fv(mProgram->getUniformLocation(kCustom1), 1, size);
    bindTexture(0, colour, mProgram->getUniformLocation(eShaderUniformTexture0));
    bindTexture(1, objectId, mProgram->getUniformLocation(eShaderUniformTexture1));
}

int32_t PostEffectCELShading::getRequiredBuffers() const
{
    return 2;
}

// Asks the scene for the object-id picture that apply reads.
bool PostEffectCELShading::hasPrepass() const
{
    return true;
}

std::string PostEffectCELShading::getName() const
{
    return "CELShading";
}
} // namespace engine3D
