/*
 * Turns a packed file on disk into a byte vector in two stages. The header is read and its two
 * sizes are tested against the bytes left in the stream and a fixed cap; then the packed bytes are
 * loaded and decoded in one call. The order matters, because each size is used for an allocation
 * only after its tests have passed. Failures return false at the step that finds them, and the
 * caller's vector is written only at the end.
 */
#include "Engine3D/ModelFileHeader.h"

#include "Compression/Lzham/Lzham.h"
#include "Platform/CbxIFStream.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <istream>
#include <memory>

namespace engine3D
{
namespace
{
uint32_t littleEndian32(const unsigned char* bytes)
{
    // Each byte is widened before its shift, so a top byte of 128 or more cannot reach a sign bit.
    // Bytes 0, 1, 0, 0 give 256 whatever the machine's byte order.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
} // namespace

bool ModelFileHeader::read(std::istream& in, const std::string& path)
{
    const std::streampos start = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(start);
    unsigned char bytes[kSize];
    // A failed tellg gives -1, and a failed seek leaves the stream in a state that !in catches, so
    // the size arithmetic below works on real positions.
    if (start < 0 || end < start || !in || !in.read(reinterpret_cast<char*>(bytes), kSize))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Model file \"%s\" has no complete header", path.c_str());
        return false;
    }
    unpackedSize = littleEndian32(bytes);
    packedSize = littleEndian32(bytes + 4);

    // Counted from the starting position without the header: 100 bytes leave 92, so a packed size
    // of 92 passes and 93 is refused. Extra bytes after the packed stream are accepted.
    const long long available = static_cast<long long>(end - start) - kSize;
    if (packedSize > available)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Model file \"%s\" announces %u packed bytes but holds %lld", path.c_str(), packedSize,
                       available);
        return false;
    }
    if (unpackedSize > kMaxUnpackedSize)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Model file \"%s\" announces %u unpacked bytes, more than the limit of %u", path.c_str(),
                       unpackedSize, kMaxUnpackedSize);
        return false;
    }
    return true;
}

bool ModelFileHeader::unpackFile(const std::string& path, std::vector<unsigned char>& output)
{
    CbxIFStream in(path, std::ios::in | std::ios::binary);
    if (!in.isOpen())
        return false;
    ModelFileHeader header;
    if (!header.read(in, path))
        return false;
    // Within the cap, a damaged header may still announce far more than its
    // stream can hold: the buffer would be allocated, and the decoder run,
    // before the stream fails.
    const lzham_z_ulong bound = lzham_z_uncompress_bound(header.packedSize);
    if (header.unpackedSize > bound)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "File \"%s\" announces %u unpacked bytes, more than its %u packed bytes can hold (%lu)",
                       path.c_str(), header.unpackedSize, header.packedSize, bound);
        return false;
    }
    // One spare byte keeps the buffers' addresses valid for empty sizes.
    std::vector<unsigned char> packed(size_t(header.packedSize) + 1);
    if (!in.read(reinterpret_cast<char*>(packed.data()), std::streamsize(header.packedSize)))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "File \"%s\" ends inside its packed stream", path.c_str());
        return false;
    }
    // Left uninitialised: the stream fills what it reports, and the announced
    // size may be far above what a damaged stream holds.
    std::unique_ptr<unsigned char[]> unpacked(new unsigned char[size_t(header.unpackedSize) + 1]);
    // Passed in as the buffer's capacity, without the spare byte, and returned as the number of
    // bytes decoded.
    lzham_z_ulong length = header.unpackedSize;
    const int status = lzham_z_uncompress(unpacked.get(), &length, packed.data(), header.packedSize);
    if (status != LZHAM_Z_OK)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "lzham uncompress failed! on file \"%s\" with error %d",
                       path.c_str(), status);
        return false;
    }
    // A stream may decode to fewer bytes than announced; output then gets the shorter length,
    // without uninitialised bytes.
    output.assign(unpacked.get(), unpacked.get() + std::min<lzham_z_ulong>(length, header.unpackedSize));
    return true;
}
} // namespace engine3D
