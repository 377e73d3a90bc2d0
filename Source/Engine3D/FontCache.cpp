/*
 * Hands out shared fonts by a text key and builds a missing one with the installed factory, or as
 * a FontQt when none is set; the map owns the fonts, so callers hold plain pointers that
 * setFactory invalidates.
 */
#include "Engine3D/FontCache.h"

#include "Engine3D/FontQt.h"

#include <cstdio>
#include <utility>

namespace engine3D
{
FontCache& FontCache::instance()
{
    // Never destroyed: the fonts' textures would outlive the GL context at exit.
    static FontCache* cache = new FontCache;
    return *cache;
}

Font* FontCache::getFont(const std::string& name, float size, float scale)
{
    // The lookup inserts an empty entry for a new key, so a factory that returns null is asked
    // again on the next request.
    std::unique_ptr<Font>& font = mFonts[makeKey(name, size, scale)];
    if (!font)
        font = mFactory ? mFactory(name, size, scale) : std::make_unique<FontQt>(name, size, scale);
    return font.get();
}

void FontCache::setFactory(Factory factory)
{
    mFonts.clear();
    mFactory = std::move(factory);
}

std::string FontCache::makeKey(const std::string& name, float size, float scale)
{
    // The largest float prints as 46 characters with "%f", so two of them with signs and dashes
    // fit.
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "-%f-%f", double(size), double(scale));
    return name + numbers;
}
} // namespace engine3D
