#pragma once

#include "GLTestContext.h"
#include "PlatformTestSupport.h"
#include "SquareFramebuffer.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Math/Matrix4.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include <QOpenGLFunctions>

#include <memory>
#include <string>
#include <vector>

namespace entitygltest
{
// The engine on the GL tests' context with the program's resource package
// (its shaders and skin images, visible to file look-ups) and a square off-screen framebuffer bound.
// Made once the context is current and the engine's GL table installed (see
// useTestContext).
class ProgramShadersGL
{
public:
    explicit ProgramShadersGL(int size)
        : mSize(size), mRoot(mPackages.mount(HD_PROGRAM_PACKAGE, false)),
          mLocator(mRoot, "/nonexistent/user", "/nonexistent/backup"), mFramebuffer(size)
    {
    }

    bool mounted() const { return !mRoot.empty(); }

    // Clears to the colour, draws the renderables unlit under the matrix and
    // reads the pixels back (rows from the bottom, RGBA).
    std::vector<unsigned char> draw(const std::vector<engine3D::Renderable*>& renderables,
                                    const math::Matrix4& viewProjection, float r, float g, float b)
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        f.clearColor(r, g, b, 1.0f);
        f.clear(GL_COLOR_BUFFER_BIT);
        f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        engine3D::RenderList<engine3D::Renderable> list;
        for (engine3D::Renderable* renderable : renderables)
            list.push(renderable);
        mEngine.drawRenderablesUnlit(list, viewProjection);
        std::vector<unsigned char> picture;
        engine3D::RenderDriver::readPixels(0, 0, mSize, mSize, picture);
        list.release();
        return picture;
    }

    // Makes the GL tests' context current and hands it to the engine; false
    // without a display.
    static bool useTestContext()
    {
        if (!gltest::makeGLContextCurrent())
            return false;
        engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
        engine3D::RenderDriver::reset();
        engine3D::RenderDriver::detectExtensions();
        return true;
    }

private:
    int mSize;
    // The platform object comes after the application and the skin of the
    // test, which would otherwise look for an installed package.
    testsupport::TemporaryFolder mFolder;
    testsupport::ScopedEnvironment mTemporary{"TMPDIR", mFolder.path()};
    testsupport::TestPlatform mPlatform;
    platform::PackageManager mPackages;
    // Lets file look-ups (the skin's) see into the package.
    qml::ResourcesEngineHandler mHandler;
    std::string mRoot;
    platform::ResourceLocator mLocator;
    engine3D::RenderEngine mEngine;
    SquareFramebuffer mFramebuffer;
};

// A view of `across` world units around the origin onto the square
// framebuffer, depth squeezed into the clip range.
inline math::Matrix4 squareView(float across)
{
    math::Matrix4 view = math::Matrix4::IDENTITY;
    view.at(0, 0) = 2.0f / across;
    view.at(1, 1) = 2.0f / across;
    view.at(2, 2) = 0.01f;
    return view;
}
} // namespace entitygltest
