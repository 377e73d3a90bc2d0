// Catalogue materials dragged over the 3D view through the layer's drag
// entries: the preview on the surface under the pointer (never on boolean
// parts), the surface kept while the pointer leaves it, the drop that
// applies the material to the surface under it and counts its trophies,
// and the drags that leave nothing behind.
#include "CatalogueDragScene.h"

#include "Architecture/Wall.h"
#include "Core/EEditionModeState.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/GUIInteractionComponent.h"
#include "Engine3D/engine3D.pb.h"
#include "PlanBuilder.h"
#include "TestData.h"

#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace materialdragtest
{
using cataloguedragscene::CatalogueDragScene;
using cataloguedragscene::RecordingSurface;
using Calls = std::vector<std::string>;

const char* const kMaterialTrophies[] = {"artiste_experimente", "artiste_operationnelle", "decorateur_doue",
                                         "designer_debutant",   "designer_implique",      "doigt_en_or"};

class MaterialDragScene : public CatalogueDragScene
{
public:
    MaterialDragScene()
    {
        application().setEditionModeState(core::eEditionModeState3D);
        frame();
        record.id = "beige_006";
    }
    std::map<std::string, int> materialTrophies()
    {
        std::map<std::string, int> counts;
        for (const char* trophy : kMaterialTrophies)
            counts[trophy] = trophies().trophyCount(trophy);
        return counts;
    }
    void enter() { dragEnter("Material", &record, 500, 400); }
    void moveOver(const std::vector<core::SubEntity*>& parts)
    {
        pickFinds(parts);
        dragMove("Material", &record, 500, 400);
    }
    void drop() { dragDrop("Material", &record, 500, 400); }
    void exit() { dragExit("Material", &record, 500, 400); }

    core::MaterialInformation record;
    RecordingSurface surface{true};
    RecordingSurface refusing{false};
};

class MaterialDrag : public ::testing::Test
{
protected:
    MaterialDragScene scene;
};

// What the surfaces hear over a drag's moves, and what a drop applies: a
// boolean part is never previewed, and the last surface hovered stays
// hovered when the pointer moves onto empty space or onto a surface that
// takes no material.
TEST_F(MaterialDrag, HoverFollowsTheSurfacesThatTakeMaterials)
{
    core::SubEntity* face = CatalogueDragScene::part(scene.surface, "face");
    core::SubEntity* hole = CatalogueDragScene::part(scene.surface, "b_hole");
    core::SubEntity* glass = CatalogueDragScene::part(scene.refusing, "glass");
    struct Row
    {
        const char* name;
        std::vector<std::vector<core::SubEntity*>> moves;
        Calls surface;
        Calls refusing;
    };
    const Row rows[] = {
        {"a boolean part in front is passed over", {{hole, face}}, {"entered face beige_006", "dropped face beige_006"},
         {}},
        {"only a boolean part: nothing", {{hole}}, {}, {}},
        {"moves over one part", {{face}, {face}}, {"entered face beige_006", "moved face", "dropped face beige_006"},
         {}},
        {"empty space keeps the part",
         {{face}, {}},
         {"entered face beige_006", "exited face", "entered face beige_006", "dropped face beige_006"},
         {}},
        {"a refusing surface keeps the part",
         {{face}, {glass}},
         {"entered face beige_006", "exited face", "entered face beige_006", "dropped face beige_006"},
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        scene.surface.calls.clear();
        scene.refusing.calls.clear();
        scene.enter();
        for (const std::vector<core::SubEntity*>& parts : row.moves)
            scene.moveOver(parts);
        scene.drop();
        EXPECT_EQ(scene.surface.calls, row.surface);
        EXPECT_EQ(scene.refusing.calls, row.refusing);
        EXPECT_EQ(scene.interaction().hoveredSubEntity(), nullptr);
        EXPECT_EQ(scene.interaction().dragMaterialName(), "beige_006");
        EXPECT_EQ(scene.interaction().dragMaterial()->getName(), "");
    }
}

// The drop lands on the surface under it, whatever the moves before it
// hovered: a drag whose only event over the view before the drop is its
// entry (the moves merged on a busy machine), or whose last move was over
// another surface, applies the material where it is dropped. Over empty
// space or a surface that takes no material the surface hovered last keeps
// it; with none hovered nothing is applied.
TEST_F(MaterialDrag, DropLandsOnTheSurfaceUnderIt)
{
    RecordingSurface other{true};
    core::SubEntity* face = CatalogueDragScene::part(scene.surface, "face");
    core::SubEntity* side = CatalogueDragScene::part(other, "side");
    core::SubEntity* hole = CatalogueDragScene::part(scene.surface, "b_hole");
    core::SubEntity* glass = CatalogueDragScene::part(scene.refusing, "glass");
    struct Row
    {
        const char* name;
        std::vector<std::vector<core::SubEntity*>> moves;
        std::vector<core::SubEntity*> underTheDrop;
        Calls surface;
        Calls other;
        Calls notifications;
    };
    const Calls paintedFace{"entered face beige_006", "dropped face beige_006"};
    const Row rows[] = {
        {"entered, then dropped over the face", {}, {face}, paintedFace, {}, {"material"}},
        {"entered, then dropped over a boolean part in front of the face", {}, {hole, face}, paintedFace, {},
         {"material"}},
        {"the last move over another surface", {{side}}, {face}, paintedFace,
         {"entered side beige_006", "exited side"}, {"material"}},
        {"entered, then dropped over a refusing surface: nothing", {}, {glass}, {}, {}, {}},
        {"entered, then dropped over empty space: nothing", {}, {}, {}, {}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        scene.surface.calls.clear();
        scene.refusing.calls.clear();
        other.calls.clear();
        scene.recorder.notifications.clear();
        scene.pickFinds({});
        scene.enter();
        for (const std::vector<core::SubEntity*>& parts : row.moves)
            scene.moveOver(parts);
        scene.pickFinds(row.underTheDrop);
        scene.drop();
        EXPECT_EQ(scene.surface.calls, row.surface);
        EXPECT_EQ(other.calls, row.other);
        EXPECT_EQ(scene.refusing.calls, Calls{});
        EXPECT_EQ(scene.recorder.notifications, row.notifications);
        EXPECT_EQ(scene.interaction().hoveredSubEntity(), nullptr);
        EXPECT_EQ(scene.interaction().dragMaterial()->getName(), "");
    }
}

// A drop counts the six material trophies once each and tells the
// application, only when a surface was hovered; a drop with nothing hovered
// during the whole drag applies nothing, counts nothing and tells nobody.
TEST_F(MaterialDrag, DropCountsTrophiesOnlyOnAHoveredSurface)
{
    const std::map<std::string, int> before = scene.materialTrophies();
    scene.enter();
    scene.moveOver({});
    scene.moveOver({});
    scene.drop();
    EXPECT_EQ(scene.materialTrophies(), before);
    EXPECT_EQ(scene.recorder.notifications, Calls{});

    core::SubEntity* face = CatalogueDragScene::part(scene.surface, "face");
    scene.enter();
    scene.moveOver({face});
    scene.moveOver({});
    scene.drop();
    std::map<std::string, int> expected = before;
    for (auto& entry : expected)
        ++entry.second;
    EXPECT_EQ(scene.materialTrophies(), expected);
    EXPECT_EQ(scene.recorder.notifications, Calls{"material"});
}

// A material dropped on the side of a real wall paints it as one undo step;
// the same drag leaving the view instead leaves the wall and the history as
// they were, with no group left open.
TEST_F(MaterialDrag, WallSideIsPaintedByADropAndLeftAloneByAnExit)
{
    scene.application().beginCommandGroup("wall", false);
    arch_test::PlanBuilder builder(scene.storey());
    arch_test::PlanBuilder::Line line;
    line.points = {{0.0f, 0.0f}, {4.0f, 0.0f}};
    builder.draw(line);
    scene.application().endCommandGroup();
    scene.frame();
    ASSERT_EQ(scene.storey().walls().size(), 1u);
    core::WallEntity* wall = scene.site().getWallEntity(scene.storey().walls().front());
    ASSERT_NE(wall, nullptr);
    core::SubEntity* left = wall->subEntities().at("wall_left").get();
    ASSERT_NE(left->renderableCount(), 0u);
    const std::string original = wall->faceLeftMaterialName.get();
    const int steps = scene.undoSteps();
    // The drag ended, its group closed, with `more` undo steps than before.
    const auto endedWith = [&](int more) {
        scene.frame();
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.undoSteps(), steps + more);
    };

    scene.enter();
    scene.moveOver({left});
    scene.exit();
    endedWith(0);
    EXPECT_EQ(wall->faceLeftMaterialName.get(), original);

    scene.enter();
    scene.moveOver({left});
    scene.drop();
    endedWith(1);
    EXPECT_EQ(wall->faceLeftMaterialName.get(), "beige_006");

    // Entered, then dropped over the other side with no move between: that
    // side is painted.
    core::SubEntity* right = wall->subEntities().at("wall_right").get();
    ASSERT_NE(right->renderableCount(), 0u);
    scene.pickFinds({});
    scene.enter();
    scene.pickFinds({right});
    scene.drop();
    endedWith(2);
    EXPECT_EQ(wall->faceRightMaterialName.get(), "beige_006");
}

// The hovered surface destroyed during the drag is forgotten: the moves, the
// drop and an abort that follow never reach it.
TEST_F(MaterialDrag, HoveredSurfaceDestroyedDuringTheDragIsForgotten)
{
    core::StoreyNode* node = scene.site().currentStoreyNode();
    for (const bool abort : {false, true})
    {
        SCOPED_TRACE(abort ? "abort" : "drop");
        auto* doomed = new RecordingSurface(true);
        core::SubEntity* face = CatalogueDragScene::part(*doomed, "face");
        node->addEntity(doomed);
        scene.enter();
        scene.moveOver({face});
        ASSERT_EQ(scene.interaction().hoveredSubEntity(), face);
        node->removeEntity(doomed);
        delete doomed;
        scene.pickFinds({});
        EXPECT_EQ(scene.interaction().hoveredSubEntity(), nullptr);
        scene.dragMove("Material", &scene.record, 510, 400);
        if (abort)
            scene.interaction().abortDrag();
        else
            scene.drop();
        EXPECT_EQ(scene.recorder.notifications, Calls{});
    }
}

// Aborting a material drag ends the preview on the hovered surface and
// forgets the material.
TEST_F(MaterialDrag, AbortEndsThePreview)
{
    core::SubEntity* face = CatalogueDragScene::part(scene.surface, "face");
    scene.enter();
    scene.moveOver({face});
    scene.interaction().abortDrag();
    EXPECT_EQ(scene.surface.calls, (Calls{"entered face beige_006", "exited face"}));
    EXPECT_EQ(scene.interaction().hoveredSubEntity(), nullptr);
    EXPECT_EQ(scene.interaction().dragMaterial()->getName(), "");
    EXPECT_FALSE(scene.application().hasCommandGroup());
}
// An overlay material dragged in carries what the project needs into its
// archive (made by libzip, read back by unzip and protoc): its imported
// picture under "Textures/" and the tinted material under "Materials/". A
// record whose name is no plain file name adds nothing.
TEST_F(MaterialDrag, OverlayMaterialIsCopiedIntoTheProjectArchive)
{
    if (CatalogueDragScene::run("command -v unzip").empty())
    {
        if (testsupport::testDataRequired())
            FAIL() << "unzip is not installed (required in CI)";
        GTEST_SKIP() << "unzip is not installed";
    }
    const std::string archive = scene.paths.openProjectArchive;
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, "mimetype", "project", false, true));
    const std::string picture = scene.paths.importedTexturesFolder + "/photo_001.png";
    ASSERT_TRUE(platform::FileHelper::mkPath(scene.paths.importedTexturesFolder));
    QImage pixels(4, 4, QImage::Format_RGB888);
    pixels.fill(Qt::darkGreen);
    ASSERT_TRUE(pixels.save(QString::fromStdString(picture), "PNG"));
    engine3D::Material photo;
    photo.setName("photo_001");
    photo.setDiffuseTexture(picture, false, true);
    proto::engine3D::Material message;
    photo.save(message);
    std::string bytes;
    ASSERT_TRUE(message.SerializeToString(&bytes));
    ASSERT_TRUE(platform::FileHelper::writeFile(scene.paths.materialsFolder + "/photo_001.mat", bytes));

    scene.application().setLastPickedOverlayColorValue(26.0f, 43.0f, 60.0f);
    scene.application().setLastPickedOverlayColor(5, 2);
    core::MaterialInformation imported;
    imported.id = "photo_001";
    imported.imported = true;
    scene.dragEnter("MaterialOverlay", &imported, 500, 400);
    scene.dragExit("MaterialOverlay", &imported, 500, 400);
    EXPECT_EQ(scene.interaction().dragMaterialName(), "photo_001_ovcol1a2b3ccolpic05contpic02");

    const std::string listing = CatalogueDragScene::run("unzip -l '" + archive + "'");
    EXPECT_NE(listing.find("Textures/photo_001.png"), std::string::npos) << listing;
    const std::string entry = "Materials/photo_001_ovcol1a2b3ccolpic05contpic02.mat";
    EXPECT_NE(listing.find(entry), std::string::npos) << listing;
    const std::string decoded = CatalogueDragScene::run(
        "unzip -p '" + archive + "' '" + entry + "' | '" + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
        "' --decode=proto.engine3D.Material Engine3D/engine3D.proto");
    EXPECT_NE(decoded.find("name: \"photo_001_ovcol1a2b3ccolpic05contpic02\""), std::string::npos) << decoded;

    core::MaterialInformation hostile;
    hostile.id = "../photo_001";
    hostile.imported = true;
    scene.dragEnter("MaterialOverlay", &hostile, 500, 400);
    scene.dragExit("MaterialOverlay", &hostile, 500, 400);
    EXPECT_GE(scene.logged(eLogLevelError, "Refused material file name \"../photo_001_ovcol"), 1);
    EXPECT_EQ(CatalogueDragScene::run("unzip -l '" + archive + "'").find(".."), std::string::npos);
}
} // namespace materialdragtest
