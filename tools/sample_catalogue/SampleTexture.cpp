/*
 * Turns rows of a texture table into small procedural pictures and hands them out as plain RGB or
 * as DXT1 blocks. parseTextures checks each row and fills a TextureSpec. The SampleTexture
 * constructor then asks blockColour once for each of the 32 x 32 blocks and stores the answers,
 * and the output methods read only that store, through pixel. Table colours and their tints go
 * through Rgb::quantized, so packing them to 16 bits later loses nothing. Tints come from hashing
 * block coordinates, not from a random source, which keeps the pictures repeatable.
 */
#include "SampleTexture.h"

#include "Platform/CSV.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace samplecatalogue
{
namespace
{
// Colours of the sample items, chosen by id.
const int kPalette[][3] = {{176, 120, 72}, {140, 90, 60},  {200, 180, 140}, {96, 120, 150},
                           {70, 130, 90},  {180, 60, 50},  {120, 120, 124}, {210, 150, 60},
                           {90, 80, 140},  {60, 150, 160}, {160, 100, 130}, {110, 140, 60}};

constexpr uint32_t kBlocks = SampleTexture::kSize / SampleTexture::kBlock;

uint32_t hashOf(const std::string& text)
{
    uint32_t hash = 2166136261u; // FNV-1a
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended, which would
    // change the hash between platforms with signed and unsigned char.
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// A number from 0 to 255 for a few integers, the same on every run.
int noise(uint32_t a, uint32_t b, uint32_t c = 0)
{
    // Each input has its own multiplier, so (1, 2) and (2, 1) mix differently; unsigned overflow
    // simply wraps. All-zero input gives 0, the lowest tint of a pattern.
    uint32_t h = a * 73856093u ^ b * 19349663u ^ c * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int(h & 0xFF);
}

// The colour lightened (positive) or darkened (negative) by an amount.
Rgb shade(const Rgb& colour, int amount)
{
    // Sums below 0 or above 255 are clamped by quantized. Small amounts can vanish in its
    // rounding: a red of 173 plus 3 is 176, which rounds back to 173, while a green of 121 plus 3
    // becomes 125.
    return Rgb::quantized(colour.r + amount, colour.g + amount, colour.b + amount);
}

// Appends 8 bytes: the 16-bit colour twice, low byte first, then 32 index bits. With equal end
// colours DXT1 is in its three-colour mode, where index 3 means transparent, but index 0 is still
// the plain first colour.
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

bool parseHex(const std::string& text, Rgb& colour)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    int channels[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
    {
        // The size check above keeps all three two-digit reads inside the text. The test of
        // result.ptr catches a pair that is only half a number: "4g" parses as 4 without an error
        // but stops after one character. The output colour is touched only once all three channels
        // have parsed.
        const char* begin = text.data() + 1 + 2 * c;
        const auto result = std::from_chars(begin, begin + 2, channels[c], 16);
        if (result.ec != std::errc() || result.ptr != begin + 2)
            return false;
    }
    colour = Rgb::quantized(channels[0], channels[1], channels[2]);
    return true;
}

// The colour of block (x, y) of a material's picture.
Rgb blockColour(const TextureSpec& spec, uint32_t x, uint32_t y)
{
    using Pattern = TextureSpec::Pattern;
    const Rgb& base = spec.colour;
    const Rgb& joint = spec.second;
    switch (spec.pattern)
    {
    case Pattern::Paint:
        return shade(base, noise(x, y) % 7 - 3);
    case Pattern::Planks:
    {
        // Boards 4 blocks wide running up the picture, their ends staggered.
        const uint32_t board = x / 4;
        // The ends fall at a different height on neighbouring boards: blocks 5, 16, 27 and 6 for
        // boards 0 to 3. The two pieces above and below an end get separate tints from
        // noise(board, piece).
        const uint32_t end = (board * 11 + 5) % kBlocks;
        if (x % 4 == 0 || y == end)
            return joint;
        const uint32_t piece = y < end ? 0 : 1;
        return shade(base, noise(board, piece) % 25 - 12 + (noise(x, y) % 7 - 3) + ((y + x) % 5 == 0 ? -6 : 0));
    }
    case Pattern::Tiles:
        return x % 8 == 0 || y % 8 == 0 ? joint : shade(base, noise(x / 8, y / 8) % 9 - 4);
    case Pattern::Mosaic:
        return x % 4 == 0 || y % 4 == 0 ? joint : shade(base, noise(x / 4, y / 4) % 41 - 20);
    case Pattern::Metro:
    {
        const uint32_t row = y / 4;
        // Every second row moves by half a tile. Dividing the shifted position by 8 gives all
        // blocks of one tile the same number, so noise tints the tile as a whole.
        const uint32_t shifted = x + (row % 2) * 4;
        return shifted % 8 == 0 || y % 4 == 0 ? joint : shade(base, noise(shifted / 8, row) % 7 - 3);
    }
    case Pattern::Brick:
    {
        // 32 blocks do not divide by 3, so the last course, blocks 30 and 31, is only a joint and
        // one block of brick.
        const uint32_t row = y / 3;
        const uint32_t shifted = x + (row % 2) * 4;
        return shifted % 8 == 0 || y % 3 == 0 ? joint : shade(base, noise(shifted / 8, row) % 31 - 15);
    }
    case Pattern::Carpet:
        // The third argument gives the flecks a noise of their own, apart from the tint's. A limit
        // of 40 out of 256 values makes about one block in six a fleck.
        return noise(x, y, 7) < 40 ? joint : shade(base, noise(x, y) % 15 - 7);
    case Pattern::Stone:
    {
        // Rows of 6 blocks, stones of 6 to 10 blocks, joints between them.
        const uint32_t row = y / 6;
        // The wrap at 32, a multiple of 8, lets a stone cut by the right edge go on at the left
        // edge with the same number and so the same tint.
        const uint32_t shifted = (x + row * 5) % kBlocks;
        const uint32_t stone = shifted / 8;
        return y % 6 == 0 || shifted % 8 == 0 ? joint : shade(base, noise(stone, row) % 41 - 20);
    }
    case Pattern::Concrete:
        return noise(x, y, 3) < 12 ? joint : shade(base, noise(x, y) % 11 - 5);
    case Pattern::RoofTiles:
    {
        const uint32_t row = y / 4;
        const uint32_t shifted = x + (row % 2) * 2;
        if (shifted % 4 == 0)
            return joint;
        // The lowest block of each row is darkened by 30, which stands in for a joint between the
        // rows.
        return shade(base, (y % 4 == 3 ? -30 : 0) + noise(shifted / 4, row) % 17 - 8);
    }
    case Pattern::Slate:
    {
        const uint32_t row = y / 3;
        const uint32_t shifted = x + (row % 2) * 3;
        return shifted % 6 == 0 || y % 3 == 2 ? joint : shade(base, noise(shifted / 6, row) % 19 - 9);
    }
    }
    // Each listed pattern returns above, so this is reached only by a value outside the
    // enumeration.
    return base;
}
} // namespace

Rgb Rgb::quantized(int r, int g, int b)
{
    const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    // Adding 127 before dividing by 255 rounds to the nearest step. Copying the top bits into the
    // low ones then stretches the range back to 0 to 255: 176 becomes step 21 and then 168 | 5 =
    // 173, while 255 stays 255.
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
    // Plain shifts are exact for a quantized colour, since its top bits are the step itself: 173
    // >> 3 is 21 again.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

Rgb colourOfId(const std::string& id)
{
    // There are 12 colours, so different ids can share one.
    const int* c = kPalette[hashOf(id) % (sizeof kPalette / sizeof kPalette[0])];
    return Rgb::quantized(c[0], c[1], c[2]);
}

bool parseTextures(const std::string& text, std::vector<TextureSpec>& textures, std::string& error)
{
    using Pattern = TextureSpec::Pattern;
    static const std::map<std::string, Pattern> patterns = {
        {"paint", Pattern::Paint},   {"planks", Pattern::Planks},     {"tiles", Pattern::Tiles},
        {"mosaic", Pattern::Mosaic}, {"metro", Pattern::Metro},       {"brick", Pattern::Brick},
        {"carpet", Pattern::Carpet}, {"stone", Pattern::Stone},       {"concrete", Pattern::Concrete},
        {"rooftiles", Pattern::RoofTiles}, {"slate", Pattern::Slate}};
    utilities::CSVTable rows;
    utilities::parseCSV(text, rows);
    std::set<std::string> seen;
    // Row 0 is the heading and is skipped unread; messages count it, so they give the row's number
    // from 1. On failure the rows accepted before it stay in textures.
    for (size_t r = 1; r < rows.size(); ++r)
    {
        const utilities::CSVRow& row = rows[r];
        const std::string where = "texture row " + std::to_string(r + 1);
        if (row.size() != 4)
        {
            error = where + " has " + std::to_string(row.size()) + " cells instead of 4";
            return false;
        }
        TextureSpec spec;
        spec.id = row[0];
        const auto pattern = patterns.find(row[1]);
        if (pattern == patterns.end())
        {
            error = where + " names the unknown pattern \"" + row[1] + "\"";
            return false;
        }
        spec.pattern = pattern->second;
        if (!parseHex(row[2], spec.colour) || !parseHex(row[3], spec.second))
        {
            error = where + " has a colour that is not #rrggbb";
            return false;
        }
        if (!seen.insert(spec.id).second)
        {
            error = "the texture of \"" + spec.id + "\" is given twice";
            return false;
        }
        textures.push_back(spec);
    }
    return true;
}

SampleTexture::SampleTexture(const TextureSpec& spec)
{
    // Rows are the outer loop, which gives the order that pixel relies on for its index.
    mBlocks.reserve(kBlocks * kBlocks);
    for (uint32_t y = 0; y < kBlocks; ++y)
        for (uint32_t x = 0; x < kBlocks; ++x)
            mBlocks.push_back(blockColour(spec, x, y));
}

Rgb SampleTexture::pixel(uint32_t x, uint32_t y) const
{
    // Both coordinates must be below kSize, as nothing checks them here. Pixel (9, 5) lies in
    // block (2, 1), index 1 * 32 + 2 = 34.
    return mBlocks[(y / kBlock) * kBlocks + x / kBlock];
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
        // Levels of 2 and 1 pixels still take one whole block, hence the lower limit of 1. The
        // sides are 32, 16, 8, 4, 2, 1, 1 and 1 blocks, 1367 blocks or 10936 bytes in all. Down to
        // the 4-pixel level the side times span is 128, and the smaller levels read only pixel (0,
        // 0), so the lookup stays inside the picture.
        const uint32_t blocksPerSide = std::max(1u, size / 4);
        const uint32_t span = 4u << level; // level-0 pixels covered by a block's side
        for (uint32_t by = 0; by < blocksPerSide; ++by)
            for (uint32_t bx = 0; bx < blocksPerSide; ++bx)
                appendBlock(blocks, pixel(bx * span, by * span));
    }
    return blocks;
}
} // namespace samplecatalogue
