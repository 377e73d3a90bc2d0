// The textures of a printed model: the exported names and their records,
// and the texture step of an order against the scripted content server.

#include "PrintContentFixture.h"

#include "Core/Application/IProject.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// The exporter on the engine harness with the scripted content server.
class PrintTextures : public printtest::PrintContentFixture
{
protected:
    // Runs the texture step of an order over the textures, with a material
    // file naming each of them, and waits for the order's end.
    void order(engine3D::PrintableObjExporter& exporter, const Exporter::TextureMap& textures)
    {
        std::string materials;
        for (const auto& entry : textures)
            materials += "newmtl " + entry.first + "\nillum 1\nmap_Kd textures/" + entry.first + "\n\n";
        ASSERT_TRUE(platform::FileHelper::writeFile(exporter.exportFolder() + "/export.obj.mtl", materials));
        engine3D::PrintableObjExporterContentPeer::textures(exporter) = textures;
        exporter.preparePreviewAndTextures();
        waitForDownloads(exporter);
        finish(exporter);
    }
    static std::string exported(const engine3D::PrintableObjExporter& exporter, const std::string& name)
    {
        return exporter.exportFolder() + "/textures/" + name;
    }
};

// The exported name and the record made for it, per kind of material.
TEST_F(PrintTextures, ExportedNames)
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
TEST_F(PrintTextures, DefaultNameAndFirstRecordWins)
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

namespace
{
// A project of the name whose archive is the file at the path.
class NamedProject : public core::IProject
{
public:
    NamedProject(std::string name, std::string path) : mName(std::move(name)), mPath(std::move(path)) {}
    std::string getName() const override { return mName; }
    std::string getFilePath() const override { return mPath; }

private:
    std::string mName;
    std::string mPath;
};

// The PNG bytes of the image.
std::string pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes.toStdString();
}

std::vector<QColor> pixelsOf(const std::string& path)
{
    std::vector<QColor> pixels;
    const QImage image(QString::fromStdString(path));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixelColor(x, y));
    return pixels;
}

std::string bytesOf(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(platform::FileHelper::readFile(path, bytes)) << path;
    return bytes;
}
} // namespace

// A red and a half-transparent blue pixel tinted orange become the same
// orange with their own alpha, and a tinted image keeps its top row on top; two tints of one source need one download and
// give two files; an untextured material gives an 8 x 8 plain image; the
// cache keeps the source untouched, so that a second order gives the same
// bytes; the project is copied under its name without the characters file
// names cannot take.
TEST_F(PrintTextures, TintedFromTheUntouchedSource)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 255, 128));
    const std::string source = pngBytes(image);
    // White over black, without alpha: the tint keeps the top row on top.
    QImage column(1, 2, QImage::Format_RGB32);
    column.setPixelColor(0, 0, QColor(255, 255, 255));
    column.setPixelColor(0, 1, QColor(0, 0, 0));
    serve(kVersion, {{"PrintableTextures/rb.png", source}, {"PrintableTextures/tb.png", pngBytes(column)}});
    pointAt(service.base());
    const std::string archive = temporaryFolder() + "/house.cblk";
    ASSERT_TRUE(platform::FileHelper::writeFile(archive, "project archive"));
    NamedProject project("a/b:c*?", archive);

    const Exporter::TextureMap textures{
        {"rb.png", {"rb.png", {{-1.0f, -1.0f, -1.0f}}, false, false}},
        {"rb_1.000000_0.500000_0.000000.png", {"rb.png", {{1.0f, 0.5f, 0.0f}}, false, false}},
        {"rb_0.500000_0.500000_0.500000.png", {"rb.png", {{0.5f, 0.5f, 0.5f}}, false, false}},
        {"tb_1.000000_1.000000_1.000000.png", {"tb.png", {{1.0f, 1.0f, 1.0f}}, false, false}},
        {"_0.800000_0.800000_0.800000.jpg",
         {"_0.800000_0.800000_0.800000.jpg", {{0.8f, 0.8f, 0.8f}}, false, true}},
    };
    std::map<std::string, std::string> firstOrder;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first order" : "second order");
        Exporter& exporter = enter();
        engine3D::PrintableObjExporterContentPeer::setProject(exporter, &project);
        printtest::EndSignals ends(exporter);

        order(exporter, textures);

        EXPECT_EQ(ends.finished, 1);
        EXPECT_EQ(ends.failed, 0);
        EXPECT_EQ(gets(kVersion, "PrintableTextures/rb.png"), 1);
        EXPECT_EQ(pixelsOf(exported(exporter, "rb_1.000000_0.500000_0.000000.png")),
                  (std::vector<QColor>{QColor(85, 42, 0, 255), QColor(85, 42, 0, 128)}));
        EXPECT_EQ(pixelsOf(exported(exporter, "rb_0.500000_0.500000_0.500000.png")),
                  (std::vector<QColor>{QColor(42, 42, 42, 255), QColor(42, 42, 42, 128)}));
        EXPECT_EQ(bytesOf(exported(exporter, "rb.png")), source);
        EXPECT_EQ(pixelsOf(exported(exporter, "tb_1.000000_1.000000_1.000000.png")),
                  (std::vector<QColor>{QColor(255, 255, 255), QColor(0, 0, 0)}));
        const std::vector<QColor> grey = pixelsOf(exported(exporter, "_0.800000_0.800000_0.800000.jpg"));
        ASSERT_EQ(grey.size(), 64u);
        for (const QColor& pixel : grey)
            for (int channel : {pixel.red(), pixel.green(), pixel.blue()})
                EXPECT_NEAR(channel, 204, 2);
        // The cache holds the source alone, as it was downloaded.
        EXPECT_EQ(bytesOf(cache(exporter, "textures/rb.png")), source);
        for (const auto& entry : textures)
        {
            const bool cached = platform::FileHelper::fileExists(cache(exporter, "textures/" + entry.first));
            EXPECT_EQ(cached, entry.first == "rb.png" || entry.first == "tb.png") << entry.first;
        }
        EXPECT_EQ(bytesOf(exporter.exportFolder() + "/abc"), "project archive");

        for (const auto& entry : textures)
        {
            const std::string bytes = bytesOf(exported(exporter, entry.first));
            if (run == 0)
                firstOrder[entry.first] = bytes;
            else
                EXPECT_EQ(bytes, firstOrder[entry.first]) << entry.first;
        }
        application().setEditionModeState(core::eEditionModeState2D);
    }
}

// A texture the material file names but that no pass could make (it is on
// no folder of the content server) stops the order: no archive is started
// and the failure is reported once.
TEST_F(PrintTextures, MissingTextureFailsTheOrder)
{
    serve(kVersion, {{"PrintableTextures/wood.jpg", "wood"}});
    pointAt(service.base());
    Exporter& exporter = enter();
    printtest::EndSignals ends(exporter);

    order(exporter, {{"wood.jpg", {"wood.jpg", {{-2.0f, -2.0f, -2.0f}}, false, false}},
                     {"gone.jpg", {"gone.jpg", {{-2.0f, -2.0f, -2.0f}}, false, false}}});

    EXPECT_EQ(ends.failed, 1);
    EXPECT_EQ(ends.finished, 0);
    EXPECT_NE(exporter.threadMode(), Exporter::eThreadModeOrderArchive);
    EXPECT_EQ(gets(kVersion, "PrintableTextures/gone.jpg"), 1);
    EXPECT_EQ(gets(Exporter::kFallbackVersion, "PrintableTextures/gone.jpg"), 1);
    EXPECT_EQ(environment().countLogged(eLogLevelError, "PrintableObjExporter: the order misses the texture "
                                                        "\"textures/gone.jpg\""),
              1);
}
