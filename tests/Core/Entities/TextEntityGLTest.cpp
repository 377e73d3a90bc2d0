// One label drawn on the software renderer with the program's "Text" shader
// and a real font: its glyphs colour pixels inside the label's box only.

#include "GLTestContext.h"
#include "PlatformTestSupport.h"
#include "ProgramFilesLocator.h"
#include "SquareFramebuffer.h"
#include "TestData.h"

#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/Matrix4.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <QFontDatabase>
#include <QOpenGLFunctions>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace text_entity_gl_test
{
namespace
{
// The free font Debian's fonts-dejavu-core installs.
const char* const kTextGLFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Side of the square picture in pixels; the label has to fit in it at one font pixel to one
// picture pixel, which the assertions on left and right check for the width.
constexpr int kTextGLSize = 64;
} // namespace

TEST(TextEntityGL, GlyphsColourPixelsInsideTheLabelsBox)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    // The driver needs the functions of the context made current above before it can reset its
    // state and query extensions.
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::detectExtensions();

    // Qt returns -1 when the font cannot be loaded. The family list then stays empty, so the one
    // check below covers that case as well as a font without families.
    const int fontId = QFontDatabase::addApplicationFont(kTextGLFontFile);
    const QStringList families = fontId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty())
    {
        if (testsupport::testDataRequired())
            FAIL() << kTextGLFontFile << " is missing (required in CI)";
        GTEST_SKIP() << kTextGLFontFile << " is missing";
    }

    testsupport::TemporaryFolder folder;
    // Declared after the folder, so the variable is restored before the folder goes away.
    testsupport::ScopedEnvironment temporary("TMPDIR", folder.path());
    entitygltest::ProgramFilesLocator programFiles;
    ASSERT_TRUE(programFiles.mounted());
    engine3D::RenderEngine engine;
    entitygltest::SquareFramebuffer framebuffer(kTextGLSize);
    {
        // The label lives in an inner block, so it is destroyed before the engine and before the
        // font factory is cleared at the end.
        core::TextEntity label;
        label.setText("HI");
        label.setColor(math::Vector4<float>{1.0f, 0.0f, 0.0f, 1.0f});
        label.setConstantScreenSize(false);
        label.setRenderFlags(64);
        label.setFont(families.first().toStdString(), 24.0f);
        label.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
        engine3D::Renderable* renderable = label.textSubEntity()->renderable(0);
        ASSERT_NE(renderable, nullptr);
        ASSERT_NE(label.font(), nullptr);
        ASSERT_GT(renderable->getVertexData()->getVertexCount(), 0u);
        ASSERT_NE(renderable->getMaterial()->getShaderProgram(), nullptr);
        EXPECT_NE(renderable->getMaterial()->getShaderProgram()->getGLName(), 0u);
        const math::AABB3 box = renderable->getVertexData()->getAABB();
        // Each glyph's quad (six vertices) as a box of font pixels.
        std::vector<math::AABB3> quads;
        const engine3D::VertexData& mesh = *renderable->getVertexData();
        // Steps through whole groups of six and ignores an incomplete rest; twelve vertices give
        // starts 0 and 6, hence two quads.
        for (uint32_t first = 0; first + 6 <= mesh.getVertexCount(); first += 6)
        {
            math::AABB3 quad;
            for (uint32_t n = first; n < first + 6; ++n)
            {
                // The position is read as the first three floats of each vertex, so this depends
                // on the vertex layout.
                const float* position = reinterpret_cast<const float*>(mesh.getVertex(n));
                quad.merge(math::Vector3<float>(position[0], position[1], position[2]));
            }
            quads.push_back(quad);
        }

        const engine3D::GLFunctions& f = engine3D::gl();
        // With a black background, a pixel that is still black counts as untouched by the text.
        f.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f.clear(GL_COLOR_BUFFER_BIT);
        f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // One font pixel to one framebuffer pixel, the origin in the middle.
        math::Matrix4 pixels = math::Matrix4::IDENTITY;
        // Clip space runs from -1 to 1 across 64 pixels, so one font pixel is 2 / 64 = 0.03125,
        // and x = 32 lands on the right edge.
        pixels.at(0, 0) = 2.0f / kTextGLSize;
        pixels.at(1, 1) = 2.0f / kTextGLSize;
        engine3D::RenderList<engine3D::Renderable> list;
        list.push(renderable);
        engine.drawRenderablesUnlit(list, pixels);
        std::vector<unsigned char> picture;
        ASSERT_TRUE(engine3D::RenderDriver::readPixels(0, 0, kTextGLSize, kTextGLSize, picture));
        list.release();

        // The box in framebuffer pixels (rows from the top), widened by one
        // pixel for the edges' coverage.
        const float half = kTextGLSize / 2.0f;
        // With half at 32, a minimum x of -10.3 gives floor(21.7) - 1 = 20, and a maximum x of
        // 10.3 gives ceil(42.3) + 1 = 44.
        const int left = int(std::floor(half + box.minimum.x)) - 1;
        const int right = int(std::ceil(half + box.maximum.x)) + 1;
        // Font y points up while rows count down, so the box's maximum y gives the top row.
        const int top = int(std::floor(half - box.maximum.y)) - 1;
        const int bottom = int(std::ceil(half - box.minimum.y)) + 1;
        // Keeps column 0 outside the widened box, so the count of outside pixels has somewhere to
        // find stray colour.
        ASSERT_GT(left, 0);
        ASSERT_LT(right, kTextGLSize);
        // Whether the pixel's centre lies inside a glyph quad by a pixel's margin.
        const auto inQuad = [&quads, half](int x, int y) {
            // Undoes the mapping above for the pixel's centre: column 32 gives x = 0.5 and row 31
            // gives y = 0.5.
            const float fx = float(x) + 0.5f - half;
            const float fy = half - (float(y) + 0.5f);
            for (const math::AABB3& quad : quads)
                if (fx > quad.minimum.x + 1.0f && fx < quad.maximum.x - 1.0f && fy > quad.minimum.y + 1.0f &&
                    fy < quad.maximum.y - 1.0f)
                    return true;
            return false;
        };
        int inside = 0;
        int clearInQuads = 0;
        int outside = 0;
        int other = 0;
        for (int y = 0; y < kTextGLSize; ++y)
        {
            for (int x = 0; x < kTextGLSize; ++x)
            {
                // Four bytes per pixel, row by row: column 3 of row 2 starts at (2 * 64 + 3) * 4 =
                // 524.
                const unsigned char* p = &picture[(size_t(y) * kTextGLSize + size_t(x)) * 4];
                const bool inBox = x >= left && x <= right && y >= top && y <= bottom;
                if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                {
                    clearInQuads += inQuad(x, y) ? 1 : 0;
                    continue;
                }
                // The label is pure red, so any green or blue is a foreign colour. This is tested
                // first, so such a pixel is not also counted as inside or outside.
                if (p[1] != 0 || p[2] != 0)
                    ++other;
                else if (inBox)
                    ++inside;
                else
                    ++outside;
            }
        }
        EXPECT_GT(inside, 20) << "the glyphs of \"HI\"";
        // Between and around the strokes the quads stay clear: the atlas's
        // coverage, not the quads, decides what is drawn.
        EXPECT_GT(clearInQuads, 0) << inside << " text pixels";
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(other, 0) << "only the text colour is drawn";
    }
    // The cache is shared by the whole process, so the factory is reset once the label is gone,
    // and later tests do not inherit it.
    engine3D::FontCache::instance().setFactory({});
}
} // namespace text_entity_gl_test
