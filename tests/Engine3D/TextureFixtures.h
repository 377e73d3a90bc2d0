#pragma once

#include "Engine3D/RenderDriver.h"
#include "Engine3D/TextureFileInfo.h"
#include "Platform/ResourceLocator.h"

#include "LzhamPackedFiles.h"
#include "MountedPackage.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace texturetest
{
using Bytes = std::vector<uint8_t>;
using lzhamfixtures::DxtFormat;

// The pixel data of a mip chain from width x height down, sides halving to no
// less than 1: each level filled with its own byte (1 for level 0, 2 for
// level 1, ...), so that a wrong offset shows.
inline Bytes dxtChain(DxtFormat format, uint32_t width, uint32_t height, uint32_t levels)
{
    Bytes data;
    for (uint32_t level = 0; level < levels; ++level)
    {
        data.insert(data.end(), lzhamfixtures::dxtLevelSize(format, width, height), uint8_t(level + 1));
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return data;
}

// One DXT1 block of a single colour (5:6:5): both end points the colour,
// every index 0.
inline Bytes dxt1SolidBlock(uint16_t rgb565)
{
    return {uint8_t(rgb565), uint8_t(rgb565 >> 8), uint8_t(rgb565), uint8_t(rgb565 >> 8), 0, 0, 0, 0};
}

inline std::string text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline void putLE32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}
// The entries of a package mounted as /resources.obb, reached through a
// resource locator as the program reaches its textures.
class PackedFiles
{
public:
    explicit PackedFiles(std::vector<std::pair<std::string, Bytes>> files)
    {
        std::sort(files.begin(), files.end());
        std::vector<packagebuilder::PackageRecord> records;
        for (const auto& file : files)
            records.push_back(packagetest::fileRecord(file.first, text(file.second)));
        mPackage = std::make_unique<packagetest::MountedPackage>(records);
    }

private:
    std::unique_ptr<packagetest::MountedPackage> mPackage;
    platform::ResourceLocator mLocator{"/resources.obb", "/nonexistent/user", "/nonexistent/backup"};
};

// What loadTextureFile made of a path, the data copied and freed.
struct Loaded
{
    bool ok = false;
    engine3D::TextureFileInfo info;
    Bytes data;
};

inline Loaded load(const std::string& path)
{
    Loaded result;
    result.ok = engine3D::RenderDriver::loadTextureFile(path, result.info);
    if (result.info.data)
        result.data.assign(result.info.data, result.info.data + result.info.dataSize);
    delete[] result.info.data;
    result.info.data = nullptr;
    return result;
}

} // namespace texturetest
