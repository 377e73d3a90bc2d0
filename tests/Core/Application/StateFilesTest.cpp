/*
 * Writes the application's state files into the backup folder of a test environment, runs a real
 * application on them, and checks the lists it loads, the files it leaves, its popups and its
 * error log. Files are encoded and decoded by protoc, so the expectations do not rest on the
 * application's own reader and writer. Most tests prepare a file before the load that reads it:
 * start() for the favourite materials, the engine set-up for the seen versions, a catalogue load
 * for the favourite objects. The environment's trace tells reads ("<name") from writes (">name"),
 * and stateFileErrors() narrows the log to the lines that concern these files.
 */
#include "ApplicationFixture.h"
#include "StateFileTools.h"

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using apptest::ApplicationEnvironment;
using core::Application;
using statefiles::decodeFile;
using statefiles::encodeFile;
using statefiles::oneLine;
using testsupport::readText;
using testsupport::writeText;

// Both application.data and favorites-objets.data hold this message; the tests fill
// favorite_materials in the first and favorite_objects in the second.
const char* const kApplicationData = "proto.core.ApplicationData";

// One favourite material entry in protoc's text form.
std::string favoriteEntry(const std::string& id, int red, bool imported, const std::string& filePath)
{
    // The id and path go between the quotes unescaped, so callers must pass text without quotes or
    // backslashes.
    return "favorite_materials { id: \"" + id + "\" overlayColor { x: " + std::to_string(red) +
           " y: 0 z: 16 } overlayColorIndexes { x: 2 y: 0 } imported: " + (imported ? "true" : "false") +
           " filePath: \"" + filePath + "\" }\n";
}

// One string per favourite lets a whole list be compared at once. The blank after the red value is
// there even when the picture path is empty, which is why expected values such as "oak 255 " end
// in a blank.
std::string favoriteSummary(const core::MaterialInformation& favorite)
{
    return favorite.id + " " + std::to_string(int(favorite.overlayColor[0])) + " " + favorite.picturePath +
           (favorite.imported ? " imported" : "");
}

// The ERROR lines about the state files, in order.
std::vector<std::string> stateFileErrors(const ApplicationEnvironment& environment)
{
    // A line is kept when it holds one of five markers, so errors about other things do not fail
    // these tests. A new message about a state file must contain one of the markers, or it goes
    // unnoticed here.
    std::vector<std::string> errors;
    for (const std::string& line : environment.logged(eLogLevelError))
        if (line.find("application data") != std::string::npos || line.find("favorites-objets") != std::string::npos ||
            line.find("What's New") != std::string::npos || line.find("Can't save file") != std::string::npos ||
            line.find(".bad") != std::string::npos)
            errors.push_back(line);
    return errors;
}

// Each case encodes a file, starts an application on it and compares the loaded list, then the
// files left on disk.
TEST(StateFiles, FavouriteMaterialsComeBackAsTheyWereSaved)
{
    const struct
    {
        const char* name;
        bool inInternalStorage;
        std::string file;
        // Expected summaries in list order. In the duplicates case, the second "oak" with red 255
        // is dropped although it is imported and has a picture, while "oak" with red 128 stays: id
        // and colour decide, not the picture.
        std::vector<std::string> favourites;
    } cases[] = {
        {"an older copy in the internal storage is taken over",
         true,
         favoriteEntry("oak", 255, false, ""),
         {"oak 255 "}},
        {"only the picture's file name is kept",
         false,
         favoriteEntry("wood", 255, true, "/data/ImportedTextures/wood.webp"),
         {"wood 255 wood.webp imported"}},
        {"an imported favourite without a file name is not imported",
         false,
         favoriteEntry("wood", 255, true, "/data/ImportedTextures/"),
         {"wood 255 "}},
        {"one id with one colour gives one favourite, the first",
         false,
         favoriteEntry("oak", 255, false, "") + favoriteEntry("oak", 255, true, "oak.webp") +
             favoriteEntry("oak", 128, false, ""),
         {"oak 255 ", "oak 128 "}},
        {"an empty file is an empty list", false, "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ApplicationEnvironment environment;
        // Declared before the application, so it is destroyed after it.
        rendertest::RecordingGL gl;
        const std::string backup = environment.platform.backupPath() + "/application.data";
        const std::string internal = environment.platform.internalStoragePath() + "/application.data";
        const std::string source = c.inInternalStorage ? internal : backup;
        fs::create_directories(fs::path(source).parent_path());
        encodeFile(kApplicationData, c.file, source);
        const std::string bytes = readText(source);
        {
            // The inner scope destroys the application before the files are compared, so whatever
            // shutdown or destruction writes is covered too.
            Application application;
            application.start();
            std::vector<std::string> favourites;
            for (const core::MaterialInformation& favorite : application.favoriteMaterials())
                favourites.push_back(favoriteSummary(favorite));
            EXPECT_EQ(favourites, c.favourites);
            application.shutdown();
        }
        // For the internal storage case this shows that the backup file was created as an exact
        // copy. For the others it shows that loading does not save the tidied list back: the
        // dropped duplicate and the full picture path are still in the file.
        EXPECT_EQ(readText(backup), bytes);
        if (c.inInternalStorage)
        {
            EXPECT_EQ(readText(internal), bytes) << "the older copy stays";
        }
        EXPECT_TRUE(environment.platform.popups.empty());
        EXPECT_EQ(stateFileErrors(environment), std::vector<std::string>());
    }
}

TEST(StateFiles, MissingFilesAreEmptyListsAndLogNothing)
{
    apptest::StartedApplication started;
    started.buildEngine();
    Application& application = *started.application;
    const std::vector<std::string>& trace = started.environment.trace;
    // Exactly one read attempt for each file, even though none of them exists.
    for (const char* read : {"<application.data", "<favorites-objets.data", "<whatsnew.dat"})
        EXPECT_EQ(std::count(trace.begin(), trace.end(), read), 1) << read;
    EXPECT_TRUE(application.favoriteMaterials().empty());
    EXPECT_TRUE(application.favoriteObjects().empty());
    EXPECT_TRUE(application.whatsNewSeenVersions().empty());
    EXPECT_TRUE(application.showWhatsNew("1.0.0-1"));
    // The disclaimer counts as validated although there is no file for it.
    EXPECT_TRUE(application.isHuaweiDisclaimerValidated());
    EXPECT_TRUE(started.environment.platform.popups.empty());
    EXPECT_EQ(stateFileErrors(started.environment), std::vector<std::string>());
    // Asking whether to show the popup must not create the file; only marking a version does.
    EXPECT_FALSE(fs::exists(started.environment.platform.backupPath() + "/whatsnew.dat"));

    // The disclaimer is written, never read.
    EXPECT_TRUE(application.validateHuaweiDisclaimer());
    EXPECT_EQ(oneLine(decodeFile("proto.core.HuaweiDisclaimer",
                                 started.environment.platform.backupPath() + "/huaweiDisclaimer.dat")),
              "validated: true");
}

// Follows the list of seen versions through loading, a repeated mark, a new mark and leaving the
// program.
TEST(StateFiles, WhatsNewKeysAreSavedOnlyWhenNew)
{
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    const std::string path = environment.platform.backupPath() + "/whatsnew.dat";
    fs::create_directories(environment.platform.backupPath());
    // The second key differs only by a trailing blank, so trimming or merging keys on load would
    // show up in the list below.
    encodeFile("proto.core.WhatsNewPopup", "versions: \"1.0.0-1\" versions: \"1.0.0-1 \"", path);
    const std::string bytes = readText(path);

    Application application;
    application.start();
    // start() alone leaves the list empty; engineInit() fills it.
    EXPECT_TRUE(application.whatsNewSeenVersions().empty()) << "read by the engine set-up";
    application.engineInit(320, 240);
    EXPECT_EQ(application.whatsNewSeenVersions(), (std::vector<std::string>{"1.0.0-1", "1.0.0-1 "}));
    EXPECT_EQ(environment.countLogged(eLogLevelInfo, "WHAT'S NEW POPUP SEEN FOR VERSION 1.0.0-1"), 1);
    // Keys compare whole, byte for byte.
    EXPECT_FALSE(application.showWhatsNew("1.0.0-1"));
    // "1.0.0" is the beginning of a stored key and "1.0.0-10" extends one, so a prefix or
    // substring match would wrongly hide the popup for either.
    EXPECT_TRUE(application.showWhatsNew("1.0.0"));
    EXPECT_TRUE(application.showWhatsNew("1.0.0-10"));

    // Cleared so that the trace holds only what marking does. A known key must cause no file
    // access at all.
    environment.trace.clear();
    application.markWhatsNewSeen("1.0.0-1");
    EXPECT_TRUE(environment.trace.empty());
    EXPECT_EQ(readText(path), bytes);

    // A new key is appended and saved at once, with a single write and no read before it.
    application.markWhatsNewSeen("2.0.0-7");
    EXPECT_EQ(environment.trace, std::vector<std::string>{">whatsnew.dat"});
    EXPECT_FALSE(application.showWhatsNew("2.0.0-7"));
    EXPECT_EQ(oneLine(decodeFile("proto.core.WhatsNewPopup", path)),
              "versions: \"1.0.0-1\" versions: \"1.0.0-1 \" versions: \"2.0.0-7\"");

    // Leaving the program writes the list again.
    fs::remove(path);
    // The file has just been removed, so the full list found afterwards can only come from memory.
    application.killApp();
    EXPECT_EQ(oneLine(decodeFile("proto.core.WhatsNewPopup", path)),
              "versions: \"1.0.0-1\" versions: \"1.0.0-1 \" versions: \"2.0.0-7\"");
    application.shutdown();
}

TEST(StateFiles, UnknownFavouriteObjectsAreDroppedAtTheNextCatalogueLoad)
{
    apptest::StartedApplication started;
    started.buildEngine();
    Application& application = *started.application;
    const auto& objects = application.databaseManager()->objects();
    ASSERT_GE(objects.size(), 3u);
    const std::string first = objects[0]->id;
    const std::string second = objects[1]->id;
    const std::string third = objects[2]->id; // the records go with the catalogue
    const std::string path = started.environment.platform.backupPath() + "/favorites-objets.data";
    // Written after the engine set-up has already loaded the catalogue once, so the list stays
    // empty until loadDatabase() runs again.
    encodeFile(kApplicationData,
               "favorite_objects { id: \"" + first + "\" } favorite_objects { id: \"no_such_object\" } "
               "favorite_objects { id: \"" + second + "\" }",
               path);
    EXPECT_TRUE(application.favoriteObjects().empty()) << "read with the catalogue";

    application.loadDatabase();
    std::vector<std::string> ids;
    for (const core::ObjectInformation* object : application.favoriteObjects())
        ids.push_back(object->id);
    // The unknown id is skipped and the others keep their file order.
    EXPECT_EQ(ids, (std::vector<std::string>{first, second}));
    // The catalogue browser sees the same list.
    EXPECT_EQ(application.databaseManager()->favoriteObjects(), application.favoriteObjects());

    // A new favourite goes to the front and is saved at once. That save also removes
    // "no_such_object" from the file, because only the resolved list is written.
    application.addFavoriteObject(third);
    EXPECT_EQ(oneLine(decodeFile(kApplicationData, path)),
              "favorite_objects { id: \"" + third + "\" } favorite_objects { id: \"" + first +
                  "\" } favorite_objects { id: \"" + second + "\" }");
    // A new catalogue: the list is read again, never kept pointing into the old one.
    application.loadDatabase();
    ids.clear();
    for (const core::ObjectInformation* object : application.favoriteObjects())
        ids.push_back(object->id);
    EXPECT_EQ(ids, (std::vector<std::string>{third, first, second}));
    // Dropping an unknown id is not reported as an error.
    EXPECT_EQ(stateFileErrors(started.environment), std::vector<std::string>());
}

// A folder in the file's place makes opening fail, while garbage bytes make parsing fail; each has
// its own message.
TEST(StateFiles, AFileThatCannotBeUsedIsKeptAsideAndReported)
{
    // The length covers 16 characters of text and the two 0xff bytes.
    const std::string garbage = std::string("not a state file\xff\xff", 18);
    const struct
    {
        const char* file;
        bool folder; // a folder in the file's place: it cannot be read
        std::vector<std::string> popups;
        std::vector<std::string> errors; // "%s" stands for the file's path
    } cases[] = {
        {"/application.data", true, {"Error|Can't open application data."}, {"Can't open application data."}},
        {"/application.data", false, {"Error|Can't parse application data."}, {"Can't parse application data."}},
        {"/favorites-objets.data", false, {}, {"Can't parse favorites-objets.data."}},
        {"/whatsnew.dat", true, {}, {"Can't load What's New data from file: %s"}},
        {"/whatsnew.dat", false, {}, {"Can't parse What's New data."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + (c.folder ? " as a folder" : " as garbage"));
        ApplicationEnvironment environment;
        rendertest::RecordingGL gl;
        const std::string path = environment.platform.backupPath() + c.file;
        if (c.folder)
            fs::create_directories(path);
        else
            writeText(path, garbage);
        {
            Application application;
            application.start();
            // No engine is set up here, so these two loads are called directly; start() has
            // already read application.data.
            application.loadFavoriteObjects();
            application.loadWhatsNewData();
            EXPECT_TRUE(application.favoriteMaterials().empty());
            EXPECT_TRUE(application.favoriteObjects().empty());
            EXPECT_TRUE(application.whatsNewSeenVersions().empty());
            application.shutdown();
        }
        EXPECT_EQ(environment.platform.popups, c.popups);
        std::vector<std::string> errors;
        // Taken by value, so putting the path in place of "%s" leaves the table of cases
        // unchanged.
        for (std::string error : c.errors)
        {
            const size_t at = error.find("%s");
            if (at != std::string::npos)
                error.replace(at, 2, path);
            errors.push_back(error);
        }
        EXPECT_EQ(stateFileErrors(environment), errors);
        if (c.folder)
        {
            // A folder is left where it is, and no ".bad" copy is made of it.
            EXPECT_TRUE(fs::is_directory(path));
            EXPECT_FALSE(fs::exists(path + ".bad"));
        }
        else
        {
            // The unreadable file keeps its bytes even after shutdown, and the ".bad" file beside
            // it is a copy, not a rename.
            EXPECT_EQ(readText(path), garbage);
            EXPECT_EQ(readText(path + ".bad"), garbage);
        }
    }
}

// Makes saves fail in two ways, by a file size limit and by a folder in the file's place, and
// checks that the old data and the list in memory survive.
TEST(StateFiles, AFailedSaveLeavesThePreviousFile)
{
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    const std::string backup = environment.platform.backupPath();
    const std::string data = backup + "/application.data";
    fs::create_directories(backup);
    encodeFile(kApplicationData, favoriteEntry("oak", 255, false, ""), data);
    const std::string bytes = readText(data);
    // These folders cause no load errors, since the engine set-up that would read whatsnew.dat is
    // never run; the errors checked at the end come from saves alone.
    fs::create_directories(backup + "/whatsnew.dat");
    fs::create_directories(backup + "/huaweiDisclaimer.dat");

    Application application;
    application.start();
    ASSERT_EQ(application.favoriteMaterials().size(), 1u);
    const std::vector<std::string> savePopup = {
        "ERROR|Application data save error, please free disk space on your storage."};
    {
        // A full disk: the new list does not fit.
        testsupport::FileSizeLimit limit(bytes.size() + 4);
        // The limit leaves 4 bytes beyond the one-entry file, and the id "walnut" alone needs 6,
        // so the second entry cannot fit. The limit ends with this scope, before the later saves.
        application.addFavoriteMaterial("walnut", 1.0f, 0.0f, 0.0f, -1.0f, -1.0f);
    }
    EXPECT_EQ(environment.platform.popups, savePopup);
    EXPECT_EQ(readText(data), bytes);
    EXPECT_EQ(application.favoriteMaterials().size(), 2u) << "the list itself keeps the change";

    // A folder in the file's place.
    fs::remove(data);
    fs::create_directories(data);
    // Cleared so that the next comparison proves the second failure raises its own popup.
    environment.platform.popups.clear();
    application.removeFavoriteMaterial("walnut", 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(environment.platform.popups, savePopup);
    EXPECT_TRUE(fs::is_directory(data));

    application.markWhatsNewSeen("1.0.0-1");
    EXPECT_FALSE(application.validateHuaweiDisclaimer());
    EXPECT_TRUE(fs::is_directory(backup + "/whatsnew.dat"));
    EXPECT_EQ(environment.platform.popups, savePopup) << "only the favourite materials' save has a popup";
    // One line per failed save, in call order: adding and removing the favourite, the seen
    // version, then the disclaimer.
    EXPECT_EQ(stateFileErrors(environment),
              (std::vector<std::string>{"Can't save file : \"" + data + "\"", "Can't save file : \"" + data + "\"",
                                        "Can't save file : \"" + backup + "/whatsnew.dat\"",
                                        "Can't save file : \"" + backup + "/huaweiDisclaimer.dat\""}));
    application.shutdown();
}
} // namespace
