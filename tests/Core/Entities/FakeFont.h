#pragma once

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Font.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/Texture.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace entitytest
{
// A font of fixed metrics: every byte other than "\n" is one glyph of
// kAdvance pixels, every line kLineHeight pixels high, lines stacked
// downwards, the block centred on the origin. It ignores the alignments, as
// the system's font does. Its atlas is a texture without GL storage.
class FakeFont : public engine3D::Font
{
public:
    static constexpr float kAdvance = 10.0f;
    static constexpr float kLineHeight = 20.0f;

    FakeFont(const std::string& name, float size, float scale)
        : mName(name), mSize(size), mScale(scale), mTexture(std::make_shared<engine3D::Texture>())
    {
    }

    std::string getName() const override { return mName; }
    std::shared_ptr<engine3D::Texture> getTexture() const override { return mTexture; }
    void layoutText(const std::string& text, engine3D::DynamicStorage& storage, int32_t, int32_t, float* width,
                    float* height) override
    {
        std::vector<std::string> lines;
        if (!text.empty())
        {
            lines.emplace_back();
            for (const char c : text)
            {
                if (c == '\n')
                    lines.emplace_back();
                else
                    lines.back() += c;
            }
        }
        float widest = 0.0f;
        for (const std::string& line : lines)
            widest = std::max(widest, kAdvance * float(line.size()));
        const float blockHeight = kLineHeight * float(lines.size());
        float top = blockHeight / 2.0f;
        for (const std::string& line : lines)
        {
            float x = -kAdvance * float(line.size()) / 2.0f;
            for (size_t i = 0; i < line.size(); ++i, x += kAdvance)
                storage.addTexturedQuad({{x, top - kLineHeight, 0.0f},
                                         {x + kAdvance, top - kLineHeight, 0.0f},
                                         {x + kAdvance, top, 0.0f},
                                         {x, top, 0.0f}},
                                        {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
            top -= kLineHeight;
        }
        if (width)
            *width = widest;
        if (height)
            *height = blockHeight;
    }
    float getSize() const override { return mSize; }
    float getPixelSize() const override { return std::ceil(mSize * mScale); }
    float getScale() const override { return mScale; }

private:
    std::string mName;
    float mSize;
    float mScale;
    std::shared_ptr<engine3D::Texture> mTexture;
};

// Installs fake fonts in the font cache while it lives, recording the scale
// of every font made; the cache is emptied on both ends.
class FakeFontCache
{
public:
    FakeFontCache()
    {
        engine3D::FontCache::instance().setFactory([this](const std::string& name, float size, float scale) {
            scales.push_back(scale);
            return std::make_unique<FakeFont>(name, size, scale);
        });
    }
    ~FakeFontCache() { engine3D::FontCache::instance().setFactory({}); }
    FakeFontCache(const FakeFontCache&) = delete;
    FakeFontCache& operator=(const FakeFontCache&) = delete;

    std::vector<float> scales;
};
} // namespace entitytest
