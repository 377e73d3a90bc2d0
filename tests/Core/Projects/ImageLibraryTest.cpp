/*
 * Exercises the project manager's image library on real folders: how screenshots are numbered,
 * listed and deleted, and where they go when projects or folders are renamed or moved. A harness
 * with a fake capture manager registers the projects, picture files are written straight into the
 * library folder, and the results are compared as paths and file contents. Taking a screenshot
 * works on the current project, so a test makes one current first unless it is after the refusal.
 * The fake records the paths it is asked to capture, which lets a test tell a refusal before the
 * capture from a capture that failed.
 */
#include "ProjectFixture.h"

#include "FakeThumbnailManager.h"

#include <filesystem>
#include <functional>
#include <set>

namespace imagelibrarytest
{
namespace fs = std::filesystem;
using core::Project;
using projecttest::ProjectHarness;

// The project harness with the fake capture manager in the application's
// capture slot, and registered projects made from the template.
class LibraryHarness : public ProjectHarness
{
public:
    // The base harness is complete by now, so its application exists; it is handed the address of
    // a member of this class.
    LibraryHarness() { application().setThumbnailManager(&captures); }
    // Runs before captures is destroyed and before the base harness is torn down, so the
    // application is not left pointing at a dead member.
    ~LibraryHarness() { application().setThumbnailManager(nullptr); }

    // Splits the path into folder and name, so "Kitchens/Villa" becomes project Villa in folder
    // Kitchens. The index returned by the manager is just checked for failure (negative); the
    // project itself is found again by its archive path.
    Project& project(const std::string& relative)
    {
        const std::string directory = utilities::directoryName(relative);
        // A top-level name such as "Villa" has no folder to make, and a second project in the same
        // folder must not create it again.
        if (!directory.empty() && !fs::exists(projectsPath() + "/" + directory))
        {
            EXPECT_TRUE(manager().createNewDirectory(directory, ""));
        }
        EXPECT_GE(manager().createNewProject(utilities::fileName(relative), directory, false), 0) << relative;
        Project* made = manager().getProjectByPath(archivePath(relative));
        EXPECT_NE(made, nullptr) << relative;
        return *made;
    }
    std::string library() { return manager().getImageLibraryPath(); }
    // Writes library/<relative> with some bytes.
    std::string writeShot(const std::string& relative)
    {
        const std::string path = library() + "/" + relative;
        // The text names the file's own path, so a later read shows whether a picture was
        // overwritten or exchanged.
        testsupport::writeText(path, "picture " + relative);
        return path;
    }
    // The library's listing as "<project's archive, relative>|<screenshot, relative to the library>".
    std::multiset<std::string> listing()
    {
        // The manager's listing is keyed by pointer, whose order can differ between runs. Sorted
        // strings make it comparable, and a multiset still shows an entry listed twice.
        std::multiset<std::string> entries;
        for (const auto& [project, path] : manager().getImageLibrary())
            entries.insert(utilities::relativePath(projectsPath(), project->getFilePath()) + "|" +
                           utilities::relativePath(library(), path));
        return entries;
    }

    core_test::FakeThumbnailManager captures;
};

TEST(ImageLibrary, ScreenshotsAreNumberedAfterTheLastOne)
{
    LibraryHarness harness;
    Project& villa = harness.project("Kitchens/Villa");
    // imageLibraryTakeScreenshot takes no project argument; it works on the current one.
    harness.makeCurrent(&villa);
    const std::string folder = harness.library() + "/Kitchens/Villa";
    EXPECT_EQ(harness.manager().getImageLibraryFolder(&villa), folder);
    // The next number is one above the highest found and gaps are not filled: with 7 alone the
    // result is 8. In a plain sort Screenshot_1000000.jpg comes before Screenshot_999999.jpg, so
    // counting on from the last name would give 1000000, which is already taken; 1000001 is
    // expected.
    const struct
    {
        const char* title;
        std::vector<std::string> present;
        bool folderExists;
        std::string expected;
    } cases[] = {
        {"no folder", {}, false, "Screenshot_000000.jpg"},
        {"0 to 4",
         {"Screenshot_000000.jpg", "Screenshot_000001.jpg", "Screenshot_000002.jpg", "Screenshot_000003.jpg",
          "Screenshot_000004.jpg"},
         true,
         "Screenshot_000005.jpg"},
        {"only 7", {"Screenshot_000007.jpg"}, true, "Screenshot_000008.jpg"},
        {"a folder without pictures", {"notes.txt", "Screenshot_000009.png"}, true, "Screenshot_000000.jpg"},
        // Sorted last, but no number: the last screenshot before it counts.
        {"a picture of the user's", {"Screenshot_000002.jpg", "holiday.jpg", "Screenshot_x.jpg"}, true,
         "Screenshot_000003.jpg"},
        {"only pictures of the user's", {"holiday.jpg"}, true, "Screenshot_000000.jpg"},
        // Numbers past six digits sort before the highest six-digit one.
        {"past six digits", {"Screenshot_999999.jpg", "Screenshot_1000000.jpg"}, true, "Screenshot_1000001.jpg"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Pictures left by the row before would raise the number. Removing a folder that does not
        // exist is no error, so the first row passes here too.
        fs::remove_all(folder);
        if (c.folderExists)
            fs::create_directories(folder);
        for (const std::string& name : c.present)
            harness.writeShot("Kitchens/Villa/" + name);
        // Emptied for each row, so that the comparison below proves exactly one capture, made to
        // the very path that was returned.
        harness.captures.screenshots.clear();

        const std::string path = harness.manager().imageLibraryTakeScreenshot();
        EXPECT_EQ(path, folder + "/" + c.expected);
        EXPECT_EQ(harness.captures.screenshots, std::vector<std::string>{path});
        // A JPEG starts with the start-of-image marker.
        EXPECT_EQ(testsupport::readText(path).substr(0, 2), "\xff\xd8");
        // The pictures already there must keep their bytes; a number used twice would show here.
        for (const std::string& name : c.present)
        {
            EXPECT_EQ(testsupport::readText(folder + "/" + name), "picture Kitchens/Villa/" + name);
        }
    }
}

TEST(ImageLibrary, NoScreenshotWithoutACapture)
{
    LibraryHarness harness;
    Project& villa = harness.project("Villa");
    const std::string folder = harness.manager().getImageLibraryFolder(&villa);

    // Must run before makeCurrent. The fake's empty record then shows that the refusal comes
    // before any capture is tried.
    EXPECT_EQ(harness.manager().imageLibraryTakeScreenshot(), "") << "no current project";
    EXPECT_TRUE(harness.captures.screenshots.empty());

    harness.makeCurrent(&villa);
    harness.captures.failScreenshots = true;
    EXPECT_EQ(harness.manager().imageLibraryTakeScreenshot(), "");
    // Stops the test on a wrong count because the next line reads the first element. The capture
    // was tried once, and no file may be left at its path.
    ASSERT_EQ(harness.captures.screenshots.size(), 1u);
    EXPECT_FALSE(fs::exists(harness.captures.screenshots[0]));

    harness.application().setThumbnailManager(nullptr);
    EXPECT_EQ(harness.manager().imageLibraryTakeScreenshot(), "") << "no capture manager";
    EXPECT_TRUE(harness.manager().getImageLibrary().empty());
}

TEST(ImageLibrary, TheListingHoldsTheScreenshotsOfRegisteredProjects)
{
    LibraryHarness harness;
    harness.project("Villa");
    // The archive Kitchens.cblk and the folder Kitchens, made for House on the next line, have
    // different names on disk and can stand side by side.
    harness.project("Kitchens");
    harness.project("Kitchens/House");
    harness.writeShot("Villa/Screenshot_000000.jpg");
    harness.writeShot("Villa/Screenshot_000001.jpg");
    harness.writeShot("Villa/notes.txt");
    // The top-level project Kitchens and the folder of the projects folder
    // Kitchens share the library folder.
    harness.writeShot("Kitchens/Screenshot_000000.jpg");
    harness.writeShot("Kitchens/House/Screenshot_000003.jpg");
    // No project of these names.
    harness.writeShot("Ghost/Screenshot_000000.jpg");
    // Lies below the folder of project Kitchens, but must not be counted as that project's
    // picture.
    harness.writeShot("Kitchens/Ghost/Screenshot_000000.jpg");

    // Of the seven files written four are listed; the text file and the two in Ghost folders drop
    // out.
    EXPECT_EQ(harness.listing(), (std::multiset<std::string>{
                                     "Villa.cblk|Villa/Screenshot_000000.jpg",
                                     "Villa.cblk|Villa/Screenshot_000001.jpg",
                                     "Kitchens.cblk|Kitchens/Screenshot_000000.jpg",
                                     "Kitchens/House.cblk|Kitchens/House/Screenshot_000003.jpg",
                                 }));
    // The order found within one project.
    const std::multimap<Project*, std::string> library = harness.manager().getImageLibrary();
    // A multimap keeps entries of equal key in the order of insertion, so the first of the range
    // is the first one the manager added for Villa.
    const auto villa = library.equal_range(harness.manager().getProjectByPath(harness.archivePath("Villa")));
    ASSERT_EQ(std::distance(villa.first, villa.second), 2);
    EXPECT_EQ(utilities::fileName(villa.first->second), "Screenshot_000000.jpg");
}

TEST(ImageLibrary, DeletingTheLastScreenshotRemovesTheFolder)
{
    LibraryHarness harness;
    Project& villa = harness.project("Villa");
    const std::string first = harness.writeShot("Villa/Screenshot_000000.jpg");
    const std::string second = harness.writeShot("Villa/Screenshot_000001.jpg");
    // Has the extension of a screenshot, so its refusal must come from where it lies.
    const std::string elsewhere = harness.projectsPath() + "/notes.jpg";
    testsupport::writeText(elsewhere, "not a screenshot");

    // Only the project's own screenshots are the library's to delete.
    EXPECT_FALSE(harness.manager().imageLibraryDeleteImage(&villa, elsewhere));
    EXPECT_TRUE(fs::exists(elsewhere));
    // As text the path begins with the project's library folder, but the ".." leads out of it, so
    // comparing the beginning is not enough.
    EXPECT_FALSE(harness.manager().imageLibraryDeleteImage(&villa, harness.library() + "/Villa/../Villa.jpg"));

    EXPECT_TRUE(harness.manager().imageLibraryDeleteImage(&villa, first));
    EXPECT_FALSE(fs::exists(first));
    // While one screenshot remains, so does the folder; it goes with the second one below.
    EXPECT_TRUE(fs::exists(second));
    EXPECT_TRUE(harness.manager().imageLibraryDeleteImage(&villa, second));
    EXPECT_FALSE(fs::exists(harness.library() + "/Villa"));
    EXPECT_TRUE(harness.manager().getImageLibrary().empty());
}

// The top-level project Kitchens and the projects folder Kitchens share a
// library folder: each keeps what is its own.
TEST(ImageLibrary, AProjectAndAFolderOfOneNameKeepTheirOwnScreenshots)
{
    LibraryHarness harness;
    Project& kitchens = harness.project("Kitchens");
    harness.project("Kitchens/House");
    harness.writeShot("Kitchens/Screenshot_000000.jpg");
    const std::string house = harness.writeShot("Kitchens/House/Screenshot_000000.jpg");

    // Renaming the project takes along the picture lying directly in the shared folder, while the
    // one in the subfolder House stays.
    ASSERT_TRUE(harness.manager().renameProject(&kitchens, "Cuisine", false));
    EXPECT_TRUE(fs::exists(harness.library() + "/Cuisine/Screenshot_000000.jpg"));
    EXPECT_TRUE(fs::exists(house));

    // Back to the shared name, so that the folder move is tried on the same mixed content. This
    // time House's picture has to leave and the project's has to stay.
    ASSERT_TRUE(harness.manager().renameProject(&kitchens, "Kitchens", false));
    ASSERT_TRUE(harness.manager().moveDirectory("Kitchens", "Rooms"));
    EXPECT_TRUE(fs::exists(harness.library() + "/Rooms/House/Screenshot_000000.jpg"));
    EXPECT_TRUE(fs::exists(harness.library() + "/Kitchens/Screenshot_000000.jpg"));

    // Shares the library folder once more before the deletion, which therefore cannot simply
    // remove the folder with what is below it.
    ASSERT_TRUE(harness.manager().moveDirectory("Rooms", "Kitchens"));
    EXPECT_TRUE(harness.manager().imageLibraryDeleteProject(&kitchens));
    EXPECT_FALSE(fs::exists(harness.library() + "/Kitchens/Screenshot_000000.jpg"));
    EXPECT_TRUE(fs::exists(house));
    EXPECT_EQ(harness.listing(),
              std::multiset<std::string>{"Kitchens/House.cblk|Kitchens/House/Screenshot_000000.jpg"});
}

// Wherever the project goes, its screenshots go with it.
TEST(ImageLibrary, TheFolderFollowsItsProject)
{
    using Action = std::function<bool(core::ProjectManager&, Project&)>;
    // Each step starts where the one before ended, so their order matters: Kitchens/Villa,
    // Kitchens/Casa, Rooms/Casa, Rooms/Old/Villa, Rooms/Older/Villa, Archive/Rooms/Older/Villa.
    // moveDirectory takes a new last name ("Older" for "Rooms/Old"), moveDirectoryTo the whole new
    // path.
    const struct
    {
        const char* title;
        Action action;
        std::string folder; // where the screenshots are afterwards
    } steps[] = {
        {"renamed", [](core::ProjectManager& m, Project& p) { return m.renameProject(&p, "Casa", false); },
         "Kitchens/Casa"},
        {"moved", [](core::ProjectManager& m, Project& p) { return m.moveProject(&p, "Rooms", false); },
         "Rooms/Casa"},
        {"renamed and moved",
         [](core::ProjectManager& m, Project& p) { return m.renameOrMoveProject(&p, "Villa", "Rooms/Old"); },
         "Rooms/Old/Villa"},
        {"its folder renamed", [](core::ProjectManager& m, Project&) { return m.moveDirectory("Rooms/Old", "Older"); },
         "Rooms/Older/Villa"},
        {"its folder moved",
         [](core::ProjectManager& m, Project&) { return m.moveDirectoryTo("Rooms", "Archive/Rooms"); },
         "Archive/Rooms/Older/Villa"},
    };
    LibraryHarness harness;
    Project& villa = harness.project("Kitchens/Villa");
    harness.writeShot("Kitchens/Villa/Screenshot_000000.jpg");
    harness.writeShot("Kitchens/Villa/Screenshot_000001.jpg");
    std::string folder = "Kitchens/Villa";
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.title);
        // A failed step ends the test, since the later ones would start from the wrong place.
        ASSERT_TRUE(step.action(harness.manager(), villa));
        // Still the folder from before the step: the pictures must have been moved, not copied.
        EXPECT_FALSE(fs::exists(harness.library() + "/" + folder));
        folder = step.folder;
        EXPECT_EQ(harness.manager().getImageLibraryFolder(&villa), harness.library() + "/" + folder);
        // Read from the project after the step, so the listing is checked against the archive's
        // present place.
        const std::string project = utilities::relativePath(harness.projectsPath(), villa.getFilePath());
        EXPECT_EQ(harness.listing(),
                  (std::multiset<std::string>{project + "|" + folder + "/Screenshot_000000.jpg",
                                              project + "|" + folder + "/Screenshot_000001.jpg"}));
    }
}
} // namespace imagelibrarytest
