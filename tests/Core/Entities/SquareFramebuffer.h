/*
 * Gives a test an off-screen colour target with one renderbuffer as its storage and no depth or
 * stencil attachment. The object owns both GL names, so copying is deleted: a second owner would
 * delete them twice.
 */
#pragma once

#include "Engine3D/GLFunctions.h"

#include <QOpenGLFunctions>

namespace entitygltest
{
// An RGBA8 framebuffer of `size` pixels square, bound (with its viewport)
// while it lives. A GL context must be current.
class SquareFramebuffer
{
public:
    explicit SquareFramebuffer(int size)
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        f.genFramebuffers(1, &mFramebuffer);
        f.genRenderbuffers(1, &mColour);
        f.bindRenderbuffer(GL_RENDERBUFFER, mColour);
        f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        f.bindRenderbuffer(GL_RENDERBUFFER, 0);
        f.bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
        f.viewport(0, 0, size, size);
    }
    ~SquareFramebuffer()
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        // Framebuffer 0 is bound before the deletion, whatever was bound before the constructor
        // ran. The destructor makes GL calls too, so the context must still be current here.
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        f.deleteFramebuffers(1, &mFramebuffer);
        f.deleteRenderbuffers(1, &mColour);
    }
    SquareFramebuffer(const SquareFramebuffer&) = delete;
    SquareFramebuffer& operator=(const SquareFramebuffer&) = delete;

private:
    engine3D::GLuint mFramebuffer = 0;
    engine3D::GLuint mColour = 0;
};
} // namespace entitygltest
