#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
// One entry of a package index.
struct PackageEntry
{
    uint8_t mType = 0;    // 0 file, 1 directory, other values are kept but never served
    int64_t mOffset = 0;  // absolute position of the contents in the package file; 0 for a directory
    int64_t mSize = -1;   // bytes of the contents; -1 for a directory

    int64_t offset() const { return mOffset; }
};

// One opened package file: its header fields and its index, by name in byte order.
struct PackageHeader
{
    uint8_t mVersion = 0;
    uint8_t mReserved = 0; // stored with the package, never interpreted
    uint32_t mBase = 0;
    std::map<std::string, PackageEntry> mIndex;
    std::string mPath; // the package file as it was opened
};

// What a package path names: 0 nothing, 1 a file, 2 a directory.
class PackageEntryInfo
{
public:
    explicit PackageEntryInfo(int kind = 0) : mKind(kind) {}

    int kind() const { return mKind; }
    bool exists() const { return mKind != 0; }

private:
    int mKind;
};

// One item of a directory listing; the name is the full package path.
class PackageDirectoryEntry
{
public:
    PackageDirectoryEntry(int kind, std::string name) : mKind(kind), mName(std::move(name)) {}

    int kind() const { return mKind; }
    bool isFile() const { return mKind == 1; }
    bool isDirectory() const { return mKind == 2; }
    std::string name() const { return mName; }

private:
    int mKind; // 1 file, 2 directory, 0 any other entry type
    std::string mName;
};

// Registry of the mounted resource packages. A package file is mounted under
// "/" + its file name (/resources.obb) and its entries are then addressed as
// /resources.obb/qml/MainLoader.qml. Only the indexes are held in memory; the
// contents are read on demand through PackageFile.
//
// Failures are false or empty results; lastError() then holds one of the codes
// below and errorString() its text. The manager logs nothing. It takes no lock:
// packages are mounted once on the main thread before any path is read.
class PackageManager
{
public:
    enum EPackageError : int
    {
        ePackageErrorSuccess = 0,
        ePackageErrorPackageNotFound = 1,
        ePackageErrorCannotOpen = 2,
        ePackageErrorUnknownFormat = 3,
        ePackageErrorUnsupportedVersion = 4,
        ePackageErrorCorrupted = 5,
        ePackageErrorBadHeader = 6,
        ePackageErrorFileNotFound = 7,
    };

    // The one process-wide manager becomes the instance when constructed.
    PackageManager();
    ~PackageManager();
    PackageManager(const PackageManager&) = delete;
    PackageManager& operator=(const PackageManager&) = delete;

    // The process-wide manager, or null when none exists.
    static PackageManager* instance();

    // Mounts the package file at path (or, when it cannot be read, its numbered
    // parts name-00.ext, name-01.ext, ...) and returns the mount name; an empty
    // string on failure or when the name is already mounted. verify asks for the
    // digest check.
    std::string mount(const std::string& path, bool verify);

    // Reads one package file's header and index and adds it under mountName.
    bool openPackage(const std::string& mountName, const std::string& path, bool verify);

    // Text of an error code 0 to 7; empty for any other value.
    static std::string errorString(int code);
    int lastError() const { return mLastError; }
    void setLastError(int code) { mLastError = code; }

    // True when path names a mounted package; header and entry then receive the
    // package file and entry holding the name, or null when none holds it.
    bool findEntry(const std::string& path, const PackageHeader** header, const PackageEntry** entry) const;

    PackageEntryInfo entryType(const std::string& path) const;
    bool exists(const std::string& path) const;
    int64_t entrySize(const std::string& path) const;

    // The direct children of a directory (every entry of the mount for the mount root).
    std::vector<PackageDirectoryEntry> listDirectory(const std::string& path) const;

    std::vector<std::string> mountPoints() const;
    bool isMounted(const std::string& name) const;

    // The mount-name part of a package path: everything before the first "/"
    // that follows the first character.
    static std::string mountRoot(const std::string& path);

private:
    // Mount name -> package files under it, in the order they were mounted.
    std::map<std::string, std::vector<std::unique_ptr<PackageHeader>>> mPackages;
    int mLastError = ePackageErrorSuccess;
};

// True when the package path names a file or a directory of a mounted package.
bool existsInPackages(const std::string& path);

// Full package paths of the entries listDirectory returns for path.
std::vector<std::string> listPackageDirectory(const std::string& path);
} // namespace platform
