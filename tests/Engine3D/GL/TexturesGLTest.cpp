// Textures on llvmpipe: the manager's cache, uploads of images and packed
// block-compressed chains, and what they sample like when drawn.

#include "GLFixture.h"
#include "LogCapture.h"
#include "PixelCompare.h"
#include "TextureFixtures.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"

#include <GL/glew.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using engine3D::Texture;
using engine3D::TextureManager;
using namespace texturetest;

namespace
{
// A picture of one colour, encoded in the format ("webp", "png").
std::string encodedImage(int width, int height, QColor colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes.toStdString();
}

class Textures : public gltest::TextureFixture
{
protected:
    // The texture drawn with fixed-function texturing over a framebuffer of
    // width x height (texture coordinates 0 to 1 across it); RGBA, top row first.
    std::vector<unsigned char> draw(const Texture& texture, int width, int height)
    {
        gltest::CallerFramebuffer target(width, height);
        EXPECT_TRUE(target.complete());
        // Whatever earlier tests in the process left: no program, no depth
        // test, blending or culling.
        glUseProgram(0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        texture.bind();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(engine3D::RenderDriver::readPixels(0, 0, width, height, pixels));
        return pixels;
    }

    GLint levelParameter(const Texture& texture, GLint level, GLenum name)
    {
        texture.bind();
        GLint value = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }

    const engine3D::GLFunctions& f = engine3D::gl();
};

// One GL texture per name; the first loader's sampling stays; the texture
// goes with its last holder, entry and GL object alike.
TEST_F(Textures, CacheSharesOneTexturePerName)
{
    TextureManager* manager = TextureManager::getInstance();
    EXPECT_EQ(manager->getAnisotropy(), std::min(engine3D::RenderDriver::getMaxAnisotropy(), 4.0f));
    const std::string png = encodedImage(8, 8, QColor(10, 20, 30), "png");
    std::shared_ptr<Texture> first = manager->getTexture("wood.png", png, 5, 0, 2);
    std::shared_ptr<Texture> second = manager->getTexture("wood.png", png, 1, 1, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getMinFilter(), 5);
    GLint minFilter = 0;
    second->bind();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(second->getPixelFormat(), Texture::kFormatRGB);

    {
        testing_support::LogCapture log;
        manager->dumpTextures();
        EXPECT_EQ(log.count(eLogLevelInfo, "\twood.png 8x8 refCount:2"), 1);
        EXPECT_EQ(log.count(eLogLevelDump, "================= Count: 1 ======================="), 1);
    }

    const GLuint name = first->getGLName();
    EXPECT_TRUE(f.isTexture(name));
    first.reset();
    EXPECT_TRUE(manager->hasEntry("wood.png"));
    second.reset();
    EXPECT_FALSE(f.isTexture(name));
    EXPECT_FALSE(manager->hasEntry("wood.png"));

    testing_support::LogCapture log;
    EXPECT_FALSE(manager->getTexture("/nowhere/missing.webp", std::string(), 5, 0, 2));
    EXPECT_FALSE(manager->hasEntry("/nowhere/missing.webp"));
    EXPECT_EQ(log.count(eLogLevelError, "Failed to load image with Qt"), 1);
    EXPECT_EQ(engine3D::RenderDriver::getStackDepth(), 0u);
}

// The packed form wins over the image; a damaged one falls back to the image
// straight away (the bare container beside it is not read).
TEST_F(Textures, PackedFormFirstImageSecond)
{
    const Bytes chain = dxtChain(DxtFormat::Dxt1, 16, 16, 5);
    const Bytes container = lzhamfixtures::buildPvrV3(DxtFormat::Dxt1, 16, 16, 5, chain);
    Bytes corrupt = lzhamfixtures::packTextureFile(container);
    corrupt[corrupt.size() / 2] ^= 0x33;
    const std::string webp = encodedImage(12, 6, QColor(1, 2, 3), "webp");
    ASSERT_FALSE(webp.empty());
    PackedFiles package({{"good.webp", Bytes(webp.begin(), webp.end())},
                         {"good.webp.dxtc.lzham", lzhamfixtures::packTextureFile(container)},
                         {"bad.webp", Bytes(webp.begin(), webp.end())},
                         {"bad.webp.dxtc.lzham", corrupt},
                         {"bad.webp.dxtc", container}});
    TextureManager* manager = TextureManager::getInstance();

    const std::shared_ptr<Texture> packed = manager->getTexture("good.webp", std::string(), 5, 0, 2);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->getPixelFormat(), Texture::kFormatDXT1);
    EXPECT_EQ(packed->getWidth(), 16u);
    EXPECT_EQ(packed->getLevelCount(), 5);

    testing_support::LogCapture log;
    const std::shared_ptr<Texture> image = manager->getTexture("bad.webp", std::string(), 5, 0, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixelFormat(), Texture::kFormatRGB);
    EXPECT_EQ(image->getWidth(), 12u);
    EXPECT_EQ(log.count(eLogLevelError, "lzham uncompress failed! on file \"/resources.obb/bad.webp.dxtc.lzham\""),
              1);
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

// A non-power-of-two image with a mipmap filter gets its levels: drawn
// minified it shows its colour, not the black of an incomplete texture.
TEST_F(Textures, NonPowerOfTwoImageSamplesMinified)
{
    const std::string webp = encodedImage(300, 200, QColor(200, 100, 50), "webp");
    ASSERT_FALSE(webp.empty());
    const std::shared_ptr<Texture> texture =
        TextureManager::getInstance()->getTexture("terracotta.webp", webp, 5, 0, 2);
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->isPowerOfTwo());
    EXPECT_EQ(levelParameter(*texture, 1, GL_TEXTURE_WIDTH), 150);
    EXPECT_TRUE(gltest::samePixels(draw(*texture, 37, 25), gltest::filledPixels(37, 25, 200, 100, 50, 255), 37, 25,
                                   2, "textures-npot-minified"));
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

// Levels of a non-square chain down to 1 x 1 take whole 4 x 4 blocks each:
// every level reads back as given.
TEST_F(Textures, NonSquareCompressedChainUploadsEveryLevel)
{
    const Bytes chain = dxtChain(DxtFormat::Dxt1, 256, 64, 9);
    Texture texture;
    texture.create("chain", 256, 64, false, Texture::kFormatDXT1, 9, chain.data(), false);
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
    size_t offset = 0;
    uint32_t width = 256;
    uint32_t height = 64;
    for (int level = 0; level < 9; ++level)
    {
        SCOPED_TRACE(level);
        const size_t size = lzhamfixtures::dxtLevelSize(DxtFormat::Dxt1, width, height);
        ASSERT_EQ(levelParameter(texture, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), GLint(size));
        Bytes stored(size);
        f.getCompressedTexImage(GL_TEXTURE_2D, level, stored.data());
        EXPECT_EQ(stored, Bytes(chain.begin() + offset, chain.begin() + offset + size));
        offset += size;
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    EXPECT_EQ(offset, chain.size());
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

// One stored level and a mipmap filter: no mip generation is asked of the
// driver, and the texture still samples (its chain ends at level 0).
TEST_F(Textures, SingleColourCompressedTextureDrawsItsColour)
{
    // 5:6:5 of (255, 128, 0): red 31, green 32, blue 0.
    const Bytes block = dxt1SolidBlock(uint16_t(31 << 11 | 32 << 5));
    Bytes blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), block.begin(), block.end());
    Texture texture;
    texture.create("orange", 8, 8, false, Texture::kFormatDXT1, 1, blocks.data(), true);
    texture.setMinFilter(Texture::kFilterLinearMipmapLinear);
    texture.setMagFilter(Texture::kFilterNearest);
    EXPECT_EQ(levelParameter(texture, 1, GL_TEXTURE_WIDTH), 0);
    EXPECT_TRUE(gltest::samePixels(draw(texture, 8, 8), gltest::filledPixels(8, 8, 255, 130, 0, 255), 8, 8, 4,
                                   "textures-dxt1-solid"));
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

// A texture dying while the manager exists leaves no entry behind, and a newer
// texture of the same name keeps its entry.
TEST_F(Textures, DyingTextureLeavesOnlyItsOwnEntry)
{
    TextureManager* manager = TextureManager::getInstance();
    const std::string png = encodedImage(4, 4, QColor(9, 9, 9), "png");
    std::shared_ptr<Texture> old = manager->getTexture("stone.png", png, 0, 0, 2);
    auto newer = std::make_shared<Texture>();
    manager->loadInto(*newer, "stone.png", png, false);
    manager->registerTexture(newer);
    old.reset();
    EXPECT_TRUE(manager->hasEntry("stone.png"));
    EXPECT_EQ(manager->getTexture("stone.png", png, 0, 0, 2), newer);
    manager->unregisterTexture(newer);
    EXPECT_FALSE(manager->hasEntry("stone.png"));
}
} // namespace
