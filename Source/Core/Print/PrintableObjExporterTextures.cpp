// The textures of a printed model: their exported names, their sources in
// the cache folder, and the files of an order made from them.

#include "Core/Application/Application.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Application/IProject.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace engine3D
{
namespace
{
// "_<red>_<green>_<blue><extension>", each colour written with "%f".
std::string colourSuffix(const std::array<float, 3>& colour, const std::string& extension)
{
    char buffer[160];
    // An orange of 1, 0.5, 0 with ".jpg" gives "_1.000000_0.500000_0.000000.jpg". A text longer
    // than the buffer is cut, not written past its end.
    std::snprintf(buffer, sizeof(buffer), "_%f_%f_%f%s", double(colour[0]), double(colour[1]), double(colour[2]),
                  extension.c_str());
    return buffer;
}

// The characters a project's name loses as the name of its copy.
constexpr const char* kProjectNameRemoved = "/\\%*|\"<>:~?";
// The side of a generated plain-colour texture.
constexpr int kGeneratedSide = 8;
constexpr int kTextureQuality = 100;

// Writes rows given top first at full quality, in the format the path's
// extension names.
bool saveTopFirst(const unsigned char* pixels, int width, int height, int stride, bool alpha,
                  const std::string& path)
{
    return platform::FileHelper::saveImageToFile(
        pixels, width, height, stride, path, width, height,
        alpha ? platform::FileHelper::ePixelTypeRgba : platform::FileHelper::ePixelTypeRgb, false, kTextureQuality);
}

// The texture paths ("map_Kd" lines) of a material file, as written.
std::vector<std::string> materialFileTextures(const std::string& path)
{
    std::vector<std::string> textures;
    std::string text;
    if (!platform::FileHelper::readFile(path, text))
        return textures;
    std::istringstream lines(text);
    std::string line;
    // The trailing space belongs to the prefix, and the match below is made at column 0, so an
    // indented line is passed over.
    constexpr const char* kMapKd = "map_Kd ";
    while (std::getline(lines, line))
    {
        // getline drops only the line feed. With CRLF line ends the carriage return would stay in
        // the path, and the later file check would look for a name that does not exist.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(kMapKd, 0) == 0)
            textures.push_back(line.substr(std::strlen(kMapKd)));
    }
    return textures;
}
} // namespace

// Returns the name the model uses for this texture and records under it what writeExportedTexture
// needs to make the file. Sub-entities with the same picture and colour share one entry, while one
// picture in two colours gives two entries with the same mFileName.
std::string PrintableObjExporter::textureFileName(const core::SubEntity* subEntity, TextureMap& textures)
{
    const std::shared_ptr<Material>* material = subEntity ? &subEntity->material() : nullptr;
    // A missing sub-entity and a missing material both get the default name, and nothing is added
    // to the map for them.
    if (!material || !*material)
        return kDefaultTextureName;

    std::string exportedName;
    TextureEntry entry;
    if (const std::shared_ptr<Texture>& texture = (*material)->getTexture(0))
    {
        const std::string& path = texture->getName();
        const size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The dot is looked for after the folders are cut off, so a dot in a folder's name is not
        // taken for an extension.
        const size_t dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
        // The printed model's textures are read by tools that know no WebP.
        if (extension == ".webp")
        {
            extension = texture->hasAlpha() ? ".png" : ".jpg";
            name = name.substr(0, dot) + extension;
        }
        const float* overlay = (*material)->getOverlayColor();
        entry.mColor = {{overlay[0], overlay[1], overlay[2]}};
        exportedName = name;
        // A first channel of -1 or less means no tint, and the exported name stays the plain file
        // name. writeExportedTexture makes the same test, so the two must change together.
        if (entry.mColor[0] > -1.0f)
        {
            const std::string suffix = colourSuffix(entry.mColor, extension);
            // An empty extension needs its own branch: find would match it at position 0 each
            // time, start would not advance, and the loop below would not end.
            if (extension.empty())
                exportedName += suffix;
            else
            {
                // Every occurrence of the extension takes the colour.
                exportedName.clear();
                size_t start = 0;
                // With the colour 1, 0.5, 0, "wood.jpg" becomes
                // "wood_1.000000_0.500000_0.000000.jpg". The suffix already ends in the extension,
                // so start skips the old one.
                for (size_t found = name.find(extension); found != std::string::npos;
                     found = name.find(extension, start))
                {
                    exportedName += name.substr(start, found - start) + suffix;
                    start = found + extension.size();
                }
                exportedName += name.substr(start);
            }
        }
        // The source keeps its name without the colour, because that is the file fetched into the
        // cache; only the map's key carries the tint.
        entry.mFileName = name;
        entry.mImported = texture->isImported();
    }
    else
    {
        const float* diffuse = (*material)->getDiffuseColor();
        entry.mColor = {{diffuse[0], diffuse[1], diffuse[2]}};
        // Without a texture the diffuse colour alone makes the name, so all untextured materials
        // of one colour share one generated file.
        exportedName = colourSuffix(entry.mColor, ".jpg");
        entry.mFileName = exportedName;
        entry.mGenerated = true;
    }
    // emplace leaves an entry already stored under this name as it is.
    textures.emplace(exportedName, entry);
    return exportedName;
}

void PrintableObjExporter::preparePreviewAndTextures()
{
    // The order carries a picture of what is printed.
    savePreviewImage();
    // This comes last because the rest of the order continues from the callback given to the
    // downloads, which reads mTextures again.
    prepareTextures(mTextures);
}

void PrintableObjExporter::prepareTextures(const TextureMap& textures)
{
    const std::string folder = mCacheFolder + "/textures";
    mDownloadManager.mProgressMin = 0.0f;
    // The downloads fill the bar up to 90; the archive step later reports 95, so the bar does not
    // run backwards.
    mDownloadManager.mProgressMax = 90.0f;
    mDownloadManager.mDestinationFolder = folder;
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgressVisibility(true);
    mFileList = readFileList(QString::fromStdString(mCacheFolder + "/" + kFileListName));

    std::set<std::string> handled;
    for (const auto& [exportedName, entry] : textures)
    {
        // Generated textures have no source to fetch. For the others the set holds source names,
        // so a picture used in three tints is fetched once.
        if (entry.mGenerated || !handled.insert(entry.mFileName).second)
            continue;
        const std::string local = folder + "/" + entry.mFileName;
        if (entry.mImported)
        {
            // The user's own texture may have changed since the last order.
            const IProjectPaths* paths = IProjectPaths::installed();
            const std::string source =
                paths ? paths->getImportedTexturesFolder() + "/" + entry.mFileName : std::string();
            // The old copy is deleted before the source is even checked, so a failed copy cannot
            // leave an outdated picture to be exported. The failure is only logged here; the loop
            // goes on with the other textures.
            if (!platform::FileHelper::deleteFile(local) || source.empty() ||
                !platform::FileHelper::copyFile(source, local))
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "PrintableObjExporter: imported texture \"%s\" cannot be copied", source.c_str());
            continue;
        }
        queueContentFile(std::string("PrintableTextures/") + entry.mFileName, local);
    }

    if (core::IPrintableObjExporterWrapper* wrapper = printWrapper())
        wrapper->setProgressText(kProgressRetrievingTextures);
    // Both callbacks hold this, so the exporter must outlive the downloads. The status is not
    // looked at: onTexturesDownloadFinished judges the result by the files themselves.
    mDownloadManager.startDownloads(
        [this](DownloadManager::DownloadsEndStatusCode, const std::string&) { onTexturesDownloadFinished(); },
        [this](float progress) { updateProgressBar(progress); });
}

// Makes one file of the order in one of three ways: a generated colour is painted, an untinted
// picture is copied unchanged, and a tinted one is decoded and recoloured by tintTexture.
bool PrintableObjExporter::writeExportedTexture(const std::string& exportedName, const TextureEntry& entry)
{
    const std::string target = mExportFolder + "/textures/" + exportedName;
    // An order's textures are always made afresh from the sources.
    if (!platform::FileHelper::deleteFile(target))
        return false;
    const bool tinted = entry.mColor[0] > -1.0f;
    if (entry.mGenerated)
    {
        if (!tinted)
            return false;
        unsigned char rgb[3];
        // The fraction is dropped: 0.5 gives 127.5 and is stored as 127. Channels are expected
        // between 0 and 1, so that the result fits a byte.
        for (int channel = 0; channel < 3; ++channel)
            rgb[channel] = static_cast<unsigned char>(static_cast<int>(entry.mColor[size_t(channel)] * 255.0f));
        // Rows are padded to a multiple of 4 bytes. A side of 8 gives 24 bytes and no padding; the
        // outer remainder turns a padding of 4 into 0. A side of 5 would give 15 + 1 = 16.
        constexpr int stride = kGeneratedSide * 3 + (4 - kGeneratedSide * 3 % 4) % 4;
        std::vector<unsigned char> pixels(size_t(stride) * kGeneratedSide, 0);
        for (int row = 0; row < kGeneratedSide; ++row)
            for (int column = 0; column < kGeneratedSide; ++column)
                std::memcpy(&pixels[size_t(row * stride + column * 3)], rgb, 3);
        return saveTopFirst(pixels.data(), kGeneratedSide, kGeneratedSide, stride, false, target);
    }

    const std::string source = mCacheFolder + "/textures/" + entry.mFileName;
    if (!tinted)
        return platform::FileHelper::copyFile(source, target);
    return tintTexture(source, target, entry.mColor);
}

bool PrintableObjExporter::tintTexture(const std::string& source, const std::string& target,
                                       const std::array<float, 3>& colour)
{
    int width = 0;
    int height = 0;
    bool alpha = false;
    const std::unique_ptr<unsigned char[]> rows(
        platform::FileHelper::loadImage(source, std::string(), width, height, alpha));
    if (!rows || width <= 0 || height <= 0)
        return false;
    // The decoder gives the bottom row first, each row padded to 4 bytes;
    // the rows are written back top first, as the file had them.
    const size_t pixelBytes = alpha ? 4 : 3;
    // Rounds up to a multiple of 4: an RGB row 5 pixels wide has 15 bytes and takes 16. It must
    // match the decoder's padding, or each row would be read from a shifted place.
    const size_t stride = (size_t(width) * pixelBytes + 3) & ~size_t(3);
    std::vector<unsigned char> topFirst(stride * size_t(height));
    for (size_t row = 0; row < size_t(height); ++row)
    {
        // With a height of 4, output row 0 reads stored row 3 and output row 3 reads stored row 0.
        const unsigned char* in = &rows[(size_t(height) - 1 - row) * stride];
        unsigned char* out = &topFirst[row * stride];
        for (size_t column = 0; column < size_t(width); ++column, in += pixelBytes, out += pixelBytes)
        {
            // Each channel is divided before the sum, so the total is at most 85 * 3 = 255 and
            // fits a byte. The rounding can darken a little: three channels of 100 give 99.
            const unsigned char grey = static_cast<unsigned char>(in[0] / 3 + in[1] / 3 + in[2] / 3);
            // The grey scales the tint: a grey of 200 with a channel of 0.5 gives 100, and black
            // stays black whatever the colour.
            for (size_t channel = 0; channel < 3; ++channel)
                out[channel] = static_cast<unsigned char>(static_cast<int>(grey * colour[channel]));
            if (alpha)
                out[3] = in[3];
        }
    }
    return saveTopFirst(topFirst.data(), width, height, int(stride), alpha, target);
}

void PrintableObjExporter::onTexturesDownloadFinished()
{
    // A texture that fails is only warned about here. Whether the order can go on is decided
    // below, by the textures the material file names.
    for (const auto& [exportedName, entry] : mTextures)
        if (!writeExportedTexture(exportedName, entry))
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "PrintableObjExporter: texture \"%s\" cannot be written from \"%s\"",
                           exportedName.c_str(), entry.mFileName.c_str());
    // The copy must be in place before the archive starts, since the whole export folder is
    // zipped.
    copyProjectFile();

    // The printed model would reach the service without a texture it names.
    bool complete = true;
    // The paths in the material file are relative to the export folder. The loop does not stop at
    // the first gap, so the log lists every missing texture.
    for (const std::string& texture : materialFileTextures(mExportFolder + "/export.obj.mtl"))
        if (!platform::FileHelper::fileExists(mExportFolder + "/" + texture))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "PrintableObjExporter: the order misses the texture \"%s\"", texture.c_str());
            complete = false;
        }
    if (!complete)
    {
        emit onExportFailed();
        return;
    }
    startOrderArchive();
}

// Puts the project's file beside the exported model under the project's cleaned name. Failures are
// logged and not returned, so they do not stop the order.
void PrintableObjExporter::copyProjectFile()
{
    if (!mProject)
        return;
    std::string name = mProject->getName();
    // "Flat 2/3: new?" becomes "Flat 23 new". strchr also finds the list's closing zero, hence the
    // separate test for a zero character.
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return std::strchr(kProjectNameRemoved, c) != nullptr && c != '\0'; }),
               name.end());
    if (name.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant copy project file '%s': its name leaves no file name",
                       mProject->getFilePath().c_str());
        return;
    }
    const std::string target = mExportFolder + "/" + name;
    if (platform::FileHelper::fileExists(target) && !platform::FileHelper::deleteFile(target))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant remove previously exported project file '%s'",
                       target.c_str());
    const std::string source = mProject->getFilePath();
    if (!platform::FileHelper::copyFile(source, target))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant copy project file '%s' to '%s", source.c_str(),
                       target.c_str());
}
} // namespace engine3D
