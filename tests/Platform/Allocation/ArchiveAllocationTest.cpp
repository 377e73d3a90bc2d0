// This program replaces the global allocation functions to refuse large
// requests, which is why it is a test program of its own.
#include "Platform/FileHelper.h"

#include "PlatformTestSupport.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include "CountedAllocation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using platform::FileHelper;

constexpr size_t kEntryBytes = size_t(4) << 20;

// Refuses every request of the entry's size or more while it lives.
class RefusedLargeAllocations
{
public:
    RefusedLargeAllocations() { testsupport::refusedFrom.store(kEntryBytes); }
    ~RefusedLargeAllocations() { testsupport::refusedFrom.store(SIZE_MAX); }
    RefusedLargeAllocations(const RefusedLargeAllocations&) = delete;
    RefusedLargeAllocations& operator=(const RefusedLargeAllocations&) = delete;
};
} // namespace

// An entry reserves the size it announces before any byte arrives: when the
// memory is refused, the read refuses the entry with its ERROR, whatever the
// reader's logging, rather than let std::bad_alloc out of the load; a whole
// archive's read leaves the entry out as unread. With the memory there, the
// same entry reads.
TEST(ArchiveAllocation, AnEntryWhoseMemoryIsRefusedIsRefused)
{
    testsupport::TemporaryFolder folder;
    testsupport::LogCapture log;
    const std::string archive = folder.path() + "/large.cblk";
    const std::string bytes(kEntryBytes, 'x');
    ASSERT_TRUE(FileHelper::addStringToArchive(archive, "scene.bin", bytes, true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(archive, "small.txt", "small", true, true));
    const std::string refusal =
        "Entry 'scene.bin' inside archive '" + archive +
        "' announces more bytes than the memory left can hold: refused";
    const auto errors = [] {
        std::vector<std::string> texts;
        for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
            if (line.level == eLogLevelError)
                texts.push_back(line.text);
        testsupport::LogCapture::lines().clear();
        return texts;
    };

    {
        RefusedLargeAllocations refused;
        for (const bool logErrors : {false, true})
        {
            SCOPED_TRACE(logErrors);
            std::string contents;
            bool read = true;
            EXPECT_NO_THROW(read = FileHelper::readFileFromArchive(archive, "scene.bin", contents, logErrors));
            EXPECT_FALSE(read);
            EXPECT_TRUE(contents.empty());
            EXPECT_EQ(errors(), std::vector<std::string>{refusal});
        }
        std::vector<FileHelper::ArchiveEntry> entries;
        size_t unread = 0;
        bool read = false;
        EXPECT_NO_THROW(read = FileHelper::readArchiveEntries(archive, {}, FileHelper::ArchiveReadLimits(), entries,
                                                              &unread));
        EXPECT_TRUE(read);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "small.txt");
        EXPECT_EQ(entries[0].bytes, "small");
        EXPECT_EQ(unread, 1u);
        EXPECT_EQ(errors(), std::vector<std::string>{refusal});
    }

    std::string contents;
    EXPECT_TRUE(FileHelper::readFileFromArchive(archive, "scene.bin", contents, true));
    EXPECT_EQ(contents.size(), kEntryBytes);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}
