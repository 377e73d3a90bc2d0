#include "../Projects/DamagedArchives.h"
#include "ProjectEngine.h"
#include "WebpTools.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Storey.h"
#include "Engine3D/MaterialOverlaySuffix.h"
#include "Engine3D/engine3D.pb.h"
#include "PlanBuilder.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace project_images_test
{
namespace
{
using projecttest::entryBytes;
using projecttest::entryNames;
using projecttest::zipEntries;
using projectloading::ProjectEngine;

// A picture whose top half is red and bottom half blue, encoded in the format.
std::string twoColourPicture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, y < height / 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A material entry whose first uniforms block has a slot for each picture.
std::string materialWithSlots(const std::vector<std::string>& pictures)
{
    proto::engine3D::Material message;
    message.set_name(pictures.empty() ? std::string() : utilities::fileBaseName(pictures.front()));
    proto::engine3D::MaterialUniforms* uniforms = message.add_uniforms();
    for (const std::string& picture : pictures)
        uniforms->add_texture_slots()->set_texture_name(picture);
    std::string bytes;
    message.SerializeToString(&bytes);
    return bytes;
}

// A slot naming the picture and an empty slot.
std::string materialNaming(const std::string& picture)
{
    return materialWithSlots({picture, ""});
}

std::vector<std::string> slotNames(const std::string& material)
{
    proto::engine3D::Material message;
    message.ParseFromString(material);
    std::vector<std::string> names;
    for (const proto::engine3D::MaterialUniforms& uniforms : message.uniforms())
        for (const proto::engine3D::TextureSlot& slot : uniforms.texture_slots())
            names.push_back(slot.texture_name());
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ProjectImages, MigrationTable)
{
    HD_REQUIRE_ZIPINFO();
    if (!haveDwebp())
    {
        if (testsupport::testDataRequired())
            FAIL() << "dwebp (Debian package webp) is required in CI";
        GTEST_SKIP() << "dwebp (Debian package webp) is not installed";
    }
    ProjectEngine engine;
    core::Project& project = engine.addProject("house");
    const std::string archive = project.getFilePath();
    const auto add = [&archive](const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, name, bytes, true, true)) << name;
    };
    add("Textures/wood.jpg", twoColourPicture(8, 8, "JPG"));
    add("Materials/wood.mat", materialNaming("wood.jpg"));
    add("Textures/X.PNG", twoColourPicture(8, 8, "PNG"));
    add("Materials/X.mat", materialNaming("X.PNG"));
    add("plan.png", twoColourPicture(16, 16, "PNG"));
    add("Materials/x.webp", twoColourPicture(4, 4, "WEBP"));
    // WebP holds at most 16383 pixels a side: this picture decodes but its
    // encoding fails.
    const std::string wide = twoColourPicture(16384, 2, "PNG");
    add("Textures/wide.png", wide);
    add("Materials/wide.mat", materialNaming("wide.png"));
    const std::string wideMaterial = entryBytes(archive, "Materials/wide.mat");

    engine.app().convertProjectImages(&project);
    const std::vector<projecttest::ZipEntry> converted = zipEntries(archive);
    const std::vector<std::string> names = entryNames(converted);

    struct Row
    {
        const char* entry;
        bool present;
    };
    const Row rows[] = {
        {"Textures/wood.webp", true},       {"Textures/wood.jpg", false},        {"Textures/X.PNG", true},
        {"Plans/plan.webp", true},          {"plan.png", false},                 {"plan.webp", false},
        {"Textures/Materials/x.webp", true}, {"Materials/x.webp", false},         {"Textures/wide.png", true},
        {"Textures/wide.webp", false},      {"Materials/wood.mat", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.present, holds(names, row.entry)) << row.entry;
    EXPECT_EQ((std::vector<std::string>{"wood.webp", ""}), slotNames(entryBytes(archive, "Materials/wood.mat")));
    EXPECT_EQ((std::vector<std::string>{"X.PNG", ""}), slotNames(entryBytes(archive, "Materials/X.mat")));
    // The failed encoding leaves the picture and its material as they were.
    EXPECT_EQ(wide, entryBytes(archive, "Textures/wide.png"));
    EXPECT_EQ(wideMaterial, entryBytes(archive, "Materials/wide.mat"));

    // Stored upright: the top-left pixel keeps the top half's colour.
    const std::string plan = archive + ".plan.webp";
    testsupport::writeText(plan, entryBytes(archive, "Plans/plan.webp"));
    const QImage decoded = decodeWebP(plan);
    ASSERT_FALSE(decoded.isNull());
    const QColor topLeft = decoded.pixelColor(0, 0);
    EXPECT_GT(topLeft.red(), 200);
    EXPECT_LT(topLeft.blue(), 60);

    // A second run changes nothing.
    engine.app().convertProjectImages(&project);
    const std::vector<projecttest::ZipEntry> again = zipEntries(archive);
    ASSERT_EQ(converted.size(), again.size());
    for (size_t i = 0; i < again.size(); ++i)
    {
        EXPECT_EQ(converted[i].name, again[i].name);
        EXPECT_EQ(converted[i].crc, again[i].crc) << again[i].name;
    }
}
// The conversion rewrites the archive whole: when an entry does not read
// whole, the rewrite would lose it, so the archive is left as it is.
TEST(ProjectImages, UnreadableEntryLeavesTheArchiveAsItIs)
{
    ProjectEngine engine;
    core::Project& project = engine.addProject("house");
    const std::string archive = project.getFilePath();
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, "Textures/wood.jpg",
                                                         twoColourPicture(8, 8, "JPG"), true, true));
    ASSERT_TRUE(
        platform::FileHelper::addStringToArchive(archive, "Materials/wood.mat", materialNaming("wood.jpg"), true, true));
    ASSERT_TRUE(
        platform::FileHelper::addStringToArchive(archive, "Notes/long.txt", std::string(1000, 'x'), true, true));
    // The entry now inflates past the size it announces.
    std::string bytes = testsupport::readText(archive);
    ASSERT_TRUE(projecttest::patchZipField(bytes, "Notes/long.txt", projecttest::ZipField::eUncompressedSize, 999));
    testsupport::writeText(archive, bytes);

    engine.app().convertProjectImages(&project);
    EXPECT_EQ(testsupport::readText(archive), bytes);
}
} // namespace

namespace
{
TEST(ProjectImages, CleanProject)
{
    HD_REQUIRE_ZIPINFO();
    ProjectEngine engine;
    core::Application& app = engine.app();
    arch::Storey& storey = engine.engine.storey();
    core::Project& project = engine.addProject("house");
    const std::string archive = project.getFilePath();

    // A wall from (0, 0) to (3, 0), and a list holding a single node on the
    // wall's first control point.
    app.beginCommandGroup("ProjectImagesTest::plan", false);
    arch_test::PlanBuilder::Line line;
    line.points = {{0.0f, 0.0f}, {3.0f, 0.0f}};
    arch::NodeList* wall = arch_test::PlanBuilder(storey).draw(line);
    arch::ControlPoint* shared = wall->firstNode()->controlPoint();
    arch::NodeListSnapshot listSnapshot;
    arch::NodeList* lone = storey.createNodeList(listSnapshot);
    arch::NodeSnapshot nodeSnapshot;
    nodeSnapshot.controlPointId = shared->getId();
    arch::Node* node = storey.createNode(nodeSnapshot);
    lone->addNodeAfter(node, nullptr);
    app.endCommandGroup();
    const arch::Id loneId = lone->getId();
    const arch::Id sharedId = shared->getId();
    ASSERT_EQ(1u, lone->nodeCount());
    ASSERT_EQ(2u, shared->nodeCount());

    storey.architecture()->environment()->setGroundMaterialWithoutCommand("oak");
    const std::string favourite =
        "cherry" + engine3D::MaterialOverlaySuffix::format(255.0f, 0.0f, 16.0f, 2, 0);
    ASSERT_EQ("cherry_ovcolff 010colpic02contpic00", favourite);
    app.addFavoriteMaterial("cherry", 1.0f, 0.0f, 16.5f / 255.0f, 2.0f, 0.0f);

    const auto add = [&archive](const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, name, bytes, true, true)) << name;
    };
    const std::string overlay = "oak" + engine3D::MaterialOverlaySuffix::format(0.0f, 128.0f, 255.0f, 1, 0);
    add("Materials/oak.mat", materialWithSlots({"oak.webp"}));
    add("Materials/" + overlay + ".mat", materialWithSlots({"oak.webp"}));
    add("Textures/oak.webp", "oak");
    add("Materials/" + favourite + ".mat", materialWithSlots({"cherry.webp"}));
    add("Textures/cherry.webp", "cherry");
    add("Materials/pine.mat", materialWithSlots({"pine.webp", "Database/Textures/bark.webp"}));
    add("Textures/pine.webp", "pine");
    add("Textures/Database/Textures/bark.webp", "bark");

    app.cleanProject(&project);

    EXPECT_EQ(nullptr, storey.nodeList(loneId));
    ASSERT_NE(nullptr, storey.controlPoint(sharedId));
    EXPECT_EQ(1u, storey.controlPoint(sharedId)->nodeCount());

    const std::vector<std::string> names = entryNames(zipEntries(archive));
    struct Row
    {
        std::string entry;
        bool present;
    };
    const Row rows[] = {
        {"Materials/oak.mat", true},
        {"Materials/" + overlay + ".mat", false},
        {"Textures/oak.webp", true},
        {"Materials/" + favourite + ".mat", true},
        {"Textures/cherry.webp", true},
        {"Materials/pine.mat", false},
        {"Textures/pine.webp", false},
        {"Textures/Database/Textures/bark.webp", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.present, holds(names, row.entry)) << row.entry;
}
} // namespace

namespace
{
// A load reads the archive once, in one session: the scene, the materials
// and pictures its loaders ask for, the conversion of the older pictures
// and the cleaning all work on that one reading. It writes the archive at
// most once, with every change of the conversion and the cleaning; an
// archive that needs no change, nor the view the project opens in, is not
// written at all.
TEST(ProjectImages, ALoadReadsTheArchiveOnceAndWritesItAtMostOnce)
{
    HD_REQUIRE_ZIPINFO();
    struct Case
    {
        const char* name;
        bool older;
        long writes;
    };
    const Case cases[] = {
        {"older pictures, an unused material", true, 1},
        {"an up-to-date archive", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProjectEngine engine;
        // The ground's material is in use: the scene's load reads it.
        engine.engine.storey().architecture()->environment()->setGroundMaterialWithoutCommand("oak");
        core::Project& project = engine.addProject("house", "2D");
        const std::string archive = project.getFilePath();
        const auto add = [&archive](const std::string& name, const std::string& bytes) {
            ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, name, bytes, true, true)) << name;
        };
        const char* const picture = c.older ? "oak.png" : "oak.webp";
        add(std::string("Textures/") + picture, twoColourPicture(8, 8, c.older ? "PNG" : "WEBP"));
        add("Materials/oak.mat", materialNaming(picture));
        if (c.older)
        {
            add("Textures/pine.jpg", twoColourPicture(8, 8, "JPG"));
            add("Materials/pine.mat", materialNaming("pine.jpg"));
        }
        const std::string before = engine.archiveBytes(project);
        engine.makeCurrent(&project);

        const platform::FileHelper::ArchiveOpens start = platform::FileHelper::archiveOpens();
        ASSERT_TRUE(engine.app().loadProject(&project));
        EXPECT_EQ(core::eEditionModeState2D, engine.settle());
        engine.engine.frame();
        const platform::FileHelper::ArchiveOpens end = platform::FileHelper::archiveOpens();
        EXPECT_EQ(1, end.reads - start.reads);
        EXPECT_EQ(c.writes, end.writes - start.writes);

        const std::vector<std::string> names = entryNames(zipEntries(archive));
        if (!c.older)
        {
            EXPECT_TRUE(before == engine.archiveBytes(project)) << "the archive was rewritten";
            continue;
        }
        // The used material's picture converted, the unused one dropped
        // with its picture, the scene and the metadata kept.
        struct Row
        {
            const char* entry;
            bool present;
        };
        const Row rows[] = {
            {"Textures/oak.webp", true},   {"Textures/oak.png", false}, {"Materials/oak.mat", true},
            {"Materials/pine.mat", false}, {"Textures/pine.jpg", false}, {"Textures/pine.webp", false},
            {"project.proto", true},       {"project.meta", true},
        };
        for (const Row& row : rows)
            EXPECT_EQ(row.present, holds(names, row.entry)) << row.entry;
        EXPECT_EQ((std::vector<std::string>{"oak.webp", ""}), slotNames(entryBytes(archive, "Materials/oak.mat")));
    }
}
} // namespace

namespace
{
namespace fs = std::filesystem;

// A loaded project whose archive holds, beside what a save writes, a
// picture stored as it is (pictures do not deflate), the material naming it
// and a thumbnail: the entries a save does not write itself.
struct LoadedHouse
{
    LoadedHouse() : project(engine.addProject("house", "2D")), archive(project.getFilePath())
    {
        // The ground's material is in use, so that the load keeps it.
        engine.engine.storey().architecture()->environment()->setGroundMaterialWithoutCommand("oak");
        project.setDescription("as loaded");
        EXPECT_TRUE(project.saveArchive(false, archive));
        EXPECT_TRUE(platform::FileHelper::addStringToArchive(archive, kPicture, picture, false, true));
        EXPECT_TRUE(platform::FileHelper::addStringToArchive(archive, "Materials/oak.mat", materialNaming("oak.webp"),
                                                             true, true));
        EXPECT_TRUE(platform::FileHelper::addStringToArchive(archive, core::Project::kThumbnailEntry,
                                                             std::string(2048, 't'), true, true));
        engine.makeCurrent(&project);
        EXPECT_TRUE(engine.app().loadProject(&project));
        EXPECT_EQ(core::eEditionModeState2D, engine.settle());
        engine.engine.frame();
        loadedFolder = folder();
    }
    // An edit after the load, which only a save puts on disk.
    void edit()
    {
        engine.drawWire(1.0f);
        project.setDescription("edited");
    }
    // Whether the archive opens as a project: the type marker first, the
    // metadata and the scene parse.
    bool opens() const
    {
        bool parsed = false;
        projecttest::metaDataOf(archive, &parsed);
        proto::core::SceneManager scene;
        const std::vector<std::string> names = entryNames(zipEntries(archive));
        return parsed && !names.empty() && names.front() == core::Project::kMimetypeEntry &&
               entryBytes(archive, core::Project::kMimetypeEntry) == core::Project::kMimetype &&
               scene.ParsePartialFromString(entryBytes(archive, core::Project::kSceneEntry)) &&
               !entryBytes(archive, core::Project::kSceneEntry).empty();
    }
    // The files of the projects folder.
    std::set<std::string> folder() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(archive).parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    static constexpr const char* kPicture = "Textures/oak.webp";
    const std::string picture = twoColourPicture(8, 8, "WEBP");
    ProjectEngine engine;
    core::Project& project;
    const std::string archive;
    std::set<std::string> loadedFolder;
};

// A save opens the archive once, in the session that writes the new one.
// The entries it does not write itself come from that same session, each
// written once, in their places, with their bytes and the form they were
// stored in; the metadata and the scene are the ones in memory.
TEST(ProjectImages, ASaveOpensTheArchiveOnceAndWritesEachEntryOnce)
{
    HD_REQUIRE_ZIPINFO();
    LoadedHouse house;
    const std::vector<projecttest::ZipEntry> before = zipEntries(house.archive);
    const std::string sceneBefore = entryBytes(house.archive, core::Project::kSceneEntry);
    house.edit();

    const platform::FileHelper::ArchiveOpens start = platform::FileHelper::archiveOpens();
    house.engine.app().saveCurrentProject();
    const platform::FileHelper::ArchiveOpens end = platform::FileHelper::archiveOpens();
    EXPECT_FALSE(house.engine.app().hasUnsavedWork());
    EXPECT_EQ(0, end.reads - start.reads);
    EXPECT_EQ(1, end.writes - start.writes);

    const std::vector<projecttest::ZipEntry> after = zipEntries(house.archive);
    ASSERT_EQ(entryNames(after), entryNames(before));
    const std::set<std::string> written = {core::Project::kMimetypeEntry, core::Project::kMetaDataEntry,
                                           core::Project::kSceneEntry};
    for (size_t i = 0; i < after.size(); ++i)
    {
        if (written.count(after[i].name) != 0)
            continue;
        EXPECT_EQ(after[i].crc, before[i].crc) << after[i].name;
        EXPECT_EQ(after[i].method, before[i].method) << after[i].name;
    }
    EXPECT_EQ(entryBytes(house.archive, LoadedHouse::kPicture), house.picture);
    EXPECT_EQ(projecttest::metaDataOf(house.archive).description(), "edited");
    EXPECT_NE(entryBytes(house.archive, core::Project::kSceneEntry), sceneBefore);
    EXPECT_TRUE(house.opens());
    EXPECT_EQ(house.folder(), house.loadedFolder);
}

// The archive on disk changed since the load, or the save's write fails
// part-way. A save that can write writes a whole archive from what is in
// memory, with what still reads of the one on disk; one that cannot leaves
// the last archive byte for byte, keeps the edits in memory and writes them
// once the disk takes them. No side file is left either way, and the
// archive opens as a project.
TEST(ProjectImages, ASaveOverAChangedArchiveOrAFailingDiskLeavesAWholeArchive)
{
    HD_REQUIRE_ZIPINFO();
    enum class Outcome
    {
        eSaved,
        eRefused,
    };
    struct Case
    {
        const char* name;
        // Changes the archive on disk before the save.
        std::function<void(LoadedHouse&)> change;
        // Runs the save under the failing condition, if any.
        std::function<void(LoadedHouse&)> save;
        Outcome outcome;
        // The entries of the archive once the edits are saved.
        std::set<std::string> entries;
    };
    const auto plainSave = [](LoadedHouse& house) { house.engine.app().saveCurrentProject(); };
    const auto unchanged = [](LoadedHouse&) {};
    const std::set<std::string> own = {core::Project::kMimetypeEntry, core::Project::kMetaDataEntry,
                                       core::Project::kSceneEntry};
    const std::set<std::string> all = {core::Project::kMimetypeEntry, core::Project::kMetaDataEntry,
                                       core::Project::kSceneEntry,    core::Project::kThumbnailEntry,
                                       LoadedHouse::kPicture,         "Materials/oak.mat"};
    std::set<std::string> allButThePicture = all;
    allButThePicture.erase(LoadedHouse::kPicture);
    std::set<std::string> allAndThePlan = all;
    allAndThePlan.insert("Plans/plan.webp");
    const Case cases[] = {
        {"archive removed", [](LoadedHouse& house) { fs::remove(house.archive); }, plainSave, Outcome::eSaved,
         own},
        {"archive overwritten by junk",
         [](LoadedHouse& house) { testsupport::writeText(house.archive, std::string(4096, 'j')); }, plainSave,
         Outcome::eSaved, own},
        {"archive cut in half",
         [](LoadedHouse& house) {
             std::string bytes = testsupport::readText(house.archive);
             bytes.resize(bytes.size() / 2);
             testsupport::writeText(house.archive, bytes);
         },
         plainSave, Outcome::eSaved, own},
        {"the picture's data outside the file",
         [](LoadedHouse& house) {
             std::string bytes = testsupport::readText(house.archive);
             ASSERT_TRUE(projecttest::patchZipField(bytes, LoadedHouse::kPicture,
                                                    projecttest::ZipField::eLocalHeaderOffset,
                                                    uint32_t(bytes.size() + 4096)));
             testsupport::writeText(house.archive, bytes);
         },
         plainSave, Outcome::eSaved, allButThePicture},
        {"archive replaced by a copy holding one more plan",
         [](LoadedHouse& house) {
             const std::string copy = house.archive + ".copy";
             fs::copy_file(house.archive, copy);
             ASSERT_TRUE(platform::FileHelper::addStringToArchive(copy, "Plans/plan.webp", "plan", false, true));
             fs::rename(copy, house.archive);
         },
         plainSave, Outcome::eSaved, allAndThePlan},
        {"the disk fills during the write", unchanged,
         [](LoadedHouse& house) {
             testsupport::FileSizeLimit full(fs::file_size(house.archive) / 2);
             house.engine.app().saveCurrentProject();
         },
         Outcome::eRefused, all},
        {"the folder refuses writes", unchanged,
         [](LoadedHouse& house) {
             const std::string folder = fs::path(house.archive).parent_path().string();
             ::chmod(folder.c_str(), 0555);
             {
                 projecttest::WithoutFileOverride userRights;
                 house.engine.app().saveCurrentProject();
             }
             ::chmod(folder.c_str(), 0755);
         },
         Outcome::eRefused, all},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadedHouse house;
        house.edit();
        c.change(house);
        const std::string before = testsupport::readText(house.archive);
        c.save(house);
        EXPECT_EQ(house.folder(), house.loadedFolder);
        if (c.outcome == Outcome::eRefused)
        {
            EXPECT_TRUE(house.engine.app().hasUnsavedWork());
            EXPECT_FALSE(house.project.getLastSaveError().empty());
            EXPECT_TRUE(testsupport::readText(house.archive) == before) << "the last archive changed";
            EXPECT_TRUE(house.opens());
            EXPECT_EQ(projecttest::metaDataOf(house.archive).description(), "as loaded");
            // The edits are still in memory: the next save writes them.
            house.engine.app().saveCurrentProject();
        }
        EXPECT_FALSE(house.engine.app().hasUnsavedWork());
        EXPECT_TRUE(house.opens());
        EXPECT_EQ(projecttest::metaDataOf(house.archive).description(), "edited");
        const std::vector<std::string> names = entryNames(zipEntries(house.archive));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.entries);
        EXPECT_EQ(names.size(), c.entries.size()) << "an entry written twice";
        if (c.entries.count(LoadedHouse::kPicture) != 0)
        {
            EXPECT_EQ(entryBytes(house.archive, LoadedHouse::kPicture), house.picture);
        }
        EXPECT_EQ(house.folder(), house.loadedFolder);
        ASSERT_TRUE(house.engine.app().loadProject(&house.project)) << "the saved archive loads";
        EXPECT_EQ(core::eEditionModeState2D, house.engine.settle());
    }
}
} // namespace
} // namespace project_images_test
