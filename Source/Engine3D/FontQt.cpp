/*
 * Lays out text with Qt and turns each glyph into a textured quad cut from the font's atlas. The
 * constructor fixes the pixel size, which both the Qt font and the atlas slots use. layoutText
 * first shapes the whole block to learn its size, then walks the glyph runs, rasterising a glyph
 * only when the atlas has no cell for it. Qt may take glyphs from fallback faces, so cells are
 * found through atlasKey, which depends on mFace being set before the first glyph is looked up.
 */
#include "Engine3D/FontQt.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/Texture.h"
#include "Utilities/Log.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace engine3D
{
namespace
{
constexpr int32_t kAtlasSide = 1024;
constexpr int32_t kAtlasPadding = 2;
// The largest pixel size whose slot still fits the atlas.
constexpr int32_t kLargestPixelSize = kAtlasSide - 2 * kAtlasPadding;

// ceil(size x scale), kept to sizes an atlas slot can hold (a NaN or huge
// product would not convert to an integer at all).
int32_t pixelSizeOf(const std::string& name, float size, float scale)
{
    // Size 12 at scale 1.25 gives 15 pixels, and 12.1 gives 15.125, rounded up to 16.
    const float product = std::ceil(size * scale);
    if (product >= 1.0f && product <= float(kLargestPixelSize))
        return int32_t(product);
    // A NaN fails both comparisons, so it ends up at 1 pixel like a product below 1.
    const int32_t pixelSize = product > float(kLargestPixelSize) ? kLargestPixelSize : 1;
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Font \"%s\": size %f at scale %f drawn at %d pixels",
                   name.c_str(), double(size), double(scale), pixelSize);
    return pixelSize;
}

// What tells the faces of a text apart: a glyph index means one glyph only
// within its face.
std::string faceOf(const QRawFont& font)
{
    return (font.familyName() + QLatin1Char('\n') + font.styleName()).toStdString();
}
} // namespace

// mPixelSize is declared before mFont and mAtlas in the class, and both are built from it, so that
// order must stay.
FontQt::FontQt(const std::string& name, float size, float scale)
    : mName(name), mScale(scale), mSize(size), mPixelSize(pixelSizeOf(name, size, scale)),
      mFont(std::make_unique<QFont>(QString::fromStdString(name), mPixelSize)),
      mAtlas(FontCache::makeKey(name, size, scale), kAtlasSide, mPixelSize, mPixelSize, kAtlasPadding)
{
    // The QFont constructor takes its number as a point size; this call makes it pixels.
    mFont->setPixelSize(mPixelSize);
    mFont->setWeight(50);
}

FontQt::~FontQt() = default;

int32_t FontQt::atlasKey(const std::string& face, uint32_t glyph)
{
    if (face == mFace)
        return int32_t(glyph);
    // Keys for fallback glyphs run -1, -2, -3 and so on, so they cannot meet the glyph indexes of
    // the own face. For a known pair, emplace keeps the stored key and drops the new one.
    const auto found = mFallbackKeys.emplace(std::make_pair(face, glyph), -1 - int32_t(mFallbackKeys.size()));
    return found.first->second;
}

std::shared_ptr<Texture> FontQt::getTexture() const
{
    return mAtlas.getTexture();
}

void FontQt::layoutText(const std::string& text, DynamicStorage& storage, int32_t, int32_t, float* width,
                        float* height)
{
    const QString whole = QString::fromUtf8(text.data(), int(text.size()));
    const QStringList pieces = whole.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // A line separator ends a line whatever its width, so each piece is one
    // line even when it is empty.
    QString separated = whole;
    separated.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));

    QTextLayout layout(separated, *mFont);
    const QFontMetrics metrics(*mFont);
    layout.beginLayout();
    qreal y = 0;
    for (int i = 0; i < pieces.size(); ++i)
    {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The spare pixel allows for rounding in the integer advance. A line that wrapped would
        // put the loop out of step, since line i must hold pieces[i].
        line.setLineWidth(metrics.horizontalAdvance(pieces[i]) + 1);
        // The line height does not include the leading, so it is added per line: with height 20
        // and leading 3, the third line starts at 40 + 6 = 46.
        line.setPosition(QPointF(0, y + i * metrics.leading()));
        y += line.height();
    }
    layout.endLayout();

    const QRectF bounds = layout.boundingRect();
    const float blockWidth = float(bounds.width());
    const float blockHeight = float(bounds.height());
    if (width)
        *width = blockWidth;
    if (height)
        *height = blockHeight;

    std::vector<math::Vector3<float>> corners(4);
    std::vector<math::Vector2<float>> texCoords(4);
    const float side = float(kAtlasSide);
    // faceOf always contains a newline, so a face once set is never empty and this runs a single
    // time.
    if (mFace.empty())
        mFace = faceOf(QRawFont::fromFont(*mFont));
    for (const QGlyphRun& run : layout.glyphRuns())
    {
        const QRawFont rawFont = run.rawFont();
        const std::string face = faceOf(rawFont);
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int k = 0; k < glyphs.size() && k < positions.size(); ++k)
        {
            const int32_t glyph = atlasKey(face, glyphs[k]);
            const TextureAtlas::Cell* cell = mAtlas.findCell(glyph);
            if (!cell)
            {
                QImage map = rawFont.alphaMapForGlyph(glyphs[k], QRawFont::PixelAntialiasing, QTransform());
                if (!map.isNull() && map.depth() != 8)
                    map = map.convertToFormat(QImage::Format_Alpha8);
                // QImage pads its rows to 4 bytes, so the row length is passed apart from the
                // width: a map 5 pixels wide has rows of 8 bytes.
                mAtlas.allocateCell(glyph, map.constBits(), map.width(), map.height(), int32_t(map.bytesPerLine()));
                cell = mAtlas.findCell(glyph);
                // A glyph skipped here still counts in the width and height, which come from the
                // layout.
                if (!cell)
                    continue;
            }
            const QRectF box = rawFont.boundingRect(glyphs[k]);
            // The quad takes its size from the cell, so one atlas texel covers one font pixel.
            // Qt's y runs down and the storage's runs up: in a block 20 high, a glyph box starting
            // 3 below the block's top gets its top at 10 - 3 = 7.
            const float left = float(box.x() + positions[k].x()) - blockWidth / 2;
            const float right = left + float(cell->width);
            const float top = blockHeight / 2 - float(box.y() + positions[k].y());
            const float bottom = top - float(cell->height);
            const float uLeft = float(cell->x) / side;
            const float uRight = float(cell->x + cell->width) / side;
            const float vTop = float(cell->y) / side;
            const float vBottom = float(cell->y + cell->height) / side;
            // Corners go counter-clockwise from the top right, and the texture coordinates below
            // must keep the same order.
            corners[0] = {right, top, 0};
            corners[1] = {left, top, 0};
            corners[2] = {left, bottom, 0};
            corners[3] = {right, bottom, 0};
            texCoords[0] = {uRight, vTop};
            texCoords[1] = {uLeft, vTop};
            texCoords[2] = {uLeft, vBottom};
            texCoords[3] = {uRight, vBottom};
            storage.addTexturedQuad(corners, texCoords);
        }
    }
}
} // namespace engine3D
