/*
 * Supplies package tests with a temporary folder of their own, records for files and directories,
 * the bytes packagebuilder writes for them, and little-endian patches for placing chosen values in
 * such bytes.
 */
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace packagetest
{
TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the X's in place, so the pattern then holds the real path; on failure mPath
    // stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "hd-package-XXXXXX").string();
    if (mkdtemp(&pattern[0]))
        mPath = pattern;
    EXPECT_FALSE(mPath.empty()) << "cannot create a temporary folder";
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    if (!mPath.empty())
        std::filesystem::remove_all(mPath, error);
}

packagebuilder::PackageRecord fileRecord(const std::string& name, const std::string& contents)
{
    packagebuilder::PackageRecord record;
    record.mType = 0;
    record.mName = name;
    record.mContents = contents;
    return record;
}

packagebuilder::PackageRecord directoryRecord(const std::string& name)
{
    packagebuilder::PackageRecord record;
    record.mType = 1;
    record.mName = name;
    return record;
}

std::string packageBytes(const std::vector<packagebuilder::PackageRecord>& records)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    EXPECT_TRUE(packagebuilder::writePackage(out, records));
    return out.str();
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so a late write error shows in the state tested
    // next.
    out.close();
    return !out.fail();
}

void putU16(std::string& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// 0x01020304 becomes 04 03 02 01. The string must already reach at + 4, as indexing does not grow
// it.
void putU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}
} // namespace packagetest
