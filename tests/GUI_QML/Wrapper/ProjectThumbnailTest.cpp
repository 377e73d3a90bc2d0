// A new project gets its picture after its first save, in the program in
// this process: not inside the save (the frame that saved has not drawn it
// yet), from the queued work right after, once per project; a project whose
// archive has no picture is no error.
#include "Core/Application/Application.h"
#include "Core/Projects/Project.h"
#include "LogCapture.h"
#include "Platform/FileHelper.h"
#include "SharingFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool hasPicture(const std::string& archive)
{
    return platform::FileHelper::fileExistInArchive(archive, core::Project::kThumbnailEntry);
}

// One frame after an edit: the frame saves the project.
void editedFrame(sharing_test::SharingProgram& program)
{
    core::Application::instance()->setProjectModified(true);
    program.wrapper.update(0.016f);
}
} // namespace

class ProjectThumbnail : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
};

TEST_F(ProjectThumbnail, TheFirstSaveOfANewProjectIsFollowedByItsPicture)
{
    sharing_test::SharingProgram& program = *sProgram;
    testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
    core::ProjectManager& manager = program.manager();
    ASSERT_GE(manager.createNewProjectAsCurrent("Cabin", "", false), 0);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return manager.getCurrentProject()->getName() == "Cabin"; }));
    const std::string archive = program.currentArchive();
    ASSERT_FALSE(hasPicture(archive));

    editedFrame(program);
    EXPECT_FALSE(hasPicture(archive)) << "the picture was made inside the frame that saved";
    sharing_test::SharingProgram::settle();
    ASSERT_TRUE(hasPicture(archive));
    std::string png;
    ASSERT_TRUE(platform::FileHelper::readFileFromArchive(archive, core::Project::kThumbnailEntry, png, true));
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // Looked for once: later saves leave the picture to the plan's leaving
    // and the clock.
    ASSERT_TRUE(platform::FileHelper::removeFileFromArchive(archive, core::Project::kThumbnailEntry));
    editedFrame(program);
    sharing_test::SharingProgram::settle();
    EXPECT_FALSE(hasPicture(archive));

    for (const auto& entry : log.entries)
        EXPECT_NE(entry.level, eLogLevelError) << entry.text;
    EXPECT_EQ(program.warnings, "");
}
