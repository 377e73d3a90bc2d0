/*
 * Turns a material, a selection mask and the render options into the #define text that selects a
 * lighting shader variant. The key copies the material's settings as they are, while the text also
 * applies the render options, so different keys can give equal text: with lighting off, 2 and 3
 * point lights both write POINT_LIGHT_COUNT 0. A new material value that changes the text belongs
 * in the key too, since equal keys share a program.
 */
#include "Engine3D/LightingKey.h"

#include "Engine3D/Material.h"

namespace engine3D
{
namespace
{
// The material's filter value indexes this array and is also the number written for the name, so
// the order matters.
const char* const kFilterNames[3] = {"FILTER_NONE", "FILTER_HIGHLIGHT", "FILTER_NO_LIGHT_ATTENUATION"};
// Same order as ELightType, whose values are 0, 1 and 2.
const char* const kLightTypeNames[3] = {"LIGHT_TYPE_DIRECTIONAL", "LIGHT_TYPE_POINT", "LIGHT_TYPE_SPOT"};
// Vectors per light in "u_lights".
constexpr int kLightParameterVectors = 3;
} // namespace

LightingKey::LightingKey(const Material& material, int32_t mask, uint32_t options)
    : autoSelectionMask(mask),
      textureFlags(material.getAutoUniformFlags() | ((mask & 4) != 0 ? 0x8000000ull : 0ull)),
      renderOptions(options), overlay(material.hasOverlayColor()),
      transparencyEnabled(material.isTransparencyEnabled()), transparencyType(material.getTransparencyType()),
      filter(material.getFilter()), sunLight(material.isSunLightEnabled()),
      pointLightCount(material.getPointLightCount()), shadowMapCount(material.getShadowMapCount())
{
}

std::string writeLightingDefines(const Material& material, int32_t autoSelectionMask, uint32_t renderOptions,
                                 bool multipleRenderTargets)
{
    const LightingKey key(material, autoSelectionMask, renderOptions);
    // The leading newline puts the first directive at the start of a line, whatever text precedes
    // it.
    std::string block = "\n";
    const auto line = [&block](const std::string& text) { block += text + "\n"; };
    for (int i = 0; i < 3; ++i)
        line(std::string("#define ") + kFilterNames[i] + " " + std::to_string(i));
    line("");
    for (int i = 0; i < 3; ++i)
        line(std::string("#define ") + kLightTypeNames[i] + " " + std::to_string(i));
    line("#define LIGHT_NB_PARAMETER_VECTORS " + std::to_string(kLightParameterVectors));
    line("");
    // An out-of-range filter such as 3 falls back to FILTER_NONE, which keeps the array index
    // valid.
    const int32_t filter = key.filter >= 0 && key.filter < 3 ? key.filter : 0;
    line(std::string("#define USE_FILTER\t") + kFilterNames[filter]);
    if (key.overlay)
        line("#define OVERLAY_COLOR");
    if ((renderOptions & kRenderOptionLighting) != 0 && key.sunLight)
        line("#define SUN_LIGHT");
    if ((key.textureFlags & 1) != 0)
        line("#define DIFFUSE_TEXTURE");
    if (key.transparencyType == 1)
        line("#define TRANSPARENCY_TYPE_ALL_OR_NOTHING");
    if (!key.transparencyEnabled)
        line("#define NO_TRANSPARENCY");
    if ((key.textureFlags & 2) != 0 && material.hasTexture(1) && (renderOptions & kRenderOptionNormalMaps) != 0)
        line("#define NORMALMAP");
    if ((renderOptions & kRenderOptionCelShading) != 0)
        line("#define CELSHADING");
    // With shadows off the count is 0 even if the material still holds lights.
    line("#define SHADOW_MAP_COUNT " +
         std::to_string((renderOptions & kRenderOptionShadows) != 0 ? key.shadowMapCount : 0));
    line("#define POINT_LIGHT_COUNT " +
         std::to_string((renderOptions & kRenderOptionLighting) != 0 ? key.pointLightCount : 0));
    if (multipleRenderTargets)
    {
        line("#define ENABLE_MRT 1");
        if ((renderOptions & kRenderOptionCelShading) != 0)
            line("#define DRAW_OBJECT_ID 1");
    }
    return block;
}
} // namespace engine3D
