#include "LogCapture.h"
#include "ProgramShadersFixture.h"

#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/ShadowMapPool.h"

#include <algorithm>
#include <string>
#include <vector>

using engine3D::Material;
using engine3D::RenderEngine;
using engine3D::ShaderProgram;

namespace
{
class ShaderFiles : public gltest::ProgramShadersFixture
{
protected:
    // A program of two files of the package, as the engine acquires them.
    static ShaderProgram* acquire(const char* vertex, const char* fragment)
    {
        ShaderProgram* program = engine3D::ShaderProgramManager::getInstance().acquireFromPaths(vertex, fragment);
        EXPECT_TRUE(program && program->getGLName() != 0) << vertex << " with " << fragment;
        return program;
    }
};

// The start-up acquires both shadow-caster programs from the program's
// package, and every pair the engine names links, reading the attributes
// its draws provide.
TEST_F(ShaderFiles, EnginePairsLink)
{
    testing_support::LogCapture log;
    ASSERT_TRUE(engine.init());
    for (const ShaderProgram* program :
         {RenderEngine::getShadowCasterProgram(), RenderEngine::getTranslucentShadowCasterProgram()})
    {
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->getGLName(), 0u);
    }
    const uint32_t position3D = 1u << engine3D::eVertexAttributePosition3D;
    const uint32_t position2D = 1u << engine3D::eVertexAttributePosition2D;
    const uint32_t texCoord0 = 1u << engine3D::eVertexAttributeTexCoord0;
    struct Pair
    {
        const char* vertex;
        const char* fragment;
        uint32_t attributes;
    };
    for (const Pair& pair : {Pair{"Shader/DiffuseColor.vsh", "Shader/DiffuseColor.fsh", position3D},
                             Pair{"Shader/DiffuseTexture.vsh", "Shader/ShadowMapTranslent.fsh", position3D | texCoord0},
                             Pair{"Shader/DiffuseTexture.vsh", "Shader/DiffuseTexture.fsh", position3D | texCoord0},
                             Pair{"Shader/DiffuseTextureDirect.vsh", "Shader/DiffuseTexture.fsh", position2D | texCoord0},
                             Pair{"Shader/PrePassObjectId.vsh", "Shader/PrePassObjectId.fsh", position3D | texCoord0}})
    {
        SCOPED_TRACE(pair.vertex);
        const ShaderProgram* program = acquire(pair.vertex, pair.fragment);
        ASSERT_NE(program, nullptr);
        // Both position attributes share location 0: either bit may be named.
        const uint32_t positions = position2D | position3D;
        EXPECT_EQ(program->getAttributeMask() & ~positions, pair.attributes & ~positions);
        EXPECT_NE(program->getAttributeMask() & positions, 0u);
    }
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
}

// The object-id pass writes each renderable's id colour exactly, so every
// pixel decodes back to its renderable; a texel of a cut-out texture below
// half opacity leaves the pixel as it was.
TEST_F(ShaderFiles, ObjectIdsDecode)
{
    ShaderProgram* flat = acquire("Shader/DiffuseColor.vsh", "Shader/DiffuseColor.fsh");
    std::vector<engine3D::Renderable*> strip;
    for (int i = 0; i < 8; ++i)
    {
        const float x0 = -1.0f + 0.25f * float(i);
        strip.push_back(&add(material(flat), texturedQuad(x0, -1, x0 + 0.25f, 0)));
    }
    // A cut-out: transparent left half, opaque right half.
    const std::shared_ptr<Material> cutOut = material(flat);
    cutOut->setTexture(0, texture(2, 1, {255, 255, 255, 0, 255, 255, 255, 255}));
    engine3D::Renderable& cut = add(cutOut, texturedQuad(-1, 0, 1, 1));
    clear(0, 0, 0);
    engine.drawObjectIds(list, identity);
    const std::vector<unsigned char> pixels = picture();
    for (size_t i = 0; i < strip.size(); ++i)
    {
        const unsigned char* p = pixelAt(pixels, int(i) * 8 + 4, 48);
        EXPECT_EQ(engine.findRenderableByIdColour(p[0], p[1], p[2]), strip[i]) << i;
    }
    const unsigned char* cleared = pixelAt(pixels, 16, 16);
    EXPECT_EQ(std::vector<int>(cleared, cleared + 3), (std::vector<int>{0, 0, 0}));
    const unsigned char* opaque = pixelAt(pixels, 48, 16);
    EXPECT_EQ(engine.findRenderableByIdColour(opaque[0], opaque[1], opaque[2]), &cut);
}

// The flat-colour program writes its colour exactly, alpha included.
TEST_F(ShaderFiles, DiffuseColorIsExact)
{
    ShaderProgram* flat = acquire("Shader/DiffuseColor.vsh", "Shader/DiffuseColor.fsh");
    const std::shared_ptr<Material> coloured = material(flat);
    coloured->setDiffuseColor(51.0f / 255.0f, 102.0f / 255.0f, 204.0f / 255.0f, 1.0f);
    coloured->setOpacity(153.0f / 255.0f);
    add(coloured, texturedQuad(-1, -1, 1, 1));
    // Written as it is: no blending.
    glBlendFunc(GL_ONE, GL_ZERO);
    engine.drawRenderablesUnlit(list, identity);
    const std::vector<unsigned char> pixels = picture();
    const unsigned char* p = pixelAt(pixels, 32, 32);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{51, 102, 204, 153}));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end() - 4, pixels.begin() + 4));
}

// The translucent caster drops the texels of slot 0 below half opacity from
// the depth map: depth 1.0 there, below 1 under the opaque texels.
TEST_F(ShaderFiles, TranslucentCastersDropClearTexels)
{
    ASSERT_TRUE(engine.init());
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    ASSERT_TRUE(pool.createShadowMap(kSize, kSize));
    const engine3D::ShadowMap map = pool.getShadowMaps()[0];
    ShaderProgram* flat = acquire("Shader/DiffuseColor.vsh", "Shader/DiffuseColor.fsh");
    const std::shared_ptr<Material> cutOut = material(flat);
    // Clear on the left, opaque on the right.
    cutOut->setTexture(0, texture(2, 1, {255, 255, 255, 100, 255, 255, 255, 200}));
    add(cutOut, texturedQuad(-1, -1, 1, 1));
    const std::vector<float> depth = gltest::shadowPassDepth(engine, list, map, caller->name());
    glDisable(GL_DEPTH_TEST);
    int clearKept = 0;
    int opaqueWritten = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const float d = depth[size_t(y) * kSize + size_t(x)];
            clearKept += x < kSize / 2 && d == 1.0f ? 1 : 0;
            opaqueWritten += x >= kSize / 2 && d < 1.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(clearKept, kSize * kSize / 2);
    EXPECT_EQ(opaqueWritten, kSize * kSize / 2);
    pool.clear();
}

// The full-screen copy: a 64 x 64 texture reaches the framebuffer pixel for
// pixel through the clip-space quad and the plain texture program.
TEST_F(ShaderFiles, DirectTextureCopyIsExact)
{
    ShaderProgram* copy = acquire("Shader/DiffuseTextureDirect.vsh", "Shader/DiffuseTexture.fsh");
    std::vector<unsigned char> source(size_t(kSize) * kSize * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>((i * 37 + i / 256) % 256);
    const std::shared_ptr<engine3D::Texture> picture64 = texture(kSize, kSize, source, false);
    const std::shared_ptr<Material> direct = material(copy);
    direct->setTexture(0, picture64);
    // The off-screen quad: clip-space corners with their texture coordinates.
    const float corners[16] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    add(direct, quadOf((1u << engine3D::eVertexAttributePosition2D) | (1u << engine3D::eVertexAttributeTexCoord0),
                       corners));
    glBlendFunc(GL_ONE, GL_ZERO);
    engine.drawRenderablesUnlit(list, identity);
    const std::vector<unsigned char> pixels = picture();
    // The read-back rows start at the top, the texture's at the bottom.
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
    {
        const unsigned char* row = &pixels[size_t(kSize - 1 - y) * kSize * 4];
        wrong += std::equal(row, row + kSize * 4, &source[size_t(y) * kSize * 4]) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
}
} // namespace
