#pragma once

#include <cstdint>
#include <string>
#include <tuple>

namespace engine3D
{
class Material;

// Render-option flags of the render engine that choose lighting variants.
constexpr uint32_t kRenderOptionShadows = 1;
constexpr uint32_t kRenderOptionNormalMaps = 2;
constexpr uint32_t kRenderOptionCelShading = 4;
constexpr uint32_t kRenderOptionLighting = 8;

// The values that select one variant of the lighting program: two keys that
// compare equal share one program.
struct LightingKey
{
    int32_t autoSelectionMask = 0;
    // The material's texture flags, plus 0x8000000 when the mask holds 4.
    uint64_t textureFlags = 0;
    uint32_t renderOptions = 0;
    bool overlay = false;
    bool transparencyEnabled = false;
    int32_t transparencyType = 0;
    int32_t filter = 0;
    bool sunLight = false;
    int32_t pointLightCount = 0;
    int32_t shadowMapCount = 0;

    LightingKey() = default;
    LightingKey(const Material& material, int32_t autoSelectionMask, uint32_t renderOptions);

    // The ten values in comparison order.
    auto tied() const
    {
        return std::tie(autoSelectionMask, textureFlags, renderOptions, overlay, transparencyEnabled, transparencyType,
                        filter, sunLight, pointLightCount, shadowMapCount);
    }

    bool operator<(const LightingKey& o) const { return tied() < o.tied(); }
    bool operator==(const LightingKey& o) const { return tied() == o.tied(); }
    bool operator!=(const LightingKey& o) const { return tied() != o.tied(); }
};

// The #define lines put before the lighting shader texts for this material,
// mask and render options, each line ending with a newline. The material's
// filter is 0, 1 or 2.
std::string writeLightingDefines(const Material& material, int32_t autoSelectionMask, uint32_t renderOptions,
                                 bool multipleRenderTargets);
} // namespace engine3D
