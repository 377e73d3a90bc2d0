#include "Core/DatabaseManager/FolderListingCache.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

using core::FolderListingCache;
using testsupport::TemporaryFolder;

namespace
{
const std::vector<std::string> kPictures = {"png", "webp", "jpg", "jpeg"};

// Gives the folder a modification time of its own, an hour or more back, so
// that each change the test makes is seen even when it falls within one tick
// of the file system's clock.
void stampFolder(const std::string& folder)
{
    static time_t next = time(nullptr) - 3600;
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = --next;
    times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

void addFile(const TemporaryFolder& folder, const std::string& name)
{
    testsupport::writeText(folder / name, "picture");
    stampFolder(folder.path());
}
} // namespace

// Kept listings answer until the folder changes: added, removed and renamed
// pictures, another folder, a folder that goes away and comes back.
TEST(FolderListingCache, ListsAFolderAgainOnlyWhenItChanges)
{
    TemporaryFolder pictures;
    addFile(pictures, "brick.old.png");
    addFile(pictures, "notes.txt");
    FolderListingCache cache(kPictures, 0);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(cache.find(pictures.path(), "missing_" + std::to_string(i)), "");
    EXPECT_EQ(cache.find(pictures.path(), "brick"), "brick.old.png");
    EXPECT_EQ(cache.find(pictures.path(), "notes"), "");
    EXPECT_EQ(cache.listingCount(), 1u) << "one listing for every look-up of an unchanged folder";

    // A picture that appears after a miss is found.
    addFile(pictures, "tile.jpg");
    EXPECT_EQ(cache.find(pictures.path(), "tile"), "tile.jpg");
    EXPECT_EQ(cache.listingCount(), 2u);
    ASSERT_EQ(std::remove((pictures / "brick.old.png").c_str()), 0);
    stampFolder(pictures.path());
    EXPECT_EQ(cache.find(pictures.path(), "brick"), "");
    ASSERT_EQ(std::rename((pictures / "tile.jpg").c_str(), (pictures / "slate.jpg").c_str()), 0);
    stampFolder(pictures.path());
    EXPECT_EQ(cache.find(pictures.path(), "tile"), "");
    EXPECT_EQ(cache.find(pictures.path(), "slate"), "slate.jpg");

    // Another folder has a listing of its own; the first one's is still good.
    TemporaryFolder other;
    addFile(other, "tile.webp");
    EXPECT_EQ(cache.find(other.path(), "tile"), "tile.webp");
    const uint64_t listings = cache.listingCount();
    EXPECT_EQ(cache.find(pictures.path(), "slate"), "slate.jpg");
    EXPECT_EQ(cache.listingCount(), listings);

    // Gone, then made again under the same path: a new folder.
    const std::string path = other.path();
    ASSERT_EQ(std::remove((other / "tile.webp").c_str()), 0);
    ASSERT_EQ(rmdir(path.c_str()), 0);
    EXPECT_EQ(cache.find(path, "tile"), "");
    testsupport::writeText(path + "/tile.png", "picture");
    EXPECT_EQ(cache.find(path, "tile"), "tile.png");

    EXPECT_EQ(cache.find("", "tile"), "");
    cache.clear();
    EXPECT_EQ(cache.find(pictures.path(), "slate"), "slate.jpg");
    EXPECT_EQ(cache.listingCount(), listings + 2);
}

// A folder that changed less than the settling time ago is listed at every
// look-up: a second change within the same clock tick would not show in its
// times.
TEST(FolderListingCache, FreshFolderIsListedEachTime)
{
    TemporaryFolder pictures;
    testsupport::writeText(pictures / "brick.png", "picture");
    FolderListingCache cache(kPictures, int64_t(3600) * 1000000000);
    EXPECT_EQ(cache.find(pictures.path(), "tile"), "");
    testsupport::writeText(pictures / "tile.png", "picture");
    EXPECT_EQ(cache.find(pictures.path(), "tile"), "tile.png");
    EXPECT_EQ(cache.find(pictures.path(), "brick"), "brick.png");
    EXPECT_EQ(cache.listingCount(), 3u);
}
