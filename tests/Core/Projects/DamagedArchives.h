#pragma once

// Archives damaged on purpose: fields of a zip file's headers rewritten in
// place, and entries of zeros far larger than the archive that holds them.
#include <zip.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace projecttest
{
// Fields of a central directory header and of a local header, as offsets
// from the header's signature.
enum class ZipField
{
    eCompressedSize,
    eUncompressedSize,
    eLocalHeaderOffset,
};

inline uint32_t readLe32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return value;
}

inline uint16_t readLe16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

inline void writeLe32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Rewrites the field of the named entry in the archive's bytes: in its
// central directory header and, for the sizes, in its local header too, so
// that every reader sees the same value. False when the entry is not found.
inline bool patchZipField(std::string& bytes, const std::string& name, ZipField field, uint32_t value)
{
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        return false;
    size_t at = readLe32(bytes, end + 16);
    const uint16_t count = readLe16(bytes, end + 10);
    for (uint16_t i = 0; i < count && at + 46 <= bytes.size(); ++i)
    {
        const uint16_t nameLength = readLe16(bytes, at + 28);
        const size_t next = at + 46 + nameLength + readLe16(bytes, at + 30) + readLe16(bytes, at + 32);
        if (bytes.compare(at + 46, nameLength, name) == 0)
        {
            const size_t local = readLe32(bytes, at + 42);
            switch (field)
            {
            case ZipField::eCompressedSize:
                writeLe32(bytes, at + 20, value);
                writeLe32(bytes, local + 18, value);
                break;
            case ZipField::eUncompressedSize:
                writeLe32(bytes, at + 24, value);
                writeLe32(bytes, local + 22, value);
                break;
            case ZipField::eLocalHeaderOffset:
                writeLe32(bytes, at + 42, value);
                break;
            }
            return true;
        }
        at = next;
    }
    return false;
}

// A libzip source of `size` zero bytes made as they are read, so that a
// gigabyte entry costs no gigabyte to write.
class ZeroSource
{
public:
    explicit ZeroSource(uint64_t size) : mSize(size) { zip_error_init(&mError); }
    ~ZeroSource() { zip_error_fini(&mError); }

    zip_source_t* make(zip_t* zip) { return zip_source_function(zip, &ZeroSource::callback, this); }

private:
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        ZeroSource& source = *static_cast<ZeroSource*>(self);
        switch (command)
        {
        case ZIP_SOURCE_OPEN:
            source.mOffset = 0;
            return 0;
        case ZIP_SOURCE_READ:
        {
            const zip_uint64_t n = std::min<zip_uint64_t>(length, source.mSize - source.mOffset);
            std::memset(data, 0, n);
            source.mOffset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT:
        {
            zip_stat_t* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = source.mSize;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source.mError, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&source.mError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    uint64_t mSize;
    uint64_t mOffset = 0;
    zip_error_t mError;
};

// Replaces (or adds) each named entry of the existing archive by `size`
// zeros, deflated as tightly as zlib goes (about a thousandth of the size),
// in one session.
inline bool putZeroEntries(const std::string& archive, const std::vector<std::string>& names, uint64_t size)
{
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE, nullptr);
    if (!zip)
        return false;
    // Read when the archive is closed; a deque keeps each in its place.
    std::deque<ZeroSource> zeros;
    for (const std::string& name : names)
    {
        zeros.emplace_back(size);
        zip_source_t* source = zeros.back().make(zip);
        const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0)
        {
            if (source)
                zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(zip) != 0)
    {
        zip_discard(zip);
        return false;
    }
    return true;
}

inline bool putZeroEntry(const std::string& archive, const std::string& name, uint64_t size)
{
    return putZeroEntries(archive, {name}, size);
}

// The largest resident size (VmHWM) of this process, or of the one of that
// id, since the last restartResidentPeak, in bytes; 0 when it cannot be read.
inline uint64_t residentPeakBytes(const std::string& process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

// Sets the kernel's record of the largest resident size back to the present
// one, so that a peak reached before does not hide the growth measured next;
// without the right to, the record simply stays.
inline void restartResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's largest resident size so far, in bytes.
inline uint64_t peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}
} // namespace projecttest
