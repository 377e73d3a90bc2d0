#pragma once

#include <string>
#include <vector>

namespace platform
{
class FileHelper
{
public:
    // Zip archive routines. Each call opens the archive, does its work and
    // closes it, so a change is on disk when the call returns. Entry names use
    // "/" and are refused (ERROR) when they are absolute or contain a ".."
    // component, as they would land outside the folder they are extracted to.
    static bool fileExistInArchive(const std::string& archive, const std::string& name);
    // Appends the name of every entry; unsafe names are left out and logged.
    static bool listFilesInArchive(const std::string& archive, std::vector<std::string>& names);
    // Appends the entry's bytes to contents, only when the whole entry was read.
    static bool readFileFromArchive(const std::string& archive, const std::string& name,
                                    std::string& contents, bool logErrors);
    static bool removeFileFromArchive(const std::string& archive, const std::string& name);
    // Fails when the new name is already taken.
    static bool renameFileInArchive(const std::string& archive, const std::string& name,
                                    const std::string& newName);
    // Adds the entry or replaces the entry of that name, deflated at level 3 or
    // stored; creates the archive when missing. The archive is rewritten
    // through a temporary file that replaces it only once complete.
    static bool addToArchive(const std::string& archive, const std::string& name, const void* data,
                             size_t size, bool compress, bool logErrors);
    static bool addStringToArchive(const std::string& archive, const std::string& name,
                                   const std::string& contents, bool compress, bool logErrors);
    static bool addBytesToArchive(const std::string& archive, const std::string& name,
                                  const std::vector<char>& contents, bool compress,
                                  bool logErrors);
};
} // namespace platform
