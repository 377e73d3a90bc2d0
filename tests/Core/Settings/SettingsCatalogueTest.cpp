/*
 * Runs the catalogue against real settings to show that its new-item marks are stored there. The
 * test loads a small mounted catalogue, checks the marks it puts into the settings, marks one
 * object as old, and follows that change both into a dependent property and into the saved file.
 */
#include "CatalogueFixture.h"
#include "SettingsFixture.h"

#include "Utilities/Property.h"

#include <gtest/gtest.h>

using core::Settings;
using namespace cataloguetest;

namespace
{
// A computed value elsewhere that reads whether an object is new.
struct NewMarkReader
{
    explicit NewMarkReader(core::DatabaseManager& catalogue) : catalogue(catalogue) {}
    // Reading the mark inside the binding is what makes the property depend on it.
    bool binding() { return catalogue.isObjectNew("roof"); }
    void slot() {}

    core::DatabaseManager& catalogue;
    utilities::Property<bool, NewMarkReader, &NewMarkReader::binding, &NewMarkReader::slot> roofIsNew{this};
};
} // namespace

// The catalogue keeps its new-item marks in the real settings.
TEST(SettingsCatalogue, NewMarksLiveInTheSettings)
{
    // The catalogue keeps working on these settings, so they are declared before it and destroyed
    // after it.
    settingstest::SettingsFixture fixture;
    std::unique_ptr<Settings> settings = fixture.make();
    EXPECT_FALSE(settings->loadFile(fixture.path()));

    CSVTable categories = {categoryHeader(), category("objects", "", 1), category("Toits", "objects", 1)};
    CSVTable objects = {objectHeader(), object("roof", "Toits", 1, {{"forceNew", "1"}}),
                        object("window", "Toits", 2)};
    packagetest::MountedPackage package(records(tables(categories, {materialHeader()}, objects)));
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    FakeUserLists lists;
    core::DatabaseManager catalogue{*settings, &lists};
    catalogue.init("/resources.obb/Database", "en");

    // Only the roof's row has forceNew set, so the window starts as not new.
    EXPECT_EQ(settings->getObjectsNewStatus(), (Settings::NewStatusMap{{"roof", true}, {"window", false}}));
    EXPECT_TRUE(settings->hasObjectsNewStatus());

    NewMarkReader reader(catalogue);
    // This first get() evaluates the binding and leaves the property clean; without it the change
    // of state after setObjectAsOld would prove nothing.
    EXPECT_TRUE(reader.roofIsNew.get());
    EXPECT_EQ(reader.roofIsNew.state(), utilities::ePropertyStateClean);
    catalogue.setObjectAsOld("roof");
    EXPECT_NE(reader.roofIsNew.state(), utilities::ePropertyStateClean);
    EXPECT_FALSE(reader.roofIsNew.get());

    // The marks reach the file with the next save.
    ASSERT_TRUE(settings->save());
    // The roof's flag is false by now, yet its entry must still be written.
    const std::string decoded = fixture.decodedFile();
    EXPECT_NE(decoded.find("objects_new_status {\n  id: \"roof\"\n  status: false\n}"), std::string::npos) << decoded;
}
