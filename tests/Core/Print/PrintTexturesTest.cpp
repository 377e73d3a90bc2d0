// The textures of a printed model: the exported names and their records.

#include "Core/Entities/SubEntity.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Exporter = engine3D::PrintableObjExporter;

// A part whose material has the texture at the path (none when empty), the
// overlay colour (red -1: none) and the diffuse colour.
std::unique_ptr<core::SubEntity> texturedPart(const std::string& path, bool alpha, bool imported,
                                              const std::array<float, 3>& overlay, float grey = 1.0f)
{
    auto part = std::make_unique<core::SubEntity>("part", nullptr);
    engine3D::Material& material = *part->material();
    if (!path.empty())
    {
        auto texture = std::make_shared<engine3D::Texture>(path, 4, 4, alpha, engine3D::Texture::kFormatRGBA, 1, 0);
        texture->setImported(imported);
        material.setTexture(0, texture);
    }
    material.setOverlayColor(overlay[0], overlay[1], overlay[2]);
    material.setDiffuseColorRGB(grey, grey, grey);
    return part;
}

constexpr std::array<float, 3> kNoOverlay{{-1.0f, -1.0f, -1.0f}};
} // namespace

// The exported name and the record made for it, per kind of material.
TEST(PrintTextures, ExportedNames)
{
    struct Row
    {
        const char* name;
        std::string path;
        bool alpha;
        bool imported;
        std::array<float, 3> overlay;
        float grey;
        std::string expected;
        std::string source;
        bool generated;
    };
    const std::vector<Row> rows{
        {"WebP with alpha", "Textures/wood.webp", true, false, kNoOverlay, 1.0f, "wood.png", "wood.png", false},
        {"WebP without alpha", "Textures/wood.webp", false, false, kNoOverlay, 1.0f, "wood.jpg", "wood.jpg", false},
        {"WebP with alpha, tinted", "Textures/wood.webp", true, false, {{0.5f, 0.5f, 0.5f}}, 1.0f,
         "wood_0.500000_0.500000_0.500000.png", "wood.png", false},
        {"JPEG, tinted", "/home/u/Textures/parquet_12.jpg", false, false, {{1.0f, 0.5f, 0.0f}}, 1.0f,
         "parquet_12_1.000000_0.500000_0.000000.jpg", "parquet_12.jpg", false},
        {"imported", "imported/photo.jpg", false, true, kNoOverlay, 1.0f, "photo.jpg", "photo.jpg", false},
        {"untextured grey", "", false, false, kNoOverlay, 0.8f, "_0.800000_0.800000_0.800000.jpg",
         "_0.800000_0.800000_0.800000.jpg", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Exporter::TextureMap textures;
        const auto part = texturedPart(row.path, row.alpha, row.imported, row.overlay, row.grey);
        EXPECT_EQ(Exporter::textureFileName(part.get(), textures), row.expected);
        ASSERT_EQ(textures.size(), 1u);
        const auto& [key, entry] = *textures.begin();
        EXPECT_EQ(key, row.expected);
        EXPECT_EQ(entry.mFileName, row.source);
        EXPECT_EQ(entry.mImported, row.imported);
        EXPECT_EQ(entry.mGenerated, row.generated);
        const std::array<float, 3> colour =
            row.generated ? std::array<float, 3>{{row.grey, row.grey, row.grey}} : row.overlay;
        EXPECT_EQ(entry.mColor, colour);
        // The texture itself keeps its path.
        if (!row.path.empty())
        {
            EXPECT_EQ(part->material()->getTexture(0)->getName(), row.path);
        }
    }
}

// A part without a material gives the default texture and records nothing;
// of two parts with the same exported name the first one's record stays.
TEST(PrintTextures, DefaultNameAndFirstRecordWins)
{
    Exporter::TextureMap textures;
    EXPECT_EQ(Exporter::textureFileName(nullptr, textures), "enduit_004.jpg");
    EXPECT_TRUE(textures.empty());

    const auto own = texturedPart("a/photo.jpg", false, true, kNoOverlay);
    const auto catalogue = texturedPart("b/photo.jpg", false, false, kNoOverlay);
    EXPECT_EQ(Exporter::textureFileName(own.get(), textures), "photo.jpg");
    EXPECT_EQ(Exporter::textureFileName(catalogue.get(), textures), "photo.jpg");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_TRUE(textures.at("photo.jpg").mImported);
}
