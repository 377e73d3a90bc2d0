// A wall with a window drawn on the software renderer with the program's
// lit shaders: the window shows the background, the wall around it does not.

#include "GLTestContext.h"
#include "ProgramFilesLocator.h"
#include "SquareFramebuffer.h"
#include "TestData.h"
#include "WallFaceScene.h"

#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/Matrix4.h"

#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace wallfacesgltest
{
constexpr int kWallGLSize = 64;
// The clear colour, which no lit white face gives.
constexpr int kBackground[3] = {51, 102, 153};

// Whether the pixel showing the wall's plane point (x, z), in metres, is the
// background within 3 levels. The picture's rows run from the top.
::testing::AssertionResult isBackground(const std::vector<unsigned char>& picture, float x, float z)
{
    if (picture.size() < size_t(kWallGLSize * kWallGLSize * 4))
        return ::testing::AssertionFailure() << "nothing read back";
    const int column = int(x / 4.0f * float(kWallGLSize));
    const int row = kWallGLSize - 1 - int(z / 4.0f * float(kWallGLSize));
    const unsigned char* p = &picture[(size_t(row) * kWallGLSize + size_t(column)) * 4];
    const bool background = std::abs(p[0] - kBackground[0]) <= 3 && std::abs(p[1] - kBackground[1]) <= 3 &&
                            std::abs(p[2] - kBackground[2]) <= 3;
    return (background ? ::testing::AssertionSuccess() : ::testing::AssertionFailure())
           << "the pixel at (" << x << ", " << z << ") is " << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
}
} // namespace wallfacesgltest

using wallfacesgltest::isBackground;
using wallfacesgltest::kBackground;
using wallfacesgltest::kWallGLSize;

TEST(WallFacesGL, BackgroundShowsThroughTheWindow)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    // The scene's application starts before the platform object, which
    // would have it look for an installed resource package; its temporary
    // home is the temporary folder of the test. Its models run on the
    // recording GL table; the faces are drawn on the real one.
    auto scene = std::make_unique<wallfacestest::WallFaceScene>();
    engine3D::RenderDriver::setDebugGroupHook(nullptr);
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::detectExtensions();

    entitygltest::ProgramFilesLocator programFiles;
    ASSERT_TRUE(programFiles.mounted());
    {
        engine3D::RenderEngine engine;
        entitygltest::SquareFramebuffer framebuffer(kWallGLSize);
        // The engine's mesh manager is the one objects load their models
        // from now: it serves the scene's models too.
        engine3D::MeshManager::getInstance()->addFileHandler(&scene->world.scene.models);

        // A wall along x from 0 to 4, 2.5 high; a 1 x 1.2 window in its
        // middle from 1 to 2.2 up.
        arch::NodeList* list = scene->draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        ASSERT_NE(list, nullptr);
        scene->hangWindow(*list, 1.0f, 1.2f, -2.0f, math::Vector3<float>(1.0f, 1.0f, 1.0f),
                          math::Quaternion::IDENTITY);
        scene->update(core::eEditionModeState3D);
        core::WallEntity* entity = scene->wallAt(2.0f, 0.0f);
        ASSERT_NE(entity, nullptr);
        // The hole (1.2 square metres) less the reveals (0.44).
        ASSERT_LT(entity->faceArea(arch::eWallSideLeft), 10.0f - 0.5f);

        engine3D::RenderList<engine3D::Renderable> faces;
        for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
        {
            core::SubEntity& part = *entity->face(face);
            engine3D::Renderable* renderable = part.renderable(0);
            ASSERT_NE(renderable, nullptr) << face;
            ASSERT_NE(renderable->getVertexData(), nullptr) << face;
            const std::shared_ptr<engine3D::Material>& material = part.material();
            ASSERT_NE(material, nullptr) << face;
            material->setShaderProgram("auto 3D");
            material->setDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
            material->updateShaderProgram();
            ASSERT_NE(material->getShaderProgram(), nullptr) << face;
            faces.push(renderable);
        }

        // Looking along +y at the side y = -0.1: world x from 0 to 4 across
        // the framebuffer, world z from 0 to 4 up it, y into the depth.
        math::Matrix4 view = math::Matrix4::IDENTITY;
        view.at(0, 0) = 0.5f;
        view.at(0, 3) = -1.0f;
        view.at(1, 1) = 0.0f;
        view.at(1, 2) = 0.5f;
        view.at(1, 3) = -1.0f;
        view.at(2, 1) = 0.5f;
        view.at(2, 2) = 0.0f;
        const engine3D::GLFunctions& f = engine3D::gl();
        f.clearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
        f.clear(GL_COLOR_BUFFER_BIT);
        const float eye[3] = {2.0f, -10.0f, 1.25f};
        const float at[3] = {2.0f, 0.0f, 1.25f};
        const float ambient[3] = {1.0f, 1.0f, 1.0f};
        engine.drawRenderables(faces, view, eye, at, nullptr, ambient);
        std::vector<unsigned char> picture;
        ASSERT_TRUE(engine3D::RenderDriver::readPixels(0, 0, kWallGLSize, kWallGLSize, picture));
        faces.release();

        // Through the window, and above the wall.
        EXPECT_TRUE(isBackground(picture, 2.0f, 1.6f));
        EXPECT_TRUE(isBackground(picture, 1.7f, 1.2f));
        EXPECT_TRUE(isBackground(picture, 2.3f, 2.1f));
        EXPECT_TRUE(isBackground(picture, 2.0f, 3.0f));
        // The wall beside, below and above the window.
        for (const auto& wall : {std::make_pair(0.5f, 1.6f), std::make_pair(3.5f, 1.6f), std::make_pair(2.0f, 0.5f),
                                 std::make_pair(2.0f, 2.4f)})
            EXPECT_FALSE(isBackground(picture, wall.first, wall.second));
    }
    // The scene's recording table leaves with it; the framebuffer was freed
    // on the real one.
    scene.reset();
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
}
