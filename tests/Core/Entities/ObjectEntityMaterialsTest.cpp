/*
 * Checks how an object entity turns the object's meta data, a map from part names to material
 * names, into the materials its parts show. The tests follow one path: a map is stored on the
 * object, getMaterialNames() is evaluated, and the name of each part's material is compared. They
 * cover the key matching alone, the entries added for drawn parts, the defaults used when a name
 * is empty or can't be loaded, the print preview and material drags. In the drag tests the preview
 * goes through the same map inside a command group, so leaving, dropping or destroying the entity
 * must settle that group.
 */
#include "MaterialFiles.h"
#include "ObjectEntityFixture.h"
#include "OneSiteManager.h"

#include "Application/FakeTools.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Engine3D/Material.h"
#include "FakeProjectPaths.h"
#include "FakeSelectionModel.h"
#include "LogCapture.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace objectmaterialstest
{
using MetaData = core::ObjectEntity::MaterialNames;
using core::ObjectEntity;
using core::SubEntity;
using objecttest::box;
using objecttest::modelMesh;
using objecttest::ObjectScene;
using objecttest::partNamed;

using materialfilestest::MaterialFiles;

// A scene whose "chair" has two drawn parts, "seat_wood" (with a default
// material "seat_default") and "seat_leg" (without one), beside the material
// files "oak", "pine", "blanc_001" and "beige_006".
class ChairScene : public ObjectScene
{
public:
    ChairScene()
    {
        // A part is named after its mesh and sub-mesh, joined by an underscore, so mesh "seat"
        // gives "seat_wood" and "seat_leg". The model has to be added before place(), since the
        // next lines look those parts up.
        models.add("chair", modelMesh("seat", {{"wood", box(-0.2f, -0.2f, 0.4f, 0.2f, 0.2f, 0.5f)},
                                               {"leg", box(-0.2f, -0.2f, 0.0f, -0.1f, -0.1f, 0.4f)}}));
        object = place("chair", arch::ConstraintTypeWallCollision);
        entity = entityOf(object);
        // Just one part gets a default, so the tests can tell a part's own default
        // ("seat_default") from the last resort ("beige_006") that "seat_leg" falls back to.
        auto defaults = std::make_shared<engine3D::Material>();
        defaults->setName("seat_default");
        partNamed(*entity, "seat_wood")->setDefaultMaterial(defaults);
    }

    // The material names shown by the parts once materialNames is evaluated.
    std::string shown(const std::string& part)
    {
        // The result is dropped on purpose: the call is made for its effect, bringing the latest
        // map to the parts before a material is read.
        entity->getMaterialNames();
        return partNamed(*entity, part)->material()->getName();
    }

    // As a member it is built before the constructor body runs, so the files exist by the time the
    // chair is placed.
    MaterialFiles files{{"oak", "pine", "blanc_001", "beige_006"}};
    arch::Object* object = nullptr;
    // Not owned here. A test that deletes the entity has to reset this pointer.
    ObjectEntity* entity = nullptr;
};

// A "lamp" with a part of every kind: a body, a top-view and a bay top-view
// symbol, and an opening volume.
arch::Object* placeLamp(ObjectScene& scene)
{
    // Four meshes are added under one id and together form the model. Their parts are
    // "body_frame", "topview_a_s1", "baytopview_x_arc" and "b_o_cut".
    scene.models.add("lamp", modelMesh("body", {{"frame", box(0, 0, 0, 1, 1, 1)}}));
    scene.models.add("lamp", modelMesh("topview_a", {{"s1", box(0, 0, 0, 1, 1, 0)}}));
    scene.models.add("lamp", modelMesh("baytopview_x", {{"arc", box(0, 0, 0, 1, 1, 0)}}));
    scene.models.add("lamp", modelMesh("b_o", {{"cut", box(0, 0, 0, 1, 1, 1)}}));
    return scene.place("lamp", arch::ConstraintTypeWallCollision);
}

// A pass decides only when exactly one key matches; with none or several the next, looser pass is
// tried. "bois" among "Bois" and "bois" is settled by pass 1, although pass 2 would find two keys.
// "Wood" among "WOOD" and "group1:wood" is settled by pass 2, although pass 3 would match both, so
// the order of the passes matters.
TEST(ObjectMaterialNames, FourPassesEachNeedExactlyOneKey)
{
    struct Case
    {
        std::vector<std::string> keys;
        std::string part;
        // The key expected back, left empty when no pass finds a single match.
        std::string key;
    };
    const Case cases[] = {
        // 1: equal bytes.
        {{"Bois", "bois"}, "bois", "bois"},
        // Two keys in every pass: none.
        {{"Bois", "BOIS"}, "bois", ""},
        // 2: equal lower case.
        {{"WOOD", "group1:wood"}, "Wood", "WOOD"},
        // 3: the text after the last ":", in lower case.
        {{"group1:wood", "metal"}, "Wood", "group1:wood"},
        {{"a:b:Wood", "metal"}, "x:wood", "a:b:Wood"},
        // 4: one inside the other, either way.
        {{"wood_dark", "metal"}, "wood", "wood_dark"},
        {{"wood", "metal"}, "seat:wood_dark", "wood"},
        {{"wood_dark", "wood_light"}, "wood", ""},
        // A key with nothing after its ":" names no part.
        {{"group1:", "metal"}, "wood", ""},
        {{}, "wood", ""},
    };
    for (const Case& c : cases)
    {
        MetaData names;
        // The value is the same for all keys because the result is a key, never a material name.
        for (const std::string& key : c.keys)
            names[key] = "m";
        EXPECT_EQ(ObjectEntity::findJoinedMaterial("no_joined_materials", names, c.part), c.key)
            << c.part << " among " << c.keys.size() << " keys";
    }
}

TEST(ObjectMaterials, MetaDataGetsAnEmptyEntryPerDrawnPartWithoutUndo)
{
    ObjectScene scene;
    arch::Object* object = placeLamp(scene);
    ObjectEntity* entity = ObjectScene::entityOf(object);
    ASSERT_NE(entity, nullptr);

    // The constructor added the drawn parts, not the volume.
    EXPECT_EQ(object->metaData(), (MetaData{{"body_frame", ""}, {"topview_a_s1", ""}, {"baytopview_x_arc", ""}}));
    // Filling in the entries while the entity is built must not give the user a step to undo.
    EXPECT_FALSE(scene.app.application.isUndoable());

    // Existing entries keep their values; a complete map is not stored again.
    object->setMetaDataWithoutCommand({{"body_frame", "oak"}, {"other", "pine"}});
    // Created after the map is set, so that store isn't counted. The next call adds two entries
    // yet notifies once, which shows that the completed map is stored in one go.
    entitytest::Watcher stores([object] { return static_cast<int>(object->metaData().size()); });
    entity->addSubEntityMetaDataKeys();
    EXPECT_EQ(object->metaData(), (MetaData{{"body_frame", "oak"},
                                            {"other", "pine"},
                                            {"topview_a_s1", ""},
                                            {"baytopview_x_arc", ""}}));
    EXPECT_EQ(stores.notifications, 1);
    entity->addSubEntityMetaDataKeys();
    EXPECT_EQ(stores.notifications, 1);
    EXPECT_FALSE(scene.app.application.isUndoable());
}

TEST(ObjectMaterials, SymbolAndVolumePartsNeverTakeAMapMaterial)
{
    ObjectScene scene;
    MaterialFiles files({"oak"});
    arch::Object* object = placeLamp(scene);
    ObjectEntity* entity = ObjectScene::entityOf(object);
    // Each part has a key equal to its own name, so a symbol or volume that doesn't show "oak" was
    // left out by its kind and not by a failed match.
    object->setMetaDataWithoutCommand(
        {{"body_frame", "oak"}, {"topview_a_s1", "oak"}, {"baytopview_x_arc", "oak"}, {"b_o_cut", "oak"}});
    entity->getMaterialNames();

    EXPECT_EQ(partNamed(*entity, "body_frame")->material()->getName(), "oak");
    for (const char* part : {"topview_a_s1", "baytopview_x_arc", "b_o_cut"})
        EXPECT_NE(partNamed(*entity, part)->material()->getName(), "oak") << part;
}

TEST(ObjectMaterials, PartsFallBackToTheirDefaults)
{
    struct Case
    {
        MetaData metaData;
        std::string wood;
        std::string leg;
        // How many "Can't load material" lines the case logs over both parts.
        int missingLines;
    };
    const Case cases[] = {
        {{{"seat_wood", "oak"}, {"seat_leg", "pine"}}, "oak", "pine", 0},
        // Unknown: the default, or the last resort for a part without one.
        {{{"seat_wood", "walnut"}, {"seat_leg", "walnut"}}, "seat_default", "beige_006", 2},
        // Empty: the default, silently.
        {{{"seat_wood", ""}, {"seat_leg", ""}}, "seat_default", "beige_006", 0},
        // No key matches: two keys in every pass.
        {{{"Seat_Wood", "oak"}, {"SEAT_WOOD", "pine"}, {"seat_leg", ""}}, "seat_default", "beige_006", 0},
        // A looser key still serves.
        {{{"group1:SEAT_WOOD", "pine"}, {"seat_leg_front", "oak"}}, "pine", "oak", 0},
    };
    // One scene serves all cases, so a part enters each case with the material of the case before.
    // After "oak" and "pine", the unknown names must bring the defaults back instead of leaving
    // the old materials.
    ChairScene scene;
    for (const Case& c : cases)
    {
        // A new capture per case starts the count at zero, and it must exist before the map is
        // evaluated.
        testing_support::LogCapture log;
        scene.object->setMetaDataWithoutCommand(c.metaData);
        EXPECT_EQ(scene.shown("seat_wood"), c.wood);
        EXPECT_EQ(scene.shown("seat_leg"), c.leg);
        // shown() has evaluated the map twice by now, yet two unknown names give two lines: a
        // failed name is logged once per part, not once per evaluation.
        EXPECT_EQ(log.count(eLogLevelInfo, "Can't load material \""), c.missingLines);
        if (c.missingLines > 0)
        {
            EXPECT_EQ(log.count(eLogLevelInfo, "Can't load material \"walnut\" of sub entity \"seat_wood\""), 1);
            EXPECT_EQ(log.count(eLogLevelInfo, "Can't load material \"walnut\" of sub entity \"seat_leg\""), 1);
        }
    }
}

TEST(ObjectMaterials, WhitePrintPreviewNamesEveryDrawnPart)
{
    ChairScene scene;
    scene.models.add("stool", modelMesh("pied", {{"printable", box(0, 0, 0, 1, 1, 1)}}));
    scene.models.add("stool", modelMesh("seat", {{"wood", box(0, 0, 1, 1, 1, 1.1f)}}));
    arch::Object* stool = scene.place("stool", arch::ConstraintTypeWallCollision);
    ObjectEntity* entity = ObjectScene::entityOf(stool);
    // "pied" and "pied_printable" carry different materials, so the material shown tells which of
    // the two names the part was looked up by.
    stool->setMetaDataWithoutCommand({{"pied", "oak"}, {"pied_printable", "pine"}, {"seat_wood", "oak"}});
    core::CameraManager cameras;
    std::vector<std::string> journal;
    apptest::FakePrintExporter exporter(journal);
    scene.app.application.setPrintExporter(&exporter);
    const auto shown = [entity](const char* part) {
        entity->getMaterialNames();
        return partNamed(*entity, part)->material()->getName();
    };

    EXPECT_EQ(shown("pied_printable"), "pine");
    // In the preview the part is looked up without its print suffix. With
    // the colour material the map is the same, so the loading is run as the
    // print export runs it.
    cameras.setPerspectiveCameraState(core::Print3DPreview);
    entity->getMaterialNames();
    entity->onMaterialNamesChanged();
    EXPECT_EQ(partNamed(*entity, "pied_printable")->material()->getName(), "oak");
    // The white print material reaches every drawn part.
    exporter.printMaterial.set(1);
    // The preview map has one entry per drawn part, under the name without the print suffix, and
    // replaces the stored map while it lasts.
    EXPECT_EQ(entity->getMaterialNames(), (MetaData{{"pied", "blanc_001"}, {"seat_wood", "blanc_001"}}));
    EXPECT_EQ(shown("pied_printable"), "blanc_001");
    EXPECT_EQ(shown("seat_wood"), "blanc_001");
    // The transition state counts as preview too, so the white material must stay.
    cameras.setPerspectiveCameraState(core::TransitionPrint3DPreviewToPrint3DPreview);
    EXPECT_EQ(shown("seat_wood"), "blanc_001");
    // Leaving the preview brings the stored materials back.
    cameras.setPerspectiveCameraState(core::OrbitalCamera);
    EXPECT_EQ(shown("pied_printable"), "pine");
    EXPECT_EQ(shown("seat_wood"), "oak");
    // The exporter is destroyed before the scene, so the application must let go of it first.
    scene.app.application.setPrintExporter(nullptr);
}

// The chair scene with command groups reaching the model, a selection model
// and a selection tool, and a dragged material "pine".
class DragScene : public ChairScene
{
public:
    DragScene()
    {
        app.application.setArchitectureSiteManager(&groups);
        app.application.setSelectionModel(&selection);
        app.application.setSelectionTool(&tool);
        pine->setName("pine");
        // Stored without a command, so the history is empty when a drag begins.
        object->setMetaDataWithoutCommand({{"seat_wood", "oak"}, {"seat_leg", ""}});
    }
    // The body runs before the members are destroyed, so the application drops its pointers while
    // the tool, the selection and the site manager still exist.
    ~DragScene()
    {
        app.application.setSelectionTool(nullptr);
        app.application.setSelectionModel(nullptr);
        app.application.setArchitectureSiteManager(nullptr);
    }

    core::CommandGroupController& groupsOf() { return app.application.commandGroupController(); }
    SubEntity* wood() { return partNamed(*entity, "seat_wood"); }

    entitytest::OneSiteManager groups{*site};
    core_test::FakeSelectionModel selection;
    std::vector<std::string> journal;
    // Keeps writing to the journal, which therefore has to be declared before it.
    apptest::FakeSelectionTool tool{journal};
    std::shared_ptr<engine3D::Material> pine = std::make_shared<engine3D::Material>();
};

// Entering opens a command group and changes the map inside it. Leaving cancels the group, which
// restores "oak" with nothing to undo; dropping keeps it as a single step.
TEST(ObjectMaterialDrag, DropLeavesOneUndoStepAndLeavingLeavesNone)
{
    DragScene scene;
    EXPECT_TRUE(scene.entity->dragEntered(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial));
    EXPECT_TRUE(scene.app.application.hasCommandGroup());
    // The preview shows before the drop.
    EXPECT_EQ(scene.shown("seat_wood"), "pine");
    scene.entity->dragExited(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial);
    EXPECT_FALSE(scene.app.application.hasCommandGroup());
    EXPECT_FALSE(scene.app.application.isUndoable());
    EXPECT_EQ(scene.object->metaData().at("seat_wood"), "oak");
    EXPECT_EQ(scene.shown("seat_wood"), "oak");

    scene.entity->dragEntered(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial);
    scene.entity->dropped(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial);
    EXPECT_FALSE(scene.app.application.hasCommandGroup());
    // One step after two drags: the cancelled one left nothing on the stack.
    EXPECT_EQ(scene.groupsOf().undoStack().count(), 1);
    EXPECT_EQ(scene.shown("seat_wood"), "pine");
    EXPECT_EQ(scene.app.sceneManager.recentTextures, std::vector<std::string>{"pine"});
    scene.app.application.undo();
    EXPECT_EQ(scene.object->metaData().at("seat_wood"), "oak");
    EXPECT_EQ(scene.shown("seat_wood"), "oak");
    // The object was never selected, so the selection tool had nothing to clear.
    EXPECT_TRUE(scene.journal.empty());
}

TEST(ObjectMaterialDrag, SelectedObjectIsDeselectedFirst)
{
    DragScene scene;
    scene.selection.select(scene.entity);
    ASSERT_TRUE(scene.entity->isSelected());
    scene.entity->dragEntered(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(scene.journal, std::vector<std::string>{"clear"});
    // Ends the drag, so no command group is left open when the scene is torn down.
    scene.entity->dragExited(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial);
}

TEST(ObjectMaterialDrag, NothingHappensWithoutAMaterialOrDrawnParts)
{
    DragScene scene;
    scene.models.add("hole", modelMesh("b_o", {{"cut", box(0, 0, 0, 1, 1, 1)}}));
    ObjectEntity* hole = ObjectScene::entityOf(scene.place("hole", arch::ConstraintTypeWallCollision));
    ASSERT_TRUE(hole->drawnSubEntities().empty());
    SubEntity* cut = partNamed(*hole, "b_o_cut");
    // The drag is accepted even though no group opens: the return value doesn't say that a preview
    // has started.
    EXPECT_TRUE(hole->dragEntered(cut, nullptr, scene.pine, core::eDraggedDataTypeMaterial));
    EXPECT_FALSE(scene.app.application.hasCommandGroup());

    // Another kind of dragged data.
    EXPECT_TRUE(scene.entity->dragEntered(scene.wood(), nullptr, scene.pine, 1));
    EXPECT_FALSE(scene.app.application.hasCommandGroup());
    // A drop that had no group opened for it must leave both the history and the map alone.
    scene.entity->dropped(scene.wood(), nullptr, scene.pine, 1);
    EXPECT_FALSE(scene.app.application.isUndoable());
    EXPECT_EQ(scene.object->metaData().at("seat_wood"), "oak");
}

TEST(ObjectMaterialDrag, EntityDestroyedMidDragCancelsItsGroup)
{
    DragScene scene;
    scene.entity->dragEntered(scene.wood(), nullptr, scene.pine, core::eDraggedDataTypeMaterial);
    ASSERT_TRUE(scene.app.application.hasCommandGroup());
    // The entity is taken out of its node before it is deleted. The object outlives it, so its map
    // can still be checked for the restored "oak".
    scene.node().removeEntity(scene.entity);
    delete scene.entity;
    scene.entity = nullptr;
    EXPECT_FALSE(scene.app.application.hasCommandGroup());
    EXPECT_FALSE(scene.app.application.isUndoable());
    EXPECT_EQ(scene.object->metaData().at("seat_wood"), "oak");
}
} // namespace objectmaterialstest
