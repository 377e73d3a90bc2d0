/*
 * Checks how settings travel to and from their file: round trips, fields that are absent or out of
 * range, starting values, skipped and failed saves, and missing or damaged files. Each test takes
 * a SettingsFixture, which supplies the path, makes the Settings object and records popups and
 * writes. The tests that save call loadFile first even when no file exists, since that call tells
 * the settings where to write. Results are read both from the getters and from the file as decoded
 * text, so an error made alike in writing and reading still shows.
 */
#include "SettingsFixture.h"

#include "MountedPackage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

using core::Settings;
using settingstest::RecordingListener;
using settingstest::requiredFields;
using settingstest::SettingsFixture;
using testsupport::FileSizeLimit;
using testsupport::LogCapture;
using testsupport::readText;
using testsupport::writeText;
using Strings = std::vector<std::string>;

namespace
{
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// An empty part is found in any text, so errorLinesWith("") counts every ERROR line.
int errorLinesWith(const std::string& part)
{
    int count = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        count += line.level == eLogLevelError && contains(line.text, part) ? 1 : 0;
    return count;
}
} // namespace

TEST(SettingsFile, RoundTripThroughTheFileAndTheOutsideReader)
{
    // No save() is called in this block: the setters, or the end of the object at the closing
    // brace, must bring the values to the file by themselves.
    SettingsFixture fixture;
    {
        std::unique_ptr<Settings> settings = fixture.make();
        EXPECT_FALSE(settings->loadFile(fixture.path()));
        settings->setFov(72.9f);
        // Not a skin the settings accept; the file and the fresh instance both show
        // "AlderThemeMilli" instead.
        settings->setSkin("Foo");
        settings->setInMeters(false);
        settings->setGalleryUserLogged(true);
        settings->setWindowWidth(1280);
        settings->setWindowFullscreen(true);
        settings->setObjectsNewStatus({{"sofa", true}, {"door", false}});
        settings->setCategoriesNewStatus({{"Portes", true}});
        settings->setProjectPathToLoadAtStart("/home/user/Projects/House.cblk");
        EXPECT_TRUE(settings->setProjectIndexToLoadAtStart(3));
        EXPECT_TRUE(settings->setProjectsSorting(2));
    }

    const std::string decoded = fixture.decodedFile();
    // The closing newline in "fov: 72\n" rules out 72.9 or 720. The CEL-shading, MSAA and shadow
    // values were not set above, so the file has to hold unchanged settings as well.
    for (const char* field : {"fov: 72\n", "skin: \"AlderThemeMilli\"", "in_meters: false", "window_width: 1280",
                              "window_fullscreen: 1", "celshading: 0", "nb_msaa_samples: 8", "max_shadows: 8",
                              "gallery_user_logged: true", "project_index_to_load_at_start: 3",
                              "project_path_to_load_at_start: \"/home/user/Projects/House.cblk\"",
                              "projects_sorting: 2"})
        EXPECT_TRUE(contains(decoded, field)) << field << " in\n" << decoded;
    EXPECT_FALSE(contains(decoded, "graphical_quality_deprecated")) << decoded;
    EXPECT_LT(decoded.find("id: \"door\""), decoded.find("id: \"sofa\"")) << "entries in key order";

    std::unique_ptr<Settings> fresh = fixture.make();
    RecordingListener listener(fixture.journal);
    fresh->addListener(&listener);
    // Cleared after the listener is added, so the count below covers the load alone.
    fixture.journal.clear();
    EXPECT_TRUE(fresh->loadFile(fixture.path()));
    EXPECT_FALSE(fresh->isFirstLaunch());
    EXPECT_EQ(fresh->getFov(), 72.0f);
    // Exactly one notification, with the fraction already gone: 72.9 was stored as 72.
    EXPECT_EQ(std::count(fixture.journal.begin(), fixture.journal.end(), "fov:72"), 1);
    EXPECT_EQ(fresh->getSkin(), "AlderThemeMilli");
    EXPECT_FALSE(fresh->getInMeters());
    EXPECT_TRUE(fresh->getGalleryUserLogged());
    EXPECT_EQ(fresh->getWindowWidth(), 1280);
    EXPECT_TRUE(fresh->getWindowFullscreen());
    EXPECT_EQ(fresh->getProjectIndexToLoadAtStart(), 3);
    EXPECT_EQ(fresh->getProjectPathToLoadAtStart(), "/home/user/Projects/House.cblk");
    EXPECT_EQ(fresh->getProjectsSorting(), 2);
    EXPECT_EQ(fresh->getObjectsNewStatus(), (Settings::NewStatusMap{{"door", false}, {"sofa", true}}));
    EXPECT_EQ(fresh->getCategoriesNewStatus(), (Settings::NewStatusMap{{"Portes", true}}));
    // The listener is declared after the settings and so is destroyed first; left registered, it
    // would be a dangling pointer in them.
    fresh->removeListener(&listener);
}

// Files written by the outside tool, loaded by a fresh instance.
TEST(SettingsFile, LoadedFields)
{
    // One file and what must come of it. `before` may be null and runs ahead of the load; `check`
    // gets the settings and the decoded text of the file after a save. A case names celLevel only
    // when it differs from 1.
    struct Case
    {
        const char* name;
        std::string fields;
        std::function<void(Settings&)> before;
        std::function<void(Settings&, const std::string& rewritten)> check;
        int celLevel = 1; // the highest CEL-shading level the hardware runs
    };
    const std::vector<Case> cases = {
        {"nb_msaa_samples 0 loads as 1", "nb_msaa_samples: 0", nullptr,
         [](Settings& s, const std::string& file) {
             EXPECT_EQ(s.getNbMSAASamples(), 1);
             EXPECT_TRUE(contains(file, "nb_msaa_samples: 1"));
         }},
        {"no in_meters keeps the value set before", "", [](Settings& s) { s.setInMeters(false); },
         [](Settings& s, const std::string& file) {
             // A field absent from the file must leave the current value alone; falling back to
             // the starting value would give true.
             EXPECT_FALSE(s.getInMeters());
             EXPECT_TRUE(contains(file, "in_meters: false"));
         }},
        {"no MSAA and no old quality keep the preset's 8", "", nullptr,
         [](Settings& s, const std::string&) { EXPECT_EQ(s.getNbMSAASamples(), 8); }},
        {"the old quality 0 applies the low preset", "graphical_quality_deprecated: 0", nullptr,
         [](Settings& s, const std::string& file) {
             // The file gives no sample count, so the 2 comes from the preset. The old field is
             // read but not written back.
             EXPECT_FALSE(s.getSSAO());
             EXPECT_EQ(s.getNbMSAASamples(), 2);
             EXPECT_FALSE(contains(file, "graphical_quality_deprecated"));
         }},
        {"celshading 1 without the effect", "celshading: 1", nullptr,
         [](Settings& s, const std::string& file) {
             // Level 1 is above the highest level that runs, 0, so it is lowered, and the lowered
             // value is what gets saved.
             EXPECT_EQ(s.getCELShading(), 0);
             EXPECT_TRUE(contains(file, "celshading: 0"));
         },
         0},
        {"celshading 1 with the effect", "celshading: 1", nullptr,
         [](Settings& s, const std::string& file) {
             EXPECT_EQ(s.getCELShading(), 1);
             EXPECT_TRUE(contains(file, "celshading: 1"));
         }},
        {"celshading -1 stays", "celshading: -1", nullptr,
         [](Settings& s, const std::string& file) {
             // Only levels above the available one are lowered; a negative level is kept as it is.
             EXPECT_EQ(s.getCELShading(), -1);
             EXPECT_TRUE(contains(file, "celshading: -1"));
         }},
        {"a repeated id keeps its first flag",
         "objects_new_status { id: \"sofa\" status: true } objects_new_status { id: \"sofa\" status: false } "
         "categories_new_status { id: \"Portes\" status: false } categories_new_status { id: \"Portes\" status: "
         "true }",
         nullptr,
         [](Settings& s, const std::string&) {
             // The two pairs run in opposite orders, true then false and false then true, so
             // neither "the last one wins" nor "any true wins" would pass. An unknown id gives
             // null, not false, hence the checks before each dereference.
             ASSERT_NE(s.getObjectNewStatus("sofa"), nullptr);
             EXPECT_TRUE(*s.getObjectNewStatus("sofa"));
             ASSERT_NE(s.getCategoryNewStatus("Portes"), nullptr);
             EXPECT_FALSE(*s.getCategoryNewStatus("Portes"));
             EXPECT_EQ(s.getObjectNewStatus("door"), nullptr);
             EXPECT_TRUE(s.hasObjectsNewStatus());
         }},
        {"fov 75 and the window", "fov: 75 window_maximized: true window_fullscreen: 2", nullptr,
         [](Settings& s, const std::string&) {
             // The position and height come from the required fields put in front of this case's
             // text; the starting height is 600. Fullscreen is a number in the file, and 2 counts
             // as on.
             EXPECT_EQ(s.getFov(), 75.0f);
             EXPECT_EQ(s.getWindowX(), 10);
             EXPECT_EQ(s.getWindowHeight(), 500);
             EXPECT_TRUE(s.getWindowMaximized());
             EXPECT_TRUE(s.getWindowFullscreen());
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SettingsFixture fixture;
        fixture.celLevel = test.celLevel;
        fixture.writeFile(requiredFields() + test.fields);
        std::unique_ptr<Settings> settings = fixture.make();
        // A case without preparation holds an empty function, and calling that would throw.
        if (test.before)
            test.before(*settings);
        ASSERT_TRUE(settings->loadFile(fixture.path()));
        // Saved explicitly so that the decoded text shows what the settings made of the loaded
        // values.
        ASSERT_TRUE(settings->save());
        test.check(*settings, fixture.decodedFile());
    }
}

TEST(SettingsFile, InitialValues)
{
    SettingsFixture fixture;
    std::unique_ptr<Settings> settings = fixture.make();
    // The constructed object becomes the global instance, and destroying it sets that back to
    // null, as the end of the test checks.
    EXPECT_EQ(Settings::instance(), settings.get());
    // Compared by bits because the value is not exactly 60: 60.0f is 0x42700000, and this is the
    // next float up, about 60.000004. Printed with six digits both look the same.
    uint32_t fovBits;
    const float fov = settings->getFov();
    std::memcpy(&fovBits, &fov, sizeof fovBits);
    EXPECT_EQ(fovBits, 0x42700001u);
    EXPECT_TRUE(settings->getSSAO());
    EXPECT_TRUE(settings->getLightScattering());
    EXPECT_EQ(settings->getMaxShadows(), 8);
    EXPECT_EQ(settings->getNbMSAASamples(), 8);
    EXPECT_EQ(settings->getGraphicalQuality(), 1);
    EXPECT_EQ(settings->getCELShading(), 0);
    EXPECT_TRUE(settings->getInMeters());
    EXPECT_TRUE(settings->isFirstLaunch());
    EXPECT_EQ(settings->getWindowWidth(), 1024);
    EXPECT_EQ(settings->getWindowHeight(), 600);
    EXPECT_FALSE(settings->hasObjectsNewStatus());
    EXPECT_TRUE(fixture.platform.popups.empty()) << "before the first load there is no file to write";
    EXPECT_FALSE(std::filesystem::exists(fixture.path()));
    settings.reset();
    EXPECT_EQ(Settings::instance(), nullptr);
}

// Without services nothing is known: CEL shading off, and saves are skipped
// with one ERROR line. A pool that made no shadow maps gives none.
TEST(SettingsFile, EmptyServices)
{
    SettingsFixture fixture;
    LogCapture log;
    // The pool is shared by the whole process. Its limit of 0 shows in getMaxShadows below, where
    // the other tests see 8.
    engine3D::ShadowMapPool::instance().setMaxShadowMaps(0);
    Settings settings;
    EXPECT_EQ(settings.getMaxShadows(), 0);
    EXPECT_EQ(settings.getNbMSAASamples(), 8);
    EXPECT_FALSE(settings.getMultiSelection());
    settings.setMultiSelection(true);
    // With no service behind it the setter's value is not kept, so the getter still says false.
    EXPECT_FALSE(settings.getMultiSelection());
    EXPECT_FALSE(settings.loadFile(fixture.path()));
    settings.setSnap(false);
    // A save that is skipped is not a failure, so it reports true although no file appears.
    EXPECT_TRUE(settings.save());
    EXPECT_FALSE(std::filesystem::exists(fixture.path()));
    int errors = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        errors += line.level == eLogLevelError ? 1 : 0;
    // Counted after both setSnap and save, so the missing service is reported once and not on each
    // attempt.
    EXPECT_EQ(errors, 1);
    settings.setCELShading(1, false);
    EXPECT_EQ(settings.getCELShading(), 0) << "only level 0 is known to run";
}

TEST(SettingsSave, BeforeTheApplicationIsInitialized)
{
    SettingsFixture fixture;
    fixture.writeFile(requiredFields() + "fov: 75");
    const std::string before = readText(fixture.path());
    // Loading works before initialization, but saving is held back until it is done.
    fixture.initialized = false;
    std::unique_ptr<Settings> settings = fixture.make();
    ASSERT_TRUE(settings->loadFile(fixture.path()));
    settings->setFov(90.0f);
    // Reports true without writing: the byte comparison and the write count both show that the new
    // 90 did not reach the file.
    EXPECT_TRUE(settings->save());
    EXPECT_EQ(readText(fixture.path()), before);
    EXPECT_EQ(fixture.writes(), 0);
}

TEST(SettingsSave, FullDiskKeepsThePreviousFile)
{
    SettingsFixture fixture;
    LogCapture log;
    std::unique_ptr<Settings> settings = fixture.make();
    EXPECT_FALSE(settings->loadFile(fixture.path()));
    // Makes the good file whose bytes must outlive the failed save.
    ASSERT_TRUE(settings->save());
    const std::string before = readText(fixture.path());
    settings->setWindowWidth(1600);
    bool saved = true;
    {
        // Four bytes are too few for the settings, so the write fails as on a full disk. The inner
        // scope lifts the limit before the checks read files, print or save again.
        FileSizeLimit limit(4);
        saved = settings->save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fixture.platform.popups,
              (Strings{"ERROR|Can't save settings, please free disk space on your storage."}));
    EXPECT_EQ(errorLinesWith("Can't save settings in file : \"" + fixture.path() + "\""), 1);
    // Holds only if a failed save leaves the old file untouched instead of cutting it short first.
    EXPECT_EQ(readText(fixture.path()), before);
    EXPECT_EQ(settings->getWindowWidth(), 1600) << "the value stays for the next save";
    EXPECT_TRUE(settings->save());
    EXPECT_TRUE(contains(fixture.decodedFile(), "window_width: 1600"));
}

// The file keeps whole degrees: values no int holds are clamped, not converted
// into whatever the processor makes of them.
TEST(SettingsSave, FieldOfViewInWholeDegrees)
{
    // Fractions are cut towards zero: 72.9 gives 72, and -0.5 gives 0 where rounding down would
    // give -1. Values beyond an int stop at its limits, 2147483647 and -2147483648. NaN compares
    // false with any bound, so clamping alone doesn't settle it; it must be written as 0.
    const std::vector<std::pair<float, std::string>> cases = {
        {72.9f, "fov: 72\n"}, {-0.5f, "fov: 0\n"}, {1e10f, "fov: 2147483647\n"},
        {-1e10f, "fov: -2147483648\n"}, {std::nanf(""), "fov: 0\n"}};
    for (const auto& [fov, written] : cases)
    {
        SCOPED_TRACE(fov);
        SettingsFixture fixture;
        std::unique_ptr<Settings> settings = fixture.make();
        // Returns false, as there is no file yet; it is called to give the settings their path.
        settings->loadFile(fixture.path());
        settings->setFov(fov);
        ASSERT_TRUE(settings->save());
        EXPECT_TRUE(contains(fixture.decodedFile(), written)) << fixture.decodedFile();
    }
}

TEST(SettingsLoad, MissingAndUnreadableFiles)
{
    {
        SettingsFixture fixture;
        LogCapture log;
        std::unique_ptr<Settings> settings = fixture.make();
        // Set to false so that the true expected after the load can only come from the missing
        // file.
        settings->setFirstLaunch(false);
        EXPECT_FALSE(settings->loadFile(fixture.path()));
        EXPECT_TRUE(settings->isFirstLaunch());
        EXPECT_TRUE(fixture.platform.popups.empty());
        EXPECT_EQ(errorLinesWith(""), 0);
    }
    {
        SettingsFixture fixture;
        LogCapture log;
        // A directory at the path exists but can't be read as a file. Unlike a missing file, this
        // is an error: the user gets a popup, the log one line, and it does not count as a first
        // launch.
        std::filesystem::create_directory(fixture.path());
        std::unique_ptr<Settings> settings = fixture.make();
        EXPECT_FALSE(settings->loadFile(fixture.path()));
        EXPECT_FALSE(settings->isFirstLaunch());
        EXPECT_EQ(fixture.platform.popups, (Strings{"Error|Can't load settings."}));
        EXPECT_EQ(errorLinesWith("Can't load settings from : \"" + fixture.path() + "\""), 1);
    }
}

// A damaged file is kept beside it, byte for byte, and nothing of it applies.
TEST(SettingsLoad, DamagedFilesAreKept)
{
    std::string truncated;
    {
        SettingsFixture fixture;
        // Both values differ from the starting ones, so any part of a damaged file that got
        // applied would notify the listener.
        fixture.writeFile(requiredFields() + "fov: 75 ssao: false");
        const std::string whole = readText(fixture.path());
        // Strings are stored behind their length, so a cut three letters into the name promises
        // more bytes than remain and can't parse. A cut between two fields could still look well
        // formed.
        truncated = whole.substr(0, whole.find("Alder") + 3); // inside the skin's name
    }
    const std::vector<std::pair<const char*, std::string>> files = {
        {"truncated by a crash", truncated},
        {"random bytes", packagetest::patternBytes(300)},
        {"text", "fov = 75\n"},
    };
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        SettingsFixture fixture;
        LogCapture log;
        writeText(fixture.path(), bytes);
        std::unique_ptr<Settings> settings = fixture.make();
        RecordingListener listener(fixture.journal);
        settings->addListener(&listener);
        EXPECT_FALSE(settings->loadFile(fixture.path()));
        // The journal takes the listener's notifications as well as file writes, so its being
        // empty covers both.
        EXPECT_TRUE(fixture.journal.empty()) << "nothing applied, nothing written";
        EXPECT_NE(settings->getFov(), 75.0f);
        EXPECT_EQ(errorLinesWith("\"" + fixture.path() + "\""), 1);
        // The damaged bytes are copied, not moved: they stand under ".bad" and also still at the
        // original path.
        EXPECT_EQ(readText(fixture.path() + ".bad"), bytes);
        EXPECT_EQ(readText(fixture.path()), bytes);
        // The listener is destroyed before the settings, so it has to be taken off here.
        settings->removeListener(&listener);
    }
}
