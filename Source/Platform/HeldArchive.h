#pragma once

#include "Platform/FileHelper.h"

#include <string>
#include <vector>

namespace platform
{
// An archive read whole into memory and served from there. While an instance
// lives, FileHelper's routines that read single entries of the archive at
// this path (readFileFromArchive, fileExistInArchive, archiveEntrySize,
// listFilesInArchive) answer from the entries instead of opening the file:
// the entries may be ahead of the file, holding changes still to be written.
// A FileHelper routine that writes or replaces the file ends the serving and
// marks the hold overtaken, as the entries then no longer stand for the file.
// Holds are made and read on one thread; they nest by path, the newest first.
class HeldArchive
{
public:
    HeldArchive(std::string archive, const std::vector<FileHelper::ArchiveEntry>& entries);
    ~HeldArchive();
    HeldArchive(const HeldArchive&) = delete;
    HeldArchive& operator=(const HeldArchive&) = delete;

    // True once the file was written while held.
    bool overtaken() const { return mOvertaken; }

    // The hold serving the archive, or none.
    static const HeldArchive* serving(const std::string& archive);
    // The entry of that name, or none.
    const FileHelper::ArchiveEntry* entry(const std::string& name) const;
    const std::vector<FileHelper::ArchiveEntry>& entries() const { return mEntries; }
    // Called by the routines that write the file at that path.
    static void noteWritten(const std::string& path);

private:
    std::string mArchive;
    const std::vector<FileHelper::ArchiveEntry>& mEntries;
    bool mOvertaken = false;
};
} // namespace platform
