/*
 * Sets up an off-screen render target for as long as the object lives and reads its pixels back.
 * The constructor remembers the bound framebuffer, then builds and binds its own; mComplete
 * records whether that worked and decides whether readPixels reads at all. The destructor undoes
 * both steps.
 */
#include "Engine3D/CaptureFramebuffer.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

namespace engine3D
{
CaptureFramebuffer::CaptureFramebuffer(int32_t width, int32_t height) : mWidth(width), mHeight(height)
{
    const GLFunctions& f = gl();
    GLint previous = 0;
    // Asked before the size check, because the destructor binds this value again even when nothing
    // was created.
    f.getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    mPrevious = previous;
    // For a size such as 0 x 600 all GL names stay 0 and mComplete stays false, so bind does
    // nothing and the destructor deletes nothing.
    if (width <= 0 || height <= 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[CaptureFramebuffer] no picture of %d x %d pixels",
                       width, height);
        return;
    }
    f.genFramebuffers(1, &mFramebuffer);
    f.genRenderbuffers(1, &mColour);
    f.genRenderbuffers(1, &mDepthStencil);
    f.bindRenderbuffer(GL_RENDERBUFFER, mColour);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    f.bindRenderbuffer(GL_RENDERBUFFER, mDepthStencil);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    f.bindRenderbuffer(GL_RENDERBUFFER, 0);
    f.bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
    // Both attachment points name the packed buffer: this also works where
    // GL_DEPTH_STENCIL_ATTACHMENT is unknown.
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
    const GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER);
    mComplete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!mComplete)
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[CaptureFramebuffer] incomplete framebuffer (status 0x%x) for %d x %d pixels", status, width,
                       height);
}

CaptureFramebuffer::~CaptureFramebuffer()
{
    const GLFunctions& f = gl();
    // Bound before the deletion, since GL falls back to framebuffer 0 when the bound one is
    // deleted.
    f.bindFramebuffer(GL_FRAMEBUFFER, GLuint(mPrevious));
    if (mFramebuffer != 0)
        f.deleteFramebuffers(1, &mFramebuffer);
    if (mColour != 0)
        f.deleteRenderbuffers(1, &mColour);
    if (mDepthStencil != 0)
        f.deleteRenderbuffers(1, &mDepthStencil);
}

void CaptureFramebuffer::bind() const
{
    // Name 0 is the default framebuffer, so binding it would send drawing there.
    if (mFramebuffer != 0)
        gl().bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
}

bool CaptureFramebuffer::readPixels(std::vector<unsigned char>& pixels) const
{
    if (!mComplete)
    {
        pixels.clear();
        return false;
    }
    // Another pass may have changed the binding; this framebuffer stays bound afterwards.
    bind();
    if (!RenderDriver::readPixels(0, 0, mWidth, mHeight, pixels))
    {
        pixels.clear();
        return false;
    }
    return true;
}
} // namespace engine3D
