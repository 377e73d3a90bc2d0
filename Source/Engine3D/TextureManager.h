#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine3D
{
class Texture;

// Loads textures by name and shares them: one GL texture per name for as long
// as anything holds it. The cache keeps weak references only, so a texture
// dies with its last holder. A texture is taken from its packed GPU-ready form
// when one exists next to the image, otherwise the image is decoded. Created
// on first use (a GL context must be current then) and never destroyed; main
// thread only.
class TextureManager
{
public:
    // The manager, created on first use.
    static TextureManager* getInstance();
    // The manager when it exists, else null; never creates it.
    static TextureManager* existingInstance();

    // The cached texture of the name, or a new one from the packed form or
    // the image (`imageData` when not empty, else the file). Sampling codes
    // apply to a new texture only. Empty when nothing could be loaded.
    std::shared_ptr<Texture> getTexture(const std::string& name, const std::string& imageData, int32_t minFilter,
                                        int32_t magFilter, int32_t wrap);
    // getTexture of "/" + name without image data.
    std::shared_ptr<Texture> getResourceTexture(const std::string& name, int32_t minFilter, int32_t magFilter,
                                                int32_t wrap);
    // Whether the image at the resolved path, or its packed form, exists.
    static bool textureFileExists(const std::string& path);

    void registerTexture(const std::shared_ptr<Texture>& texture);
    // Both remove the cache entry of the texture's name, whatever it refers to.
    void unregisterTexture(const Texture* texture);
    void unregisterTexture(const std::shared_ptr<Texture>& texture);
    void clear();
    // Loads the packed form or the image into the texture, without sampling
    // codes or cache. False when neither could be loaded.
    bool loadInto(Texture& texture, const std::string& path, const std::string& imageData, bool generateMipmaps);
    // Logs every living texture with its size and holder count.
    void dumpTextures() const;

    float getAnisotropy() const { return mAnisotropy; }
    size_t getCacheSize() const { return mCache.size(); }
    bool hasEntry(const std::string& name) const { return mCache.count(name) != 0; }

    // A dying texture's removal of its entry: only an entry whose texture is
    // gone, so that a newer texture of the name stays cached.
    void forgetExpired(const std::string& name);

private:
    TextureManager();

    std::map<std::string, std::weak_ptr<Texture>> mCache;
    float mAnisotropy = 0.0f;
};
} // namespace engine3D
