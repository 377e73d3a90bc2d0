#include "GLFixture.h"

#include "GLTestContext.h"
#include "TestData.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/Matrix4.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/TextureManager.h"

#include <GL/glew.h>

namespace gltest
{
CallerFramebuffer::CallerFramebuffer(int width, int height)
{
    const engine3D::GLFunctions& f = engine3D::gl();
    f.genFramebuffers(1, &framebuffer);
    f.genRenderbuffers(1, &colour);
    f.genRenderbuffers(1, &depth);
    f.bindRenderbuffer(GL_RENDERBUFFER, colour);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    f.bindRenderbuffer(GL_RENDERBUFFER, depth);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    f.bindRenderbuffer(GL_RENDERBUFFER, 0);
    f.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    f.viewport(0, 0, width, height);
}

CallerFramebuffer::~CallerFramebuffer()
{
    const engine3D::GLFunctions& f = engine3D::gl();
    f.bindFramebuffer(GL_FRAMEBUFFER, 0);
    f.deleteFramebuffers(1, &framebuffer);
    f.deleteRenderbuffers(1, &colour);
    f.deleteRenderbuffers(1, &depth);
}

bool CallerFramebuffer::complete() const
{
    return engine3D::gl().checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::vector<float> shadowPassDepth(engine3D::RenderEngine& engine, const engine3D::RenderList<engine3D::Renderable>& list,
                                   const engine3D::ShadowMap& map, engine3D::GLuint callerFramebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glViewport(0, 0, map.width, map.height);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    engine.drawRenderablesShadow(list, math::Matrix4::IDENTITY);
    std::vector<float> depth(size_t(map.width) * size_t(map.height), -1.0f);
    glReadPixels(0, 0, map.width, map.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindFramebuffer(GL_FRAMEBUFFER, callerFramebuffer);
    return depth;
}

namespace
{
// The context is shared by every test of the process: each one starts from
// the state a fresh context has, whatever the tests before it left.
void restoreContextDefaults()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_SCISSOR_TEST,
                              GL_STENCIL_TEST})
        glDisable(capability);
    glEnable(GL_DITHER);
    glEnable(GL_MULTISAMPLE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glLineWidth(1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
}
} // namespace

void GLFixture::SetUp()
{
    HD_REQUIRE_GL_CONTEXT(makeGLContextCurrent());
    mHasContext = true;
    restoreContextDefaults();
    engine3D::RenderDriver::reset();
    // Lighting variants built in an earlier test may come from other
    // lighting files than this test mounts.
    engine3D::ShaderProgramManager::getInstance().forgetLightingPrograms();
}

void GLFixture::TearDown()
{
    // A table or loader that the test installed must not outlive it.
    engine3D::RenderDriver::setGLLoader(nullptr);
    if (makeGLContextCurrent())
    {
        engine3D::RenderDriver::setGLFunctions(contextGL());
        // A test that stops half-way must not leave its errors to the next.
        for (int i = 0; i < 16 && engine3D::gl().getError() != GL_NO_ERROR; ++i)
        {
        }
        // Nor the program-binary cache file it named, which may be gone.
        engine3D::RenderDriver::detectExtensions();
        engine3D::ShaderProgram::loadProgramCache(std::string());
    }
    engine3D::RenderDriver::reset();
}

void DetectedGLFixture::SetUp()
{
    GLFixture::SetUp();
    if (hasContext())
        engine3D::RenderDriver::detectExtensions();
}

void TextureFixture::SetUp()
{
    DetectedGLFixture::SetUp();
    if (!hasContext())
        return;
    engine3D::TextureManager::getInstance()->clear();
}
} // namespace gltest
