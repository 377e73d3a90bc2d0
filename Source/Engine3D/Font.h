#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine3D
{
class DynamicStorage;
class Texture;

// A font that draws text as textured quads over its glyph-atlas texture.
class Font
{
public:
    virtual ~Font() = default;

    virtual std::string getName() const = 0;
    virtual std::shared_ptr<Texture> getTexture() const = 0;
    // Appends one textured quad per glyph of the UTF-8 text to the storage:
    // font pixels, z = 0, y up, the block of lines ("\n" separated) centred on
    // the origin. The block's width and height go to the outputs that are not
    // null. The alignments are accepted for every font and may be ignored.
    virtual void layoutText(const std::string& text, DynamicStorage& storage, int32_t horizontalAlignment,
                            int32_t verticalAlignment, float* width, float* height) = 0;
    virtual float getSize() const = 0;
    virtual float getPixelSize() const = 0;
    virtual float getScale() const = 0;
};
} // namespace engine3D
