/*
 * Checks a project's record: its defaults, its metadata as read and written, its working time and
 * dates, and its registration with the manager. Metadata goes through protoc's text form or the
 * generated message class, so that the stored bytes are checked apart from the record's own reader
 * and writer. Tests that depend on time put an injected clock in place before they create a
 * record, since a new record takes its dates from it. Writing metadata back needs a registered
 * record whose archive exists, so those tests first call addProject, which registers without
 * creating the archive, and then saveArchive.
 */
#include "ProjectFixture.h"

#include "Core/Trophies/Trophies.h"
#include "Tools/TrophiesTestPeer.h"
#include "Utilities/Property.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;
using core::Project;
using projecttest::InjectedClock;
using projecttest::ProjectHarness;

// A binding that reads a record's name and counts its evaluations and the
// changes it saw.
struct NameReader
{
    // Keeps a reference, so the record must outlive the reader.
    explicit NameReader(const Project& project) : project(project) {}
    std::string binding()
    {
        // Counted here because the property calls this when it has to work out its value again; a
        // read answered from the value it already holds leaves the count alone.
        ++evaluations;
        return project.getName();
    }
    void changed() { ++changes; }

    const Project& project;
    int evaluations = 0;
    int changes = 0;
    // Declared after the record and the counters, so that they are initialized before the property
    // whose callbacks use them.
    utilities::Property<std::string, NameReader, &NameReader::binding, &NameReader::changed> name{this};
};

// The record's whole state, for comparisons.
std::string describe(const Project& p)
{
    // Lists enter by their size alone, so a test that cares about their contents compares them
    // separately. The file path is left out: it comes from the registration, which a copy does not
    // share.
    std::ostringstream text;
    text << p.getName() << "|" << p.getGalleryId() << "|" << p.getAreaSize() << "|" << p.getRoomsNumber() << "|"
         << p.getDescription() << "|" << p.getSnapshots().size() << "|" << p.getTags().size() << "|" << p.isPublic()
         << "|" << p.isOnCloud() << "|" << p.getUuid() << "|" << p.getGalleryOriginalProjectId() << "|"
         << p.getGalleryOwnerId() << "|" << p.getGalleryCreatorId() << "|" << p.getLastModificationDate() << "|"
         << p.getWorkingTime() << "|" << p.getWorkingTimeStamp() << "|" << p.getContributors() << "|"
         << p.isDefaultProject() << "|" << p.getCameraMode() << "|" << p.getProtoVersion();
    return text.str();
}

// The metadata given in protoc's text form, encoded by protoc and read into
// a fresh record; the read result in `read`.
std::string readEncoded(const std::string& folder, const std::string& text, Project& record)
{
    // The same file is overwritten by each call. The record is not cleared, so a second call with
    // the same record shows what one read leaves of another.
    const std::string path = folder + "/meta.bin";
    statefiles::encodeFile("proto.core.ProjectMetaData", text, path);
    std::istringstream stream(testsupport::readText(path));
    return record.readMetaData(stream) ? "read" : "refused";
}
} // namespace

TEST(ProjectRecord, NewRecordsHaveTheirOwnUuidAndTheDefaults)
{
    // The odd 123 milliseconds show that a new record takes the time as it is, not cut to whole
    // seconds as touch does.
    InjectedClock clock(1700000000123);
    const Project first;
    const Project second;
    EXPECT_FALSE(first.getUuid().empty());
    EXPECT_NE(first.getUuid(), second.getUuid());
    for (const Project* record : {&first, &second})
    {
        EXPECT_EQ(record->getCameraMode(), "3D");
        // Starts at 1 and not 0, because 0 is what a record has when its working time is not
        // tracked; such a record writes no working time at all.
        EXPECT_EQ(record->getWorkingTime(), 1u);
        EXPECT_TRUE(record->isPublic());
        EXPECT_EQ(record->getLastModificationDate(), 1700000000123u);
        EXPECT_EQ(record->getWorkingTimeStamp(), 1700000000123u);
        EXPECT_EQ(record->getName(), "");
        EXPECT_EQ(record->getProtoVersion(), 0u);
    }
}

TEST(ProjectRecord, NameReadersHearOnlyOfARealChange)
{
    Project record;
    record.setName("House");
    NameReader reader(record);
    // The first read runs the binding and ties the reader to the record's name, so the counts
    // below start from 1.
    EXPECT_EQ(reader.name.get(), "House");
    ASSERT_EQ(reader.evaluations, 1);

    record.setName("House");
    EXPECT_EQ(reader.name.get(), "House");
    EXPECT_EQ(reader.evaluations, 1) << "an equal name made its reader dirty";

    // Just the difference is checked, so it does not matter whether the first evaluation counted
    // as a change.
    const int changesBefore = reader.changes;
    record.setName("Villa");
    EXPECT_EQ(reader.name.get(), "Villa");
    EXPECT_EQ(reader.evaluations, 2);
    EXPECT_EQ(reader.changes, changesBefore + 1);

    // The copy assignment sets the name through the property too.
    Project other;
    other.setName("Barn");
    record = other;
    EXPECT_EQ(reader.name.get(), "Barn");
    EXPECT_EQ(reader.evaluations, 3);
}

TEST(ProjectRecord, CopyAssignmentCopiesEveryMember)
{
    ProjectHarness harness;
    // Set before the record is made and later than the modification date in the message, which
    // would otherwise be read as 0 for lying in the future.
    InjectedClock clock(1700000000000);
    Project& source = harness.addProject("Source");
    // The message is built in a lambda called on the spot. Its values differ from the defaults of
    // a new record, such as false for public and "2D" for the camera, so that a member left out of
    // the assignment shows up as a difference.
    std::istringstream meta([&] {
        proto::core::ProjectMetaData message;
        message.set_name("Source");
        message.set_description("a house");
        message.set_is_public(false);
        message.add_snapshots("s1");
        message.add_tags("t1");
        message.add_tags("t2");
        message.set_area_size(42.5f);
        message.set_rooms_number(3);
        message.set_uuid("uuid-1");
        message.set_is_on_cloud(true);
        message.set_gallery_id("G");
        message.set_gallery_original_project_id("O");
        message.set_gallery_owner_id("W");
        message.set_gallery_creator_id("C");
        message.set_last_modification_date(1600000000000);
        message.set_working_time(5000);
        message.set_contributors("me");
        message.set_is_default_project(true);
        message.set_camera_mode("2D");
        message.set_protoversion(7);
        return message.SerializeAsString();
    }());
    ASSERT_TRUE(source.readMetaData(meta));
    Project copy;
    copy = source;
    EXPECT_EQ(describe(copy), describe(source));
    // The description above holds just the number of snapshots and tags, so their contents are
    // compared here.
    EXPECT_EQ(copy.getSnapshots(), source.getSnapshots());
    EXPECT_EQ(copy.getTags(), source.getTags());
}

TEST(ProjectRecord, ReadsTheMetadataAsTheTableSays)
{
    ProjectHarness harness;
    const int64_t now = 1700000000000;
    InjectedClock clock(now);
    const std::string folder = harness.environment().home();
    // The three fields without which a message is refused. The empty description counts as given:
    // what matters is that the field is present.
    const std::string required = "name: \"House\" description: \"\" is_public: true ";

    // The modification date as stored, and as read.
    const struct
    {
        // A value below 10000000000 is taken as seconds and multiplied by 1000, so 1600000000
        // becomes 1600000000000. The result is kept if it is no earlier than 1506895200000 and no
        // later than now, both ends included, and becomes 0 otherwise: 9999999999 gives
        // 9999999999000, which is after now.
        uint64_t stored;
        uint64_t read;
    } dates[] = {
        {1600000000, 1600000000000},     // seconds
        {9999999999, 0},                 // seconds, but after now once in milliseconds
        {10000000000, 0},                // milliseconds before the format existed
        {1506895200000, 1506895200000},  // the first date kept
        {1506895199999, 0},
        {uint64_t(now), uint64_t(now)},
        {uint64_t(now) + 3600000, 0},    // an hour in the future
        {0, 0},
    };
    for (const auto& date : dates)
    {
        Project record;
        EXPECT_EQ(readEncoded(folder, required + "last_modification_date: " + std::to_string(date.stored), record),
                  "read");
        EXPECT_EQ(record.getLastModificationDate(), date.read) << date.stored;
        // The same table is put to the function directly, so that a failure tells whether the rule
        // or its use in reading is at fault.
        EXPECT_EQ(Project::cleanModificationDate(date.stored, now), date.read) << date.stored;
    }

    // Absent fields: no working time, the camera mode "3D", protoversion 0,
    // a fresh uuid in place of the missing one; lists are appended to.
    Project record;
    EXPECT_EQ(readEncoded(folder, required + "tags: \"a\" snapshots: \"x\"", record), "read");
    EXPECT_EQ(record.getWorkingTime(), 0u);
    EXPECT_EQ(record.getCameraMode(), "3D");
    EXPECT_EQ(record.getProtoVersion(), 0u);
    // The length of a uuid written out with its hyphens.
    EXPECT_EQ(record.getUuid().size(), 36u);
    // Read into the same record as before: the tag is added to the list, the version and the
    // camera mode are replaced, and the snapshot stays although this message has none.
    EXPECT_EQ(readEncoded(folder, required + "tags: \"b\" protoversion: 9 camera_mode: \"2D\"", record), "read");
    EXPECT_EQ(record.getTags(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(record.getSnapshots(), (std::vector<std::string>{"x"}));
    EXPECT_EQ(record.getProtoVersion(), 9u);
    EXPECT_EQ(record.getCameraMode(), "2D");

    // A message missing a required field, or no message at all, leaves the
    // record untouched. protoc refuses to encode an incomplete message: the
    // bytes are made here.
    const std::string before = describe(record);
    const struct
    {
        bool name;
        bool description;
        bool isPublic;
    } partials[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& partial : partials)
    {
        proto::core::ProjectMetaData message;
        // Present in each of the incomplete messages, so that a reader which copied fields before
        // checking for the required ones would change the record's uuid.
        message.set_uuid("u");
        if (partial.name)
            message.set_name("X");
        if (partial.description)
            message.set_description("");
        if (partial.isPublic)
            message.set_is_public(false);
        std::istringstream stream(message.SerializePartialAsString());
        EXPECT_FALSE(record.readMetaData(stream)) << partial.name << partial.description << partial.isPublic;
        EXPECT_EQ(describe(record), before);
    }
    std::istringstream junk("\xff\xff\xff junk");
    EXPECT_FALSE(record.readMetaData(junk));
    EXPECT_EQ(describe(record), before);
}

TEST(ProjectRecord, WritesProtoversionNineAndWorkingTimeOnlyWhenTracked)
{
    ProjectHarness harness;
    const std::string folder = harness.environment().home();
    Project record;
    std::ostringstream written;
    // The record was never read from a file and has version 0 itself; the 9 found below comes from
    // the writer.
    ASSERT_TRUE(record.writeMetaData(written));
    testsupport::writeText(folder + "/tracked.bin", written.str());
    const std::string tracked = statefiles::oneLine(statefiles::decodeFile("proto.core.ProjectMetaData", folder + "/tracked.bin"));
    EXPECT_NE(tracked.find("protoversion: 9"), std::string::npos) << tracked;
    EXPECT_NE(tracked.find("working_time: 1"), std::string::npos) << tracked;

    // A record read without a working time writes none.
    proto::core::ProjectMetaData message;
    // Starts from the bytes just written, so the message is complete apart from the field removed
    // here. The older version 3 shows that the writer puts 9 whatever was read.
    ASSERT_TRUE(message.ParseFromString(written.str()));
    message.clear_working_time();
    message.set_protoversion(3);
    std::istringstream stream(message.SerializeAsString());
    ASSERT_TRUE(record.readMetaData(stream));
    std::ostringstream again;
    ASSERT_TRUE(record.writeMetaData(again));
    testsupport::writeText(folder + "/untracked.bin", again.str());
    const std::string text = statefiles::oneLine(statefiles::decodeFile("proto.core.ProjectMetaData", folder + "/untracked.bin"));
    // Looks for the field's name and not a value, since the field has to be missing and not merely
    // 0.
    EXPECT_EQ(text.find("working_time"), std::string::npos) << text;
    EXPECT_NE(text.find("protoversion: 9"), std::string::npos) << text;
}

TEST(ProjectRecord, SavesAddUpTheWorkingTimeAndReportItsMinutes)
{
    ProjectHarness harness;
    core::Trophies& trophies = *harness.application().trophies();
    core::TrophiesTestPeer::enable(trophies);
    // Has to come before addProject: the record's working time is counted from the stamp it takes
    // when it is created.
    InjectedClock clock(1700000000000);
    Project& record = harness.addProject("Busy");
    ASSERT_EQ(record.getWorkingTime(), 1u);
    const std::string path = record.getFilePath();

    // No time has passed since the record was created, so the save adds 0 and reports no minute.
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(record.getWorkingTime(), 1u);
    EXPECT_EQ(trophies.trophyCount("bourreau_du_travail"), 0);
    // One minute in milliseconds: 1 + 60000 gives the 60001 below, and the trophy's count goes up
    // by 1.
    clock.now += 60000;
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(record.getWorkingTime(), 60001u);
    EXPECT_EQ(record.getLastModificationDate(), 1700000060000u);
    EXPECT_EQ(projecttest::metaDataOf(path).working_time(), 60001u);
    EXPECT_EQ(trophies.trophyCount("bourreau_du_travail"), 1);

    // A clock set back adds nothing (the unsigned difference would have
    // added centuries).
    clock.now -= 120000;
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(record.getWorkingTime(), 60001u);
    EXPECT_EQ(trophies.trophyCount("bourreau_du_travail"), 1);

    // An untracked project stays untracked and keeps its stamp.
    proto::core::ProjectMetaData message = projecttest::metaDataOf(path);
    message.clear_working_time();
    std::istringstream stream(message.SerializeAsString());
    ASSERT_TRUE(record.readMetaData(stream));
    // Read after the metadata, so that it is the stamp the untracked record starts with.
    const uint64_t stamp = record.getWorkingTimeStamp();
    // Ten minutes that a tracked record would have added; here neither the time nor the stamp may
    // move.
    clock.now += 600000;
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(record.getWorkingTime(), 0u);
    EXPECT_EQ(record.getWorkingTimeStamp(), stamp);
    EXPECT_FALSE(projecttest::metaDataOf(path).has_working_time());
}

TEST(ProjectRecord, TouchRewritesTheMetadataWithAWholeSecond)
{
    ProjectHarness harness;
    InjectedClock clock(1700000000000);
    Project& record = harness.addProject("Touched");
    // The archive must exist first, as touch rewrites the metadata inside it and fails without
    // one.
    ASSERT_TRUE(record.saveArchive(false, record.getFilePath()));
    // The last 345 milliseconds are cut off, not rounded: 1700000012345 becomes 1700000012000 in
    // the record and in the archive alike.
    clock.now = 1700000012345;
    EXPECT_TRUE(record.touch());
    EXPECT_EQ(record.getLastModificationDate(), 1700000012000u);
    EXPECT_EQ(record.getLastModificationDate() % 1000, 0u);
    EXPECT_EQ(projecttest::metaDataOf(record.getFilePath()).last_modification_date(), 1700000012000u);
}

TEST(ProjectRecord, InheritsTheGalleryLineageOfItsSource)
{
    const struct
    {
        const char* galleryId;
        const char* originalId;
        // The source's own gallery id comes first. If it is empty, the original that the source
        // itself came from is passed on, and if both are empty the copy has none.
        const char* expectedOriginal;
    } cases[] = {
        {"G", "O", "G"},
        {"", "O", "O"},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        Project source;
        source.setGalleryId(c.galleryId);
        source.setGalleryOriginalProjectId(c.originalId);
        source.setGalleryCreatorId("creator");
        source.setGalleryOwnerId("source owner");
        Project copy;
        // The copy starts with ids of its own, so that the test can tell cleared or replaced
        // values from ones that were empty to begin with.
        copy.setGalleryId("copy gallery");
        copy.setGalleryOwnerId("copy owner");
        copy.setGalleryCreatorId("copy creator");
        // Not registered: nothing is written, and the result says so.
        EXPECT_FALSE(copy.inheritGalleryIds(source));
        EXPECT_EQ(copy.getGalleryOriginalProjectId(), c.expectedOriginal) << c.galleryId << c.originalId;
        EXPECT_EQ(copy.getGalleryCreatorId(), "creator");
        EXPECT_EQ(copy.getGalleryId(), "");
        EXPECT_EQ(copy.getGalleryOwnerId(), "");
        // Inheriting reads the source and must not clear its id along with the copy's.
        EXPECT_EQ(source.getGalleryId(), c.galleryId);
    }
}

TEST(ProjectRecord, MetadataRewritesNeedARegisteredArchive)
{
    ProjectHarness harness;
    // Unregistered: nothing is written anywhere.
    Project loose;
    EXPECT_FALSE(loose.saveMetaData());
    EXPECT_FALSE(loose.rename("Loose"));
    // A record without a path has nowhere to write, so neither call may leave a file behind.
    EXPECT_TRUE(fs::is_empty(harness.projectsPath()));

    // Registered under a path whose archive is missing: writing the entry
    // would make an archive of the metadata alone, which nothing can open.
    Project& registered = harness.addProject("Missing");
    EXPECT_FALSE(registered.saveMetaData());
    EXPECT_FALSE(registered.touch());
    EXPECT_FALSE(fs::exists(registered.getFilePath()));

    // Once saved, the rewrite replaces the entry alone.
    ASSERT_TRUE(registered.saveArchive(false, registered.getFilePath()));
    // The stored bytes of the scene are kept for comparison: a rewrite of the metadata must carry
    // the other entry over unchanged.
    const std::string scene = projecttest::entryBytes(registered.getFilePath(), Project::kSceneEntry);
    registered.setDescription("rewritten");
    EXPECT_TRUE(registered.saveMetaData());
    EXPECT_EQ(projecttest::metaDataOf(registered.getFilePath()).description(), "rewritten");
    EXPECT_EQ(projecttest::entryBytes(registered.getFilePath(), Project::kSceneEntry), scene);
}

TEST(ProjectRecord, EveryMetadataWriteRefreshesTheProjectListTwice)
{
    ProjectHarness harness;
    projecttest::ResetListener listener;
    harness.manager().setListener(&listener);
    Project& record = harness.addProject("Listed");
    // Registering a project does not announce a reset; the flags below come from the writes alone.
    ASSERT_TRUE(listener.resetting.empty());

    ASSERT_TRUE(record.saveArchive(false, record.getFilePath()));
    // One write announces the reset twice, first while it is under way and then when it is over. A
    // list that heard just the first would be left in the resetting state.
    EXPECT_EQ(listener.resetting, (std::vector<bool>{true, false}));
    listener.resetting.clear();
    EXPECT_TRUE(record.rename("Listed again"));
    EXPECT_EQ(listener.resetting, (std::vector<bool>{true, false}));
    EXPECT_FALSE(harness.manager().isResetting());

    listener.resetting.clear();
    // Shows that a write works without a listener too. Detaching also matters at the end of the
    // test, since the listener was declared after the harness and is destroyed before it.
    harness.manager().setListener(nullptr);
    EXPECT_TRUE(record.saveMetaData());
    EXPECT_TRUE(listener.resetting.empty());
}

TEST(ProjectRecord, KnowsItsFolderBelowTheProjectsFolder)
{
    ProjectHarness harness;
    const struct
    {
        const char* relative;
        const char* directory;
    } cases[] = {
        {"House", ""},
        {"Kitchens/Old/House", "Kitchens/Old"},
        {"Kitchens/House", "Kitchens"},
    };
    for (const auto& c : cases)
    {
        Project& record = harness.addProject(c.relative);
        EXPECT_EQ(record.getFilePath(), harness.archivePath(c.relative));
        // The folder comes without slashes at either end, and is empty for a project at the top.
        EXPECT_EQ(record.getRelativeDirectory(), c.directory) << c.relative;
    }
    // A record that is not registered has no path, and answers like one at the top instead of
    // failing.
    EXPECT_EQ(Project().getRelativeDirectory(), "");
}

TEST(ProjectRecord, RegistrationNamesTheRecordAndOwnsItOnce)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    EXPECT_EQ(manager.getProjectsPath(), harness.environment().platform.backupPath() + "/projects");
    // This overload adds the path to the end of the string it is given and keeps what was there.
    std::string prefixed = "x:";
    manager.getProjectsPath(prefixed);
    EXPECT_EQ(prefixed, "x:" + manager.getProjectsPath());

    // The record takes the archive's base name.
    Project* record = new Project;
    record->setName("Other");
    // The dot in the name checks that the .cblk ending alone is cut off, not everything after the
    // first dot.
    const std::string path = harness.archivePath("a.b");
    manager.setProjectPath(record, path);
    EXPECT_EQ(record->getName(), "a.b");
    EXPECT_EQ(manager.getProjectByPath(path), record);
    // Paths are matched exactly, so one more space at the end finds nothing.
    EXPECT_EQ(manager.getProjectByPath(path + " "), nullptr);
    EXPECT_EQ(manager.getProjectFilePath(record), path);
    EXPECT_EQ(manager.getProjectFilePath(nullptr), "");

    // Under a second path too, the record is deleted once; one that loses
    // its path to another record is deleted then (the sanitizers check both).
    manager.setProjectPath(record, harness.archivePath("a.b copy"));
    Project* displaced = new Project;
    manager.setProjectPath(displaced, harness.archivePath("c"));
    Project* replacement = new Project;
    manager.setProjectPath(replacement, harness.archivePath("c"));
    // From here on the displaced record is gone and its pointer must not be used; the test
    // compares with the replacement alone.
    EXPECT_EQ(manager.getProjectByPath(harness.archivePath("c")), replacement);
}

TEST(ProjectRecord, TheApplicationSlotServesTheCurrentRecord)
{
    ProjectHarness harness;
    core::Application& application = harness.application();
    ASSERT_EQ(application.projectManager(), &harness.manager());
    EXPECT_EQ(application.projectManager()->getCurrentProject(), nullptr);
    EXPECT_FALSE(harness.manager().hasCurrentProject());
    // Without a current project there is nothing to save, and the call answers false rather than
    // failing.
    EXPECT_FALSE(harness.manager().saveCurrentProject(false));

    Project& record = harness.addProject("Kitchens/Open");
    harness.makeCurrent(&record);
    EXPECT_TRUE(harness.manager().hasCurrentProject());
    EXPECT_TRUE(record.isCurrent());
    // Reached through the application and the IProject interface, which must lead to the very
    // record made current and not to a copy of it.
    core::IProject* current = application.projectManager()->getCurrentProject();
    ASSERT_EQ(current, &record);
    EXPECT_EQ(current->getName(), "Open");
    EXPECT_EQ(current->getFilePath(), harness.archivePath("Kitchens/Open"));
}
