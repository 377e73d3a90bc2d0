// A tiled plan background drawn on the software renderer with the
// program's "Background" shader: the image repeats across the view at the
// tile period.
#include "BackgroundSceneFixture.h"
#include "ProgramShadersGL.h"
#include "TestData.h"

#include "Engine3D/Material.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

namespace planbackgroundgltest
{
constexpr int kBackgroundGLSize = 100;
// A 22-pixel image tiles every 25 screen pixels.
constexpr int kTilePeriod = 25;

// 'r' for a clearly red pixel, 'b' for a clearly blue one, '?' otherwise
// (a cell edge, blurred by the filtering).
char colourClass(const std::vector<unsigned char>& picture, int x, int y)
{
    const unsigned char* p = &picture[(size_t(y) * kBackgroundGLSize + size_t(x)) * 4];
    if (p[0] > 200 && p[2] < 55 && p[1] < 55)
        return 'r';
    if (p[2] > 200 && p[0] < 55 && p[1] < 55)
        return 'b';
    return '?';
}

// A 22-pixel checker of two red and two blue cells, encoded as PNG.
std::string checkerImage()
{
    const int side = backgroundtest::BackgroundScene::kImageSide;
    QImage image(side, side, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, side / 2, side / 2, Qt::red);
        painter.fillRect(side / 2, side / 2, side / 2, side / 2, Qt::red);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}
} // namespace planbackgroundgltest

using namespace planbackgroundgltest;

TEST(PlanBackgroundGL, TiledImageRepeatsAcrossTheView)
{
    HD_REQUIRE_GL_CONTEXT(entitygltest::ProgramShadersGL::useTestContext());
    backgroundtest::BackgroundScene scene(false);
    entitygltest::ProgramShadersGL program(kBackgroundGLSize);
    ASSERT_TRUE(program.mounted());
    // The checker replaces the fixture's image under the same name.
    const std::string name = "/skin/checker.png";
    const std::shared_ptr<engine3D::Texture> checker = engine3D::TextureManager::getInstance()->getTexture(
        name, checkerImage(), engine3D::Texture::kFilterLinear, engine3D::Texture::kFilterLinear,
        engine3D::Texture::kWrapRepeat);
    ASSERT_NE(checker, nullptr);
    scene.useImage(name, true);
    // One framebuffer pixel per 0.2 m: 20 m across.
    scene.window(kBackgroundGLSize, kBackgroundGLSize, 20.0f);
    scene.look(0.0f, 0.0f);
    scene.frame();
    ASSERT_TRUE(scene.background.isTiled());
    ASSERT_NE(scene.quad(), nullptr);
    ASSERT_NE(scene.quad()->getMaterial()->getShaderProgram(), nullptr);

    const std::vector<unsigned char> picture =
        program.draw({scene.quad()}, entitygltest::squareView(20.0f), 0.0f, 1.0f, 0.0f);
    ASSERT_EQ(picture.size(), size_t(kBackgroundGLSize * kBackgroundGLSize * 4));
    int red = 0;
    int blue = 0;
    int cleared = 0;
    int pairs = 0;
    int mismatches = 0;
    for (int y = 0; y < kBackgroundGLSize; y += 3)
    {
        for (int x = 0; x < kBackgroundGLSize; x += 3)
        {
            const char here = colourClass(picture, x, y);
            red += here == 'r';
            blue += here == 'b';
            cleared += picture[(size_t(y) * kBackgroundGLSize + size_t(x)) * 4 + 1] > 200;
            if (here == '?')
                continue;
            const int shifted[2][2] = {{x + kTilePeriod, y}, {x, y + kTilePeriod}};
            for (const auto& at : shifted)
            {
                if (at[0] >= kBackgroundGLSize || at[1] >= kBackgroundGLSize)
                    continue;
                const char there = colourClass(picture, at[0], at[1]);
                if (there == '?')
                    continue;
                ++pairs;
                mismatches += there != here;
            }
        }
    }
    // Both colours of the image show, nothing of the clear colour, and the
    // pattern recurs one tile further along either axis.
    EXPECT_GT(red, 200);
    EXPECT_GT(blue, 200);
    EXPECT_EQ(cleared, 0);
    EXPECT_GT(pairs, 300);
    EXPECT_EQ(mismatches, 0) << pairs << " pairs";
    // Half a tile away the cells swap colours: the period is not shorter.
    int swapped = 0;
    int halfPairs = 0;
    for (int y = 2; y + 13 < kBackgroundGLSize; y += 5)
        for (int x = 2; x < kBackgroundGLSize; x += 5)
        {
            const char here = colourClass(picture, x, y);
            const char there = colourClass(picture, x, y + 12);
            if (here == '?' || there == '?')
                continue;
            ++halfPairs;
            swapped += here != there;
        }
    EXPECT_GT(swapped, halfPairs / 2) << halfPairs;
}
