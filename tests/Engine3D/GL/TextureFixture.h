#pragma once

#include "GLFixture.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/TextureManager.h"

#include <GL/glew.h>

namespace gltest
{
// The GL fixture for tests that load textures: the driver's capabilities
// detected and the texture cache empty. Derived set-ups go on only when
// ready() says so.
class TextureFixture : public GLFixture
{
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (!ready())
            return;
        engine3D::RenderDriver::detectExtensions();
        engine3D::TextureManager::getInstance()->clear();
    }

    // Leaves no program or texture bound and blending, depth test and
    // culling off, as GL starts, for the fixed-function drawing of later
    // tests in the same process.
    void TearDown() override
    {
        if (ready())
        {
            const engine3D::GLFunctions& f = engine3D::gl();
            f.useProgram(0);
            f.activeTexture(GL_TEXTURE0);
            f.bindTexture(GL_TEXTURE_2D, 0);
            f.disable(GL_BLEND);
            f.disable(GL_DEPTH_TEST);
            f.disable(GL_CULL_FACE);
            f.depthMask(GL_TRUE);
        }
        GLFixture::TearDown();
    }

    // The context is there and the set-up so far has not failed.
    bool ready() const { return !HasFatalFailure() && !IsSkipped(); }
};
} // namespace gltest
