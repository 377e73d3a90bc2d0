/*
 * Keeps a process-wide list of live holds, which constructors and destructors maintain, so that a
 * lookup by path finds the entries standing in for an archive.
 */
#include "Platform/HeldArchive.h"

#include <algorithm>
#include <utility>

namespace platform
{
namespace
{
// The live holds, the newest last.
std::vector<HeldArchive*>& holds()
{
    static std::vector<HeldArchive*> list;
    return list;
}
} // namespace

// The path is stored but the entries are only referenced, so the caller's vector must outlive the
// hold.
HeldArchive::HeldArchive(std::string archive, const std::vector<FileHelper::ArchiveEntry>& entries)
    : mArchive(std::move(archive)), mEntries(entries)
{
    holds().push_back(this);
}

HeldArchive::~HeldArchive()
{
    std::vector<HeldArchive*>& list = holds();
    // Removed by address, so holds may end in any order.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const HeldArchive* HeldArchive::serving(const std::string& archive)
{
    const std::vector<HeldArchive*>& list = holds();
    for (auto hold = list.rbegin(); hold != list.rend(); ++hold)
        if (!(*hold)->mOvertaken && (*hold)->mArchive == archive)
            return *hold;
    return nullptr;
}

const FileHelper::ArchiveEntry* HeldArchive::entry(const std::string& name) const
{
    const auto found = std::find_if(mEntries.begin(), mEntries.end(),
                                    [&name](const FileHelper::ArchiveEntry& entry) { return entry.name == name; });
    return found == mEntries.end() ? nullptr : &*found;
}

void HeldArchive::noteWritten(const std::string& path)
{
    // Marks every hold on the path; otherwise serving would fall back to an older, equally
    // outdated one.
    for (HeldArchive* hold : holds())
        if (hold->mArchive == path)
            hold->mOvertaken = true;
}
} // namespace platform
