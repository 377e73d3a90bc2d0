// The render driver's reader of packed textures: a PVR container (version 3)
// of block-compressed levels, bare (".dxtc") or wrapped in an LZHAM envelope
// (".dxtc.lzham") whose header is that of a mesh file.
#include "Engine3D/RenderDriver.h"

#include "Engine3D/ModelFileHeader.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureFileInfo.h"
#include "Platform/CbxIFStream.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

#include <cstring>
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace engine3D
{
namespace
{
constexpr uint32_t kPvrVersion = 0x03525650;
constexpr size_t kPvrHeaderSize = 52;

uint32_t le32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::string resolved(const std::string& path)
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? locator->resolvePath(path) : path;
}

bool readBareContainer(const std::string& path, std::vector<unsigned char>& container)
{
    CbxIFStream in(path, std::ios::in | std::ios::binary);
    if (!in.isOpen())
        return false;
    container.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Texture pixel format and alpha flag of a PVR pixel format; format 0 for one
// without a texture format here.
void mapPixelFormat(uint32_t low, uint32_t high, TextureFileInfo& info)
{
    struct Mapping
    {
        uint32_t pvr;
        int32_t format;
        bool alpha;
    };
    static const Mapping kMappings[] = {{0, 6, false},  {1, 7, true},   {2, 8, false},
                                        {3, 9, true},   {6, 12, false}, {7, Texture::kFormatDXT1, false},
                                        {11, Texture::kFormatDXT5, true}};
    info.pixelFormat = 0;
    info.hasAlpha = false;
    if (high != 0)
        return;
    for (const Mapping& m : kMappings)
    {
        if (m.pvr == low)
        {
            info.pixelFormat = m.format;
            info.hasAlpha = m.alpha;
        }
    }
}

// The header values and a copy of the pixel data, when the container holds
// uploadable data covering every level it announces.
bool readContainer(const std::vector<unsigned char>& bytes, TextureFileInfo& info)
{
    if (bytes.size() < kPvrHeaderSize || le32(bytes.data()) != kPvrVersion)
        return false;
    const unsigned char* h = bytes.data();
    TextureFileInfo read;
    mapPixelFormat(le32(h + 8), le32(h + 12), read);
    read.height = le32(h + 24);
    read.width = le32(h + 28);
    read.levelCount = le32(h + 44);
    const uint64_t dataStart = uint64_t(kPvrHeaderSize) + le32(h + 48);
    // Only DXT1 and DXT5 become textures here: anything else is left to the
    // image, as is a chain longer than its sides allow or data that does not
    // hold every announced level.
    if (!Texture::isCompressedFormat(read.pixelFormat) || read.width == 0 || read.height == 0 ||
        dataStart > bytes.size())
        return false;
    uint32_t maxLevels = 1;
    for (uint32_t side = std::max(read.width, read.height); side > 1; side /= 2)
        ++maxLevels;
    if (read.levelCount > maxLevels)
        return false;
    const size_t available = bytes.size() - size_t(dataStart);
    if (Texture::compressedChainSize(read.pixelFormat, read.width, read.height, read.levelCount) > available)
        return false;
    read.dataSize = available;
    read.data = new unsigned char[std::max<size_t>(available, 1)];
    if (available)
        std::memcpy(read.data, bytes.data() + dataStart, available);
    info = read;
    return true;
}
} // namespace

bool RenderDriver::loadTextureFile(const std::string& path, TextureFileInfo& info)
{
    std::vector<unsigned char> container;
    const std::string envelope = resolved(path + ".dxtc.lzham");
    if (platform::FileHelper::fileExists(envelope))
    {
        // An envelope that cannot be unpacked fails the whole read: the bare
        // container is not tried.
        if (!ModelFileHeader::unpackFile(envelope, container))
            return false;
    }
    else
    {
        // Most pictures ship as WebP only: a missing packed variant is the
        // usual case, which the caller answers by reading the picture. It
        // is told once, not once per picture.
        const std::string bare = resolved(path + ".dxtc");
        if (!platform::FileHelper::fileExists(bare))
        {
            static bool told = false;
            if (!told)
                utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                               "Textures without a packed variant (.dxtc) are read from their pictures");
            told = true;
            return false;
        }
        if (!readBareContainer(bare, container))
            return false;
    }
    return readContainer(container, info);
}
} // namespace engine3D
