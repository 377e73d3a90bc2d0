// The move handle: its square and parts for each shape, its size on screen
// through the node it hangs on, and its hiding during captures.

#include "GripHandleFixture.h"

#include "Core/Scene/TranslateGrip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace translategriptest
{
using griphandletest::GripHandleScene;
using V3 = math::Vector3<float>;

class TranslateGrip : public ::testing::Test
{
protected:
    void update(core::TranslateGrip& grip) { grip.updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0); }

    GripHandleScene world;
};

// Shape 2 takes the size as half its side; the others are 20 wide whatever
// the size. Both parts hold the same square 5 units up; the overlay copy is
// drawn in the overlay layer.
TEST_F(TranslateGrip, SquareAndPartsPerShape)
{
    struct Case
    {
        int index;
        float size;
        const char* word;
        float half;
    };
    const Case cases[] = {{2, 37.5f, "all", 37.5f},     {2, 70.0f, "all", 70.0f},          {0, 37.5f, "horizontal", 10.0f},
                          {0, 3.0f, "horizontal", 10.0f}, {1, 70.0f, "vertical", 10.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.size));
        core::TranslateGrip grip(c.index, "controlPoint_move.webp", c.size);
        EXPECT_EQ(grip.index(), c.index);
        EXPECT_EQ(grip.kind(), uint32_t(core::Entity::eKindGrip));
        EXPECT_NE(grip.flags() & core::Entity::eFlagHighlighted, 0u);
        EXPECT_FLOAT_EQ(grip.extent(), 2.0f * c.half);
        EXPECT_FALSE(grip.isActive());
        ASSERT_EQ(grip.subEntities().size(), 2u);
        EXPECT_EQ(grip.mainSubEntity()->name(), c.word);
        EXPECT_EQ(grip.overlaySubEntity()->name(), std::string(c.word) + "Overlay");
        ASSERT_EQ(grip.mainSubEntity()->renderableCount(), 1u);
        ASSERT_EQ(grip.overlaySubEntity()->renderableCount(), 1u);
        EXPECT_EQ(grip.mainSubEntity()->renderable(0)->getName(), std::string("translateGrip_") + c.word);
        EXPECT_EQ(grip.overlaySubEntity()->renderable(0)->getName(), std::string("translateGripOverlay_") + c.word);
        for (core::SubEntity* part : {grip.mainSubEntity(), grip.overlaySubEntity()})
        {
            SCOPED_TRACE(part->name());
            EXPECT_TRUE(part->testFlags(core::SubEntity::ePropertyPickable));
            const std::pair<V3, V3> box = griphandletest::boundsOf(griphandletest::quadCornersOf(*part));
            EXPECT_EQ(box.first, V3(-c.half, -c.half, 5.0f));
            EXPECT_EQ(box.second, V3(c.half, c.half, 5.0f));
        }
        const engine3D::Renderable& overlay = *grip.overlaySubEntity()->renderable(0);
        EXPECT_TRUE(world.scene.lists(&overlay));
        EXPECT_EQ(GripHandleScene::layerOf(overlay), 64);
        EXPECT_EQ(overlay.renderOrder, 11u);
    }
}

TEST_F(TranslateGrip, DrawsTheImageItIsGiven)
{
    for (const char* image : {"controlPoint_move.webp", "controlPoint.webp"})
    {
        core::TranslateGrip grip(2, image, 70.0f);
        world.expectSkinTexture(*grip.mainSubEntity(), image);
        world.expectSkinTexture(*grip.overlaySubEntity(), image);
    }
}

// The node the handle hangs on is scaled, not the handle; without a node the
// scale is 1.
TEST_F(TranslateGrip, ScalesItsNodeToKeepItsSizeOnScreen)
{
    core::TranslateGrip grip(2, "controlPoint_move.webp", 37.5f);
    update(grip);
    EXPECT_EQ(grip.scale(), V3(1.0f));

    engine3D::SceneNode node;
    node.setParent(&world.root);
    node.setPosition(V3(-4.0f, 3.0f, 0.0f));
    node.attachObject(&grip);
    world.expectScreenConstantSize(node, [&] { update(grip); });
    const float s = node.transform.value().scale.x;
    EXPECT_EQ(grip.scale(), V3(s, s, s));
    node.detachObject(&grip);
    node.setParent(nullptr);
}

// Shown and hidden through the entity's own switch, which the parts follow
// at the next update, and hidden during captures.
TEST_F(TranslateGrip, HiddenDuringCaptures)
{
    core::TranslateGrip grip(0, "controlPoint_move.webp", 1.0f);
    update(grip);
    EXPECT_FALSE(grip.isVisible());
    grip.setSubEntitiesVisible(true);
    world.expectHiddenDuringCapture(grip, [&] { update(grip); });
    grip.setSubEntitiesVisible(false);
    update(grip);
    EXPECT_FALSE(grip.isVisible());
}
} // namespace translategriptest
