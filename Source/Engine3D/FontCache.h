#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine3D
{
class Font;

// The process-wide fonts, one per name, size and scale, made on first request
// and kept until the process ends. GUI thread only (fonts upload textures).
class FontCache
{
public:
    // Makes the font of a name, size and scale.
    using Factory = std::function<std::unique_ptr<Font>(const std::string& name, float size, float scale)>;

    // The cache, created empty on first use.
    static FontCache& instance();

    // The font of the name, size and scale, made on first request.
    Font* getFont(const std::string& name, float size, float scale);

    // The name, "-" and the size printed with "%f", then "-" and the scale
    // the same way: a font is drawn at its pixel size, so two scales are two
    // fonts.
    static std::string makeKey(const std::string& name, float size, float scale);

    size_t getFontCount() const { return mFonts.size(); }

    // Replaces how missing fonts are made (tests use fonts of fixed metrics);
    // an empty factory restores the system's fonts. The fonts made so far are
    // deleted: nothing may still point to them.
    void setFactory(Factory factory);

private:
    FontCache() = default;

    std::map<std::string, std::unique_ptr<Font>> mFonts;
    Factory mFactory;
};
} // namespace engine3D
