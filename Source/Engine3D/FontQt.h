#pragma once

#include "Engine3D/Font.h"
#include "Engine3D/TextureAtlas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QFont;

namespace engine3D
{
// The font of the system: Qt shapes the text, and each glyph is rasterised
// once, on first use, into the font's own 1024 x 1024 atlas.
class FontQt : public Font
{
public:
    // A font of the family at ceil(size x scale) pixels; a family Qt does not
    // know gets Qt's substitute.
    FontQt(const std::string& name, float size, float scale);
    ~FontQt() override;

    std::string getName() const override { return mName; }
    std::shared_ptr<Texture> getTexture() const override;
    // The alignments are ignored: every text is centred on the origin. A
    // glyph that finds no room in the atlas is left out.
    void layoutText(const std::string& text, DynamicStorage& storage, int32_t horizontalAlignment,
                    int32_t verticalAlignment, float* width, float* height) override;
    float getSize() const override { return mSize; }
    float getPixelSize() const override { return float(mPixelSize); }
    float getScale() const override { return mScale; }

    const TextureAtlas& getAtlas() const { return mAtlas; }

private:
    // The atlas key of a glyph index of the face: the index itself for this
    // font's own face, a negative key of its own for a fallback face's glyph
    // (a glyph index means another glyph in another face).
    int32_t atlasKey(const std::string& face, uint32_t glyph);

    std::string mName;
    float mScale = 1.0f;
    float mSize = 0.0f;
    int32_t mPixelSize = 0;
    std::unique_ptr<QFont> mFont;
    TextureAtlas mAtlas;
    std::string mFace; // this font's own face, known from the first layout
    std::map<std::pair<std::string, uint32_t>, int32_t> mFallbackKeys;
};
} // namespace engine3D
