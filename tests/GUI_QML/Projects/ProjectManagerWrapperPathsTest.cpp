// Paths of the user's projects folder to and from the form relative to it,
// as the project list keys its folders.
#include "ProjectManagerWrapperFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace projectwrapperpathstest
{
// The relative form removes the projects folder once, and only as a whole
// folder at the start; the absolute form puts it back.
TEST(ProjectManagerWrapperPaths, TheProjectsFolderIsRemovedOnceAsAWholeFolder)
{
    projectlist::ProjectsFolder folder;
    const std::string projects = folder.projectsPath();
    struct Case
    {
        std::string path;
        std::string relative;
        bool isRelative;
    };
    const Case cases[] = {
        {projects + "/name.cblk", "/name.cblk", false},
        {projects + "/A/B/house.cblk", "/A/B/house.cblk", false},
        {projects + "/A", "/A", false},
        {projects, "", false},
        // Another folder whose name starts with the projects folder's.
        {projects + "2/x.cblk", projects + "2/x.cblk", false},
        // The folder's text again, as names below it.
        {projects + "/copy" + projects + "/x.cblk", "/copy" + projects + "/x.cblk", false},
        {"/elsewhere" + projects + "/x.cblk", "/elsewhere" + projects + "/x.cblk", true},
        {"A/house.cblk", "A/house.cblk", true},
    };
    for (const Case& c : cases)
    {
        const QString path = QString::fromStdString(c.path);
        EXPECT_EQ(qml::ProjectManagerWrapper::toRelativeProjectPath(path).toStdString(), c.relative) << c.path;
        EXPECT_EQ(qml::ProjectManagerWrapper::isRelativeProjectPath(path), c.isRelative) << c.path;
    }
    EXPECT_EQ(qml::ProjectManagerWrapper::toAbsoluteProjectPath("").toStdString(), projects);
    EXPECT_EQ(qml::ProjectManagerWrapper::toAbsoluteProjectPath("A/house.cblk").toStdString(),
              projects + "/A/house.cblk");
    EXPECT_EQ(qml::ProjectManagerWrapper::toProjectKey(projects + "/A/B/"), "A/B");
    EXPECT_EQ(qml::ProjectManagerWrapper::toProjectKey(projects), "");
}
} // namespace projectwrapperpathstest
