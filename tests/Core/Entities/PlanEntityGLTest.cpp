// The plan's rectangle and the comment's icon drawn on the software renderer
// with the program's shaders: the plan shows the image read from the
// project's archive, the icon the palette colour over its white picture.

#include "EntityTestSupport.h"
#include "FakeProjectPaths.h"
#include "GLTestContext.h"
#include "PlanSceneFixture.h"
#include "PlatformTestSupport.h"
#include "ProgramFilesLocator.h"
#include "SquareFramebuffer.h"
#include "TestData.h"

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Entities/CommentEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Math/Matrix4.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <QColor>
#include <QImage>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace planentitygltest
{
constexpr int kPlanGLSize = 64;

// Clears the framebuffer, draws the renderable under the matrix and reads
// the pixels back (rows from the bottom, RGBA).
std::vector<unsigned char> drawn(engine3D::RenderEngine& engine, engine3D::Renderable* renderable,
                                 const math::Matrix4& viewProjection)
{
    const engine3D::GLFunctions& f = engine3D::gl();
    f.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f.clear(GL_COLOR_BUFFER_BIT);
    engine3D::RenderList<engine3D::Renderable> list;
    list.push(renderable);
    engine.drawRenderablesUnlit(list, viewProjection);
    std::vector<unsigned char> picture;
    engine3D::RenderDriver::readPixels(0, 0, kPlanGLSize, kPlanGLSize, picture);
    list.release();
    return picture;
}

// Whether the pixel is within 3 levels of the colour (0 to 255 each).
::testing::AssertionResult pixelIs(const std::vector<unsigned char>& picture, int x, int y, int r, int g, int b)
{
    if (picture.size() < size_t(kPlanGLSize * kPlanGLSize * 4))
        return ::testing::AssertionFailure() << "nothing read back";
    const unsigned char* p = &picture[(size_t(y) * kPlanGLSize + size_t(x)) * 4];
    if (std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ", " << int(p[1])
                                         << ", " << int(p[2]) << " instead of " << r << ", " << g << ", " << b;
}
} // namespace planentitygltest

using planentitygltest::drawn;
using planentitygltest::kPlanGLSize;
using planentitygltest::pixelIs;

TEST(PlanEntityGL, PlanShowsItsImageAndTheCommentIconItsTint)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::detectExtensions();

    // The application and the skin start before the platform object, which
    // would have them look for an installed resource package.
    entitytest::ApplicationWithSceneManager app;
    core::SkinManager skin;
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment temporary("TMPDIR", folder.path());
    entitygltest::ProgramFilesLocator programFiles;
    ASSERT_TRUE(programFiles.mounted());
    engine3D::RenderEngine engine;
    entitygltest::SquareFramebuffer framebuffer(kPlanGLSize);

    // The plan image: red on its left half, blue on its right half.
    QImage image(8, 8, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    rendertest::FakeProjectPaths paths;
    paths.openProjectArchive = folder.path() + "/project.zip";
    ASSERT_TRUE(planscenetest::writeArchive(paths.openProjectArchive,
                                            {{"Plans/plan.png", std::string(png.constData(), size_t(png.size()))}}));

    // The comment's white icon, an SVG picture, cached under the skin path
    // the skin answers for it.
    const std::string iconPath = "/GUI/Test/tool_comment_white.svg";
    skin.pathCache[{"tool_comment_white.svg", true}] = iconPath;
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                            "<rect width=\"16\" height=\"16\" fill=\"#ffffff\"/></svg>";
    const std::shared_ptr<engine3D::Texture> icon = engine3D::TextureManager::getInstance()->getTexture(
        iconPath, svg, engine3D::Texture::kFilterLinear, engine3D::Texture::kFilterLinear,
        engine3D::Texture::kWrapClampToEdge);
    ASSERT_NE(icon, nullptr) << "Qt's SVG image plugin is missing";

    arch::Architecture architecture(9);
    arch::Storey& storey = *architecture.createStorey();
    {
        arch::PlanSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.echelle = math::Vector2<float>(2.0f, 2.0f);
        arch::Plan* plan = storey.createPlanWithoutCommand(snapshot);
        ASSERT_NE(plan, nullptr);
        {
            core::PlanEntity entity(plan, nullptr);
            entity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
            engine3D::Renderable* renderable = entity.planSubEntity()->renderable(0);
            ASSERT_NE(entity.planSubEntity()->material()->getDiffuseTexture(), nullptr);
            // The rectangle from -1 to 1 fills the framebuffer.
            const std::vector<unsigned char> picture = drawn(engine, renderable, math::Matrix4::IDENTITY);
            for (const int y : {8, 32, 56})
            {
                EXPECT_TRUE(pixelIs(picture, 8, y, 255, 0, 0));
                EXPECT_TRUE(pixelIs(picture, kPlanGLSize - 9, y, 0, 0, 255));
            }
        }
        storey.destroyPlanWithoutCommand(plan);
    }
    {
        arch::CommentSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.color = math::Vector4<float>(0.0f, 0.34f, 0.78f, 1.0f);
        arch::Comment* comment = storey.createCommentWithoutCommand(snapshot);
        ASSERT_NE(comment, nullptr);
        {
            core::CommentEntity entity(comment, nullptr);
            entity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
            EXPECT_EQ(entity.iconSubEntity()->material()->getDiffuseTexture(), icon);
            // The icon's half side (37.5) to the framebuffer's half; its
            // altitude of 12 well inside the depth range.
            math::Matrix4 view = math::Matrix4::IDENTITY;
            view.at(0, 0) = 1.0f / 37.5f;
            view.at(1, 1) = 1.0f / 37.5f;
            view.at(2, 2) = 0.01f;
            const std::vector<unsigned char> picture =
                drawn(engine, entity.iconSubEntity()->renderable(0), view);
            for (const int at : {16, 32, 48})
                EXPECT_TRUE(pixelIs(picture, at, at, 0, 87, 199));
        }
        storey.destroyCommentWithoutCommand(comment);
    }
}
