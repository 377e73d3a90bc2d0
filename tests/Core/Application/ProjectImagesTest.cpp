#include "ProjectEngine.h"
#include "WebpTools.h"

#include "Engine3D/engine3D.pb.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using projecttest::entryBytes;
using projecttest::entryNames;
using projecttest::zipEntries;
using projectloading::ProjectEngine;

// A picture whose top half is red and bottom half blue, encoded in the format.
std::string twoColourPicture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, y < height / 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A material whose first uniforms block has a slot naming the picture and
// an empty slot.
std::string materialNaming(const std::string& picture)
{
    proto::engine3D::Material message;
    message.set_name(utilities::fileBaseName(picture));
    proto::engine3D::MaterialUniforms* uniforms = message.add_uniforms();
    uniforms->add_texture_slots()->set_texture_name(picture);
    uniforms->add_texture_slots()->set_texture_name("");
    std::string bytes;
    message.SerializeToString(&bytes);
    return bytes;
}

std::vector<std::string> slotNames(const std::string& material)
{
    proto::engine3D::Material message;
    message.ParseFromString(material);
    std::vector<std::string> names;
    for (const proto::engine3D::MaterialUniforms& uniforms : message.uniforms())
        for (const proto::engine3D::TextureSlot& slot : uniforms.texture_slots())
            names.push_back(slot.texture_name());
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ProjectImages, MigrationTable)
{
    HD_REQUIRE_ZIPINFO();
    if (!haveDwebp())
    {
        if (testsupport::testDataRequired())
            FAIL() << "dwebp (Debian package webp) is required in CI";
        GTEST_SKIP() << "dwebp (Debian package webp) is not installed";
    }
    ProjectEngine engine;
    core::Project& project = engine.addProject("house");
    const std::string archive = project.getFilePath();
    const auto add = [&archive](const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, name, bytes, true, true)) << name;
    };
    add("Textures/wood.jpg", twoColourPicture(8, 8, "JPG"));
    add("Materials/wood.mat", materialNaming("wood.jpg"));
    add("Textures/X.PNG", twoColourPicture(8, 8, "PNG"));
    add("Materials/X.mat", materialNaming("X.PNG"));
    add("plan.png", twoColourPicture(16, 16, "PNG"));
    add("Materials/x.webp", twoColourPicture(4, 4, "WEBP"));
    // WebP holds at most 16383 pixels a side: this picture decodes but its
    // encoding fails.
    const std::string wide = twoColourPicture(16384, 2, "PNG");
    add("Textures/wide.png", wide);
    add("Materials/wide.mat", materialNaming("wide.png"));
    const std::string wideMaterial = entryBytes(archive, "Materials/wide.mat");

    engine.app().convertProjectImages(&project);
    const std::vector<projecttest::ZipEntry> converted = zipEntries(archive);
    const std::vector<std::string> names = entryNames(converted);

    struct Row
    {
        const char* entry;
        bool present;
    };
    const Row rows[] = {
        {"Textures/wood.webp", true},       {"Textures/wood.jpg", false},        {"Textures/X.PNG", true},
        {"Plans/plan.webp", true},          {"plan.png", false},                 {"plan.webp", false},
        {"Textures/Materials/x.webp", true}, {"Materials/x.webp", false},         {"Textures/wide.png", true},
        {"Textures/wide.webp", false},      {"Materials/wood.mat", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.present, holds(names, row.entry)) << row.entry;
    EXPECT_EQ((std::vector<std::string>{"wood.webp", ""}), slotNames(entryBytes(archive, "Materials/wood.mat")));
    EXPECT_EQ((std::vector<std::string>{"X.PNG", ""}), slotNames(entryBytes(archive, "Materials/X.mat")));
    // The failed encoding leaves the picture and its material as they were.
    EXPECT_EQ(wide, entryBytes(archive, "Textures/wide.png"));
    EXPECT_EQ(wideMaterial, entryBytes(archive, "Materials/wide.mat"));

    // Stored upright: the top-left pixel keeps the top half's colour.
    const std::string plan = archive + ".plan.webp";
    testsupport::writeText(plan, entryBytes(archive, "Plans/plan.webp"));
    const QImage decoded = decodeWebP(plan);
    ASSERT_FALSE(decoded.isNull());
    const QColor topLeft = decoded.pixelColor(0, 0);
    EXPECT_GT(topLeft.red(), 200);
    EXPECT_LT(topLeft.blue(), 60);

    // A second run changes nothing.
    engine.app().convertProjectImages(&project);
    const std::vector<projecttest::ZipEntry> again = zipEntries(archive);
    ASSERT_EQ(converted.size(), again.size());
    for (size_t i = 0; i < again.size(); ++i)
    {
        EXPECT_EQ(converted[i].name, again[i].name);
        EXPECT_EQ(converted[i].crc, again[i].crc) << again[i].name;
    }
}
} // namespace
