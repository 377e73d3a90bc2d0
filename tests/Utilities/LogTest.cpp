/*
 * Checks that messages are formatted printf-style and handed to the installed sink, and that
 * without a sink a warning goes to standard error while an info message leaves no output.
 */
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Entry
{
    int32_t level;
    std::string file;
    int32_t line;
    std::string text;
};
// Global because the sink is a free function with no context argument; the test clears it before
// use.
std::vector<Entry> gEntries;

void record(int32_t level, const char* file, int32_t line, const std::string& text)
{
    gEntries.push_back({level, file, line, text});
}
} // namespace

TEST(Log, FormatsAndForwardsToTheInstalledSink)
{
    gEntries.clear();
    utilities::setLogSink(&record);
    utilities::log(eLogLevelError, "Math/Ring", 42, "%s has %d points", "ring", 3);
    utilities::log(eLogLevelInfo, "Math/Ring", 43, nullptr);
    utilities::setLogSink(nullptr);
    utilities::log(eLogLevelInfo, "Math/Ring", 44, "dropped without a sink");

    // The null format and the message logged after the sink was removed both leave no entry.
    ASSERT_EQ(gEntries.size(), 1u);
    EXPECT_EQ(gEntries[0].level, eLogLevelError);
    EXPECT_EQ(gEntries[0].file, "Math/Ring");
    EXPECT_EQ(gEntries[0].line, 42);
    EXPECT_EQ(gEntries[0].text, "ring has 3 points");
}

TEST(Log, WarningsWithoutSinkGoToStandardError)
{
    utilities::setLogSink(nullptr);
    testing::internal::CaptureStderr();
    utilities::log(eLogLevelWarning, "Utilities/UndoStack", 7, "refused %s", "null");
    utilities::log(eLogLevelInfo, "Utilities/UndoStack", 8, "quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Utilities/UndoStack:7: refused null\n");
}
