#include "SampleTexture.h"

#include <algorithm>

namespace samplecatalogue
{
namespace
{
// Colours of the sample items, chosen by id.
const int kPalette[][3] = {{176, 120, 72}, {140, 90, 60},  {200, 180, 140}, {96, 120, 150},
                           {70, 130, 90},  {180, 60, 50},  {120, 120, 124}, {210, 150, 60},
                           {90, 80, 140},  {60, 150, 160}, {160, 100, 130}, {110, 140, 60}};

uint32_t hashOf(const std::string& text)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

void appendBlock(std::vector<uint8_t>& out, const Rgb& colour)
{
    // Both end colours the same and every index 0: the whole block is that colour.
    const uint16_t packed = colour.rgb565();
    for (int i = 0; i < 2; ++i)
    {
        out.push_back(static_cast<uint8_t>(packed & 0xFF));
        out.push_back(static_cast<uint8_t>(packed >> 8));
    }
    out.insert(out.end(), 4, 0);
}
} // namespace

Rgb Rgb::quantized(int r, int g, int b)
{
    const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    const int r5 = (clamp(r) * 31 + 127) / 255;
    const int g6 = (clamp(g) * 63 + 127) / 255;
    const int b5 = (clamp(b) * 31 + 127) / 255;
    Rgb colour;
    colour.r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
    colour.g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
    colour.b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
    return colour;
}

uint16_t Rgb::rgb565() const
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

Rgb colourOfId(const std::string& id)
{
    const int* c = kPalette[hashOf(id) % (sizeof kPalette / sizeof kPalette[0])];
    return Rgb::quantized(c[0], c[1], c[2]);
}

SampleTexture::SampleTexture(const std::string& materialId)
    : mDark(colourOfId(materialId))
{
    mLight = Rgb::quantized((mDark.r + 255) / 2, (mDark.g + 255) / 2, (mDark.b + 255) / 2);
}

Rgb SampleTexture::pixel(uint32_t x, uint32_t y) const
{
    return ((x / kCell + y / kCell) % 2) ? mLight : mDark;
}

std::vector<uint8_t> SampleTexture::rgbPixels() const
{
    std::vector<uint8_t> pixels;
    pixels.reserve(kSize * kSize * 3);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const Rgb c = pixel(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b});
        }
    return pixels;
}

std::vector<uint8_t> SampleTexture::dxt1Levels() const
{
    std::vector<uint8_t> blocks;
    for (uint32_t level = 0; level < kLevels; ++level)
    {
        const uint32_t size = std::max(1u, kSize >> level);
        const uint32_t blocksPerSide = std::max(1u, size / 4);
        const uint32_t span = 4u << level; // level-0 pixels covered by a block's side
        for (uint32_t by = 0; by < blocksPerSide; ++by)
            for (uint32_t bx = 0; bx < blocksPerSide; ++bx)
                appendBlock(blocks, pixel(bx * span, by * span));
    }
    return blocks;
}
} // namespace samplecatalogue
