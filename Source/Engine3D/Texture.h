#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine3D
{
// One 2D texture: the name it was loaded under (its cache key), its size,
// pixel format, sampling codes and flags. Always held by shared pointer.
class Texture
{
public:
    // Pixel format codes.
    static constexpr int32_t kFormatNone = 0;
    static constexpr int32_t kFormatAlpha = 1;
    static constexpr int32_t kFormatRGB = 2;
    static constexpr int32_t kFormatRGBA = 3;
    static constexpr int32_t kFormatBGR = 4;
    static constexpr int32_t kFormatBGRA = 5;
    static constexpr int32_t kFormatDXT1 = 13;
    static constexpr int32_t kFormatDXT3 = 15;
    static constexpr int32_t kFormatDXT5 = 17;

    // Filter codes (minification and magnification; 2 to 5 minification only).
    static constexpr int32_t kFilterLinear = 0;
    static constexpr int32_t kFilterNearest = 1;
    static constexpr int32_t kFilterNearestMipmapNearest = 2;
    static constexpr int32_t kFilterLinearMipmapNearest = 3;
    static constexpr int32_t kFilterNearestMipmapLinear = 4;
    static constexpr int32_t kFilterLinearMipmapLinear = 5;
    // Wrap codes.
    static constexpr int32_t kWrapClampToBorder = 0;
    static constexpr int32_t kWrapClampToEdge = 1;
    static constexpr int32_t kWrapRepeat = 2;
    static constexpr int32_t kWrapMirroredRepeat = 3;

    Texture() = default;
    // Wraps an existing GL texture that this object does not own.
    Texture(const std::string& name, uint32_t width, uint32_t height, bool hasAlpha, int32_t pixelFormat,
            int32_t levelCount, uint32_t glName);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    // Leaves the texture manager's cache (only when a manager exists), then
    // releases the GL texture.
    ~Texture();

    // Whether the format is one of the block-compressed ones GL takes here.
    static bool isCompressedFormat(int32_t pixelFormat);
    // Bytes of one compressed level of width x height pixels: whole 4 x 4
    // blocks of 8 bytes (DXT1) or 16 bytes (DXT3, DXT5); 0 for other formats.
    static size_t compressedLevelSize(int32_t pixelFormat, uint32_t width, uint32_t height);
    // Bytes of `levelCount` compressed levels from width x height down, each
    // side halving to no less than 1 (at least one level counts).
    static size_t compressedChainSize(int32_t pixelFormat, uint32_t width, uint32_t height, uint32_t levelCount);

    // Releases what the texture holds and makes a new GL texture. With data,
    // level 0 (and the stored levels of compressed data) is uploaded; mip
    // levels are generated for uncompressed data when asked. Leaves the texture
    // bound. Compressed data must hold every level it announces.
    void create(const std::string& name, uint32_t width, uint32_t height, bool hasAlpha, int32_t pixelFormat,
                int32_t levelCount, const unsigned char* data, bool generateMipmaps);
    // Replaces level 0 with uncompressed pixels of the texture's size.
    void update(const unsigned char* data);
    void bind() const;
    void setMinFilter(int32_t code);
    void setMagFilter(int32_t code);
    void setWrapS(int32_t code);
    void setWrapT(int32_t code);
    // Anisotropy of the texture currently bound.
    void setMaxAnisotropy(float anisotropy);
    // Generates the mip levels of uploaded uncompressed data.
    void generateMipmaps();
    // Deletes an owned GL texture and forgets name, size and sampling codes.
    void release();

    const std::string& getName() const { return mName; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    uint32_t getGLName() const { return mGLName; }
    int32_t getPixelFormat() const { return mPixelFormat; }
    int32_t getMagFilter() const { return mMagFilter; }
    int32_t getMinFilter() const { return mMinFilter; }
    int32_t getWrapS() const { return mWrapS; }
    int32_t getWrapT() const { return mWrapT; }
    int32_t getLevelCount() const { return mLevelCount; }
    bool isUploaded() const { return mUploaded; }
    bool hasAlpha() const { return mHasAlpha; }
    bool ownsGLName() const { return mOwnsGLName; }
    bool isPowerOfTwo() const { return mPowerOfTwo; }
    bool isImported() const { return mImported; }
    void setImported(bool imported) { mImported = imported; }
    bool isEmpty() const { return uint64_t(mWidth) * mHeight == 0; }

private:
    std::string mName;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mGLName = 0;
    int32_t mPixelFormat = kFormatNone;
    int32_t mMagFilter = 0;
    int32_t mMinFilter = 4;
    int32_t mWrapS = 2;
    int32_t mWrapT = 2;
    int32_t mLevelCount = 0;
    bool mUploaded = false;
    bool mHasAlpha = false;
    bool mOwnsGLName = false;
    bool mPowerOfTwo = false;
    bool mImported = false;
};
} // namespace engine3D
