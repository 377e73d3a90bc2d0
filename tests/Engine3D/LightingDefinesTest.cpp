/*
 * Checks the block of preprocessor defines written for a material and the key that stands for it.
 * The first test walks the golden table, sets up a fresh material per row and compares the written
 * text with the shared header plus the row's body. The second builds keys from a material, a mask
 * and option bits, and separates the values that change a key from those that leave it alone.
 */
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"

#include "LightingGoldenBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using engine3D::LightingKey;
using engine3D::Material;
using engine3D::writeLightingDefines;

using lightingtest::kHeader;
using lightingtest::texture;

TEST(LightingDefines, GoldenBlocks)
{
    for (const auto& c : lightingtest::goldenBlocks())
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
    // With the same options, mask 2 instead of 30 drops the 0x8000000 bit, so the mask shapes the
    // flags too.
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
        // Unequal keys must also be ordered one way or the other, or an ordered container would
        // treat two different programs as the same entry.
        EXPECT_TRUE(key < base || base < key) << i;
    }
    // Values that do not choose the program leave the key alone.
    Material plain;
    plain.setShininess(0.1f);
    plain.setDiffuseColor(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(LightingKey(plain, 30, 15), base);
}
