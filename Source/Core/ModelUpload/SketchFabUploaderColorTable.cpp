// The developer tool that writes the colour table of the catalogue's textures.
#include "Core/ModelUpload/SketchFabUploader.h"

#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using platform::FileHelper;

std::string inFolder(const std::string& folder, const std::string& name)
{
    return utilities::endsWith(folder, "/") ? folder + name : folder + "/" + name;
}

struct AverageColor
{
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
};

int roundedQuotient(int64_t sum, int64_t count)
{
    // Adding half the count rounds to the nearest whole number, halves up: 7 over 2 gives (7 + 1)
    // / 2 = 4. The sum must not be negative and the count must not be zero.
    return static_cast<int>((sum + count / 2) / count);
}

// The area average of the rows loadImage gives (RGB rows padded to 4 bytes,
// or RGBA). Colours are weighted by their opacity, so that the colour of
// invisible pixels does not tint the average.
AverageColor averageColor(const unsigned char* rows, int width, int height, bool hasAlpha)
{
    const int channels = hasAlpha ? 4 : 3;
    // Adding 3 and clearing the two low bits rounds an RGB row up to a multiple of 4: a width of 5
    // has 15 bytes of pixels and a stride of 16. RGBA rows are always a multiple already.
    const size_t stride = hasAlpha ? static_cast<size_t>(width) * 4 : (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    int64_t sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* pixel = rows + stride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x, pixel += channels)
        {
            // Images without alpha get full weight for each pixel, so the same divisions serve
            // both layouts and their average alpha comes out as 255.
            const int64_t weight = hasAlpha ? pixel[3] : 255;
            sum[0] += pixel[0] * weight;
            sum[1] += pixel[1] * weight;
            sum[2] += pixel[2] * weight;
            sum[3] += weight;
        }
    }
    AverageColor average;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // Guards both divisors below. An empty or fully transparent image has no colour to weigh and
    // yields black with alpha 0.
    if (pixels == 0 || sum[3] == 0)
    {
        average.alpha = 0;
        return average;
    }
    // Colours divide by the summed opacity, alpha by the pixel count. An opaque pixel of red 200
    // beside an invisible one of red 100 gives red 200 and alpha (255 + 1) / 2 = 128.
    average.red = roundedQuotient(sum[0], sum[3]);
    average.green = roundedQuotient(sum[1], sum[3]);
    average.blue = roundedQuotient(sum[2], sum[3]);
    average.alpha = roundedQuotient(sum[3], pixels);
    return average;
}

// The name the scene exporter gives the texture: the "nocompress" variants
// become JPEG names, the extension lower case, ".jpeg" becomes ".jpg".
std::string tableName(const std::string& file, const std::string& extension)
{
    std::string name = file;
    if (utilities::contains(file, "nocompress"))
    {
        // The longer pattern has to go first: "oak.nocompress.png" becomes "oak.jpg", whereas
        // removing ".nocompress" first would leave "oak.png".
        name = utilities::replaceAll(name, ".nocompress.png", ".jpg");
        name = utilities::replaceAll(name, ".nocompress", "");
    }
    const std::string lower = utilities::toLower(extension);
    if (extension != lower)
        name = utilities::replaceAll(name, "." + extension, "." + lower);
    if (extension == "jpeg" || extension == "JPEG")
    {
        // The step above has already turned "oak.JPEG" into "oak.jpeg", so the second replacement
        // is the one that gives "oak.jpg".
        name = utilities::replaceAll(name, ".JPEG", ".jpg");
        name = utilities::replaceAll(name, ".jpeg", ".jpg");
    }
    return name;
}

// The source image as it was, and a square of its average colour of the same
// size, side by side in the check folder.
void writeCheckImages(const std::string& source, const std::string& checkFolder, const std::string& file,
                      const AverageColor& average, int side, bool hasAlpha)
{
    const std::string base = utilities::fileNameWithoutExtension(file);
    const std::string extension = utilities::fileExtension(file);
    const std::string copy = inFolder(checkFolder, base + "_in." + extension);
    // Clears the copy left by an earlier run, so that the new one does not depend on how copying
    // treats an existing target.
    if (FileHelper::fileExists(copy))
        FileHelper::deleteFile(copy);
    FileHelper::copyFile(source, copy);

    // The casts lose nothing: each component is an average of byte values and stays within 0 to
    // 255.
    const unsigned char pixel[4] = {static_cast<unsigned char>(average.red), static_cast<unsigned char>(average.green),
                                    static_cast<unsigned char>(average.blue), static_cast<unsigned char>(average.alpha)};
    FileHelper::saveImageToFile(pixel, 1, 1, 4, inFolder(checkFolder, base + "_out." + extension), side, side,
                                hasAlpha ? FileHelper::ePixelTypeRgba : FileHelper::ePixelTypeRgb, false, -1);
}
} // namespace

void SketchFabUploader::generateColorsForImages()
{
    generateColorsForImages(defaultColorTableLocations());
}

// Makes one pass over the folder, in which each accepted image adds a line to the table and a pair
// of check images. The table grows in memory and is written once after the loop, so skipped images
// simply have no line.
void SketchFabUploader::generateColorsForImages(const ColorTableLocations& locations)
{
    // Tested before anything is created or written, so a wrong source folder leaves an existing
    // table untouched.
    if (!FileHelper::isDirectory(locations.sourceFolder))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Colour table: no image folder '%s', nothing written",
                       locations.sourceFolder.c_str());
        return;
    }
    if (!FileHelper::fileExists(locations.checkFolder))
        FileHelper::mkPath(locations.checkFolder);

    std::string table;
    std::vector<std::string> specificNames;
    for (const std::string& file : FileHelper::listDirectory(locations.sourceFolder, FileHelper::eListFiles))
    {
        const std::string extension = utilities::fileExtension(file);
        const std::string lower = utilities::toLower(extension);
        if (lower != "jpg" && lower != "jpeg" && lower != "png")
            continue;
        const std::string source = inFolder(locations.sourceFolder, file);
        int width = 0;
        int height = 0;
        bool hasAlpha = false;
        const std::unique_ptr<unsigned char[]> rows(
            FileHelper::loadImage(source, std::string(), width, height, hasAlpha));
        // A file that does not decode has no size and would pass as square.
        if (!rows || width != height)
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error - image not square");
            continue;
        }
        const AverageColor average = averageColor(rows.get(), width, height, hasAlpha);

        const std::string name = tableName(file, extension);
        // The field order must match what readColorTable parses. This part gives six fields; a
        // differing file name is appended as the seventh, as in
        // "oak.jpg;120;80;40;255;0;oak.jpeg", and becomes the key there.
        table += utilities::format("%s;%d;%d;%d;%d;%s", name.c_str(), average.red, average.green, average.blue,
                                   average.alpha, hasAlpha ? "1" : "0");
        if (name != file)
        {
            table += ";" + file;
            specificNames.push_back(file);
        }
        table += "\n";
        writeCheckImages(source, locations.checkFolder, file, average, width, hasAlpha);
    }
    // Reached even when no image was accepted, in which case the table passed on is empty.
    FileHelper::writeFile(locations.tableFile, table);

    if (specificNames.empty())
        return;
    std::string list;
    for (size_t i = 0; i < specificNames.size(); ++i)
        list += " \u2022 " + specificNames[i] + (i + 1 < specificNames.size() ? "\n" : "");
    // The table is already written by now, so without a platform instance only the popup is lost.
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(__FILE__, __LINE__, "Warning",
                             utilities::format("Some textures are specific :\n%s", list.c_str()));
}
