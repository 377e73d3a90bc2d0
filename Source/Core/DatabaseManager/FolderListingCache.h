#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace core
{
// The files of folders by base name, listed once per folder and listed again
// only when the folder has changed. Every catalogue look-up that misses asks
// for a picture of the imported-textures folder; listing the folder each time
// costs far more than the look-up itself.
//
// A change is seen from the folder's own times and identity, read on every
// look-up: adding, removing or renaming a file changes its modification
// time. A listing taken less than kSettleNs after that time is
// used once and not kept: a file added within the same tick of the file
// system's clock (whole seconds, or two, on some) would leave the folder's
// times as they were.
class FolderListingCache
{
public:
    static constexpr int64_t kSettleNs = 2000000000;

    // Files count when their names end with one of the extensions, in any
    // case (as the imported pictures are listed). A listing
    // is kept once the folder has not changed for settleNs.
    explicit FolderListingCache(std::vector<std::string> extensions, int64_t settleNs = kSettleNs);

    // The name of the folder's first file, in listing order, whose base name
    // (up to its first dot) is baseName; empty when there is none or the
    // folder cannot be read.
    std::string find(const std::string& folder, const std::string& baseName);
    // Drops every listing.
    void clear();
    // How often a folder was listed, for the tests.
    uint64_t listingCount() const { return mListingCount; }

private:
    // What identifies a state of a folder: a new file, a removed or renamed
    // one, or another folder at the same path changes it.
    struct Stamp
    {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const Stamp& o) const
        {
            return device == o.device && inode == o.inode && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
        }
    };
    struct Listing
    {
        Stamp stamp;
        std::unordered_map<std::string, std::string> byBaseName;
    };

    Listing list(const std::string& folder, const Stamp& stamp);

    std::vector<std::string> mExtensions;
    int64_t mSettleNs;
    std::map<std::string, Listing> mListings;
    uint64_t mListingCount = 0;
};
} // namespace core
