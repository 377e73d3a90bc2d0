/*
 * Loads textures by name and shares them through a cache of weak references, so a texture lives as
 * long as someone outside holds it. getTexture looks in the cache, then tries the packed S3TC
 * form, then decodes the image, and applies the requested sampling before caching the result.
 * Textures made elsewhere, such as glyph atlases, join and leave through registerTexture and
 * unregisterTexture. A dying texture calls forgetExpired to remove its own stale entry.
 */
#include "Engine3D/TextureManager.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureFileInfo.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace engine3D
{
namespace
{
// One slot serves both accessors: getInstance fills it on demand, existingInstance just reads it
// and may return null.
TextureManager*& instanceSlot()
{
    static TextureManager* instance = nullptr;
    return instance;
}

std::string resolved(const std::string& path)
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? locator->resolvePath(path) : path;
}

// The packed form into the texture; false when there is none or it cannot be
// used (the image is decoded then).
bool loadPackedForm(Texture& texture, const std::string& path, float anisotropy)
{
    // The packed form holds block-compressed data, which is of no use to a driver without that
    // extension.
    if (!RenderDriver::hasS3TCCompression())
        return false;
    TextureFileInfo info;
    const bool loaded = RenderDriver::loadTextureFile(path, info);
    if (loaded)
    {
        texture.create(path, info.width, info.height, info.hasAlpha, info.pixelFormat,
                       int32_t(info.levelCount), info.data, false);
        // setMaxAnisotropy does not bind, so it relies on create having left this texture bound.
        if (anisotropy >= 1.0f)
            texture.setMaxAnisotropy(anisotropy);
    }
    // Runs on failure too, as the caller owns the buffer in every case; deleting null does
    // nothing.
    delete[] info.data;
    return loaded;
}

bool loadImage(Texture& texture, const std::string& path, const std::string& imageData, bool generateMipmaps,
               float anisotropy)
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    unsigned char* pixels = platform::FileHelper::loadImage(path, imageData, width, height, hasAlpha);
    if (!pixels)
        return false;
    // The level count of 0 lets generateMipmaps alone decide whether create builds mip levels.
    texture.create(path, uint32_t(width), uint32_t(height), hasAlpha,
                   hasAlpha ? Texture::kFormatRGBA : Texture::kFormatRGB, 0, pixels, generateMipmaps);
    if (anisotropy >= 1.0f)
        texture.setMaxAnisotropy(anisotropy);
    // GL has copied the pixels by the time create returns, so the buffer can go.
    delete[] pixels;
    return true;
}
} // namespace

// Uses the driver's limit up to a ceiling of 4: a limit of 16 gives 4, a limit of 2 stays 2.
// Querying it means the first getInstance call needs a working GL context.
TextureManager::TextureManager() : mAnisotropy(std::min(RenderDriver::getMaxAnisotropy(), 4.0f))
{
}

TextureManager* TextureManager::getInstance()
{
    TextureManager*& instance = instanceSlot();
    if (!instance)
        instance = new TextureManager();
    return instance;
}

TextureManager* TextureManager::existingInstance()
{
    return instanceSlot();
}

std::shared_ptr<Texture> TextureManager::getTexture(const std::string& name, const std::string& imageData,
                                                    int32_t minFilter, int32_t magFilter, int32_t wrap)
{
    const auto found = mCache.find(name);
    if (found != mCache.end())
    {
        // The name alone decides a hit: the image data, filters and wrap mode passed in are
        // ignored and the texture keeps its current sampling. An expired entry falls through to a
        // fresh load, which overwrites it.
        if (std::shared_ptr<Texture> cached = found->second.lock())
            return cached;
    }

    // Each way out from here needs one matching pop, including the failure return.
    RenderDriver::push();
    auto texture = std::make_shared<Texture>();
    // Filter codes 2 to 5 read mip levels; linear (0) and nearest (1) do not, so generating levels
    // for them would be wasted.
    const bool mipmaps = minFilter >= Texture::kFilterNearestMipmapNearest;
    if (!loadPackedForm(*texture, name, mAnisotropy) && !loadImage(*texture, name, imageData, mipmaps, mAnisotropy))
    {
        RenderDriver::pop();
        return nullptr;
    }
    texture->setMinFilter(minFilter);
    texture->setWrapS(wrap);
    texture->setWrapT(wrap);
    texture->setMagFilter(magFilter);
    // Stores a weak reference; the returned pointer is what keeps the texture alive. A failed load
    // stores nothing, so the next request tries again.
    mCache[name] = texture;
    RenderDriver::pop();
    return texture;
}

std::shared_ptr<Texture> TextureManager::getResourceTexture(const std::string& name, int32_t minFilter,
                                                            int32_t magFilter, int32_t wrap)
{
    // The leading slash becomes part of the cache key: "a.png" is cached as "/a.png" and must be
    // looked up that way.
    return getTexture("/" + name, std::string(), minFilter, magFilter, wrap);
}

bool TextureManager::textureFileExists(const std::string& path)
{
    // Either form is enough, since loading can use the packed file or the plain image.
    return platform::FileHelper::fileExists(resolved(path)) ||
           platform::FileHelper::fileExists(resolved(path + ".dxtc.lzham"));
}

void TextureManager::registerTexture(const std::shared_ptr<Texture>& texture)
{
    // An entry already stored under the same name is replaced.
    if (texture)
        mCache[texture->getName()] = texture;
}

void TextureManager::unregisterTexture(const Texture* texture)
{
    // The entry is found by the texture's current name, so unregister before release, which clears
    // that name.
    if (texture)
        mCache.erase(texture->getName());
}

void TextureManager::unregisterTexture(const std::shared_ptr<Texture>& texture)
{
    unregisterTexture(texture.get());
}

void TextureManager::clear()
{
    // Drops the entries alone; textures still held elsewhere stay valid but are no longer found by
    // name.
    mCache.clear();
}

bool TextureManager::loadInto(Texture& texture, const std::string& path, const std::string& imageData,
                              bool generateMipmaps)
{
    // Fills the caller's texture and leaves the cache and the sampling setters to the caller.
    // generateMipmaps affects just the decoded image; a packed form brings its own levels.
    return loadPackedForm(texture, path, mAnisotropy) ||
           loadImage(texture, path, imageData, generateMipmaps, mAnisotropy);
}

void TextureManager::dumpTextures() const
{
    utilities::log(eLogLevelDump, __FILE__, __LINE__,
                   "================ TextureManager::dumpTextures =======================");
    for (const auto& entry : mCache)
    {
        const std::shared_ptr<Texture> texture = entry.second.lock();
        // The pointer locked for this loop is itself a reference, so one is subtracted to show the
        // outside holders.
        if (texture)
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\t%s %dx%d refCount:%d", entry.first.c_str(),
                           int(texture->getWidth()), int(texture->getHeight()), int(texture.use_count() - 1));
    }
    // Counts all entries, including expired ones that the loop did not print.
    utilities::log(eLogLevelDump, __FILE__, __LINE__, "================= Count: %d =======================",
                   int(mCache.size()));
}

void TextureManager::forgetExpired(const std::string& name)
{
    const auto found = mCache.find(name);
    // Called from the texture's destructor, when its weak references have already expired. The
    // test protects a live texture registered since under the same name: its entry must stay.
    if (found != mCache.end() && found->second.expired())
        mCache.erase(found);
}
} // namespace engine3D
