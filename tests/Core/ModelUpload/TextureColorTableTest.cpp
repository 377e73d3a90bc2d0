/*
 * Checks the semicolon-separated colour table from both ends: how a new SketchFabUploader reads it
 * into its colour, alpha and alias maps, and how generateColorsForImages writes it from a folder
 * of images. The reading tests set up the table before they construct the uploader, as the maps
 * are queried straight after construction. The writing tests make their images with ImageMagick,
 * run the tool and hold its averages against ImageMagick's own. Tables, images and check copies
 * lie below the fixture's temporary folder.
 */
#include "UploadFixture.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace uploadtest
{
using Color = SketchFabUploader::Color;

// Whether ImageMagick is there; without it a test skips, except in CI, where
// it fails.
#define HD_REQUIRE_IMAGEMAGICK()                                                   \
    if (std::string(HD_IMAGEMAGICK_CONVERT).empty())                               \
    {                                                                              \
        if (::testsupport::testDataRequired())                                     \
            FAIL() << "ImageMagick's convert not found (required in CI)";          \
        else                                                                       \
            GTEST_SKIP() << "ImageMagick's convert not found";                     \
    }

class TextureColorTable : public UploadFixture
{
protected:
    // Runs ImageMagick's convert with the arguments; its standard output.
    static std::string convert(const std::string& arguments)
    {
        // The arguments reach the shell as they are, so callers quote their own paths and colours.
        // Standard error is dropped, which leaves the exit status as the sign of failure.
        const std::string command = std::string("'") + HD_IMAGEMAGICK_CONVERT + "' " + arguments + " 2>/dev/null";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return output;
        char buffer[4096];
        size_t n = 0;
        // Reading to the end before pclose keeps convert from losing its reader while it still
        // writes.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_EQ(pclose(pipe), 0) << command;
        return output;
    }

    // ImageMagick's own one-pixel reduction of the image: red, green, blue.
    static std::vector<int> imageMagickAverage(const std::string& path)
    {
        // The "!" ignores the aspect ratio, so the result is exactly one pixel, and the 8-bit
        // depth gives channels from 0 to 255.
        const std::string text = convert("'" + path + "' -scale '1x1!' -depth 8 txt:-");
        const size_t open = text.find("0,0: (");
        std::vector<int> channels;
        // Without a pixel line the list stays empty, and the caller's check for three channels
        // fails instead of comparing against made-up values.
        if (open == std::string::npos)
            return channels;
        // 6 is the length of "0,0: (", so this points at red. In "64,128,192" strtol stops at each
        // comma and end + 1 steps over it.
        const char* at = text.c_str() + open + 6;
        for (int i = 0; i < 3; ++i)
        {
            char* end = nullptr;
            channels.push_back(static_cast<int>(std::strtol(at, &end, 10)));
            at = end + 1;
        }
        return channels;
    }

    SketchFabUploader::ColorTableLocations locations() const
    {
        // The table is the same file as tablePath(), so writtenTable() reads what the tool wrote.
        // Both folders end in a slash because file names are appended to them directly.
        return {folder / "assets/ModelsAndTextures/", folder / "assets/ModelsAndTexturesTemp/",
                folder / "resources/Database/colorFromTexture.csv"};
    }

    // The table's lines by their first field, split on ";".
    std::map<std::string, std::vector<std::string>> writtenTable() const
    {
        std::map<std::string, std::vector<std::string>> rows;
        for (const std::string& line : lines(testsupport::readText(tablePath())))
        {
            std::vector<std::string> fields;
            std::string::size_type start = 0;
            // A line with n separators gives n + 1 fields: the loop takes those before a ";" and
            // the line after it the rest, even if empty.
            for (std::string::size_type end; (end = line.find(';', start)) != std::string::npos; start = end + 1)
                fields.push_back(line.substr(start, end - start));
            fields.push_back(line.substr(start));
            // A repeated name replaces the earlier row, so the map's size counts distinct names,
            // not lines.
            rows[fields[0]] = fields;
        }
        return rows;
    }
};

TEST_F(TextureColorTable, ReadingKeepsSixAndSevenFieldLines)
{
    // The first two lines have five and eight fields and are dropped, as is the blank one. The
    // "\r" of a CRLF ending must not stick to the last field, and of the two stone.jpg rows the
    // later one wins.
    writeTable("short.jpg;1;2;3;255\n"
               "long.jpg;1;2;3;255;1;long.png;extra\n"
               "\n"
               "wall.jpg;10;20;30;255;0;wall.nocompress.png\r\n"
               "glass.png;40;50;60;128;1\r\n"
               "stone.jpg;1;1;1;255;1\n"
               "stone.jpg;70;80;90;255;0\n");
    SketchFabUploader uploader;
    // The key is the seventh field where there is one, otherwise the first. The colour's alpha is
    // 255 even for glass.png, whose row says 128; transparency comes from the sixth field alone.
    EXPECT_EQ(uploader.textureColors(), (std::map<std::string, Color>{{"wall.nocompress.png", {10, 20, 30, 255}},
                                                                       {"glass.png", {40, 50, 60, 255}},
                                                                       {"stone.jpg", {70, 80, 90, 255}}}));
    EXPECT_EQ(uploader.textureAlpha(),
              (std::map<std::string, bool>{{"wall.nocompress.png", false}, {"glass.png", true}, {"stone.jpg", false}}));
    EXPECT_EQ(uploader.textureAliases(), (std::map<std::string, std::string>{{"wall.jpg", "wall.nocompress.png"}}));
}

TEST_F(TextureColorTable, MissingTableLeavesTheMapsEmpty)
{
    SketchFabUploader uploader;
    EXPECT_TRUE(uploader.textureColors().empty());
    EXPECT_TRUE(uploader.textureAlpha().empty());
    EXPECT_TRUE(uploader.textureAliases().empty());
}

TEST_F(TextureColorTable, ToolWritesNormalisedNamesAndAverages)
{
    HD_REQUIRE_IMAGEMAGICK();
    const SketchFabUploader::ColorTableLocations where = locations();
    testsupport::fs::create_directories(where.sourceFolder);
    const std::string source = where.sourceFolder;
    // PNG32 forces an alpha channel and PNG24 leaves it out. The wall's colours are opaque, yet
    // its flag is expected to be "1", so the flag follows the channel and not the pixels.
    convert("-size 8x8 gradient:'#c08040-#204060' 'PNG32:" + source + "wall.nocompress.png'");
    convert("-size 6x6 gradient:red-blue 'PNG24:" + source + "tile.PNG'");
    convert("-size 16x16 gradient:'#336699-#ffcc00' '" + source + "floor.jpeg'");
    convert("-size 10x10 xc:'#4080c0' '" + source + "sky.jpg'");
    convert("-size 4x2 xc:red '" + source + "rect.png'");
    testsupport::writeText(source + "broken.png", "not an image");
    testsupport::writeText(source + "notes.txt", "not an image either");

    testsupport::LogCapture log;
    SketchFabUploader::generateColorsForImages(where);

    struct Expected
    {
        const char* name;
        const char* file;
        const char* flag;
        const char* specificName; // null: no seventh field
    };
    const Expected expected[] = {
        {"wall.jpg", "wall.nocompress.png", "1", "wall.nocompress.png"},
        {"tile.png", "tile.PNG", "0", "tile.PNG"},
        {"floor.jpg", "floor.jpeg", "0", "floor.jpeg"},
        {"sky.jpg", "sky.jpg", "0", nullptr},
    };
    const std::map<std::string, std::vector<std::string>> table = writtenTable();
    // Seven files give four rows: rect.png, broken.png and notes.txt get none.
    EXPECT_EQ(table.size(), 4u);
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const auto row = table.find(e.name);
        ASSERT_NE(row, table.end());
        const std::vector<std::string>& fields = row->second;
        ASSERT_EQ(fields.size(), e.specificName ? 7u : 6u);
        if (e.specificName)
        {
            EXPECT_EQ(fields[6], e.specificName);
        }
        EXPECT_EQ(fields[4], "255");
        EXPECT_EQ(fields[5], e.flag);
        const std::vector<int> reference = imageMagickAverage(source + e.file);
        ASSERT_EQ(reference.size(), 3u);
        for (int channel = 0; channel < 3; ++channel)
        {
            // The two reductions may round differently, so one step of difference is allowed.
            // Field 0 is the name, hence 1 + channel.
            EXPECT_NEAR(std::atoi(fields[1 + channel].c_str()), reference[channel], 1) << "channel " << channel;
        }
    }

    ASSERT_EQ(platform.popups.size(), 1u);
    // One popup lists all the specific names. The bullet searched for before each name ties it to
    // the start of an entry, and the order of entries stays open.
    const std::string& popup = platform.popups[0];
    const std::string start = "Warning|Some textures are specific :\n \u2022 ";
    EXPECT_EQ(popup.compare(0, start.size(), start), 0) << popup;
    for (const char* name : {"wall.nocompress.png", "tile.PNG", "floor.jpeg"})
        EXPECT_NE(popup.find(" \u2022 " + std::string(name)), std::string::npos) << name;
    EXPECT_NE(popup.back(), '\n');

    int notSquare = 0;
    for (const std::string& text : log.texts())
        notSquare += text == "Error - image not square" ? 1 : 0;
    EXPECT_EQ(notSquare, 2); // rect.png and broken.png
    // The test never creates the check folder, so these files also show that the tool does. The
    // suffix goes before the last extension only.
    EXPECT_TRUE(testsupport::fs::exists(where.checkFolder + "sky_in.jpg"));
    EXPECT_TRUE(testsupport::fs::exists(where.checkFolder + "sky_out.jpg"));
    EXPECT_TRUE(testsupport::fs::exists(where.checkFolder + "wall.nocompress_out.png"));
}

TEST_F(TextureColorTable, NoPopupWithoutSpecificNames)
{
    HD_REQUIRE_IMAGEMAGICK();
    const SketchFabUploader::ColorTableLocations where = locations();
    testsupport::fs::create_directories(where.sourceFolder);
    // The name already has its normalised form, so the row has six fields and there is nothing to
    // warn about.
    convert("-size 4x4 xc:'#4080c0' '" + where.sourceFolder + "sky.jpg'");
    SketchFabUploader::generateColorsForImages(where);
    EXPECT_EQ(writtenTable().size(), 1u);
    EXPECT_TRUE(platform.popups.empty());
}

TEST_F(TextureColorTable, MissingSourceFolderWritesNothing)
{
    // An existing table must survive unchanged, which it would not if the tool opened it for
    // writing before looking for the source folder.
    writeTable("sky.jpg;1;2;3;255;0\n");
    testsupport::LogCapture log;
    SketchFabUploader::generateColorsForImages(locations());
    EXPECT_EQ(testsupport::readText(tablePath()), "sky.jpg;1;2;3;255;0\n");
    EXPECT_FALSE(testsupport::fs::exists(locations().checkFolder));
    bool reported = false;
    for (const std::string& text : log.texts())
        reported = reported || text.find(locations().sourceFolder) != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(platform.popups.empty());
}

// The default locations lie beside the resource root.
TEST_F(TextureColorTable, DefaultLocationsFollowTheResourceRoot)
{
    // The paths are compared as text, so the ".." must stay unresolved.
    const SketchFabUploader::ColorTableLocations where = SketchFabUploader::defaultColorTableLocations();
    const std::string root = folder / "resources";
    EXPECT_EQ(where.sourceFolder, root + "/../assets/ModelsAndTextures/");
    EXPECT_EQ(where.checkFolder, root + "/../assets/ModelsAndTexturesTemp/");
    EXPECT_EQ(where.tableFile, root + "/Database/colorFromTexture.csv");
}
} // namespace uploadtest
