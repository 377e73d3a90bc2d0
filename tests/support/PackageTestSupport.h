#pragma once

#include "PackageWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packagetest
{
// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

packagebuilder::PackageRecord fileRecord(const std::string& name, const std::string& contents);
packagebuilder::PackageRecord directoryRecord(const std::string& name);

// The bytes of a package holding the records in the given order.
std::string packageBytes(const std::vector<packagebuilder::PackageRecord>& records);

bool writeFile(const std::string& path, const std::string& bytes);

void putU16(std::string& bytes, size_t at, uint32_t value);
void putU32(std::string& bytes, size_t at, uint32_t value);
} // namespace packagetest
