#pragma once

#include "Engine3D/GLFunctions.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine3D
{
class RenderEngine;
class Renderable;
struct ShadowMap;
template <typename T> class RenderList;
} // namespace engine3D

namespace gltest
{
// The window's framebuffer as the engine finds it: RGBA8 colour and 24-bit
// depth of the given size, bound for drawing and reading while it lives.
class CallerFramebuffer
{
public:
    CallerFramebuffer(int width, int height);
    ~CallerFramebuffer();
    CallerFramebuffer(const CallerFramebuffer&) = delete;
    CallerFramebuffer& operator=(const CallerFramebuffer&) = delete;

    engine3D::GLuint name() const { return framebuffer; }
    bool complete() const;

private:
    engine3D::GLuint framebuffer = 0;
    engine3D::GLuint colour = 0;
    engine3D::GLuint depth = 0;
};

// Makes the test context current; without one the test is skipped (or fails
// in CI). Leaves the render driver as a fresh process finds it.
class GLFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Whether SetUp made the context current: a derived fixture's SetUp and
    // TearDown touch GL only then (a skipped or failed set-up has no GL).
    bool hasContext() const { return mHasContext; }

private:
    bool mHasContext = false;
};

// The same, with the render driver's capabilities detected from the test
// context as the engine's start-up does.
class DetectedGLFixture : public GLFixture
{
protected:
    void SetUp() override;
};

// A GL test that loads textures: the driver's extensions detected (for the
// packed forms) and the texture manager's cache empty.
class TextureFixture : public DetectedGLFixture
{
protected:
    void SetUp() override;
};

// The depth that the shadow pass of the list leaves in the cleared map
// (identity light matrix, depth test on), rows from the bottom; the caller's
// framebuffer is bound again afterwards.
std::vector<float> shadowPassDepth(engine3D::RenderEngine& engine, const engine3D::RenderList<engine3D::Renderable>& list,
                                   const engine3D::ShadowMap& map, engine3D::GLuint callerFramebuffer);
} // namespace gltest
