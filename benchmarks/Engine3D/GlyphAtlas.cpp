// Filling a glyph atlas with 500 distinct glyphs on llvmpipe: laying out a
// text of them with a fresh 18-pixel font (each new glyph uploads the whole
// 1024 x 1024 atlas), the same 500 images placed through the atlas alone, and
// the same images uploaded one cell each (glTexSubImage2D of the cell).
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/FontQt.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureAtlas.h"

#include "SoftwareGLContext.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kGlyphCount = 500;
constexpr int kPixelSize = 18;
constexpr int kSide = 1024;
constexpr int kPadding = 2;

// 500 letters and signs that DejaVu Sans draws with distinct glyphs: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic.
std::u32string distinctCharacters()
{
    std::u32string text;
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x21, 0x7e}, {0xa1, 0xff}, {0x100, 0x17f}, {0x391, 0x3a1}, {0x3a3, 0x3a9}, {0x3b1, 0x3c9}, {0x400, 0x4ff}};
    for (const auto& range : ranges)
        for (char32_t c = range.first; c <= range.second && text.size() < size_t(kGlyphCount); ++c)
            text.push_back(c);
    return text;
}

struct Glyphs
{
    std::string family;
    std::string utf8;
    std::vector<QImage> images;
};

// The test font, the text and each character's alpha map; empty family when
// the font file is missing.
const Glyphs& glyphs()
{
    static const Glyphs made = [] {
        Glyphs g;
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (id < 0)
            return g;
        g.family = QFontDatabase::applicationFontFamilies(id).value(0).toStdString();
        const std::u32string characters = distinctCharacters();
        const QString text = QString::fromUcs4(characters.data(), int(characters.size()));
        g.utf8 = text.toStdString();
        QFont font(QString::fromStdString(g.family));
        font.setPixelSize(kPixelSize);
        const QRawFont raw = QRawFont::fromFont(font);
        for (quint32 index : raw.glyphIndexesForString(text))
            g.images.push_back(raw.alphaMapForGlyph(index, QRawFont::PixelAntialiasing, QTransform())
                                   .convertToFormat(QImage::Format_Alpha8));
        return g;
    }();
    return made;
}

bool ready(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
        state.SkipWithError("no OpenGL context");
    else if (glyphs().family.empty())
        state.SkipWithError("DejaVu Sans is missing");
    else
        return true;
    return false;
}

void BM_LayoutDistinctGlyphs(benchmark::State& state)
{
    if (!ready(state))
        return;
    size_t cells = 0;
    for (auto _ : state)
    {
        engine3D::FontQt font(glyphs().family, kPixelSize, 1);
        engine3D::DynamicStorage storage;
        font.layoutText(glyphs().utf8, storage, 0, 0, nullptr, nullptr);
        engine3D::gl().finish();
        cells = font.getAtlas().getCells().size();
    }
    state.counters["cells"] = double(cells);
}

void BM_AtlasWholeTextureUploads(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
    {
        engine3D::TextureAtlas atlas("bench", kSide, kPixelSize, kPixelSize, kPadding);
        int glyph = 0;
        for (const QImage& image : glyphs().images)
            atlas.allocateCell(glyph++, image.constBits(), image.width(), image.height(), int(image.bytesPerLine()));
        engine3D::gl().finish();
    }
    state.counters["cells"] = double(glyphs().images.size());
}

// The same placement, clipping and copy as the atlas, but each new cell alone
// is sent to GL.
void BM_AtlasCellUploads(benchmark::State& state)
{
    if (!ready(state))
        return;
    const engine3D::GLFunctions& f = engine3D::gl();
    const int slot = kPixelSize + 2 * kPadding;
    const int perRow = kSide / slot;
    for (auto _ : state)
    {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide, 0);
        engine3D::Texture texture;
        texture.create("bench", kSide, kSide, true, engine3D::Texture::kFormatAlpha, 0, pixels.data(), false);
        f.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        f.pixelStorei(GL_UNPACK_ROW_LENGTH, kSide);
        int n = 0;
        for (const QImage& image : glyphs().images)
        {
            const int x = n % perRow * slot + kPadding;
            const int y = n / perRow * slot + kPadding;
            ++n;
            const int width = std::min(image.width(), slot - kPadding);
            const int height = std::min(image.height(), slot - kPadding);
            for (int r = 0; r < height; ++r)
                std::memcpy(&pixels[size_t(y + r) * kSide + size_t(x)], image.constScanLine(r), size_t(width));
            texture.bind();
            f.texSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_ALPHA, GL_UNSIGNED_BYTE,
                            &pixels[size_t(y) * kSide + size_t(x)]);
        }
        f.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        f.pixelStorei(GL_UNPACK_ALIGNMENT, 4);
        f.finish();
    }
    state.counters["cells"] = double(glyphs().images.size());
}

BENCHMARK(BM_LayoutDistinctGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasWholeTextureUploads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasCellUploads)->Unit(benchmark::kMillisecond);
} // namespace
