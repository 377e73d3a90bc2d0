#pragma once

#include "Platform/PackageManager.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace platform
{
// Reader of one file entry of a mounted package, addressed by its package path
// (/resources.obb/qml/MainLoader.qml). Each open reader holds its own stream on
// the package file and reads the contents on demand with a seek and a read.
// Opening an open reader closes it first, so one object can read several entries
// one after the other.
class PackageFile
{
public:
    PackageFile() = default;
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Opens the file entry named by path. On failure the package manager's last
    // error is 1 (no mounted package) or 7 (no such file entry, or the package
    // file cannot be opened).
    bool open(const std::string& path, bool binary = true);
    void close();
    bool isOpen() const;

    // Reads up to maxLength bytes from the position; returns the count read (0 when closed).
    int64_t read(char* buffer, int64_t maxLength);
    // The whole entry, whatever the position; true when every byte arrived.
    bool readAll(std::string& contents);
    bool readAll(std::vector<char>& contents);

    // Positions from 0 up to and including the size are accepted.
    bool seek(int64_t position);
    int64_t pos() const;
    int64_t size() const;
    bool atEnd() const;

private:
    int64_t mPosition = 0;
    PackageEntry mEntry;
    std::ifstream mStream;
};
} // namespace platform
