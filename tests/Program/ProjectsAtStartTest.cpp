// The program started on a projects folder that needs its start-up repairs:
// an interrupted save, two archives with one uuid and a project of the older
// folder layout. It shows its window, ends cleanly, and leaves the folder
// repaired.
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "Platform/FileHelper.h"
#include "ProgramHarness.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::FileHelper;

std::string metaDataBytes(const std::string& name, const std::string& uuid)
{
    proto::core::ProjectMetaData message;
    message.set_name(name);
    message.set_description("");
    message.set_is_public(true);
    message.set_protoversion(9);
    message.set_uuid(uuid);
    return message.SerializeAsString();
}

// An empty scene of the current format.
std::string sceneBytes()
{
    proto::core::SceneManager scene;
    scene.set_protoversion(9);
    return scene.SerializePartialAsString();
}

// A project archive as the program writes one: the stored type marker first.
void writeArchive(const std::string& path, const std::string& name, const std::string& uuid)
{
    fs::create_directories(fs::path(path).parent_path());
    const std::string mimetype = "application/cblk";
    ASSERT_TRUE(FileHelper::addToArchive(path, "mimetype", mimetype.data(), mimetype.size(), false, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(path, "project.meta", metaDataBytes(name, uuid), true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(path, "project.proto", sceneBytes(), true, true));
}

proto::core::ProjectMetaData metaDataOf(const std::string& archive)
{
    std::string bytes;
    proto::core::ProjectMetaData message;
    if (FileHelper::readFileFromArchive(archive, "project.meta", bytes, false))
        message.ParseFromString(bytes);
    return message;
}

} // namespace

using ProjectsAtStart = programtest::DrivenProgram;

TEST_F(ProjectsAtStart, TheProgramRepairsTheProjectsFolderAndStartsOnIt)
{
    const std::string backup = harness.home() + "/Documents/Casabloc";
    const std::string projects = backup + "/projects";
    const std::string uuid = "5d1c0f3e-8a4b-4c2d-9e6f-7a8b9c0d1e2f";
    writeArchive(projects + "/Kitchens/.House_old", "House", "uuid-house");
    writeArchive(projects + "/Aster.cblk", "Aster", uuid);
    writeArchive(projects + "/Birch.cblk", "Birch", uuid);
    fs::create_directories(projects + "/12");
    ASSERT_TRUE(FileHelper::writeBytes(projects + "/12/project.meta", metaDataBytes("Old Villa", "uuid-old")));
    ASSERT_TRUE(FileHelper::writeBytes(projects + "/12/project.proto", sceneBytes()));

    startProgram();
    ASSERT_TRUE(program->waitForOutput("ApplicationWrapper::engineInit", 60s))
        << testsupport::lastLines(program->output());
    EXPECT_TRUE(awaitWindow()) << testsupport::lastLines(program->output());
    ASSERT_EQ(end(), 0) << testsupport::lastLines(program->output()) << program->threadStacks();

    // The interrupted save is back in its own folder.
    EXPECT_TRUE(fs::exists(projects + "/Kitchens/House.cblk"));
    EXPECT_FALSE(fs::exists(projects + "/House.cblk"));
    EXPECT_EQ(metaDataOf(projects + "/Kitchens/House.cblk").uuid(), "uuid-house");
    // The first archive in name order keeps the uuid; the second has a new one.
    EXPECT_EQ(metaDataOf(projects + "/Aster.cblk").uuid(), uuid);
    const std::string renewed = metaDataOf(projects + "/Birch.cblk").uuid();
    EXPECT_NE(renewed, uuid);
    EXPECT_EQ(renewed.size(), 36u);
    EXPECT_EQ(program->countInOutput("uuid already exist '" + uuid + "' -> reset it"), 1)
        << testsupport::lastLines(program->output());
    // The older folder became an archive named after its stored name.
    EXPECT_TRUE(fs::exists(projects + "/Old Villa.cblk"));
    EXPECT_FALSE(fs::exists(projects + "/12"));
    EXPECT_EQ(metaDataOf(projects + "/Old Villa.cblk").uuid(), "uuid-old");
    // The new-project template lies beside the projects folder.
    std::vector<std::string> entries;
    EXPECT_TRUE(FileHelper::listFilesInArchive(backup + "/empty_project.cblk", entries));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"mimetype", "project.meta", "project.proto"}));
}
