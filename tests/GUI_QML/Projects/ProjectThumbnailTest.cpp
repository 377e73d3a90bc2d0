// A new project gets its picture after its first save, in the program in
// this process: not inside the save (the frame that saved has not drawn it
// yet), from the work queued after a frame between the user's operations,
// once per project. The picture never disturbs what the user is doing: a
// wall being drawn when the save comes is finished, and the interface is not
// told of the view's passage into the 3D view and back. A project whose
// archive has no picture is no error.
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IToolManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/Project.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/GUIManager.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/RenderTarget.h"
#include "LogCapture.h"
#include "Platform/FileHelper.h"
#include "Application/SharingFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr int kWallTool = 4;
constexpr int kLeft = engine3D::eGUIMouseButtonLeft;

bool hasPicture(const std::string& archive)
{
    return platform::FileHelper::fileExistInArchive(archive, core::Project::kThumbnailEntry);
}

// One frame of the program, as the view's tick runs it.
void frame(sharing_test::SharingProgram& program)
{
    core::Application::instance()->incrementFrameSwappedCount();
    program.wrapper.update(1.0f / 60.0f);
}

// One frame after an edit: the frame saves the project.
void editedFrame(sharing_test::SharingProgram& program)
{
    core::Application::instance()->setProjectModified(true);
    frame(program);
}

arch::Storey* currentStorey()
{
    core::IArchitectureSiteManager* sites = core::Application::instance()->architectureSiteManager();
    core::ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    core::StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    return node ? node->storey() : nullptr;
}

// A wall drawn with the mouse through the view's GUI layer, in steps with a
// frame after each, across the view at the height given as a share of it.
class WallDrag
{
public:
    explicit WallDrag(sharing_test::SharingProgram& program, float height)
        : mProgram(program), mLayer(*core::GUIManager::instance()->layer())
    {
        const engine3D::RenderTarget& target = *core::Application::instance()->renderTarget();
        mFromX = target.getWidth() * 3 / 10;
        mToX = target.getWidth() * 7 / 10;
        mY = static_cast<int>(static_cast<float>(target.getHeight()) * height);
    }
    void press()
    {
        core::Application::instance()->toolManager()->setToolState(kWallTool);
        mLayer.mousePressed(kLeft, kLeft, 0, mFromX, mY);
        frame(mProgram);
    }
    // Moves through the steps from..to of eight, a frame after each.
    void moveThrough(int from, int to)
    {
        for (int step = from; step <= to; ++step)
        {
            mLayer.mouseMoved(0, kLeft, 0, mFromX + (mToX - mFromX) * step / 8, mY);
            frame(mProgram);
        }
    }
    // The release ends the drawing and its undo step at once; the frame
    // after it saves.
    void release() { mLayer.mouseReleased(kLeft, kLeft, 0, mToX, mY); }

private:
    sharing_test::SharingProgram& mProgram;
    engine3D::GUILayer& mLayer;
    int mFromX = 0;
    int mToX = 0;
    int mY = 0;
};
} // namespace

class ProjectThumbnail : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
protected:
    // A new, empty project open on its plan; its archive.
    std::string openNewProject(const char* name)
    {
        sharing_test::SharingProgram& program = *sProgram;
        core::ProjectManager& manager = program.manager();
        EXPECT_GE(manager.createNewProjectAsCurrent(name, "", false), 0);
        EXPECT_TRUE(testsupport::runEventsUntil([&] {
            return manager.getCurrentProject()->getName() == name && program.wrapper.editionMode() == 0;
        }));
        sharing_test::SharingProgram::settle();
        return program.currentArchive();
    }
};

TEST_F(ProjectThumbnail, TheFirstSaveOfANewProjectIsFollowedByItsPicture)
{
    sharing_test::SharingProgram& program = *sProgram;
    testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
    const std::string archive = openNewProject("Cabin");
    ASSERT_FALSE(hasPicture(archive));

    editedFrame(program);
    EXPECT_FALSE(hasPicture(archive)) << "the picture was made inside the frame that saved";
    sharing_test::SharingProgram::settle();
    ASSERT_TRUE(hasPicture(archive));
    std::string png;
    ASSERT_TRUE(platform::FileHelper::readFileFromArchive(archive, core::Project::kThumbnailEntry, png, true));
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // Looked for once: later saves leave the picture to the plan's leaving.
    ASSERT_TRUE(platform::FileHelper::removeFileFromArchive(archive, core::Project::kThumbnailEntry));
    editedFrame(program);
    sharing_test::SharingProgram::settle();
    EXPECT_FALSE(hasPicture(archive));

    for (const auto& entry : log.entries)
        EXPECT_NE(entry.level, eLogLevelError) << entry.text;
    EXPECT_EQ(program.warnings, "");
}

// The first wall's save comes while the second wall is being drawn: the
// picture waits for the drawing to end, then is taken without the
// interface seeing the view switch.
TEST_F(ProjectThumbnail, AWallBeingDrawnSurvivesTheFirstSavesPicture)
{
    sharing_test::SharingProgram& program = *sProgram;
    core::Application& application = *core::Application::instance();
    const std::string archive = openNewProject("Shed");
    ASSERT_FALSE(hasPicture(archive));
    ASSERT_NE(currentStorey(), nullptr);

    WallDrag first(program, 0.3f);
    first.press();
    first.moveThrough(1, 8);
    first.release();
    ASSERT_EQ(currentStorey()->walls().size(), 1u);
    ASSERT_TRUE(application.isProjectModified()) << "the first wall is saved by the next frame";
    ASSERT_FALSE(hasPicture(archive));

    QSignalSpy modes(&program.wrapper, &qml::ApplicationWrapper::editionModeChanged);
    WallDrag second(program, 0.7f);
    second.press();
    ASSERT_FALSE(application.isProjectModified()) << "the frame of the press saved the project";
    second.moveThrough(1, 4);
    ASSERT_TRUE(application.hasCommandGroup()) << "the second wall is not being drawn";
    sharing_test::SharingProgram::settle();
    EXPECT_FALSE(hasPicture(archive)) << "the picture was taken during the drawing";
    EXPECT_EQ(application.toolManager()->toolState(), kWallTool);
    ASSERT_TRUE(application.hasCommandGroup()) << "the drawing was cancelled";

    second.moveThrough(5, 8);
    second.release();
    frame(program);
    EXPECT_EQ(currentStorey()->walls().size(), 2u);
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return hasPicture(archive); }));
    EXPECT_EQ(modes.count(), 0) << "the interface saw the picture's passage into the 3D view";
    EXPECT_EQ(program.wrapper.editionMode(), 0);
    EXPECT_EQ(program.warnings, "");
}
