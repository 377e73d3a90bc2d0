#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine3D
{
class Texture;

// A square single-channel (alpha) texture cut into equal slots, one glyph
// image per slot, handed out row by row and never freed. Each slot is a cell
// with an empty border (the padding) so that linear filtering never mixes
// neighbouring glyphs. A CPU copy of the pixels is kept and re-uploaded after
// each new cell. The texture is registered with the texture manager while
// the atlas lives. Needs a current GL context.
class TextureAtlas
{
public:
    // A glyph image's size and the position of its top-left pixel, in pixels.
    struct Cell
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t x = 0;
        int32_t y = 0;
    };

    TextureAtlas(const std::string& name, int32_t side, int32_t cellWidth, int32_t cellHeight, int32_t padding);
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;
    virtual ~TextureAtlas();

    // The glyph's cell, or null when it has none.
    const Cell* findCell(int32_t glyph) const;
    // Copies a one-byte-per-pixel image into the glyph's cell (a new one, or
    // the glyph's own when it has one) and uploads the texture. An image
    // larger than its slot is clipped to the slot. False, with one WARNING
    // line for the atlas's first refusal, when every slot is taken.
    bool allocateCell(int32_t glyph, const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerLine);
    std::shared_ptr<Texture> getTexture() const { return mTexture; }

    int32_t getSide() const { return mSide; }
    int32_t getSlotWidth() const { return mSlotWidth; }
    int32_t getSlotHeight() const { return mSlotHeight; }
    int32_t getPadding() const { return mPadding; }
    // Slots per row and in all.
    int32_t getSlotsPerRow() const;
    int32_t getSlotCount() const;
    const std::map<int32_t, Cell>& getCells() const { return mCells; }
    // The CPU copy, side x side bytes, top row first.
    const uint8_t* getPixels() const { return mPixels.get(); }

private:
    int32_t mSlotWidth = 0;
    int32_t mSlotHeight = 0;
    int32_t mPadding = 0;
    int32_t mSide = 0;
    std::unique_ptr<uint8_t[]> mPixels;
    std::shared_ptr<Texture> mTexture;
    std::map<int32_t, Cell> mCells;
    bool mFullReported = false;
};
} // namespace engine3D
