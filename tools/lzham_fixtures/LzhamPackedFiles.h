#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lzhamfixtures
{
// A packed file: the payload's length and the stream's length (32-bit little
// endian each), then the LZHAM stream of the payload. Catalogue meshes
// (".mod", a serialised model) and packed textures (".dxtc.lzham", a PVR
// container) share this wrapper.
std::vector<uint8_t> packFile(const uint8_t* payload, size_t size);

inline std::vector<uint8_t> packModFile(const std::vector<uint8_t>& serialisedModel)
{
    return packFile(serialisedModel.data(), serialisedModel.size());
}

inline std::vector<uint8_t> packTextureFile(const std::vector<uint8_t>& pvrData)
{
    return packFile(pvrData.data(), pvrData.size());
}

// Pixel formats of the PVR container that the texture reader uploads.
enum class DxtFormat : uint32_t
{
    Dxt1 = 7,
    Dxt5 = 11,
};

// Bytes of one level: 4 x 4 pixel blocks of 8 (DXT1) or 16 (DXT5) bytes.
size_t dxtLevelSize(DxtFormat format, uint32_t width, uint32_t height);

// A PVR container, version 3: the 52-byte header (all fields 32-bit little
// endian), the metadata block, then `pixelData`, which holds level 0 and then
// each smaller level.
std::vector<uint8_t> buildPvrV3(DxtFormat format, uint32_t width, uint32_t height,
                                uint32_t mipCount, const std::vector<uint8_t>& pixelData,
                                const std::vector<uint8_t>& metadata = {});

// Writes a whole file or nothing: through a temporary file in the same folder,
// renamed over the target once complete.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
// The same after making the folders of the path that do not exist yet.
bool writeFileInNewFolders(const std::string& path, const std::vector<uint8_t>& bytes);

// A serialised message (anything with SerializeToString) written so.
template <typename Message>
bool writeMessageFile(const std::string& path, const Message& message)
{
    std::string bytes;
    return message.SerializeToString(&bytes) &&
           writeFileInNewFolders(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
} // namespace lzhamfixtures
