#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using engine3D::LightingKey;
using engine3D::Material;
using engine3D::writeLightingDefines;

namespace
{
const char* const kHeader = "\n"
                            "#define FILTER_NONE 0\n"
                            "#define FILTER_HIGHLIGHT 1\n"
                            "#define FILTER_NO_LIGHT_ATTENUATION 2\n"
                            "\n"
                            "#define LIGHT_TYPE_DIRECTIONAL 0\n"
                            "#define LIGHT_TYPE_POINT 1\n"
                            "#define LIGHT_TYPE_SPOT 2\n"
                            "#define LIGHT_NB_PARAMETER_VECTORS 3\n"
                            "\n";

std::shared_ptr<engine3D::Texture> texture()
{
    return std::make_shared<engine3D::Texture>("t.webp", 4, 4, false, engine3D::Texture::kFormatRGB, 1, 0);
}
} // namespace

TEST(LightingDefines, GoldenBlocks)
{
    const struct
    {
        const char* name;
        std::function<void(Material&)> setUp;
        uint32_t options;
        bool mrt;
        std::string body;
    } cases[] = {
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
             m.setSunLightEnabled(true);
             m.setPointLightCount(3);
             m.setShadowMapCount(2);
             m.setTexture(1, texture());
         },
         0, false,
         "#define USE_FILTER\tFILTER_NONE\n#define SHADOW_MAP_COUNT 0\n#define POINT_LIGHT_COUNT 0\n"},
        {"flags 15, sun-lit and textured, two point lights",
         [](Material& m) {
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
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material material;
        c.setUp(material);
        EXPECT_EQ(writeLightingDefines(material, Material::kAuto3DMask, c.options, c.mrt), kHeader + c.body);
    }
}

TEST(LightingDefines, KeysCompareTheSelectingValues)
{
    Material normalMapped;
    normalMapped.setTexture(1, texture());
    EXPECT_NE(LightingKey(normalMapped, 30, 8), LightingKey(normalMapped, 30, 8 | 2));
    EXPECT_EQ(LightingKey(normalMapped, 30, 8), LightingKey(normalMapped, 30, 8));

    const LightingKey base(Material(), 30, 15);
    EXPECT_EQ(base.textureFlags, 0x134000000ull | 0x8000000ull);
    EXPECT_EQ(LightingKey(Material(), 2, 15).textureFlags, 0x134000000ull);
    const std::function<void(Material&)> changes[] = {
        [](Material& m) { m.setOverlayColor(0, 0, 0); },   [](Material& m) { m.setTransparencyEnabled(false); },
        [](Material& m) { m.setTransparencyType(2); },     [](Material& m) { m.setFilter(1); },
        [](Material& m) { m.setSunLightEnabled(true); },   [](Material& m) { m.setPointLightCount(1); },
        [](Material& m) { m.setShadowMapCount(1); },       [](Material& m) { m.setTexture(0, texture()); },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        Material material;
        changes[i](material);
        const LightingKey key(material, 30, 15);
        EXPECT_NE(key, base) << i;
        EXPECT_TRUE(key < base || base < key) << i;
    }
    // Values that do not choose the program leave the key alone.
    Material plain;
    plain.setShininess(0.1f);
    plain.setDiffuseColor(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(LightingKey(plain, 30, 15), base);
}
