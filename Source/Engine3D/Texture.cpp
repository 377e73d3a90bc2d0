#include "Engine3D/Texture.h"

#include <cmath>

namespace engine3D
{
namespace
{
bool powerOfTwo(uint32_t n)
{
    // log2 computed in single precision, as the texture loader decides it.
    const float exponent = std::log2(static_cast<float>(n));
    return n != 0 && exponent == std::floor(exponent);
}
} // namespace

Texture::Texture(const std::string& name, uint32_t width, uint32_t height, bool hasAlpha, int32_t pixelFormat,
                 int32_t levelCount, uint32_t glName)
    : mName(name), mWidth(width), mHeight(height), mGLName(glName), mPixelFormat(pixelFormat),
      mLevelCount(levelCount), mUploaded(glName != 0), mHasAlpha(hasAlpha), mOwnsGLName(false),
      mPowerOfTwo(powerOfTwo(width) && powerOfTwo(height))
{
}
} // namespace engine3D
