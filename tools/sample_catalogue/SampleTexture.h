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

// The picture of a sample material: a 64 x 64 checkerboard of 8 x 8 cells in
// the material's colour and a lighter shade of it. Every 4 x 4 block of it,
// and of each smaller level, is of one colour.
class SampleTexture
{
public:
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kCell = 8;
    static constexpr uint32_t kLevels = 7; // 64 x 64 down to 1 x 1

    explicit SampleTexture(const std::string& materialId);

    Rgb pixel(uint32_t x, uint32_t y) const;
    // Tightly packed RGB rows, the top row first.
    std::vector<uint8_t> rgbPixels() const;
    // The DXT1 blocks of every level, level 0 first, each block of one colour:
    // the colour of the level-0 pixel at the block's top-left corner.
    std::vector<uint8_t> dxt1Levels() const;

private:
    Rgb mDark;
    Rgb mLight;
};
} // namespace samplecatalogue
