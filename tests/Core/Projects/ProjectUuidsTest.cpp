// The uuid an archive's metadata give names the folder of the project's
// pictures on the share screen: what the start-up scan takes from a file it
// did not write.
#include "ProjectFixture.h"

#include "Utilities/Uuid.h"

namespace
{
using projecttest::ProjectHarness;

// Stores the uuid in the archive's metadata as it stands.
void storeUuid(const std::string& archive, const std::string& uuid)
{
    proto::core::ProjectMetaData message = projecttest::metaDataOf(archive);
    message.set_uuid(uuid);
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, core::Project::kMetaDataEntry,
                                                         message.SerializeAsString(), true, true));
}
} // namespace

// A stored uuid that is no plain uuid gets a fresh one when the project is
// listed; the archive is not written then, and the fresh uuid is stored at
// its next save. A plain uuid is kept as it stands.
TEST(ProjectUuids, OnlyAPlainUuidIsKept)
{
    struct Case
    {
        const char* label;
        std::string uuid;
        bool kept;
    };
    const Case cases[] = {
        {"parent", "../x", false},
        {"absolute", "/abs", false},
        {"path", "a/b", false},
        {"empty", "", false},
        {"10 KB", std::string(10 * 1024, 'a'), false},
        {"NUL inside", std::string("0b6f3a52\0/../x", 14), false},
        {"dots only", "..", false},
        {"plain", "0b6f3a52-4c1e-4a8e-9d3f-2f0c8a7b1e55", true},
        {"upper case", "0B6F3A52-4C1E-4A8E-9D3F-2F0C8A7B1E55", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ProjectHarness harness;
        const std::string archive = harness.writeArchive("House", "0b6f3a52-4c1e-4a8e-9d3f-2f0c8a7b1e55");
        storeUuid(archive, c.uuid);
        const std::string stored = testsupport::readText(archive);
        harness.manager().loadProjects();

        core::Project* project = harness.manager().getProjectByPath(archive);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->getUuid() == c.uuid, c.kept);
        EXPECT_TRUE(utilities::isPlainUuid(project->getUuid())) << project->getUuid().size() << " bytes";
        EXPECT_EQ(testsupport::readText(archive), stored) << "rewritten when listed";
        ASSERT_TRUE(project->saveMetaData());
        EXPECT_EQ(projecttest::metaDataOf(archive).uuid(), project->getUuid());
    }
}
