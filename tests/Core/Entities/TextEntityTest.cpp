// Text labels on fonts of fixed metrics: when the mesh is rebuilt, what it
// holds, how the renderable is set up, and the constant-size transform.

#include "EntityTestSupport.h"
#include "FakeFont.h"
#include "PlatformTestSupport.h"
#include "Camera/RecordingCameraManagerHost.h"
#include "RecordingGL.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace textentitytest
{
using entitytest::PixelRatioPlatform;

// The GL stand-in and fake fonts; the labels made by a test go first.
class TextEntity : public testing::Test
{
protected:
    ~TextEntity() override { labels.clear(); }

    // A label of the text in a 12-point font, brought up to date once.
    core::TextEntity& label(const std::string& text)
    {
        labels.push_back(std::make_unique<core::TextEntity>());
        core::TextEntity& made = *labels.back();
        made.setText(text);
        made.setRenderFlags(64);
        made.setFont("Sans", 12.0f);
        update(made);
        return made;
    }
    static void update(core::TextEntity& label) { label.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0); }
    static engine3D::Renderable* renderableOf(const core::TextEntity& label)
    {
        return label.textSubEntity()->renderable(0);
    }
    static engine3D::VertexData* meshOf(const core::TextEntity& label)
    {
        engine3D::Renderable* renderable = renderableOf(label);
        return renderable ? renderable->getVertexData() : nullptr;
    }
    // The vertices' bytes, for comparing two meshes.
    static std::vector<uint8_t> bytesOf(const engine3D::VertexData& mesh)
    {
        const uint8_t* first = mesh.getVertices();
        return std::vector<uint8_t>(first, first + size_t(mesh.getVertexCount()) * mesh.getFormat().getStride());
    }

    rendertest::RecordingGL gl;
    PixelRatioPlatform platform;
    entitytest::FakeFontCache fonts;
    std::vector<std::unique_ptr<core::TextEntity>> labels;
};
} // namespace textentitytest

using textentitytest::TextEntity;

// An unchanged text keeps the mesh; a change in the last byte rebuilds it.
TEST_F(TextEntity, OnlyAChangedTextRebuilds)
{
    core::TextEntity& text = label("Living room");
    const unsigned int built = text.meshDirty.get();
    text.setText("Living room");
    EXPECT_EQ(text.meshDirty.get(), built);
    text.setText("Living roon");
    EXPECT_EQ(text.meshDirty.get(), built + 1);
    EXPECT_EQ(meshOf(text)->getVertexCount(), 11u * 6u);
}

// Setting the font in use again keeps the layout; another size, family or
// pixel ratio lays the text out again in the new font.
TEST_F(TextEntity, OnlyAnotherFontRelaysOut)
{
    struct Step
    {
        const char* what;
        const char* family;
        float size;
        double ratio;
        bool relaid;
    };
    const Step steps[] = {
        {"the same font", "Sans", 12.0f, 1.0, false},
        {"a larger size", "Sans", 20.0f, 1.0, true},
        {"the larger size again", "Sans", 20.0f, 1.0, false},
        {"another family", "Serif", 20.0f, 1.0, true},
        {"another pixel ratio", "Serif", 20.0f, 2.0, true},
        {"back to the first font", "Sans", 12.0f, 1.0, true},
    };
    core::TextEntity& text = label("Hall");
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        platform.ratio = step.ratio;
        const unsigned int built = text.meshDirty.get();
        text.setFont(step.family, step.size);
        update(text);
        EXPECT_EQ(text.meshDirty.get(), step.relaid ? built + 1 : built);
        ASSERT_NE(text.font(), nullptr);
        EXPECT_EQ(text.font()->getName(), step.family);
        EXPECT_EQ(text.font()->getSize(), step.size);
        EXPECT_EQ(text.font()->getScale(), float(step.ratio));
        ASSERT_NE(text.textSubEntity()->material()->getTexture(0), nullptr);
        EXPECT_EQ(text.textSubEntity()->material()->getTexture(0), text.font()->getTexture());
    }
}

// One quad per glyph in font pixels, lines stacked downwards, the block
// centred on the origin; an empty text has no quad; the alignments change
// nothing in the output.
TEST_F(TextEntity, LaysTheBlockOutCentred)
{
    struct Case
    {
        const char* text;
        uint32_t quads;
        float width;
        float height;
    };
    const float advance = entitytest::FakeFont::kAdvance;
    const float line = entitytest::FakeFont::kLineHeight;
    const Case cases[] = {
        {"A\nB", 2, advance, 2 * line},
        {"AB\nC\nDEF", 6, 3 * advance, 3 * line},
        {"", 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        core::TextEntity& text = label(c.text);
        const engine3D::VertexData* mesh = meshOf(text);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getVertexCount(), c.quads * 6u);
        EXPECT_EQ(text.textWidth(), c.width);
        EXPECT_EQ(text.textHeight(), c.height);
        if (c.quads == 0)
            continue;
        const math::AABB3& box = meshOf(text)->getAABB();
        EXPECT_EQ(box.minimum, math::Vector3<float>(-c.width / 2, -c.height / 2, 0.0f));
        EXPECT_EQ(box.maximum, math::Vector3<float>(c.width / 2, c.height / 2, 0.0f));

        const std::vector<uint8_t> centred = bytesOf(*mesh);
        const unsigned int built = text.meshDirty.get();
        text.setHorizontalAlignment(0);
        text.setVerticalAlignment(1);
        EXPECT_EQ(text.meshDirty.get(), built + 1);
        EXPECT_EQ(bytesOf(*meshOf(text)), centred);
    }

    // "A\nB": the first line above the origin, the second below it.
    core::TextEntity& twoLines = label("A\nB");
    const engine3D::VertexData& mesh = *meshOf(twoLines);
    float firstLineBottom = 1e9f;
    float secondLineTop = -1e9f;
    for (uint32_t n = 0; n < 6; ++n)
        firstLineBottom = std::min(firstLineBottom, reinterpret_cast<const float*>(mesh.getVertex(n))[1]);
    for (uint32_t n = 6; n < 12; ++n)
        secondLineTop = std::max(secondLineTop, reinterpret_cast<const float*>(mesh.getVertex(n))[1]);
    EXPECT_EQ(firstLineBottom, 0.0f);
    EXPECT_EQ(secondLineTop, 0.0f);
}

// The renderable "Text": built once even without a font, drawn with the
// "Text" program and the font's atlas; its render order applies at creation
// when set before, and at once without a rebuild when set after.
TEST_F(TextEntity, RenderableAndRenderOrder)
{
    labels.push_back(std::make_unique<core::TextEntity>());
    core::TextEntity& text = *labels.back();
    EXPECT_EQ(text.kind(), core::Entity::eKindText);
    EXPECT_EQ(text.subEntities().size(), 1u);
    text.setText("Hall");
    text.setRenderOrder(7);
    update(text);
    ASSERT_NE(renderableOf(text), nullptr);
    EXPECT_EQ(renderableOf(text)->getName(), "Text");
    EXPECT_EQ(renderableOf(text)->renderOrder, 7u);
    EXPECT_EQ(meshOf(text)->getVertexCount(), 0u) << "no glyph without a font";

    text.setRenderFlags(64);
    text.setFont("Sans", 12.0f);
    update(text);
    EXPECT_EQ(text.textSubEntity()->renderableCount(), 1u);
    EXPECT_EQ(meshOf(text)->getVertexCount(), 4u * 6u);
    EXPECT_EQ(meshOf(text)->getFormat().getMask(), 22u);
    EXPECT_EQ(renderableOf(text)->getRenderFlags() & 64u, 64u);
    EXPECT_EQ(text.textSubEntity()->material()->getTexture(0), text.font()->getTexture());
    EXPECT_EQ(text.textSubEntity()->material()->getLineWidth(), 12.0f);

    const unsigned int built = text.meshDirty.get();
    text.setRenderOrder(9);
    EXPECT_EQ(renderableOf(text)->renderOrder, 9u);
    EXPECT_EQ(text.meshDirty.get(), built);
}

// With a font, any part answers 1 x 1; before it, the entity's own answer
// (no texture: false).
TEST_F(TextEntity, TextureSizeWithAFont)
{
    labels.push_back(std::make_unique<core::TextEntity>());
    core::TextEntity& bare = *labels.back();
    float width = 0.0f;
    float height = 0.0f;
    EXPECT_FALSE(bare.subEntityTextureSize(bare.textSubEntity(), width, height));

    core::TextEntity& text = label("Hall");
    for (core::SubEntity* part : {text.textSubEntity(), bare.textSubEntity(), static_cast<core::SubEntity*>(nullptr)})
    {
        width = 0.0f;
        height = 0.0f;
        EXPECT_TRUE(text.subEntityTextureSize(part, width, height));
        EXPECT_EQ(width, 1.0f);
        EXPECT_EQ(height, 1.0f);
    }
}

// The font is asked for at the device pixel ratio times the points-to-pixels
// factor, and the update finds that same font in the cache. A ratio of 0 (a
// headless display) counts as 1, with one WARNING.
TEST_F(TextEntity, FontScaleFollowsThePixelRatio)
{
    struct Case
    {
        double ratio;
        float scale;
        size_t warnings;
    };
    const Case cases[] = {{2.0, 2.0f, 0}, {1.0, 1.0f, 0}, {0.0, 1.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        platform.ratio = c.ratio;
        entitytest::FakeFontCache counted;
        testsupport::LogCapture log;
        core::TextEntity& text = label("Hall");
        EXPECT_EQ(counted.scales, std::vector<float>{c.scale});
        ASSERT_NE(text.font(), nullptr);
        EXPECT_GT(text.font()->getPixelSize(), 0.0f);
        EXPECT_EQ(text.font()->getScale(), c.scale);
        size_t warnings = 0;
        for (const testsupport::LogCapture::Line& line : log.lines())
            warnings += line.level == eLogLevelWarning ? 1 : 0;
        EXPECT_EQ(warnings, c.warnings);
        labels.clear();
    }
}

// A constant-size label is scaled by the world size of one pixel at its
// distance from the camera; invisible, without a node, or without the
// constant size it keeps scale 1. The text part carries the same transform.
TEST_F(TextEntity, ConstantSizeTransform)
{
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host(journal);
    host.viewport.width = 800;
    host.viewport.height = 600;
    core::CameraManager cameras(&host);
    host.manager = &cameras;
    cameras.setCameraTransform(
        math::Transform3(math::Vector3<float>(0.0f, 0.0f, 10.0f), math::Quaternion::IDENTITY, math::Vector3<float>(1.0f)));
    engine3D::SceneNode node;
    node.setPosition(math::Vector3<float>(3.0f, 4.0f, -2.0f));
    const math::Vector3<float> pixel = cameras.getSizeAtDistance(13.0f);
    ASSERT_GT(pixel.x, 0.0f);
    ASSERT_NE(pixel.x, cameras.getSizeAtDistance(1.0f).x);

    struct Case
    {
        const char* name;
        bool attached;
        bool visible;
        bool constant;
        math::Vector3<float> scale;
    };
    const Case cases[] = {
        {"constant", true, true, true, math::Vector3<float>(pixel.x, pixel.y, pixel.x)},
        {"invisible", true, false, true, math::Vector3<float>(1.0f)},
        {"no node", false, true, true, math::Vector3<float>(1.0f)},
        {"scales with the plan", true, true, false, math::Vector3<float>(1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::TextEntity& text = label("Hall");
        if (c.attached)
            text.setSceneNode(&node);
        text.setSubEntitiesVisible(c.visible);
        text.setConstantScreenSize(c.constant);
        update(text);
        EXPECT_EQ(text.transform.get().scale, c.scale);
        EXPECT_EQ(text.textSubEntity()->transform.get().scale, c.scale);
        EXPECT_EQ(text.isVisible(), c.visible);
        text.setSceneNode(nullptr);
    }
}
