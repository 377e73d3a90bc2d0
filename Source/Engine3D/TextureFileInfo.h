#pragma once

#include <cstddef>
#include <cstdint>

namespace engine3D
{
// What RenderDriver::loadTextureFile read from a packed texture: the level-0
// size, the texture pixel format and alpha flag, the stored mip levels and the
// pixel data (level 0, then each smaller level). The data belongs to the
// caller, who frees it with delete[] in every case.
struct TextureFileInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    int32_t pixelFormat = 0;
    uint32_t levelCount = 0;
    unsigned char* data = nullptr;
    size_t dataSize = 0;
};
} // namespace engine3D
