// What the scene manager's object grips are made of, and what they show.
#include "ObjectGripsFixture.h"

#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace objectgripstest
{
namespace
{
// Checks the fixed make-up of the object grips and how their look follows calls and frames. The
// first test compares handles, dimension lines and scene nodes as reached through the grips and
// through the scene manager. The second shows and hides everything through setAllVisible, then
// changes the skin's accent colour and runs a frame before reading the contour's materials, since
// colours are brought up to date by the frame. This helper copies a part's diffuse colour into a
// vector, so that all four channels compare at once.
std::vector<float> colourOf(const core::SubEntity* part)
{
    const float* colour = part->material()->getDiffuseColor();
    return {colour[0], colour[1], colour[2], colour[3]};
}

TEST(ObjectGripsSetUp, HandlesAndLinesTheSceneManagerAnswersWith)
{
    ObjectGripsScene scene;
    core::SceneManager::ObjectGrips& grips = scene.grips();
    core::SceneManager& manager = scene.scene();

    ASSERT_NE(grips.translateGrip(), nullptr);
    EXPECT_EQ(manager.objectTranslateGrip(), grips.translateGrip());
    EXPECT_EQ(grips.translateGrip()->index(), 2);
    EXPECT_FLOAT_EQ(grips.translateGrip()->extent(), 75.0f);

    // A handle's position in the grips is not its index: position 5 holds index 6, position 6
    // holds index 5, and the last position, 9, holds index 17. Callers of scaleGrip pass the
    // position.
    const std::vector<int> scaleIndices = {0, 1, 2, 3, 4, 6, 5, 7, 8, 17};
    for (size_t i = 0; i < scaleIndices.size(); ++i)
    {
        ASSERT_NE(grips.scaleGrip(i), nullptr);
        EXPECT_EQ(grips.scaleGrip(i)->index(), scaleIndices[i]);
        EXPECT_EQ(grips.scaleGrip(i)->owner(), &grips);
    }
    // One past the last position answers null rather than failing.
    EXPECT_EQ(grips.scaleGrip(10), nullptr);
    EXPECT_EQ(grips.rotateGrip()->owner(), &grips);

    for (int kind = 3; kind <= 6; ++kind)
    {
        SCOPED_TRACE(kind);
        core::ObjectCotationEntity* line = manager.objectCotationEntity(kind);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->kind(), kind);
        EXPECT_EQ(line->colourScheme(), 5);
    }
    // The manager answers for kinds 3 to 6; the neighbours on both sides give null, while kinds 0
    // and 1 are reached through the grips below.
    EXPECT_EQ(manager.objectCotationEntity(2), nullptr);
    EXPECT_EQ(manager.objectCotationEntity(7), nullptr);
    EXPECT_EQ(grips.dimension(0)->kind(), 0);
    EXPECT_EQ(grips.dimension(1)->kind(), 1);
    EXPECT_EQ(grips.dimension(1)->colourScheme(), 3);

    // Every handle's node hangs, through the grips' own node, under the
    // scene's root.
    const engine3D::SceneNode* rotateParent = grips.rotateGrip()->sceneNode()->parent.value();
    ASSERT_NE(rotateParent, nullptr);
    EXPECT_EQ(rotateParent->parent.value(), manager.rootNode());
    // The translate handle's node sits directly under the root, with no node in between as the
    // rotate handle has.
    EXPECT_EQ(grips.translateGrip()->sceneNode.value()->parent.value(), manager.rootNode());
}

TEST(ObjectGripsSetUp, HiddenUntilShownAndColouredByTheSkin)
{
    ObjectGripsScene scene;
    core::SceneManager::ObjectGrips& grips = scene.grips();
    const std::vector<core::SubEntity*> contour = {grips.contourFill(), grips.contourStroke(),
                                                   grips.contourFillOverlay(), grips.contourStrokeOverlay()};
    for (const core::SubEntity* part : contour)
        EXPECT_FALSE(part->isVisible());
    EXPECT_FALSE(grips.rotateGrip()->wantsVisible());
    EXPECT_FALSE(grips.scaleGrip(0)->wantsVisible());

    arch::Object* object = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(1, 1, 0)));
    auto* entity = static_cast<core::ElementEntity*>(object->getEntity())->asObjectEntity();
    ASSERT_NE(entity, nullptr);
    grips.setAllVisible(true, entity);
    for (const core::SubEntity* part : contour)
        EXPECT_TRUE(part->isVisible());
    EXPECT_TRUE(grips.rotateGrip()->wantsVisible());
    EXPECT_TRUE(grips.scaleGrip(9)->wantsVisible());
    // Showing the grips also hands the object's entity to the dimension lines; hiding them with
    // null takes it away again.
    EXPECT_EQ(grips.dimension(5)->objectEntity(), entity);
    grips.setAllVisible(false, nullptr);
    EXPECT_FALSE(grips.contourFill()->isVisible());
    EXPECT_EQ(grips.dimension(0)->objectEntity(), nullptr);

    // A frame colours the fills with the accent colour, the overlay faintly.
    core::SkinManager* skin = core::SkinManager::instance();
    ASSERT_NE(skin, nullptr);
    // The contour was hidden again above, so the checks below also require that hidden parts get
    // their colours.
    skin->accentuationColor.set(math::Vector4<float>(0.1f, 0.6f, 0.3f, 1.0f));
    scene.harness.frame();
    EXPECT_EQ(colourOf(grips.contourFill()), std::vector<float>({0.1f, 0.6f, 0.3f, 1.0f}));
    // The overlay keeps the accent's red, green and blue and replaces its alpha of 1.0 with 0.2.
    // Exact comparison works because the channels are passed on without arithmetic.
    EXPECT_EQ(colourOf(grips.contourFillOverlay()), std::vector<float>({0.1f, 0.6f, 0.3f, 0.2f}));
    // Strokes stay black whatever the accent colour is; just their alpha differs between the plain
    // part and the overlay.
    EXPECT_EQ(colourOf(grips.contourStroke()), std::vector<float>({0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(colourOf(grips.contourStrokeOverlay()), std::vector<float>({0.0f, 0.0f, 0.0f, 0.2f}));
    // A new accent colour reaches the fills at the next frame.
    skin->accentuationColor.set(math::Vector4<float>(0.9f, 0.2f, 0.0f, 1.0f));
    // Nothing is shown, hidden or selected in between, so the frame alone has to pick up the
    // change.
    scene.harness.frame();
    EXPECT_EQ(colourOf(grips.contourFill()), std::vector<float>({0.9f, 0.2f, 0.0f, 1.0f}));
}
} // namespace
} // namespace objectgripstest
