/*
 * Captures what the protobuf log handler passes to the logger's sink and checks its level and
 * text. The fixture empties the shared list and sets the sink before each test, then resets the
 * sink. One test calls the handler directly; the other installs it and logs through protobuf's own
 * macro.
 */
#include "Utilities/Log.h"
#include "Utilities/ProtobufLogHandler.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ProtobufEntry
{
    int32_t level;
    std::string text;
};
std::vector<ProtobufEntry> gProtobufEntries;

void recordProtobufLine(int32_t level, const char*, int32_t, const std::string& text)
{
    gProtobufEntries.push_back({level, text});
}

class ProtobufLogHandler : public testing::Test
{
protected:
    void SetUp() override
    {
        gProtobufEntries.clear();
        utilities::setLogSink(&recordProtobufLine);
    }
    void TearDown() override { utilities::setLogSink(nullptr); }
};
} // namespace

TEST_F(ProtobufLogHandler, MapsTheLibraryLevels)
{
    const struct
    {
        int32_t library;
        // Values outside 0 to 3, here 4 and -1, arrive as errors.
        int32_t logger;
    } cases[] = {
        {0, eLogLevelInfo}, {1, eLogLevelWarning}, {2, eLogLevelError},
        {3, eLogLevelFatal}, {4, eLogLevelError},  {-1, eLogLevelError},
    };
    for (const auto& c : cases)
    {
        // Without this, the second row would find two entries and fail the size check.
        gProtobufEntries.clear();
        utilities::protobufLogHandler(c.library, "wire_format.cc", 12, "text");
        ASSERT_EQ(gProtobufEntries.size(), 1u) << c.library;
        EXPECT_EQ(gProtobufEntries[0].level, c.logger) << c.library;
        EXPECT_EQ(gProtobufEntries[0].text, "Protobuf error: wire_format.cc:12: text");
    }
}

TEST_F(ProtobufLogHandler, ReceivesTheLibraryDiagnosticsOnceInstalled)
{
    utilities::installProtobufLogHandler();
    GOOGLE_LOG(WARNING) << "something odd";
    ASSERT_EQ(gProtobufEntries.size(), 1u);
    EXPECT_EQ(gProtobufEntries[0].level, eLogLevelWarning);
    // rfind from position 0 matches only at the start; the file and line between prefix and
    // message come from the macro, so they stay unchecked.
    EXPECT_EQ(gProtobufEntries[0].text.rfind("Protobuf error: ", 0), 0u) << gProtobufEntries[0].text;
    EXPECT_NE(gProtobufEntries[0].text.find(": something odd"), std::string::npos) << gProtobufEntries[0].text;
}
