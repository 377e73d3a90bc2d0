// The sample house of the program's package: what a first launch copies
// into the projects folder opens as the house it was drawn as, and its
// generator gives the same bytes on every run.
#include "ProjectEngine.h"

#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Projects/Project.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Platform/FileHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char* const kSampleFile = "The Modern Farmhouse.cblk";

int runSampleGenerator(const std::string& archive)
{
    const std::string command = std::string("'") + HD_MAKE_SAMPLE_PROJECT + "' '" + archive + "' 2> /dev/null";
    return std::system(command.c_str());
}
} // namespace

TEST(SampleProject, OpensFromThePackageAsTheHouseItWasDrawnAs)
{
    projectloading::ProjectEngine engine;
    core::ProjectManager& manager = engine.manager();
    manager.restoreDefaultProjects();
    const std::string path = manager.getProjectsPath() + "/" + kSampleFile;
    ASSERT_TRUE(platform::FileHelper::fileExists(path));

    auto* project = new core::Project;
    ASSERT_TRUE(project->loadMetaData(path));
    manager.setProjectPath(project, path);
    EXPECT_EQ(project->getName(), "The Modern Farmhouse");
    engine.makeCurrent(project);
    engine.environment().platform.console.clear();
    ASSERT_TRUE(engine.app().loadProject(project));
    engine.settle();
    EXPECT_EQ(engine.environment().logged(eLogLevelError), std::vector<std::string>());

    const core::ArchitectureSite& site = engine.engine.site();
    EXPECT_EQ(site.storeyNodes().size(), 1u);
    const arch::Storey& storey = engine.engine.storey();
    std::vector<std::string> rooms;
    for (const arch::Room* room : storey.rooms())
        rooms.push_back(room->name());
    std::sort(rooms.begin(), rooms.end());
    EXPECT_EQ(rooms, (std::vector<std::string>{"Kitchen", "Living room"}));
    std::vector<std::string> objects;
    for (const arch::Object* object : storey.objects())
        objects.push_back(object->typeName());
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<std::string>{"door_01", "sofa_01", "window_01"}));
}

TEST(SampleProject, GeneratorGivesTheSameBytesOnEveryRun)
{
    testsupport::TemporaryFolder folder;
    const std::string first = folder.path() + "/first/" + kSampleFile;
    const std::string second = folder.path() + "/second/" + kSampleFile;
    ASSERT_EQ(runSampleGenerator(first), 0);
    ASSERT_EQ(runSampleGenerator(second), 0);
    const std::string bytes = testsupport::readText(first);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == testsupport::readText(second));
    // Written whole: nothing is left beside the archive.
    EXPECT_FALSE(platform::FileHelper::fileExists(first + ".partial"));
}
