/*
 * Manages one GL 2D texture: it translates the engine's format, filter and wrap codes to GL
 * values, uploads pixels and tracks whether the GL name is its own to delete. Data enters through
 * create, which branches on the format into a compressed chain of stored levels or a single
 * uncompressed level with optional generated mip levels; update later rewrites level 0. The
 * sampling setters bind the texture and remember the code they were given, so they belong after
 * create, which makes the GL name. Destruction first drops the manager's cache entry, then
 * releases the GL name.
 */
#include "Engine3D/Texture.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/TextureManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace engine3D
{
namespace
{
bool powerOfTwo(uint32_t n)
{
    // log2 computed in single precision, as the texture loader decides it.
    const float exponent = std::log2(static_cast<float>(n));
    // Zero needs its own test: log2(0) is minus infinity, which equals its own floor. For 256 the
    // exponent is exactly 8 and passes; for 300 it is about 8.23 and fails.
    return n != 0 && exponent == std::floor(exponent);
}

// The result 0 doubles as "not block-compressed": isCompressedFormat and the branch in create both
// rely on it.
GLenum compressedInternalFormat(int32_t format)
{
    switch (format)
    {
    case Texture::kFormatDXT1:
        return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    case Texture::kFormatDXT3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case Texture::kFormatDXT5:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    default:
        return 0;
    }
}

// GL format of uncompressed data; 0 for formats without one.
GLenum uncompressedFormat(int32_t format)
{
    switch (format)
    {
    case Texture::kFormatAlpha:
        return GL_ALPHA;
    case Texture::kFormatRGB:
        return GL_RGB;
    case Texture::kFormatRGBA:
        return GL_RGBA;
    case Texture::kFormatBGR:
        return GL_BGR;
    case Texture::kFormatBGRA:
        return GL_BGRA;
    default:
        return 0;
    }
}

// GL takes no BGR ordering as internal format: the storage is RGB(A).
GLint uncompressedInternalFormat(int32_t format)
{
    if (format == Texture::kFormatBGR)
        return GL_RGB;
    if (format == Texture::kFormatBGRA)
        return GL_RGBA;
    return GLint(uncompressedFormat(format));
}

GLint minFilterValue(int32_t code)
{
    // Indexed by the kFilter codes, so the order must follow their values 0 to 5.
    static const GLint values[] = {GL_LINEAR, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
    // A code outside the table gives 0, which names no GL filter.
    return code >= 0 && code < 6 ? values[code] : 0;
}

GLint magFilterValue(int32_t code)
{
    // Magnification never reads mip levels, so GL accepts just these two filters here.
    return code == 0 ? GL_LINEAR : code == 1 ? GL_NEAREST : 0;
}

GLint wrapValue(int32_t code)
{
    // Indexed by the kWrap codes 0 to 3; reordering either side changes the wrapping of existing
    // textures.
    static const GLint values[] = {GL_CLAMP_TO_BORDER, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
    return code >= 0 && code < 4 ? values[code] : 0;
}
} // namespace

// A non-zero name counts as already uploaded, so update replaces its pixels instead of allocating
// storage. The sampling codes start at the member defaults and are not read back from GL.
Texture::Texture(const std::string& name, uint32_t width, uint32_t height, bool hasAlpha, int32_t pixelFormat,
                 int32_t levelCount, uint32_t glName)
    : mName(name), mWidth(width), mHeight(height), mGLName(glName), mPixelFormat(pixelFormat),
      mLevelCount(levelCount), mUploaded(glName != 0), mHasAlpha(hasAlpha), mOwnsGLName(false),
      mPowerOfTwo(powerOfTwo(width) && powerOfTwo(height))
{
}

Texture::~Texture()
{
    // Never creates the manager: at exit that would query GL without a context.
    if (TextureManager* manager = TextureManager::existingInstance())
        manager->forgetExpired(mName);
    // Must follow the cache lookup, because release clears mName, the key that lookup uses.
    release();
}

bool Texture::isCompressedFormat(int32_t pixelFormat)
{
    return compressedInternalFormat(pixelFormat) != 0;
}

size_t Texture::compressedLevelSize(int32_t pixelFormat, uint32_t width, uint32_t height)
{
    if (!isCompressedFormat(pixelFormat))
        return 0;
    // Partial blocks count as whole ones, and the sum is done in 64 bits so that adding 3 cannot
    // wrap. A 5 x 5 level takes 2 x 2 blocks: 32 bytes in DXT1, 64 in DXT5.
    const size_t blocks = size_t((uint64_t(width) + 3) / 4) * size_t((uint64_t(height) + 3) / 4);
    return blocks * (pixelFormat == kFormatDXT1 ? 8 : 16);
}

size_t Texture::compressedChainSize(int32_t pixelFormat, uint32_t width, uint32_t height, uint32_t levelCount)
{
    size_t total = 0;
    // Small levels still cost a full block. DXT1 at 8 x 8 with 4 levels is 32 + 8 + 8 + 8 = 56
    // bytes.
    for (uint32_t level = 0; level < std::max<uint32_t>(levelCount, 1); ++level)
    {
        total += compressedLevelSize(pixelFormat, width, height);
        width = std::max<uint32_t>(1, width / 2);
        height = std::max<uint32_t>(1, height / 2);
    }
    return total;
}

void Texture::create(const std::string& name, uint32_t width, uint32_t height, bool hasAlpha, int32_t pixelFormat,
                     int32_t levelCount, const unsigned char* data, bool generateMipmaps)
{
    // Comes before the assignments, since release resets the name, size and flags set below.
    release();
    mName = name;
    mHasAlpha = hasAlpha;
    mPixelFormat = pixelFormat;
    mWidth = width;
    mHeight = height;
    mLevelCount = levelCount;
    mPowerOfTwo = powerOfTwo(width) && powerOfTwo(height);

    const GLFunctions& f = gl();
    mGLName = 0;
    f.genTextures(1, &mGLName);
    mOwnsGLName = true;
    // These lines record codes without telling GL; the setters are what pass a filter or wrap mode
    // on.
    mMinFilter = kFilterLinearMipmapLinear;
    mMagFilter = kFilterLinear;
    mWrapS = kWrapRepeat;
    mWrapT = kWrapRepeat;
    // Without data there is just a GL name, neither bound nor given storage. TextureAtlas starts
    // this way and lets update allocate the storage.
    if (!data)
        return;

    bind();
    if (const GLenum internal = compressedInternalFormat(pixelFormat))
    {
        // Every stored level, sides halving to no less than 1; sampling stops
        // at the last one so that a short chain still samples.
        const int32_t levels = std::max(levelCount, 1);
        uint32_t w = width;
        uint32_t h = height;
        const unsigned char* level = data;
        for (int32_t i = 0; i < levels; ++i)
        {
            const size_t size = compressedLevelSize(pixelFormat, w, h);
            f.compressedTexImage2D(GL_TEXTURE_2D, i, internal, GLsizei(w), GLsizei(h), 0, GLsizei(size), level);
            // Levels lie back to back in the data, so each one's computed size is also the offset
            // to the next. The halving must match compressedChainSize.
            level += size;
            w = std::max<uint32_t>(1, w / 2);
            h = std::max<uint32_t>(1, h / 2);
        }
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        mUploaded = true;
        return;
    }
    const GLenum format = uncompressedFormat(pixelFormat);
    if (!format)
        return; // No GL format: a name without storage.
    f.texImage2D(GL_TEXTURE_2D, 0, uncompressedInternalFormat(pixelFormat), GLsizei(width), GLsizei(height), 0,
                 format, GL_UNSIGNED_BYTE, data);
    mUploaded = true;
    // Has to come after mUploaded is set, because the method returns early otherwise. The explicit
    // this-> is needed since the parameter of the same name hides the method.
    if (levelCount <= 1 && generateMipmaps)
        this->generateMipmaps();
}

void Texture::update(const unsigned char* data)
{
    // Compressed formats have no entry in this mapping, so an update of such a texture is ignored.
    const GLenum format = uncompressedFormat(mPixelFormat);
    if (!format || !data)
        return;
    bind();
    // Storage that exists is overwritten in place; the first upload has to allocate it with
    // texImage2D.
    if (mUploaded)
        gl().texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(mWidth), GLsizei(mHeight), format, GL_UNSIGNED_BYTE,
                           data);
    else
        gl().texImage2D(GL_TEXTURE_2D, 0, uncompressedInternalFormat(mPixelFormat), GLsizei(mWidth),
                        GLsizei(mHeight), 0, format, GL_UNSIGNED_BYTE, data);
    mUploaded = true;
}

void Texture::bind() const
{
    gl().bindTexture(GL_TEXTURE_2D, mGLName);
}

void Texture::setMinFilter(int32_t code)
{
    // GL sets parameters on whatever is bound, hence the bind in each of these four setters. The
    // texture stays bound afterwards.
    bind();
    mMinFilter = code;
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilterValue(code));
}

void Texture::setMagFilter(int32_t code)
{
    bind();
    mMagFilter = code;
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilterValue(code));
}

void Texture::setWrapS(int32_t code)
{
    bind();
    mWrapS = code;
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapValue(code));
}

void Texture::setWrapT(int32_t code)
{
    bind();
    mWrapT = code;
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapValue(code));
}

void Texture::setMaxAnisotropy(float anisotropy)
{
    gl().texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

void Texture::generateMipmaps()
{
    // Any size: GL 2.0 and later build mip levels for non-power-of-two images,
    // without which a mipmap filter samples an incomplete texture (black).
    if (!mUploaded || !uncompressedFormat(mPixelFormat))
        return;
    bind();
    gl().hint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    gl().generateMipmap(GL_TEXTURE_2D);
}

void Texture::release()
{
    // A wrapped name is neither deleted nor forgotten. An owned one is zeroed, so the destructor's
    // release after an explicit one deletes nothing twice, and an object without a GL name makes
    // no GL call here.
    if (mGLName != 0 && mOwnsGLName)
    {
        gl().deleteTextures(1, &mGLName);
        mGLName = 0;
    }
    mWidth = 0;
    mHeight = 0;
    mPowerOfTwo = false;
    mName.clear();
    mHasAlpha = false;
    // These are the values GL itself gives a new texture object, and the same as the member
    // defaults.
    mMinFilter = kFilterNearestMipmapLinear;
    mMagFilter = kFilterLinear;
    mWrapS = kWrapRepeat;
    mWrapT = kWrapRepeat;
}
} // namespace engine3D
