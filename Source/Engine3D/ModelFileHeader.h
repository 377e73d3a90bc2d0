#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine3D
{
// The header of a mesh file (".mod"): the size of the serialised model message
// once unpacked, then the size of the packed stream that follows the header,
// both unsigned 32-bit little-endian.
struct ModelFileHeader
{
    static constexpr uint32_t kSize = 8;
    // Largest unpacked model accepted. Catalogue models unpack to a few
    // megabytes; the cap keeps a damaged header from asking for gigabytes.
    static constexpr uint32_t kMaxUnpackedSize = 256u * 1024u * 1024u;

    uint32_t unpackedSize = 0;
    uint32_t packedSize = 0;

    // Reads the header at the stream's position (the start of the file) and
    // checks it before the caller allocates or unpacks anything: the packed
    // stream must lie within the file and the unpacked size within the cap.
    // On success the stream stands at the first byte of the packed stream; on
    // failure the reason is logged at ERROR with `path`.
    bool read(std::istream& in, const std::string& path);

    // Reads the header and the packed stream of the file at path (packed
    // textures share the layout) and unpacks the stream into output. False
    // when the file cannot be opened (without a message) and, with an ERROR
    // line, when the header, the read or the unpacking fails, or when the
    // unpacked size is more than the packed stream can decode to (checked
    // before anything is allocated from it).
    static bool unpackFile(const std::string& path, std::vector<unsigned char>& output);
};
} // namespace engine3D
