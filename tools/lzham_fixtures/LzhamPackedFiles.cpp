/*
 * Builds fixture files in memory and puts them on disk. Texture data first becomes a container in
 * buildPvrV3, whose bytes then go to packFile as the payload, while a serialised model goes to
 * packFile directly. The two write functions take finished bytes, know nothing of their format and
 * report failure by returning false.
 */
#include "LzhamPackedFiles.h"

#include "LzhamRawStreamWriter.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace lzhamfixtures
{
namespace
{
// Shifts the value instead of copying its memory, so the bytes do not depend on the host:
// 0x03525650 comes out as 50 56 52 03.
void appendLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
} // namespace

std::vector<uint8_t> packFile(const uint8_t* payload, size_t size)
{
    const std::vector<uint8_t> stream = writeRawStream(payload, size);
    std::vector<uint8_t> out;
    out.reserve(8 + stream.size());
    appendLE32(out, static_cast<uint32_t>(size));
    appendLE32(out, static_cast<uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

size_t dxtLevelSize(DxtFormat format, uint32_t width, uint32_t height)
{
    // Rounds up to whole blocks: a 5 x 3 level takes 2 x 1 blocks, 16 bytes in Dxt1, and a 1 x 1
    // level still takes one block.
    const size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == DxtFormat::Dxt1 ? 8 : 16);
}

std::vector<uint8_t> buildPvrV3(DxtFormat format, uint32_t width, uint32_t height,
                                uint32_t mipCount, const std::vector<uint8_t>& pixelData,
                                const std::vector<uint8_t>& metadata)
{
    std::vector<uint8_t> out;
    // The header is the thirteen 4-byte fields appended below.
    out.reserve(52 + metadata.size() + pixelData.size());
    appendLE32(out, 0x03525650); // "PVR" 3
    appendLE32(out, 0);          // flags
    appendLE32(out, static_cast<uint32_t>(format));
    appendLE32(out, 0);          // pixel format, high word
    appendLE32(out, 0);          // colour space
    appendLE32(out, 0);          // channel type
    appendLE32(out, height);
    appendLE32(out, width);
    appendLE32(out, 1);          // depth
    appendLE32(out, 1);          // surfaces
    appendLE32(out, 1);          // faces
    appendLE32(out, mipCount);
    appendLE32(out, static_cast<uint32_t>(metadata.size()));
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), pixelData.begin(), pixelData.end());
    return out;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The process id keeps two processes that write the same path from sharing a temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The data must be on the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    // Closed in a statement of its own, so the handle is released even when writing or flushing
    // failed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool writeFileInNewFolders(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return !error && writeFileAtomically(path, bytes);
}
} // namespace lzhamfixtures
