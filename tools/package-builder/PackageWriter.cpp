/*
 * Packs a folder into a single file: a fixed start with room for an MD5 digest, a table of
 * records, then the contents of the files. buildPackage collects the records, has writePackage
 * write them to a temporary file and renames that over the target. The table is written before the
 * contents, so sizes are fixed when the folder is read and copying must keep to them. The digest
 * covers everything after the first 24 bytes and is filled in by seeking back once the body is
 * complete.
 */
#include "PackageWriter.h"

#include "Utilities/Log.h"
#include "Utilities/Md5.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace packagebuilder
{
namespace
{
// The total includes a 32-byte header, so even at exactly this size each offset and length still
// fits in 32 bits.
const uint64_t kMaxPackageSize = uint64_t(1) << 32; // positions are stored in 32 bits
const uint64_t kMaxNameLength = 0xffff;
// The digest follows the six letters and two bytes that open the file.
const std::streamoff kDigestOffset = 8;

// Writes bytes and feeds them to the digest of the package body.
class BodyWriter
{
public:
    // Keeps a reference to the stream, which must outlive the writer.
    explicit BodyWriter(std::ostream& out) : mOut(out) { utilities::md5Init(mContext); }

    // Does not test the stream: its error state persists, and writePackage checks it once at the
    // end. The count fits in 32 bits because writePackage limits the total first.
    void write(const void* bytes, size_t count)
    {
        mOut.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        utilities::md5Update(mContext, bytes, static_cast<uint32_t>(count));
    }

    void writeU8(uint32_t value)
    {
        const uint8_t b = static_cast<uint8_t>(value);
        write(&b, 1);
    }

    void writeU16(uint32_t value)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        write(b, 2);
    }

    // Keeps the low 32 bits, least significant byte first; the size check in writePackage makes
    // sure that nothing is cut off.
    void writeU32(uint64_t value)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        write(b, 4);
    }

    void finish(uint8_t digest[16]) { utilities::md5Final(digest, mContext); }

private:
    std::ostream& mOut;
    utilities::Md5Context mContext;
};

// An empty source path marks a record whose bytes are held in memory. The size check and the table
// both use this function, so they agree.
uint64_t contentSize(const PackageRecord& record)
{
    return record.mSourcePath.empty() ? record.mContents.size() : record.mSourceSize;
}

// Copies exactly the size recorded when the folder was read, since the table already holds it.
// Bytes added to the file since then are ignored; a file that shrank fails the package, because
// later offsets would be wrong.
bool copyFile(const PackageRecord& record, BodyWriter& body)
{
    std::ifstream in(record.mSourcePath, std::ios::in | std::ios::binary);
    if (!in.is_open())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "cannot open %s", record.mSourcePath.c_str());
        return false;
    }
    std::vector<char> chunk(64 * 1024);
    uint64_t remaining = record.mSourceSize;
    while (remaining > 0)
    {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(remaining, chunk.size()));
        in.read(chunk.data(), static_cast<std::streamsize>(wanted));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got != wanted)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s became shorter while it was packed",
                           record.mSourcePath.c_str());
            return false;
        }
        body.write(chunk.data(), got);
        remaining -= got;
    }
    return true;
}
} // namespace

bool collectFolder(const std::string& folder, std::vector<PackageRecord>& records)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s is not a folder", folder.c_str());
        return false;
    }
    // The caller's vector may hold records already; only those from here on are sorted, or removed
    // on failure.
    const size_t firstRecord = records.size();
    fs::recursive_directory_iterator it(folder, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        PackageRecord record;
        // For the folder "data", the file "data/a/b.txt" is stored as "a/b.txt", with forward
        // slashes on every platform.
        record.mName = it->path().lexically_relative(folder).generic_string();
        // The directory test follows links, so links to folders are excluded here and end in the
        // skipping branch. A link to a regular file is packed as that file.
        if (it->is_directory(error) && !it->is_symlink(error))
        {
            record.mType = 1;
        }
        else if (it->is_regular_file(error))
        {
            record.mType = 0;
            record.mSourcePath = it->path().string();
            record.mSourceSize = it->file_size(error);
            if (error)
                break;
        }
        else
        {
            // Sockets, devices and links to folders hold nothing a package can serve.
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "skipping %s: not a file or a folder",
                           it->path().c_str());
            // The increment sets error anew, so a type test that failed on a dangling link does
            // not end the walk.
            continue;
        }
        records.push_back(std::move(record));
    }
    if (error)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "cannot read %s: %s", folder.c_str(),
                       error.message().c_str());
        records.resize(firstRecord);
        return false;
    }
    // The file system lists entries in no fixed order; sorting gives the same package for the same
    // contents. A folder also comes before what it holds, as "a" sorts before "a/b".
    std::sort(records.begin() + static_cast<std::ptrdiff_t>(firstRecord), records.end(),
              [](const PackageRecord& a, const PackageRecord& b) { return a.mName < b.mName; });
    return true;
}

// The stream must be seekable and start at position 0, as the digest goes to an absolute offset.
// On false it may hold part of a package, which the caller must discard.
bool writePackage(std::ostream& out, const std::vector<PackageRecord>& records)
{
    uint64_t recordBytes = 0;
    uint64_t dataBytes = 0;
    for (const PackageRecord& record : records)
    {
        if (record.mName.size() > kMaxNameLength)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "entry name longer than %u bytes: %s",
                           static_cast<unsigned>(kMaxNameLength), record.mName.c_str());
            return false;
        }
        // One byte of type, two of name length and the name, then offset and size for a file. The
        // file "a/b.txt" takes 3 + 7 + 8 = 18 bytes, the folder "a" only 4.
        recordBytes += 3 + record.mName.size() + (record.mType == 0 ? 8 : 0);
        if (record.mType == 0)
            dataBytes += contentSize(record);
    }
    if (32 + recordBytes + dataBytes > kMaxPackageSize || records.size() > 0xffffffffu)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "the package would pass 4 GiB");
        return false;
    }

    // Written straight to the stream and not through the body writer, which keeps the digest's own
    // place out of the digest.
    const char fixed[24] = {'R', 'e', 'v', 'I', 'v', 'a', 3, 0}; // the digest is filled in last
    out.write(fixed, sizeof(fixed));

    BodyWriter body(out);
    body.writeU32(records.size());
    body.writeU32(recordBytes);
    // Offsets count from the start of the contents, not of the file: files of 10 and 5 bytes get 0
    // and 10.
    uint64_t offset = 0;
    for (const PackageRecord& record : records)
    {
        body.writeU8(record.mType);
        body.writeU16(static_cast<uint32_t>(record.mName.size()));
        body.write(record.mName.data(), record.mName.size());
        if (record.mType == 0)
        {
            body.writeU32(offset);
            body.writeU32(contentSize(record));
            offset += contentSize(record);
        }
    }
    // Must visit the records in the same order as the table loop, or the offsets would point at
    // other files.
    for (const PackageRecord& record : records)
    {
        if (record.mType != 0)
            continue;
        if (!record.mSourcePath.empty())
        {
            if (!copyFile(record, body))
                return false;
        }
        else
        {
            body.write(record.mContents.data(), record.mContents.size());
        }
    }

    uint8_t digest[16];
    body.finish(digest);
    out.seekp(kDigestOffset, std::ios::beg);
    out.write(reinterpret_cast<const char*>(digest), sizeof(digest));
    out.flush();
    if (!out)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "writing the package failed");
        return false;
    }
    return true;
}

bool buildPackage(const std::string& folder, const std::string& outputPath)
{
    std::vector<PackageRecord> records;
    if (!collectFolder(folder, records))
        return false;

    // Lies beside the target, so the rename stays within one file system and an existing package
    // is kept until the new one is complete.
    const std::string temporaryPath = outputPath + ".partial";
    bool written = false;
    {
        std::ofstream out(temporaryPath, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!out.is_open())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "cannot create %s", temporaryPath.c_str());
            return false;
        }
        written = writePackage(out, records);
        // Closing flushes the last buffered bytes, which can fail too, so the state is tested
        // again afterwards.
        out.close();
        written = written && !out.fail();
    }
    std::error_code error;
    if (written)
        fs::rename(temporaryPath, outputPath, error);
    // The error is set only by a failed rename, as writePackage has logged its own failures.
    if (!written || error)
    {
        if (error)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "cannot move the package to %s: %s",
                           outputPath.c_str(), error.message().c_str());
        fs::remove(temporaryPath, error);
        return false;
    }
    return true;
}
} // namespace packagebuilder
