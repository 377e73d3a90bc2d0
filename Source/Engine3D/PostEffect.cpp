/*
 * Supplies the defaults a post effect starts from (one pass, no prepass, no intermediate target,
 * enabled when supported) and the helpers derived effects use to find uniforms, bind textures and
 * give programs back.
 */
#include "Engine3D/PostEffect.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"

#include <GL/glew.h>

namespace engine3D
{
void PostEffect::setViewportSize(int32_t width, int32_t height, int32_t sampleCount)
{
    mWidth = width;
    mHeight = height;
    mSampleCount = sampleCount;
}

bool PostEffect::isEnabled() const
{
    return isSupported();
}

int32_t PostEffect::getPassCount() const
{
    return 1;
}

bool PostEffect::hasPrepass() const
{
    return false;
}

bool PostEffect::needsIntermediateTarget(int32_t) const
{
    return false;
}

bool PostEffect::isSupported() const
{
    return RenderDriver::hasExtension(RenderDriver::eDepthTexture);
}

// Maps GL's -1 to kNoLocation, so callers test for a single value; a null program or a GL name of
// 0 never reaches GL.
int32_t PostEffect::lookUp(const ShaderProgram* program, const char* name)
{
    if (!program || program->getGLName() == 0)
        return ShaderProgram::kNoLocation;
    const int32_t location = gl().getUniformLocation(program->getGLName(), name);
    return location == -1 ? ShaderProgram::kNoLocation : location;
}

// The effect's program must already be bound, because uniform1i writes to the current one. The
// given unit stays active afterwards.
void PostEffect::bindTexture(int32_t unit, uint32_t texture, int32_t samplerLocation)
{
    const GLFunctions& f = gl();
    f.activeTexture(GLenum(GL_TEXTURE0 + unit));
    f.bindTexture(GL_TEXTURE_2D, texture);
    if (samplerLocation != ShaderProgram::kNoLocation)
        f.uniform1i(samplerLocation, unit);
}

// Nulls the caller's own pointer, so a second release does nothing.
void PostEffect::release(ShaderProgram*& program)
{
    if (program)
        ShaderProgramManager::getInstance().release(*program);
    program = nullptr;
}
} // namespace engine3D
