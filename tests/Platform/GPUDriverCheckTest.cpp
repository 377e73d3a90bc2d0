/*
 * Checks how driver version strings become comparable keys and how a list of video controllers is
 * turned into a single warning. Each table row goes through check(), which collects error-level
 * log entries in a shared global while the rules run, so a row can assert both the returned
 * warning and the number of errors logged.
 */
#include "Platform/GPUDriverCheck.h"

#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using qml::GPUDriverWarning;
using qml::VideoControllerInfo;

// Global because the log sink is a plain function and can't carry state of its own; check()
// empties it first, so it holds the errors of the latest run only.
std::vector<std::string> gErrors;

void recordErrors(int32_t level, const char*, int32_t, const std::string& text)
{
    if (level == eLogLevelError)
    {
        gErrors.push_back(text);
    }
}

// Runs the rules with the log captured (no logger exists in this program, so
// entries reach the utilities sink).
GPUDriverWarning check(const std::vector<VideoControllerInfo>& controllers)
{
    gErrors.clear();
    utilities::setLogSink(&recordErrors);
    const GPUDriverWarning warning = qml::checkVideoControllers(controllers);
    utilities::setLogSink(nullptr);
    return warning;
}

TEST(GPUDriverCheck, VersionKey)
{
    uint64_t key = 0;
    ASSERT_TRUE(qml::driverVersionKey("10.18.14.4432", key));
    // The weights leave four digits for the second and third numbers and five for the last, so
    // keys sort in version order: 10.18.14.4432 becomes 100018001404432.
    EXPECT_EQ(key, 10ull * 10000000000000ull + 18ull * 1000000000ull + 14ull * 100000ull + 4432ull);
    EXPECT_FALSE(qml::driverVersionKey("10.18.14", key));
    EXPECT_FALSE(qml::driverVersionKey("4.5 (Core Profile) Mesa 22.3.6", key));
    EXPECT_FALSE(qml::driverVersionKey("", key));
    EXPECT_FALSE(qml::driverVersionKey("1.-2.3.4", key));
}

TEST(GPUDriverCheck, RuleTable)
{
    const std::string hd4600 = "Intel(R) HD Graphics 4600";
    struct Case
    {
        const char* what;
        std::vector<VideoControllerInfo> controllers;
        GPUDriverWarning expected;
        std::size_t errors;
    };
    const Case cases[] = {
        {"known-bad model, old driver", {{hd4600, "10.18.14.4431"}}, GPUDriverWarning::BadDriver, 0},
        {"known-bad model, first good driver", {{hd4600, "10.18.14.4432"}}, GPUDriverWarning::None, 0},
        {"known-bad model, newer driver", {{hd4600, "10.18.15.1"}}, GPUDriverWarning::None, 0},
        {"known-bad model, much older driver", {{hd4600, "9.99.99.9999"}}, GPUDriverWarning::BadDriver, 0},
        {"known-bad model, three numbers", {{hd4600, "10.18.14"}}, GPUDriverWarning::None, 0},
        {"another model of the vendor", {{"Intel(R) HD Graphics 530", "1.0.0.0"}}, GPUDriverWarning::None, 0},
        {"basic display driver", {{"Microsoft Basic Display Adapter", "10.0.19041.1"}},
         GPUDriverWarning::MissingDriver, 0},
        {"vendor card before the basic driver",
         {{"NVIDIA GeForce GTX 1060", "27.21.14.5671"}, {"Microsoft Basic Display Adapter", "10.0.1.1"}},
         GPUDriverWarning::MissingDriver, 0},
        {"software renderer", {{"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6"}},
         GPUDriverWarning::MissingDriver, 0},
        {"unknown model", {{"Matrox G200", "1.2.3.4"}}, GPUDriverWarning::None, 1},
        // The model prefix counts only at the start; elsewhere the other rules apply.
        {"prefix further in", {{"Card Intel(R) HD Graphics 4600", "1.0.0.0"}}, GPUDriverWarning::None, 1},
        // Only the first controller that deserves a warning counts.
        {"first warning decides",
         {{hd4600, "10.18.14.4431"}, {"Microsoft Basic Display Adapter", "10.0.1.1"}, {"Matrox G200", "1.0.0.0"}},
         GPUDriverWarning::BadDriver, 0},
        {"no controllers", {}, GPUDriverWarning::None, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(check(c.controllers), c.expected) << c.what;
        EXPECT_EQ(gErrors.size(), c.errors) << c.what;
    }
    // check() empties the capture, so the entry read below comes from this call alone. The size is
    // asserted first because gErrors[0] must not be read from an empty vector.
    check({{"Matrox G200", "1.2.3.4"}});
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "Unknown GPU Driver model = \"Matrox G200\" version = \"1.2.3.4\"");
}
} // namespace
