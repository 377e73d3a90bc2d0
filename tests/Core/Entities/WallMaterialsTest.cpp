// The materials of a wall's faces: the side names follow the model outside
// the plan only, a railing side covers the top, the white print preview, the
// layers of transparent materials and materials that cannot be loaded.
#include "LogCapture.h"
#include "WallPaintFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/Storey.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Light.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"

#include <gtest/gtest.h>

namespace wallmaterialstest
{
using wallpainttest::faceMaterial;
using wallpainttest::WallPaintScene;

constexpr int kLeftFaces[] = {arch::eWallSideLeft, arch::eWallSideFrontLeft, arch::eWallSideBackLeft};
constexpr int kRightFaces[] = {arch::eWallSideRight, arch::eWallSideFrontRight, arch::eWallSideBackRight};

class WallMaterials : public testing::Test
{
protected:
    WallMaterials()
    {
        scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        entity = scene.wallAt(2.0f, 0.0f);
    }
    void expectFaces(const int (&faces)[3], const std::string& name)
    {
        for (const int face : faces)
            EXPECT_EQ(faceMaterial(*entity, face), name) << face;
    }

    // Outlives the scene: the face renderables leave it when they go.
    engine3D::Light light;
    WallPaintScene scene;
    core::WallEntity* entity = nullptr;
};
} // namespace wallmaterialstest

using wallmaterialstest::WallMaterials;

// The plan keeps the names the faces had; entering 3D takes the model's, and
// the faces of each side load them (the default beige for no name).
TEST_F(WallMaterials, NamesChangeOnlyOutsideThePlan)
{
    ASSERT_NE(entity, nullptr);
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "brique_003");
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(entity->faceLeftMaterialName.get(), "");
    expectFaces(wallmaterialstest::kLeftFaces, "beige_006");

    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(entity->faceLeftMaterialName.get(), "brique_003");
    EXPECT_EQ(entity->faceRightMaterialName.get(), "");
    expectFaces(wallmaterialstest::kLeftFaces, "brique_003");
    expectFaces(wallmaterialstest::kRightFaces, "beige_006");
    EXPECT_EQ(wallpainttest::faceMaterial(*entity, core::WallEntity::kFaceBottom), "enduit_004");

    scene.update(core::eEditionModeState2D);
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "grillage_001");
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(entity->faceLeftMaterialName.get(), "brique_003");
    expectFaces(wallmaterialstest::kLeftFaces, "brique_003");
}

// A chunk no node list runs along has no node anchor side: whatever name it
// was given last, here the white print's, stays when the preview ends.
TEST_F(WallMaterials, SideWithoutAnchorSideKeepsItsName)
{
    arch::Storey& storey = scene.world.storey();
    arch::ControlPointSnapshot a;
    a.id = storey.architecture()->newId();
    arch::ControlPointSnapshot b;
    b.id = storey.architecture()->newId();
    arch::ControlPoint* start = storey.createControlPointWithoutCommand(a);
    arch::ControlPoint* end = storey.createControlPointWithoutCommand(b);
    start->setPosition(math::Vector2<float>(0.0f, 10.0f));
    end->setPosition(math::Vector2<float>(4.0f, 10.0f));
    arch::Wall* bare = storey.createWall(start, 0, end, 0, 0.0f, 2.5f, arch::eWallTypeNormal);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->getNodeAnchorSide(arch::eControlPointStart, arch::eWallSideLeft), nullptr);
    // Built here rather than by the storey node, which knows only the chunks
    // its control points generate.
    const auto bareEntity = std::make_unique<core::WallEntity>(bare, &scene.world.scene.node());
    const auto update = [&](core::EEditionModeState mode) {
        scene.application().setEditionModeState(mode);
        bareEntity->updateApplicationEditionModeState(mode, 0.0f, 0);
    };

    scene.exporter.printMaterial = 1;
    scene.cameras.setPerspectiveCameraState(core::Print3DPreview);
    update(core::eEditionModeStatePrint3D);
    ASSERT_EQ(bareEntity->faceLeftMaterialName.get(), "blanc_001");
    scene.cameras.setPerspectiveCameraState(core::OrbitalCamera);
    update(core::eEditionModeState3D);
    EXPECT_EQ(bareEntity->faceLeftMaterialName.get(), "blanc_001");
    EXPECT_EQ(bareEntity->faceRightMaterialName.get(), "blanc_001");
}

// A railing material on a side also covers the top; with one on both sides
// the left one does.
TEST_F(WallMaterials, RailingSideMaterialCoversTheTop)
{
    struct Row
    {
        const char* left;
        const char* right;
        const char* top;
        const char* topFace;
    };
    const Row rows[] = {
        {"grillage_001", "", "grillage_001", "grillage_001"},
        {"brique_003", "grillage_002", "grillage_002", "grillage_002"},
        {"grillage_002", "grillage_001", "grillage_002", "grillage_002"},
        {"brique_003", "", "", "enduit_004"},
        // Not in the catalogue: no railing.
        {"verre_001", "", "", "enduit_004"},
    };
    ASSERT_NE(entity, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.left) + " | " + row.right);
        wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, row.left);
        wallpainttest::WallPaintScene::store(*entity, arch::eWallSideRight, row.right);
        scene.update(core::eEditionModeState3D);
        EXPECT_EQ(entity->faceTopMaterialName.get(), row.top);
        EXPECT_EQ(wallpainttest::faceMaterial(*entity, core::WallEntity::kFaceTop), row.topFace);
    }
}

// The white print preview shows both sides in white whatever the model says;
// the colour print, or another camera, shows the model's names.
TEST_F(WallMaterials, WhitePrintPreviewShowsBothSidesWhite)
{
    struct Row
    {
        core::PerspectiveCameraState camera;
        int printMaterial;
        bool white;
    };
    const Row rows[] = {
        {core::Print3DPreview, 1, true},
        {core::TransitionPrint3DPreviewToPrint3DPreview, 1, true},
        {core::Print3DPreview, 0, false},
        {core::OrbitalCamera, 1, false},
    };
    ASSERT_NE(entity, nullptr);
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "brique_003");
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideRight, "grillage_001");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.camera << " print material " << row.printMaterial);
        scene.exporter.printMaterial = row.printMaterial;
        scene.cameras.setPerspectiveCameraState(row.camera);
        scene.update(core::eEditionModeState3D);
        EXPECT_EQ(entity->faceLeftMaterialName.get(), row.white ? "blanc_001" : "brique_003");
        EXPECT_EQ(entity->faceRightMaterialName.get(), row.white ? "blanc_001" : "grillage_001");
        EXPECT_EQ(wallpainttest::faceMaterial(*entity, arch::eWallSideRight), row.white ? "blanc_001" : "grillage_001");
    }
}

// A transparent left material files the three left renderables in the
// transparent layer and moves them to the shadow light's other caster list;
// the right side stays opaque; an opaque material brings them back.
TEST_F(WallMaterials, TransparentMaterialChangesLayerAndCasterList)
{
    ASSERT_NE(entity, nullptr);
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "brique_003");
    scene.update(core::eEditionModeState3D);
    std::vector<engine3D::Renderable*> left;
    for (const int face : wallmaterialstest::kLeftFaces)
    {
        engine3D::Renderable* renderable = entity->face(face)->renderable(0);
        ASSERT_NE(renderable, nullptr) << face;
        // Batched shadow casting needs a dynamic storage.
        if (!renderable->hasDynamicStorage())
            renderable->createDynamicStorage();
        renderable->addShadowLight(&light);
        ASSERT_TRUE(light.mBatchableCasters.contains(renderable));
        left.push_back(renderable);
    }
    const auto layer = [](const engine3D::Renderable& renderable) { return renderable.getRenderFlags() & 48; };

    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "verre_001");
    entity->faceLeftMaterialName.get();
    for (const engine3D::Renderable* renderable : left)
    {
        EXPECT_EQ(layer(*renderable), 32);
        EXPECT_TRUE(light.mNonBatchableCasters.contains(renderable));
        EXPECT_FALSE(light.mBatchableCasters.contains(renderable));
    }
    for (const int face : wallmaterialstest::kRightFaces)
        EXPECT_EQ(layer(*entity->face(face)->renderable(0)), 16) << face;

    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "brique_003");
    entity->faceLeftMaterialName.get();
    for (const engine3D::Renderable* renderable : left)
    {
        EXPECT_EQ(layer(*renderable), 16);
        EXPECT_TRUE(light.mBatchableCasters.contains(renderable));
        EXPECT_FALSE(light.mNonBatchableCasters.contains(renderable));
    }
}

// A name whose material cannot be found leaves the faces as they were.
TEST_F(WallMaterials, UnloadableMaterialLeavesTheFace)
{
    ASSERT_NE(entity, nullptr);
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "brique_003");
    scene.update(core::eEditionModeState3D);
    ASSERT_EQ(wallpainttest::faceMaterial(*entity, arch::eWallSideLeft), "brique_003");
    wallpainttest::WallPaintScene::store(*entity, arch::eWallSideLeft, "absent_404");
    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(entity->faceLeftMaterialName.get(), "absent_404");
    expectFaces(wallmaterialstest::kLeftFaces, "brique_003");
}

// Without the default side and top materials anywhere, a new wall's faces
// take a plain stand-in that is drawn rather than staying empty and unseen;
// the missing file is reported once, not again for the next wall.
TEST_F(WallMaterials, MissingDefaultMaterialsStillDrawTheFaces)
{
    engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
    for (const char* name : {"beige_006", "enduit_004"})
        if (const std::shared_ptr<engine3D::Material> prototype = manager->findMaterial(name))
            manager->unregisterMaterial(prototype);
    testing_support::LogCapture log;
    const float rows[] = {10.0f, 20.0f};
    int reported = 0;
    for (const float y : rows)
    {
        SCOPED_TRACE(y);
        scene.draw({{0.0f, y}, {4.0f, y}});
        core::WallEntity* wall = scene.wallAt(2.0f, y);
        ASSERT_NE(wall, nullptr);
        scene.update(core::eEditionModeState3D);
        for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
        {
            const engine3D::Material& material = *wall->face(face)->material();
            EXPECT_FALSE(material.getName().empty()) << face;
            EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), engine3D::Material::kAuto3DMask) << face;
            EXPECT_EQ(material.getDiffuseColor()[3], 1.0f) << face;
        }
        if (y == rows[0])
            reported = log.count(eLogLevelError, "Can't load material : \"beige_006.mat\"");
        EXPECT_LE(reported, 1);
        EXPECT_EQ(log.count(eLogLevelError, "Can't load material : \"beige_006.mat\""), reported);
    }
}
