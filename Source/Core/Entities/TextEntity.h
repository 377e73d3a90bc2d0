#pragma once

#include "Core/Entities/Entity.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"
#include "Math/Vector4.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <string>

namespace engine3D
{
class Font;
class Scene;
} // namespace engine3D

namespace core
{
// A text label: lines of text drawn as glyph quads over the font's atlas in
// one sub-entity, "text", with one renderable "Text". Its owner creates,
// configures, places (through its own scene node) and deletes it, and
// forwards the per-frame update. By default the label keeps a constant size
// on screen; without it, it scales with the scene like other geometry.
//
// Glyph quads are in font pixels, in the z = 0 plane, the block centred on
// the label's origin.
class TextEntity : public Entity
{
public:
    TextEntity();
    ~TextEntity() override;

    // An unchanged text costs a comparison; any change rebuilds the mesh.
    void setText(const std::string& text);
    const std::string& text() const { return mText; }
    // The font of the family and point size at the screen's pixel scale: the
    // glyph atlas becomes the material's texture at once, the font object is
    // looked up at the next update.
    void setFont(const std::string& name, float size);
    // The text colour (red, green, blue, alpha, 0 to 1).
    void setColor(const math::Vector4<float>& color);
    // Passed to the font, which may ignore them.
    void setHorizontalAlignment(int32_t alignment);
    void setVerticalAlignment(int32_t alignment);
    void setConstantScreenSize(bool on);
    void setScene(engine3D::Scene* scene);
    void setRenderFlags(uint16_t flags);
    // Applied at once to an existing renderable, without a rebuild.
    void setRenderOrder(uint32_t order);

    // The laid-out block's size in font pixels, the mesh brought up to date
    // first (recorded as a read).
    float textWidth() const;
    float textHeight() const;
    // The size (width, height), in font pixels, another text would take in
    // this label's font; (0, 0) until a font is in use.
    math::Vector2<float> layoutSize(const std::string& text) const;
    // The font in use (null until an update after setFont).
    engine3D::Font* font() const { return mFont; }
    SubEntity* textSubEntity() const { return mTextSubEntity; }

    void setSubEntitiesVisible(bool on) override;
    bool isVisible() const override;
    // 1 by 1 for any part once a font is in use.
    bool subEntityTextureSize(SubEntity* subEntity, float& width, float& height) override;
    // Brings the font, the mesh and the transform up to date, in that order.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // The device pixel ratio times the skin's points-to-pixels factor. A
    // ratio or factor that is not positive (a headless display reports 0)
    // counts as 1, with a WARNING line for the ratio.
    static float pixelScale();
    // The device pixel ratio alone, a ratio that is not positive counting as
    // 1 with the same WARNING line.
    static double devicePixelRatio();

    unsigned int fontDirtyBinding();
    unsigned int meshDirtyBinding();
    math::Transform3 transformBinding();

private:
    int32_t mHorizontalAlignment = 2;
    int32_t mVerticalAlignment = 2;
    engine3D::Font* mFont = nullptr;
    std::string mText;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mRenderOrder = 0.0f;
    SubEntity* mTextSubEntity = nullptr;
    std::string mFontName;
    float mFontSize = 0.0f;
    // The scale setFont asked the font cache with: the cache keys on it.
    float mFontScale = 1.0f;
    // The name and size setFont was last given (the font found may carry
    // another name or size).
    std::string mRequestedFontName;
    float mRequestedFontSize = 0.0f;
    engine3D::Scene* mScene = nullptr;
    uint16_t mRenderFlags = 0;

public:
    utilities::BasicProperty<bool, TextEntity, &TextEntity::emptySlot> constantScreenSize{this, true};
    utilities::Property<unsigned int, TextEntity, &TextEntity::fontDirtyBinding, &TextEntity::emptySlot> fontDirty{
        this};
    utilities::Property<unsigned int, TextEntity, &TextEntity::meshDirtyBinding, &TextEntity::emptySlot> meshDirty{
        this};
    utilities::BasicProperty<unsigned int, TextEntity, &TextEntity::emptySlot> visible{this, 1u};
    // The label's local transform, written into the text sub-entity.
    utilities::Property<math::Transform3, TextEntity, &TextEntity::transformBinding, &TextEntity::emptySlot>
        transform{this};
};
} // namespace core
