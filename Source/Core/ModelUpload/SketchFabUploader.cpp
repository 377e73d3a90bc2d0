/*
 * Sets up the uploader's working paths and loads the texture colour table that its other methods
 * consult. The constructor derives every path from the platform's temporary folder, creates that
 * folder if needed and then parses the table into three maps keyed by texture name. The default
 * locations point the table tool at the same file the constructor reads, so a regenerated table
 * takes effect in the next uploader constructed.
 */
#include "Core/ModelUpload/SketchFabUploader.h"

#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/StringUtils.h"

#include <cstdlib>
#include <tuple>
#include <vector>

namespace
{
const char* const kColorTableFile = "/Database/colorFromTexture.csv";
} // namespace

bool SketchFabUploader::Color::operator<(const Color& other) const
{
    // Compares lexicographically: (10, 200, 0, 255) sorts before (11, 0, 0, 255) because red
    // decides first. It agrees with operator==, as both look at the same four components.
    return std::tie(red, green, blue, alpha) < std::tie(other.red, other.green, other.blue, other.alpha);
}

bool SketchFabUploader::Color::operator==(const Color& other) const
{
    return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
}

SketchFabUploader::SketchFabUploader()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    mFolder = (platform ? platform->temporaryPath() : std::string()) + "/Cblk_Sketchfab/";
    mZipPath = mFolder + "export.zip";
    mObjPath = mFolder + "export.obj";
    mMtlPath = mFolder + "export.mtl";
    mTexturesFolder = mFolder + "Textures/";
    mNetworkManager.reset(platform::NetworkManager::create());

    if (!platform::FileHelper::fileExists(mFolder))
        platform::FileHelper::mkPath(mFolder);
    readColorTable();
}

SketchFabUploader::~SketchFabUploader()
{
    // Released explicitly because members are destroyed in reverse order of declaration, which
    // would otherwise end the callback before the network manager.
    mNetworkManager.reset();
    mResultCallback = nullptr;
}

void SketchFabUploader::setResultCallback(const ResultCallback& callback)
{
    mResultCallback = callback;
}

// One texture a line: name;red;green;blue;alpha;alpha flag[;catalogue name].
// Lines of any other field count (empty lines included) are skipped; a later
// line with the same key replaces the earlier values.
void SketchFabUploader::readColorTable()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
        return;
    std::string table;
    if (!platform::FileHelper::readFile(platform->resourcePath() + kColorTableFile, table))
        return;
    for (const std::string& line : utilities::split(table, "\n"))
    {
        const std::vector<std::string> fields = utilities::split(line, ";");
        if (fields.size() != 6 && fields.size() != 7)
            continue;
        // The fifth field is not read, so alpha keeps its default of 255; transparency is recorded
        // only through the flag in the sixth field.
        Color color;
        color.red = std::atoi(fields[1].c_str());
        color.green = std::atoi(fields[2].c_str());
        color.blue = std::atoi(fields[3].c_str());
        // atoi stops at a "\r" that ends the sixth field.
        const bool alpha = std::atoi(fields[5].c_str()) != 0;
        std::string key = fields[0];
        if (fields.size() == 7)
        {
            // The seventh field ends the line and may carry a "\r", which would spoil the key. For
            // "oak.jpg;120;80;40;255;0;oak.jpeg" the colour and flag are stored under "oak.jpeg",
            // and the alias map leads from "oak.jpg" to it.
            key = utilities::replaceAll(utilities::replaceAll(fields[6], "\n", ""), "\r", "");
            mTextureAliases[fields[0]] = key;
        }
        mTextureAlpha[key] = alpha;
        mTextureColors[key] = color;
    }
}

SketchFabUploader::ColorTableLocations SketchFabUploader::defaultColorTableLocations()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string root = platform ? platform->resourcePath() : std::string();
    ColorTableLocations locations;
    locations.sourceFolder = root + "/../assets/ModelsAndTextures/";
    locations.checkFolder = root + "/../assets/ModelsAndTexturesTemp/";
    locations.tableFile = root + kColorTableFile;
    return locations;
}
