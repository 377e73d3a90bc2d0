#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// Writer of resource packages ("resources.obb"), used by the package-builder
// program and by tests that need packages of a particular shape.
//
// Layout: "RevIva", version 3, a reserved byte, the MD5 of every byte from
// offset 24 on, the entry count and the size of the records (u32 each, little
// endian), the records back to back, then the contents of the files.
namespace packagebuilder
{
struct PackageRecord
{
    uint8_t mType = 0;       // 0 file, 1 directory; other values only for tests of the reader
    std::string mName;       // relative to the package root, "/" between parts
    std::string mSourcePath; // for a file: where its bytes come from; empty to store mContents
    std::string mContents;
    uint64_t mSourceSize = 0; // bytes expected from mSourcePath
};

// A directory record for every folder below folder (not for folder itself) and a
// file record for every file, sorted by name bytes. False, with a log line, when
// the folder cannot be read.
bool collectFolder(const std::string& folder, std::vector<PackageRecord>& records);

// Writes a package holding the records in the order given, the digest last.
// The stream must be seekable. False, with a log line, when a name is too long,
// the package would pass 4 GiB, a source file cannot be read whole, or writing fails.
bool writePackage(std::ostream& out, const std::vector<PackageRecord>& records);

// Packs folder into outputPath. The package is written beside the output under
// a temporary name and renamed into place, so the output is whole or untouched.
bool buildPackage(const std::string& folder, const std::string& outputPath);
} // namespace packagebuilder
