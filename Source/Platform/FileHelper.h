#pragma once

#include <string>
#include <vector>

namespace platform
{
// Host file-system routines on UTF-8 paths with "/" separators, through Qt's
// file classes (so package paths are served wherever Qt is asked). Failures are
// results and ERROR log lines; nothing throws.
class FileHelper
{
public:
    // Listing flags.
    enum
    {
        eListDirectories = 1,
        eListFiles = 2,
        eListAll = 3,
    };

    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    // The size in bytes; INT_MAX for a file too large for an int.
    static int fileSize(const std::string& path);
    static std::string absolutePath(const std::string& path);
    // The fully decoded path part of the path's local-file URL.
    static std::string localFileUrlPath(const std::string& path);
    // Creates the directory and its missing parents; true only when it exists afterwards.
    static bool mkPath(const std::string& path);

    // The whole contents into output; false (output unchanged) when the file
    // cannot be opened or read.
    static bool readFile(const std::string& path, std::string& output);
    // Writes the file whole or not at all: the bytes go to a temporary file in
    // the same folder, which replaces the target only once it is complete, so a
    // failed write leaves the previous file as it was. The folder is created
    // when missing. False when any write, flush or close fails.
    static bool writeBytes(const std::string& path, const std::string& bytes);
    static bool writeFile(const std::string& path, const std::string& text);
    // Appends to the file (created when missing; its folder is not); false when
    // it cannot be opened or the write fails.
    static bool appendToFile(const std::string& path, const std::string& text);

    // Never overwrites: fails when the target exists. The target's folder is created.
    static bool copyFile(const std::string& source, const std::string& target);
    // Renames a file, creating the target's folder; fails when the target exists.
    static bool moveFile(const std::string& source, const std::string& target);
    // Renames a file or a directory.
    static bool rename(const std::string& source, const std::string& target);
    // Renames the file or tree to a free name first and removes it from there,
    // so that nothing half-deleted remains under the original name. True when
    // nothing existed.
    static bool deleteFile(const std::string& path);
    static bool deleteDirectory(const std::string& path);
    // Copies a tree breadth first without overwriting existing files; goes on
    // after a failure and reports it in the result.
    static bool copyDirectory(const std::string& source, const std::string& target);

    // Entry names of the kinds the flags ask for, without hidden entries, in
    // the file system's order.
    static std::vector<std::string> listDirectory(const std::string& directory, int flags);
    // Paths relative to the directory, children before their directory.
    static std::vector<std::string> listDirectoryRecursively(const std::string& directory,
                                                             int flags);
    // The entry names that end with one of the extensions ("png" or ".png"),
    // once per matching extension.
    static std::vector<std::string> listFilesWithExtensions(
        const std::string& directory, const std::vector<std::string>& extensions);
};
} // namespace platform
