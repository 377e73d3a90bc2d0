// Glyph atlases and fonts on llvmpipe: where cells go, that no image leaves
// its slot, how text is laid out into quads, the font cache, and what the
// quads draw like.

#include "GLFixture.h"
#include "LogCapture.h"
#include "TestData.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/FontQt.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureAtlas.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"

#include <GL/glew.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using engine3D::DynamicStorage;
using engine3D::FontCache;
using engine3D::FontQt;
using testing_support::LogCapture;

namespace
{
// The font file Debian's fonts-dejavu-core installs: its metrics do not
// depend on the fonts a machine happens to have.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The family of the loaded test font; empty when the file is missing.
QString testFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(kFontFile);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// An image of width x height bytes of one value, rows of bytesPerLine.
std::vector<uint8_t> image(int width, int height, uint8_t value)
{
    return std::vector<uint8_t>(size_t(width) * size_t(height), value);
}

class TextureAtlas : public gltest::GLFixture
{
};

class Fonts : public TextureAtlas
{
protected:
    void SetUp() override
    {
        TextureAtlas::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        family = testFamily().toStdString();
        if (family.empty())
        {
            if (testsupport::testDataRequired())
                FAIL() << kFontFile << " is missing (required in CI)";
            else
                GTEST_SKIP() << kFontFile << " is missing";
        }
    }

    std::string family;
};

// One glyph quad as laid out: its corners and its texture rectangle in
// atlas pixels.
struct Quad
{
    float left, right, bottom, top;
    float uLeft, uRight, vTop, vBottom;
};

// The quads of a storage filled by layoutText (six vertices each: right-top,
// left-top, left-bottom, left-bottom, right-bottom, right-top).
std::vector<Quad> quadsOf(const DynamicStorage& storage)
{
    std::vector<Quad> quads;
    for (uint32_t v = 0; v + 6 <= storage.getVertexCount(); v += 6)
    {
        const math::Vector3<float> rightTop = storage.getVertexPosition(v);
        const math::Vector3<float> leftBottom = storage.getVertexPosition(v + 2);
        const math::Vector2<float> uvRightTop = storage.getVertexTexCoord(v);
        const math::Vector2<float> uvLeftBottom = storage.getVertexTexCoord(v + 2);
        quads.push_back({leftBottom.x, rightTop.x, leftBottom.y, rightTop.y, uvLeftBottom.x * 1024,
                         uvRightTop.x * 1024, uvRightTop.y * 1024, uvLeftBottom.y * 1024});
    }
    return quads;
}

TEST_F(TextureAtlas, CellsFollowThePixelSizeRowByRow)
{
    struct Case
    {
        float size;
        float scale;
        int pixelSize;
        int slot;
        int perRow;
    };
    const Case cases[] = {{12, 1.5f, 18, 22, 46}, {12, 1, 12, 16, 64}, {10, 1.25f, 13, 17, 60}, {7.3f, 2, 15, 19, 53}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " scale " << c.scale);
        FontQt font("Sans", c.size, c.scale);
        EXPECT_EQ(font.getPixelSize(), float(c.pixelSize));
        // The atlas is the font's own, so laying out nothing keeps it empty;
        // cells are filled here with one-pixel images.
        const engine3D::TextureAtlas& atlas = font.getAtlas();
        EXPECT_EQ(atlas.getSlotWidth(), c.slot);
        EXPECT_EQ(atlas.getSlotHeight(), c.slot);
        EXPECT_EQ(atlas.getSlotsPerRow(), c.perRow);
        engine3D::TextureAtlas& cells = const_cast<engine3D::TextureAtlas&>(atlas);
        const uint8_t pixel = 0xff;
        for (int glyph = 0; glyph <= c.perRow; ++glyph)
            ASSERT_TRUE(cells.allocateCell(glyph, &pixel, 1, 1, 1));
        const auto at = [&](int glyph) {
            const engine3D::TextureAtlas::Cell* cell = atlas.findCell(glyph);
            return cell ? std::make_pair(cell->x, cell->y) : std::make_pair(-1, -1);
        };
        EXPECT_EQ(at(0), std::make_pair(2, 2));
        EXPECT_EQ(at(1), std::make_pair(c.slot + 2, 2));
        EXPECT_EQ(at(c.perRow - 1), std::make_pair((c.perRow - 1) * c.slot + 2, 2));
        EXPECT_EQ(at(c.perRow), std::make_pair(2, c.slot + 2));
    }
}

TEST_F(TextureAtlas, ImagesNeverLeaveTheirSlotsNorTheBuffer)
{
    // Each case places images (side x side of value index + 1) in order into
    // a fresh 1024 x 1024 atlas; the expected buffer holds each image clipped
    // to the part of its slot from the cell's corner on.
    struct Case
    {
        const char* what;
        int cell;
        std::vector<int> sides;
    };
    const Case cases[] = {
        {"a 40-pixel image between two 18-pixel ones", 18, {18, 40, 18}},
        // 25 slots of 204: an unclipped image in the last slot would run 94
        // rows past the end of the buffer.
        {"an oversized image in the last slot of a full atlas",
         200,
         {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200,
          200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        engine3D::TextureAtlas atlas("atlasTest", 1024, c.cell, c.cell, 2);
        const int slot = c.cell + 4;
        const int perRow = 1024 / slot;
        std::vector<uint8_t> expected(1024 * 1024, 0);
        for (size_t i = 0; i < c.sides.size(); ++i)
        {
            const int side = c.sides[i];
            const uint8_t value = uint8_t(i + 1);
            const std::vector<uint8_t> pixels = image(side, side, value);
            ASSERT_TRUE(atlas.allocateCell(int(i), pixels.data(), side, side, side));
            const int x = int(i) % perRow * slot + 2;
            const int y = int(i) / perRow * slot + 2;
            const int kept = std::min(side, slot - 2);
            for (int r = 0; r < kept; ++r)
                std::fill_n(expected.begin() + (y + r) * 1024 + x, kept, value);
            const engine3D::TextureAtlas::Cell* cell = atlas.findCell(int(i));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->width, kept);
            EXPECT_EQ(cell->height, kept);
        }
        EXPECT_TRUE(std::memcmp(atlas.getPixels(), expected.data(), expected.size()) == 0);
        EXPECT_EQ(log.problems(), 0);

        // A full atlas refuses further glyphs without touching the buffer,
        // and says so once.
        if (int(c.sides.size()) == atlas.getSlotCount())
        {
            const std::vector<uint8_t> pixels = image(c.cell, c.cell, 0xee);
            for (int glyph = 100; glyph < 103; ++glyph)
            {
                EXPECT_FALSE(atlas.allocateCell(glyph, pixels.data(), c.cell, c.cell, c.cell));
                EXPECT_EQ(atlas.findCell(glyph), nullptr);
            }
            EXPECT_TRUE(std::memcmp(atlas.getPixels(), expected.data(), expected.size()) == 0);
            EXPECT_EQ(log.count(eLogLevelWarning, "atlasTest"), 1);
            EXPECT_EQ(log.problems(), 1);
        }
        EXPECT_EQ(engine3D::gl().getError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(TextureAtlas, RedrawnGlyphKeepsItsSlot)
{
    engine3D::TextureAtlas atlas("atlasRedraw", 1024, 18, 18, 2);
    const std::vector<uint8_t> big = image(18, 18, 7);
    const std::vector<uint8_t> small = image(4, 4, 9);
    ASSERT_TRUE(atlas.allocateCell(1, big.data(), 18, 18, 18));
    ASSERT_TRUE(atlas.allocateCell(1, small.data(), 4, 4, 4));
    ASSERT_TRUE(atlas.allocateCell(2, big.data(), 18, 18, 18));
    // The second glyph takes the next slot, and the smaller image leaves none
    // of the larger one behind.
    EXPECT_EQ(atlas.findCell(1)->x, 2);
    EXPECT_EQ(atlas.findCell(2)->x, 24);
    const uint8_t* pixels = atlas.getPixels();
    EXPECT_EQ(pixels[2 * 1024 + 2], 9);
    EXPECT_EQ(pixels[10 * 1024 + 10], 0);
    EXPECT_EQ(pixels[2 * 1024 + 24], 7);
}

TEST_F(Fonts, FullAtlasLeavesOutOnlyTheGlyphsWithoutACell)
{
    // 300 pixels: slots of 304, three by three.
    LogCapture log;
    FontQt font(family, 300, 1);
    ASSERT_EQ(font.getAtlas().getSlotCount(), 9);
    DynamicStorage storage;
    font.layoutText("ABCDEFGHIJKL", storage, 0, 0, nullptr, nullptr);
    EXPECT_EQ(storage.getVertexCount(), 9u * 6u);
    EXPECT_EQ(font.getAtlas().getCells().size(), 9u);
    font.layoutText("LKJ", storage, 0, 0, nullptr, nullptr);
    EXPECT_EQ(storage.getVertexCount(), 9u * 6u);
    EXPECT_EQ(log.count(eLogLevelWarning, "full"), 1);
}

TEST_F(Fonts, LayoutKeepsEmptyLinesAndCentresTheBlock)
{
    FontQt font(family, 18, 1);
    QFont qfont(QString::fromStdString(family));
    qfont.setPixelSize(18);
    const QFontMetrics metrics(qfont);

    struct Case
    {
        const char* text;
        int lines;
        uint32_t glyphs;
    };
    // A space is a glyph too (an empty quad).
    const Case cases[] = {{"H", 1, 1},           {"a\n\nb", 3, 2}, {"H\nH", 2, 2}, {"H\n", 2, 1},
                          {"\nH", 2, 1},         {"", 1, 0},       {"Hello world", 1, 11}};
    float oneLine = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        DynamicStorage storage;
        float width = -1;
        float height = -1;
        font.layoutText(c.text, storage, 0, 0, &width, &height);
        EXPECT_EQ(storage.getVertexCount(), 6 * c.glyphs);
        if (oneLine == 0)
            oneLine = height;
        EXPECT_NEAR(height, c.lines * oneLine + (c.lines - 1) * metrics.leading(), 1.0);

        // Every quad shows exactly its cell, one texel per pixel, and lies
        // inside the block centred on the origin.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Quad& q : quadsOf(storage))
        {
            bool matchesACell = false;
            for (const auto& entry : font.getAtlas().getCells())
            {
                const engine3D::TextureAtlas::Cell& cell = entry.second;
                matchesACell |= q.uLeft == cell.x && q.uRight == cell.x + cell.width && q.vTop == cell.y &&
                                q.vBottom == cell.y + cell.height;
            }
            EXPECT_TRUE(matchesACell);
            EXPECT_FLOAT_EQ(q.right - q.left, q.uRight - q.uLeft);
            EXPECT_FLOAT_EQ(q.top - q.bottom, q.vBottom - q.vTop);
            minX = std::min(minX, q.left);
            maxX = std::max(maxX, q.right);
            minY = std::min(minY, q.bottom);
            maxY = std::max(maxY, q.top);
        }
        if (c.glyphs == 0)
            continue;
        EXPECT_GE(minX, -width / 2 - 1);
        EXPECT_LE(maxX, width / 2 + 1);
        EXPECT_GE(minY, -height / 2 - 1);
        EXPECT_LE(maxY, height / 2 + 1);
        // "H" is symmetric and its ink sits near the middle of its line, so
        // lines of one "H" each put it at the origin.
        if (std::string(c.text).find_first_not_of("H\n") == std::string::npos && c.lines == int(c.glyphs))
        {
            EXPECT_NEAR((minX + maxX) / 2, 0, 1.0);
            EXPECT_NEAR((minY + maxY) / 2, 0, 1.0);
        }
    }

    // The same text again finds every glyph in the atlas; the outputs may be
    // left out.
    const size_t cells = font.getAtlas().getCells().size();
    DynamicStorage again;
    font.layoutText("a\n\nb", again, 0, 0, nullptr, nullptr);
    EXPECT_EQ(again.getVertexCount(), 12u);
    EXPECT_EQ(font.getAtlas().getCells().size(), cells);
}

// A character the font lacks comes from a fallback face, whose glyph
// indices mean other glyphs: it gets a cell of its own even where the font
// has a glyph with the same index.
TEST_F(Fonts, FallbackGlyphsGetCellsOfTheirOwn)
{
    const char* const monoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const int id = QFontDatabase::addApplicationFont(monoFile);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
    {
        if (testsupport::testDataRequired())
            FAIL() << monoFile << " is missing (required in CI)";
        GTEST_SKIP() << monoFile << " is missing";
    }
    QFont qfont(families.first());
    qfont.setPixelSize(16);
    const QRawFont own = QRawFont::fromFont(qfont);
    // A character of a fallback face, and the font's own character whose
    // glyph has the same index.
    QString pair;
    for (uint code = 0x100; code < 0x3000 && pair.isEmpty(); ++code)
    {
        const QChar lacking(code);
        if (!lacking.isPrint() || own.supportsCharacter(lacking))
            continue;
        QTextLayout layout(QString(lacking), qfont);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
        {
            if (run.glyphIndexes().size() != 1 || run.rawFont().familyName() == own.familyName())
                continue;
            const quint32 glyph = run.glyphIndexes()[0];
            for (uint mine = 0x21; mine < 0x3000 && pair.isEmpty(); ++mine)
            {
                const QString text(QChar{mine});
                if (own.supportsCharacter(QChar(mine)) && own.glyphIndexesForString(text) == QVector<quint32>{glyph})
                    pair = text + lacking;
            }
        }
    }
    if (pair.isEmpty())
    {
        if (testsupport::testDataRequired())
            FAIL() << "no fallback face shares a glyph index with " << monoFile << " (required in CI)";
        GTEST_SKIP() << "no fallback face shares a glyph index with " << monoFile;
    }
    SCOPED_TRACE(pair.toStdString());

    FontQt font(families.first().toStdString(), 16, 1);
    DynamicStorage storage;
    font.layoutText(pair.toStdString(), storage, 0, 0, nullptr, nullptr);
    ASSERT_EQ(storage.getVertexCount(), 12u);
    EXPECT_EQ(font.getAtlas().getCells().size(), 2u);
    const std::vector<Quad> quads = quadsOf(storage);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NE(std::make_pair(quads[0].uLeft, quads[0].vTop), std::make_pair(quads[1].uLeft, quads[1].vTop));

    // Both are found again, each in its own cell.
    font.layoutText(pair.toStdString(), storage, 0, 0, nullptr, nullptr);
    EXPECT_EQ(font.getAtlas().getCells().size(), 2u);
}

TEST_F(Fonts, CacheHandsOutOneFontPerNameSizeAndScale)
{
    EXPECT_EQ(FontCache::makeKey("N", 12, 1).rfind("N-12.000000", 0), 0u);
    EXPECT_NE(FontCache::makeKey("N", 12, 1), FontCache::makeKey("N", 12, 2));

    // A changed device pixel ratio gets a font of its own pixel size.
    FontCache& cache = FontCache::instance();
    engine3D::Font* single = cache.getFont(family, 12, 1);
    engine3D::Font* doubled = cache.getFont(family, 12, 2);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(doubled, nullptr);
    EXPECT_NE(single, doubled);
    EXPECT_EQ(single->getPixelSize(), 12);
    EXPECT_EQ(doubled->getPixelSize(), 24);
    EXPECT_EQ(single->getName(), family);
    EXPECT_EQ(doubled->getSize(), 12);
    EXPECT_EQ(doubled->getScale(), 2);
    EXPECT_NE(single->getTexture()->getName(), doubled->getTexture()->getName());
    const size_t count = cache.getFontCount();
    EXPECT_EQ(cache.getFont(family, 12, 1), single);
    EXPECT_EQ(cache.getFont(family, 12, 2), doubled);
    EXPECT_EQ(&FontCache::instance(), &cache);
    EXPECT_EQ(cache.getFontCount(), count);

    // Whoever asks the texture manager for an atlas by name gets the font's
    // texture while the font lives, and nothing once it is gone.
    engine3D::TextureManager* textures = engine3D::TextureManager::getInstance();
    for (engine3D::Font* font : {single, doubled})
        EXPECT_EQ(textures->getTexture(font->getTexture()->getName(), "", 0, 0, 1), font->getTexture());
    std::string name;
    {
        FontQt font(family, 9, 1);
        name = font.getTexture()->getName();
        EXPECT_TRUE(textures->hasEntry(name));
    }
    EXPECT_FALSE(textures->hasEntry(name));
}

TEST_F(Fonts, DrawnGlyphStaysInsideItsBox)
{
    const engine3D::GLFunctions& f = engine3D::gl();
    FontQt font(family, 24, 1);
    DynamicStorage storage;
    font.layoutText("H", storage, 0, 0, nullptr, nullptr);
    ASSERT_EQ(storage.getVertexCount(), 6u);
    const Quad box = quadsOf(storage).front();
    const std::unique_ptr<engine3D::VertexData> quads = storage.createVertexData(false, true, false);

    // Font pixels to a 64 x 64 framebuffer, one to one, origin at the centre;
    // the colour's alpha is the atlas's.
    constexpr int kSize = 64;
    gltest::CallerFramebuffer target(kSize, kSize);
    ASSERT_TRUE(target.complete());
    engine3D::ShaderProgram program("attribute vec3 in_position3D;\n"
                                    "attribute vec2 in_texCoord0;\n"
                                    "varying vec2 v_uv;\n"
                                    "void main() { v_uv = in_texCoord0;"
                                    " gl_Position = vec4(in_position3D.xy / 32.0, 0.0, 1.0); }\n",
                                    "uniform sampler2D u_texture;\n"
                                    "varying vec2 v_uv;\n"
                                    "void main()"
                                    " { gl_FragColor = vec4(1.0, 1.0, 1.0, texture2D(u_texture, v_uv).a); }\n",
                                    false, "glyphs");
    ASSERT_NE(program.getGLName(), 0u);
    program.bind();
    f.activeTexture(GL_TEXTURE0);
    font.getTexture()->bind();
    f.disable(GL_BLEND);
    f.disable(GL_DEPTH_TEST);
    f.clearColor(0, 0, 0, 0);
    f.clear(GL_COLOR_BUFFER_BIT);
    quads->draw();
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    f.readPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    f.useProgram(0);
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));

    int inked = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            if (pixels[size_t(y * kSize + x) * 4 + 3] == 0)
                continue;
            ++inked;
            const float cx = float(x) + 0.5f - kSize / 2;
            const float cy = float(y) + 0.5f - kSize / 2;
            EXPECT_TRUE(cx >= box.left - 1 && cx <= box.right + 1 && cy >= box.bottom - 1 && cy <= box.top + 1)
                << "ink at pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_GE(inked, 20);
}
} // namespace
