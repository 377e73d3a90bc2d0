#pragma once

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

    Texture() = default;
    // Wraps an existing GL texture that this object does not own.
    Texture(const std::string& name, uint32_t width, uint32_t height, bool hasAlpha, int32_t pixelFormat,
            int32_t levelCount, uint32_t glName);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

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
