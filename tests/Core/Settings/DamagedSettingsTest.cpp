#include "SettingsFixture.h"

#include "Core/core.pb.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using core::Settings;
using settingstest::requiredFields;
using settingstest::SettingsFixture;
using testsupport::LogCapture;

namespace
{
// The settings file of the required fields with those of the text (fields
// of proto.core.Settings) over them, written whole at the fixture's path.
void writeSettings(const SettingsFixture& fixture, const std::string& text)
{
    proto::core::Settings file;
    proto::core::Settings fields;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(requiredFields(), &file));
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);
    ASSERT_TRUE(parser.ParseFromString(text, &fields)) << text;
    file.MergeFrom(fields);
    std::string bytes;
    ASSERT_TRUE(file.SerializeToString(&bytes));
    testsupport::writeText(fixture.path(), bytes);
}

int32_t savedField(const SettingsFixture& fixture, const std::string& name)
{
    proto::core::Settings file;
    EXPECT_TRUE(file.ParseFromString(testsupport::readText(fixture.path())));
    const google::protobuf::FieldDescriptor* field = file.GetDescriptor()->FindFieldByName(name);
    EXPECT_NE(field, nullptr) << name;
    return field ? file.GetReflection()->GetInt32(file, field) : 0;
}

int warningsNaming(const std::string& field)
{
    int count = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        count += line.level == eLogLevelWarning && line.text.find(field) != std::string::npos ? 1 : 0;
    return count;
}

int warnings()
{
    int count = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        count += line.level == eLogLevelWarning ? 1 : 0;
    return count;
}
} // namespace

// Every number of the settings file, out of its range, loads at once, is
// brought within it with one WARNING naming the field, and the next save
// writes the value in use. The file holds no floats: the field of view is
// stored in whole degrees.
TEST(DamagedSettings, OutOfRangeNumbersAreClampedOnLoad)
{
    struct Case
    {
        const char* field;
        int64_t value;
        const char* savedName; // the field of the saved file that shows the value in use
        int32_t saved;
    };
    const int64_t huge = 2147483647;
    const int64_t lowest = -2147483648LL;
    const std::vector<Case> cases = {
        {"window_x", lowest, "window_x", -32767},
        {"window_x", huge, "window_x", 32767},
        {"window_y", -100000, "window_y", -32767},
        {"window_width", 0, "window_width", 200},
        {"window_width", -640, "window_width", 200},
        {"window_width", huge, "window_width", 32767},
        {"window_height", 0, "window_height", 200},
        {"window_height", huge, "window_height", 32767},
        // Any quality but 1 is the low preset, which takes two MSAA samples.
        {"graphical_quality_deprecated", -1, "nb_msaa_samples", 2},
        {"graphical_quality_deprecated", huge, "nb_msaa_samples", 2},
        {"celshading", 400000000, "celshading", 1},
        {"celshading", huge, "celshading", 1},
        {"celshading", -5, "celshading", -1},
        {"celshading", lowest, "celshading", -1},
        // Any value but 0 is full screen.
        {"window_fullscreen", -3, "window_fullscreen", 1},
        {"window_fullscreen", huge, "window_fullscreen", 1},
        {"project_index_to_load_at_start", -7, "project_index_to_load_at_start", -1},
        {"project_index_to_load_at_start", lowest, "project_index_to_load_at_start", -1},
        {"max_shadows", -1, "max_shadows", 0},
        {"max_shadows", huge, "max_shadows", 8},
        {"fov", 0, "fov", 1},
        {"fov", -30, "fov", 1},
        {"fov", huge, "fov", 179},
        {"nb_msaa_samples", -4, "nb_msaa_samples", 1},
        {"nb_msaa_samples", 1 << 30, "nb_msaa_samples", 16},
        // The projects screen knows four orders.
        {"projects_sorting", -1, "projects_sorting", 0},
        {"projects_sorting", 4, "projects_sorting", 3},
    };
    for (const Case& test : cases)
    {
        const std::string entry = std::string(test.field) + ": " + std::to_string(test.value);
        SCOPED_TRACE(entry);
        // The quickest of three runs: a busy machine may stall any one. The
        // load is timed without the file write that ends it; the save, which
        // reads every value back (the CEL-shading level among them), with.
        // The bounds are wide: a sanitised build on a loaded machine takes a
        // few milliseconds, while walking a range of two billion values one
        // step at a time takes seconds.
        auto fastestLoad = std::chrono::steady_clock::duration::max();
        auto fastestSave = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run)
        {
            SettingsFixture fixture;
            writeSettings(fixture, entry);
            fixture.initialized = false;
            std::unique_ptr<Settings> settings = fixture.make();
            LogCapture capture;
            auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(settings->loadFile(fixture.path()));
            fastestLoad = std::min(fastestLoad, std::chrono::steady_clock::now() - start);
            EXPECT_EQ(warningsNaming(test.field), 1);
            EXPECT_EQ(warnings(), 1);
            fixture.initialized = true;
            start = std::chrono::steady_clock::now();
            ASSERT_TRUE(settings->save());
            fastestSave = std::min(fastestSave, std::chrono::steady_clock::now() - start);
            EXPECT_EQ(savedField(fixture, test.savedName), test.saved);
        }
        EXPECT_LT(fastestLoad, std::chrono::milliseconds(200));
        EXPECT_LT(fastestSave, std::chrono::milliseconds(400));
    }
}

// A value in range loads as it is, without a word.
TEST(DamagedSettings, ValuesInRangeLoadSilently)
{
    SettingsFixture fixture;
    writeSettings(fixture, "window_x: -32767 window_y: 32767 celshading: -1 window_fullscreen: 1 "
                               "project_index_to_load_at_start: -1 max_shadows: 8 fov: 179 nb_msaa_samples: 16");
    std::unique_ptr<Settings> settings = fixture.make();
    LogCapture capture;
    ASSERT_TRUE(settings->loadFile(fixture.path()));
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(settings->getWindowX(), -32767);
    EXPECT_EQ(settings->getCELShading(), -1);
    EXPECT_EQ(settings->getMaxShadows(), 8);
    EXPECT_EQ(settings->getFov(), 179.0f);
    EXPECT_EQ(settings->getNbMSAASamples(), 16);
}

// A level stored through the setter, whatever its size, is lowered to the
// highest level the hardware runs without asking every level below it.
TEST(DamagedSettings, TheCELShadingGetterAsksOnlyTheLevelsThereAre)
{
    SettingsFixture fixture;
    int asked = 0;
    core::SettingsServices services;
    services.isCELShadingAvailable = [&asked](int level) {
        ++asked;
        return level <= 1;
    };
    Settings counted(std::move(services));
    counted.setCELShading(2147483647, false);
    asked = 0;
    EXPECT_EQ(counted.getCELShading(), 1);
    EXPECT_LE(asked, 1);
}

// Loading writes the file once, however many values changed.
TEST(DamagedSettings, LoadingWritesTheFileOnce)
{
    SettingsFixture fixture;
    writeSettings(fixture, "graphical_quality_deprecated: 0 celshading: 1 project_index_to_load_at_start: 3 "
                               "light_scattering: true max_shadows: 3 fov: 70 nb_msaa_samples: 4");
    std::unique_ptr<Settings> settings = fixture.make();
    fixture.journal.clear();
    ASSERT_TRUE(settings->loadFile(fixture.path()));
    EXPECT_EQ(fixture.writes(), 1);
    EXPECT_EQ(savedField(fixture, "max_shadows"), 3);
    EXPECT_EQ(savedField(fixture, "project_index_to_load_at_start"), 3);
}
