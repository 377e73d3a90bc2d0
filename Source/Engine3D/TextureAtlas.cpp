/*
 * Packs glyph images into one square alpha texture, keeping the authoritative pixels in a CPU
 * buffer. The constructor creates an all-zero texture, sets its sampling and registers it with the
 * texture manager; the destructor takes it out again. allocateCell picks a slot from the number of
 * cells stored so far, writes the image into the buffer and uploads the whole buffer, after which
 * findCell returns the position and size. Because mCells doubles as the slot counter, removing an
 * entry from it would make a later glyph land in an occupied slot.
 */
#include "Engine3D/TextureAtlas.h"

#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cstring>

namespace engine3D
{
// A slot holds the cell plus padding on both sides: a 16-pixel cell with padding 1 needs 18, so a
// side of 256 fits 14 slots per row. mSide is declared before mPixels, whose size depends on it,
// and the trailing () zeroes the buffer.
TextureAtlas::TextureAtlas(const std::string& name, int32_t side, int32_t cellWidth, int32_t cellHeight,
                           int32_t padding)
    : mSlotWidth(cellWidth + 2 * padding), mSlotHeight(cellHeight + 2 * padding), mPadding(padding),
      mSide(std::max(side, 0)), mPixels(new uint8_t[size_t(mSide) * size_t(mSide)]())
{
    mTexture = std::make_shared<Texture>();
    mTexture->create(name, uint32_t(mSide), uint32_t(mSide), true, Texture::kFormatAlpha, 0, nullptr, false);
    // create was given no pixels, so this first upload allocates the storage and fills it with
    // zeros.
    mTexture->update(mPixels.get());
    // No mip levels are ever built for the atlas, so a mipmap filter would leave the texture
    // incomplete.
    mTexture->setMinFilter(Texture::kFilterLinear);
    mTexture->setMagFilter(Texture::kFilterLinear);
    mTexture->setWrapS(Texture::kWrapClampToEdge);
    mTexture->setWrapT(Texture::kWrapClampToEdge);
    // Follows create, because the cache key is the name the texture received there.
    TextureManager::getInstance()->registerTexture(mTexture);
}

TextureAtlas::~TextureAtlas()
{
    if (TextureManager* manager = TextureManager::existingInstance())
        manager->unregisterTexture(mTexture);
    mCells.clear();
    mTexture.reset();
}

const TextureAtlas::Cell* TextureAtlas::findCell(int32_t glyph) const
{
    const auto found = mCells.find(glyph);
    return found == mCells.end() ? nullptr : &found->second;
}

int32_t TextureAtlas::getSlotsPerRow() const
{
    // Unusable dimensions give 0 slots, which avoids a division by zero and makes allocateCell
    // refuse new glyphs.
    return mSlotWidth > 0 && mSlotHeight > 0 && mPadding >= 0 ? mSide / mSlotWidth : 0;
}

int32_t TextureAtlas::getSlotCount() const
{
    return mSlotHeight > 0 ? getSlotsPerRow() * (mSide / mSlotHeight) : 0;
}

bool TextureAtlas::allocateCell(int32_t glyph, const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t bytesPerLine)
{
    Cell cell;
    const auto existing = mCells.find(glyph);
    if (existing != mCells.end())
    {
        // Drawn again in its own slot: handing out the next slot by the cell
        // count would give that slot to two glyphs.
        cell.x = existing->second.x;
        cell.y = existing->second.y;
    }
    else
    {
        // Slots are handed out in order and never freed, so the cell count is
        // the next slot's index.
        const int32_t slot = int32_t(mCells.size());
        if (slot >= getSlotCount())
        {
            if (!mFullReported)
                utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                               "Glyph atlas \"%s\" is full (%d cells): further glyphs are left out of the text",
                               mTexture->getName().c_str(), getSlotCount());
            mFullReported = true;
            return false;
        }
        const int32_t perRow = getSlotsPerRow();
        // With 14 slots of 18 pixels per row and padding 1, slot 15 is column 1, row 1, so its
        // image starts at (19, 19).
        cell.x = (slot % perRow) * mSlotWidth + mPadding;
        cell.y = (slot / perRow) * mSlotHeight + mPadding;
    }
    // An image larger than the cell may use the rest of its slot but never
    // reaches a neighbour or past the buffer.
    cell.width = pixels ? std::clamp(std::min(width, bytesPerLine), 0, mSlotWidth - mPadding) : 0;
    cell.height = pixels ? std::clamp(height, 0, mSlotHeight - mPadding) : 0;
    // A glyph without pixels still gets a slot and a cell of size 0, so findCell reports it as
    // known.
    mCells[glyph] = cell;

    // Steps back over the padding to the slot's corner. The whole slot is cleared so that
    // redrawing a glyph with a smaller image leaves no old pixels behind.
    uint8_t* slotTopLeft = mPixels.get() + size_t(cell.y - mPadding) * size_t(mSide) + size_t(cell.x - mPadding);
    for (int32_t r = 0; r < mSlotHeight; ++r)
        std::memset(slotTopLeft + size_t(r) * size_t(mSide), 0, size_t(mSlotWidth));
    // Source rows are bytesPerLine apart and buffer rows mSide apart, hence the copy row by row.
    for (int32_t r = 0; r < cell.height; ++r)
        std::memcpy(mPixels.get() + size_t(cell.y + r) * size_t(mSide) + size_t(cell.x),
                    pixels + size_t(r) * size_t(bytesPerLine), size_t(cell.width));
    mTexture->update(mPixels.get());
    return true;
}
} // namespace engine3D
