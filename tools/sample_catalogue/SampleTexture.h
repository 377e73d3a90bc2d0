#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplecatalogue
{
// An 8-bit colour that 16-bit 5:6:5 colour holds exactly, so that a picture
// and its DXT1 blocks show the same values.
struct Rgb
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    // The nearest such colour.
    static Rgb quantized(int r, int g, int b);
    uint16_t rgb565() const;
};

// The colour that an id is drawn in: the same for the same id on every run.
Rgb colourOfId(const std::string& id);

// How a material's picture is drawn, from the texture table's row
//   id;pattern;colour;second colour
// patterns: paint, planks, tiles, mosaic, metro, brick, carpet, stone,
// concrete, rooftiles, slate. The second colour is the joints' (or the
// lighter boards', flecks' ...).
struct TextureSpec
{
    enum class Pattern
    {
        Paint,
        Planks,
        Tiles,
        Mosaic,
        Metro,
        Brick,
        Carpet,
        Stone,
        Concrete,
        RoofTiles,
        Slate,
    };

    std::string id;
    Pattern pattern = Pattern::Paint;
    Rgb colour;
    Rgb second;
};

// Reads the texture table; false, with the reason in error, on an unknown
// pattern, a colour that is not #rrggbb, a row of the wrong length or an id
// given twice.
bool parseTextures(const std::string& text, std::vector<TextureSpec>& textures, std::string& error);

// The picture of a sample material: kSize x kSize pixels drawn in blocks of
// 4 x 4 of one colour each (boards, tiles, bricks and their joints fall on
// block edges), so that every 4 x 4 block of it, and of each smaller level,
// is of one colour.
class SampleTexture
{
public:
    static constexpr uint32_t kSize = 128;
    static constexpr uint32_t kBlock = 4;
    static constexpr uint32_t kLevels = 8; // 128 x 128 down to 1 x 1

    explicit SampleTexture(const TextureSpec& spec);

    Rgb pixel(uint32_t x, uint32_t y) const;
    // Tightly packed RGB rows, the top row first.
    std::vector<uint8_t> rgbPixels() const;
    // The DXT1 blocks of every level, level 0 first, each block of one colour:
    // the colour of the level-0 pixel at the block's top-left corner.
    std::vector<uint8_t> dxt1Levels() const;

private:
    std::vector<Rgb> mBlocks; // kSize / kBlock squared, rows from the top
};
} // namespace samplecatalogue
