// The pipette on a running engine: a tap in the 3D view reads the material of
// the part under it, publishes its base name, overlay colour and pictures to
// the application, and copies the project's material file into the user's
// materials folder.
#include "CatalogueDragScene.h"

#include "Core/EEditionModeState.h"
#include "Core/Tools/PipetteTool.h"
#include "Core/Tools/ToolManager.h"
#include "Engine3D/GUIEvent.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/MaterialOverlaySuffix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pipettetooltest
{
using cataloguedragscene::CatalogueDragScene;
using cataloguedragscene::RecordingSurface;

constexpr int kPipetteState = 7;

class PipetteScene : public CatalogueDragScene
{
public:
    PipetteScene()
    {
        application().setEditionModeState(core::eEditionModeState3D);
        frame();
        application().setSelectedTool(kPipetteState);
    }
    // The surface's part shows the material of the name; every pick finds it.
    void showMaterial(const std::string& name)
    {
        if (!painted)
            painted = CatalogueDragScene::part(surface, "face");
        painted->material()->setName(name);
        pickFinds({painted});
    }
    // A tap with the pipette current, the recorder emptied first. A pick
    // hands the view back to the selection tool, which finishes the
    // pipette: the pick's own reports come first, then the cleared ones.
    void pick()
    {
        if (toolManager().toolState() != kPipetteState)
            application().setSelectedTool(kPipetteState);
        recorder = cataloguedragscene::DropRecorder();
        tap(500, 400);
    }
    // The pipette's tap handler itself, whatever tool is current.
    bool tapPipette()
    {
        engine3D::GUIGestureEvent gesture;
        gesture.setPosition(math::Vector2<int32_t>(500, 400));
        gesture.setButtons(engine3D::eGUIMouseButtonLeft);
        return toolManager().pipetteTool()->tapped(&gesture);
    }

    RecordingSurface surface{true};
    core::SubEntity* painted = nullptr;
};

class PipetteTool : public ::testing::Test
{
protected:
    PipetteScene scene;
};

// What a pick publishes, for names with and without the overlay suffix, the
// suffix as the drags write it (a colour below 16 padded with a blank) and
// as older names have it (padded with a zero).
TEST_F(PipetteTool, PublishesBaseNameColourAndPictures)
{
    struct Row
    {
        const char* name;
        std::string material;
        const char* base;
        std::vector<int> pictures;
        std::vector<float> color;
    };
    const Row rows[] = {
        {"overlay suffix", "beige_006" + engine3D::MaterialOverlaySuffix::format(26, 43, 60, 5, 2), "beige_006",
         {5, 2}, {26.0f, 43.0f, 60.0f}},
        {"blank padding", "gris_001_ovcol a 5ffcolpic07contpic11", "gris_001", {7, 11}, {10.0f, 5.0f, 255.0f}},
        {"zero padding", "gris_001_ovcol0a05ffcolpic07contpic11", "gris_001", {7, 11}, {10.0f, 5.0f, 255.0f}},
        {"plain after an overlay", "blanc_001", "blanc_001", {-1, -1}, {-1.0f, -1.0f, -1.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        scene.showMaterial(row.material);
        scene.pick();
        ASSERT_FALSE(scene.recorder.pickedPictures.empty());
        EXPECT_EQ(scene.recorder.pickedPictures.front(), row.pictures);
        EXPECT_EQ(scene.recorder.pickedColors.front(), row.color);
        ASSERT_FALSE(scene.recorder.pickedMaterials.empty());
        EXPECT_EQ(scene.recorder.pickedMaterials.front(), row.base);
        EXPECT_EQ(scene.toolManager().toolState(), 1);
    }
    EXPECT_EQ(engine3D::MaterialOverlaySuffix::format(26, 43, 60, 5, 2), "_ovcol1a2b3ccolpic05contpic02");
    EXPECT_EQ(engine3D::MaterialOverlaySuffix::format(10, 5, 255, 7, 11), "_ovcol a 5ffcolpic07contpic11");
}

// The same material picked twice without the pipette being finished in
// between is published as the last picked material once; its colour and
// pictures every time.
TEST_F(PipetteTool, SameMaterialTwiceIsPublishedOnce)
{
    scene.showMaterial("beige_006" + engine3D::MaterialOverlaySuffix::format(26, 43, 60, 5, 2));
    scene.application().setSelectedTool(1);
    scene.recorder = cataloguedragscene::DropRecorder();
    EXPECT_TRUE(scene.tapPipette());
    EXPECT_TRUE(scene.tapPipette());
    EXPECT_EQ(scene.recorder.pickedMaterials, std::vector<std::string>{"beige_006"});
    EXPECT_EQ(scene.recorder.pickedColors.size(), 2u);
    EXPECT_EQ(scene.toolManager().pipetteTool()->lastPickedMaterial(), "beige_006");
}

// The project's material file of the picked base name lands in the user's
// materials folder; a material the project does not hold copies nothing.
TEST_F(PipetteTool, CopiesTheProjectsMaterialFileToTheUsersFolder)
{
    const std::string bytes = "project material bytes";
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(scene.paths.openProjectArchive, "Materials/beige_006.mat",
                                                         bytes, true, true));
    scene.showMaterial("beige_006" + engine3D::MaterialOverlaySuffix::format(26, 43, 60, 5, 2));
    scene.pick();
    std::string copied;
    ASSERT_TRUE(platform::FileHelper::readFile(scene.paths.materialsFolder + "/beige_006.mat", copied));
    EXPECT_EQ(copied, bytes);

    scene.showMaterial("gris_001");
    scene.pick();
    EXPECT_FALSE(platform::FileHelper::fileExists(scene.paths.materialsFolder + "/gris_001.mat"));
}

// A material name that is no plain file name is published but never copied:
// nothing is written outside the user's materials folder.
TEST_F(PipetteTool, NameThatIsNoPlainFileNameCopiesNothing)
{
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(scene.paths.openProjectArchive, "Materials/escaped.mat",
                                                         "foreign", true, true));
    scene.showMaterial("../escaped");
    scene.pick();
    EXPECT_EQ(scene.recorder.pickedMaterials.front(), "../escaped");
    EXPECT_GE(scene.logged(eLogLevelError, "Refused material file name \"../escaped\""), 1);
    EXPECT_FALSE(platform::FileHelper::fileExists(scene.folder / "user/escaped.mat"));
}

// In the plan view the pipette declines the tap: the browser closes and
// nothing is published; a tap on nothing is taken and publishes nothing.
TEST_F(PipetteTool, DeclinesIn2DAndIgnoresEmptySpace)
{
    scene.application().setEditionModeState(core::eEditionModeState2D);
    scene.frame();
    scene.showMaterial("beige_006");
    scene.application().setSelectedBrowser(4);
    scene.pick();
    EXPECT_EQ(scene.recorder.pickedMaterials, std::vector<std::string>{});
    EXPECT_EQ(scene.application().toolManager()->toolState3D(), 0);

    scene.application().setEditionModeState(core::eEditionModeState3D);
    scene.frame();
    scene.pickFinds({});
    scene.pick();
    EXPECT_EQ(scene.recorder.pickedMaterials, std::vector<std::string>{});
    EXPECT_EQ(scene.toolManager().toolState(), kPipetteState);
}

// Finishing the pipette forgets the pick and tells the application.
TEST_F(PipetteTool, FinishForgetsThePick)
{
    scene.showMaterial("beige_006" + engine3D::MaterialOverlaySuffix::format(26, 43, 60, 5, 2));
    scene.application().setSelectedTool(1);
    EXPECT_TRUE(scene.tapPipette());
    core::PipetteTool* pipette = scene.toolManager().pipetteTool();
    ASSERT_NE(pipette, nullptr);
    EXPECT_EQ(pipette->lastPickedMaterial(), "beige_006");
    pipette->finish();
    EXPECT_EQ(pipette->lastPickedMaterial(), "");
    EXPECT_EQ(scene.recorder.pickedMaterials.back(), "");
    EXPECT_EQ(scene.recorder.pickedPictures.back(), (std::vector<int>{-1, -1}));
    EXPECT_EQ(scene.recorder.pickedColors.back(), (std::vector<float>{-1.0f, -1.0f, -1.0f}));
}
} // namespace pipettetooltest
