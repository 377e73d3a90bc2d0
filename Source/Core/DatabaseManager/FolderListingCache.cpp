/*
 * Finds a file by base name through a cached listing per folder. Each look-up reads the folder's
 * status and reuses the listing if the stamp is unchanged; otherwise it lists the folder again.
 */
#include "Core/DatabaseManager/FolderListingCache.h"

#include "Platform/FileHelper.h"
#include "Utilities/PathUtils.h"

#include <sys/stat.h>

#include <ctime>
#include <utility>

namespace core
{
namespace
{
int64_t nanoseconds(const timespec& time)
{
    return int64_t(time.tv_sec) * 1000000000 + int64_t(time.tv_nsec);
}
} // namespace

FolderListingCache::FolderListingCache(std::vector<std::string> extensions, int64_t settleNs)
    : mExtensions(std::move(extensions)), mSettleNs(settleNs)
{
}

std::string FolderListingCache::find(const std::string& folder, const std::string& baseName)
{
    struct stat status;
    if (folder.empty() || ::stat(folder.c_str(), &status) != 0)
    {
        // A folder that cannot be read loses its listing.
        mListings.erase(folder);
        return std::string();
    }
    Stamp stamp;
    stamp.device = uint64_t(status.st_dev);
    stamp.inode = uint64_t(status.st_ino);
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    stamp.changedNs = nanoseconds(status.st_ctim);

    auto found = mListings.find(folder);
    Listing fresh;
    const Listing* listing = nullptr;
    if (found != mListings.end() && found->second.stamp == stamp)
    {
        listing = &found->second;
    }
    else
    {
        // The clock is read before listing, so time spent listing cannot make a recent change look
        // settled.
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        fresh = list(folder, stamp);
        // With the default of two seconds, a folder modified half a second ago is not settled: its
        // listing answers this call from the local variable and is dropped.
        const bool settled = nanoseconds(now) - stamp.modifiedNs >= mSettleNs;
        if (settled)
            listing = &(mListings[folder] = std::move(fresh));
        else
        {
            mListings.erase(folder);
            listing = &fresh;
        }
    }
    const auto file = listing->byBaseName.find(baseName);
    return file != listing->byBaseName.end() ? file->second : std::string();
}

void FolderListingCache::clear()
{
    mListings.clear();
}

FolderListingCache::Listing FolderListingCache::list(const std::string& folder, const Stamp& stamp)
{
    ++mListingCount;
    Listing listing;
    listing.stamp = stamp;
    for (std::string& file : platform::FileHelper::listFilesWithExtensions(folder, mExtensions, true))
    {
        std::string base = utilities::fileBaseName(file);
        // emplace keeps the first entry: if "oak.jpg" is listed before "oak.png", "oak" gives
        // "oak.jpg".
        listing.byBaseName.emplace(std::move(base), std::move(file));
    }
    return listing;
}
} // namespace core
