/*
 * Holds the expected text of the lighting defines as a table, together with the material set-up
 * and render options that lead to it. A test applies a row's set-up to a new material, writes the
 * defines and compares them with kHeader followed by the row's body. The comparison is exact, so
 * the order of the defines, the tab after USE_FILTER and the last newline all count.
 */
#pragma once

#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lightingtest
{
// The fixed lines every block of lighting defines starts with.
inline const char* const kHeader = "\n"
                                   "#define FILTER_NONE 0\n"
                                   "#define FILTER_HIGHLIGHT 1\n"
                                   "#define FILTER_NO_LIGHT_ATTENUATION 2\n"
                                   "\n"
                                   "#define LIGHT_TYPE_DIRECTIONAL 0\n"
                                   "#define LIGHT_TYPE_POINT 1\n"
                                   "#define LIGHT_TYPE_SPOT 2\n"
                                   "#define LIGHT_NB_PARAMETER_VECTORS 3\n"
                                   "\n";

// Makes a new 4 x 4 RGB texture without alpha and with GL name 0 on each call. The rows need a
// slot to be filled, not a picture.
inline std::shared_ptr<engine3D::Texture> texture()
{
    return std::make_shared<engine3D::Texture>("t.webp", 4, 4, false, engine3D::Texture::kFormatRGB, 1, 0);
}

// A material set-up, the render options and the multiple-render-target
// answer, with the defines that follow kHeader for them.
struct GoldenBlock
{
    const char* name;
    // Expects a material in its default state; a value the row does not set keeps that default.
    std::function<void(engine3D::Material&)> setUp;
    uint32_t options;
    bool mrt;
    // Leaves out kHeader, which the test puts in front.
    std::string body;
};

inline const std::vector<GoldenBlock>& goldenBlocks()
{
    using engine3D::Material;
    // Built on the first call and kept until exit, so the returned reference stays valid for
    // callers that loop over it.
    static const std::vector<GoldenBlock> blocks = {
        {"filter 1 with an overlay",
         [](Material& m) {
             m.setFilter(1);
             m.setOverlayColor(1, 0, 0);
         },
         0, false,
         "#define USE_FILTER\tFILTER_HIGHLIGHT\n#define OVERLAY_COLOR\n#define SHADOW_MAP_COUNT 0\n"
         "#define POINT_LIGHT_COUNT 0\n"},
        {"flags 0 ignore the material's lights",
         [](Material& m) {
             // With options 0 the counts 3 and 2 are both written as 0, and neither SUN_LIGHT nor
             // NORMALMAP appears although the material has both.
             m.setSunLightEnabled(true);
             m.setPointLightCount(3);
             m.setShadowMapCount(2);
             m.setTexture(1, texture());
         },
         0, false,
         "#define USE_FILTER\tFILTER_NONE\n#define SHADOW_MAP_COUNT 0\n#define POINT_LIGHT_COUNT 0\n"},
        {"flags 15, sun-lit and textured, two point lights",
         [](Material& m) {
             // With options 15 the material's own counts come through: one shadow map and two
             // point lights. There is no DRAW_OBJECT_ID here although bit 4 is set; the last row,
             // which has the same bit together with multiple render targets, does get it.
             m.setSunLightEnabled(true);
             m.setTexture(0, texture());
             m.setPointLightCount(2);
             m.setShadowMapCount(1);
         },
         15, false,
         "#define USE_FILTER\tFILTER_NONE\n#define SUN_LIGHT\n#define DIFFUSE_TEXTURE\n#define CELSHADING\n"
         "#define SHADOW_MAP_COUNT 1\n#define POINT_LIGHT_COUNT 2\n"},
        {"normal map with flag 2",
         [](Material& m) {
             // Slot 1 holds the normal map. It gives NORMALMAP under options 2, while the next row
             // has the same texture under options 8 and gets no such define.
             m.setTexture(1, texture());
             m.setTransparencyType(1);
             m.setTransparencyEnabled(false);
         },
         2, false,
         "#define USE_FILTER\tFILTER_NONE\n#define TRANSPARENCY_TYPE_ALL_OR_NOTHING\n#define NO_TRANSPARENCY\n"
         "#define NORMALMAP\n#define SHADOW_MAP_COUNT 0\n#define POINT_LIGHT_COUNT 0\n"},
        {"normal map without flag 2", [](Material& m) { m.setTexture(1, texture()); }, 8, false,
         "#define USE_FILTER\tFILTER_NONE\n#define SHADOW_MAP_COUNT 0\n#define POINT_LIGHT_COUNT 0\n"},
        {"multiple render targets", [](Material&) {}, 0, true,
         "#define USE_FILTER\tFILTER_NONE\n#define SHADOW_MAP_COUNT 0\n#define POINT_LIGHT_COUNT 0\n"
         "#define ENABLE_MRT 1\n"},
        {"multiple render targets with flag 4", [](Material& m) { m.setFilter(2); }, 4, true,
         "#define USE_FILTER\tFILTER_NO_LIGHT_ATTENUATION\n#define CELSHADING\n#define SHADOW_MAP_COUNT 0\n"
         "#define POINT_LIGHT_COUNT 0\n#define ENABLE_MRT 1\n#define DRAW_OBJECT_ID 1\n"},
    };
    return blocks;
}
} // namespace lightingtest
