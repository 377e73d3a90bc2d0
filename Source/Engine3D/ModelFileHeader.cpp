#include "Engine3D/ModelFileHeader.h"

#include "Utilities/Log.h"

#include <istream>

namespace engine3D
{
namespace
{
uint32_t littleEndian32(const unsigned char* bytes)
{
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
    if (start < 0 || end < start || !in || !in.read(reinterpret_cast<char*>(bytes), kSize))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Model file \"%s\" has no complete header", path.c_str());
        return false;
    }
    unpackedSize = littleEndian32(bytes);
    packedSize = littleEndian32(bytes + 4);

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
} // namespace engine3D
