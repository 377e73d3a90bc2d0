/*
 * Writes the scene as OBJ files for several uses and hands Sketchfab uploads to a separate
 * uploader. Each export sets up a fresh SceneExporter, makes the target folder before writing into
 * it, and shows a popup and stops if the write fails. The AR export then rewrites the material
 * file and converts its textures to PNG. The brick and print exports share one routine that hides
 * some rooms during the write and offers the finished file for sharing.
 */
#include "Core/Application/Application.h"

#include "Core/Exports/SceneExporter.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace core
{
namespace
{
// Turns Z up into Y up for the programs that read the file.
constexpr float kYUpRotation = -1.5707964f;
// The printable file is written at ten times the model's scale.
constexpr float kPrintableScale = 10.0f;
// The catalogue objects that never go into a brick or printed model.
constexpr const char* kPlantsFurnishingId = "Vegetations";

// The callers add the slash that follows the folder. Without a platform the result is empty.
std::string temporaryFolder()
{
    const platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->temporaryPath() : std::string();
}

// The file and line come from the caller, so the popup names the place that failed and not this
// helper.
void popup(const char* file, int line, const std::string& title, const std::string& text)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(file, line, title, text);
}

void showExportFailure(const char* file, int line)
{
    popup(file, line, "ERROR", "Project was not exported");
}

void makeFolder(const std::string& folder)
{
    if (!platform::FileHelper::fileExists(folder))
        platform::FileHelper::mkPath(folder);
}

// Writes the catalogue picture of the texture as the PNG file, rows in the
// order the decoder gives them (bottom row first): the export's flipped v
// coordinate reads them that way.
void convertTexture(const std::string& name, const std::string& pngPath)
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    // The name must come without its extension, which is added here.
    const std::string webpPath =
        (platform ? platform->resourcePath() : std::string()) + "/Database/Textures/" + name + ".webp";
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // Owns the decoded array, so it is released with delete[] on the early return as well.
    const std::unique_ptr<unsigned char[]> pixels(
        platform::FileHelper::loadImage(webpPath, std::string(), width, height, hasAlpha));
    // A picture that cannot be read is logged and skipped; the rest of the export goes on.
    if (!pixels)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Application::export3DSceneForAR: platform::FileHelper::loadImage error, can't load \"%s\"",
                       webpPath.c_str());
        return;
    }
    // The stride must match the rows in the buffer. RGB rows are padded to a multiple of 4 bytes:
    // a width of 5 gives 15 bytes, and (15 + 3) / 4 * 4 = 16. RGBA rows need no padding: 5 * 4 =
    // 20.
    const int bytesPerLine = hasAlpha ? width * 4 : (width * 3 + 3) / 4 * 4;
    const int pixelType = hasAlpha ? platform::FileHelper::ePixelTypeRgba : platform::FileHelper::ePixelTypeRgb;
    if (!platform::FileHelper::saveImageToFile(pixels.get(), width, height, bytesPerLine, pngPath, width, height,
                                               pixelType, false, 100))
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Application::export3DSceneForAR: platform::FileHelper::saveImageToFile error, can't save "
                       "\"%s\"",
                       pngPath.c_str());
}

void writeOrLog(const std::string& path, const std::string& text)
{
    if (!platform::FileHelper::writeFile(path, text))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant save file %s", path.c_str());
}
} // namespace

void Application::export3DSceneForAR()
{
    SceneExporter exporter;
    exporter.mExportObjects = true;
    exporter.mFlipTextureV = true;
    const std::string folder = temporaryFolder() + "/Cblk_Exported_For_AR/";
    makeFolder(folder);
    if (!exporter.exportObj(folder + "export.obj"))
    {
        showExportFailure(__FILE__, __LINE__);
        return;
    }
    // Needs the material file, so it runs only after a successful export.
    convertExportForAR(folder);
}

// The folder must end with a slash, since file names are appended directly. One pass over the
// material file collects the transparent materials and redirects the texture lines to PNG files.
void Application::convertExportForAR(const std::string& folder)
{
    makeFolder(folder + "textures/");
    const std::string mtlPath = folder + "export.mtl";
    std::string mtl;
    std::string transparency;
    // If the file cannot be read, it is left alone and transparency.txt is still written, but
    // empty.
    if (platform::FileHelper::readFile(mtlPath, mtl))
    {
        std::string material;
        std::string output;
        for (const std::string& line : utilities::split(mtl, "\n"))
        {
            // Remembered for the lines that follow, because an opacity line does not name its
            // material.
            if (utilities::startsWith(line, "newmtl"))
                material = utilities::replaceAll(line, "newmtl ", "");
            // Picks opacities that begin with 0: after "newmtl Glass", the line "d 0.35" adds
            // "Glass;0.35", while "d 1" adds nothing. The line itself is still copied to the
            // output below.
            if (utilities::startsWith(line, "d 0"))
                transparency += material + ";" + utilities::replaceAll(line, "d ", "") + "\n";
            const char* key = utilities::contains(line, "map_Kd")   ? "map_Kd"
                              : utilities::contains(line, "map_Ka") ? "map_Ka"
                                                                    : nullptr;
            if (!key)
            {
                output += line + "\n";
                continue;
            }
            // Only the file name counts: a name with folders ("../") must
            // not lead the picture out of the textures folder.
            std::string name = utilities::fileName(utilities::replaceAll(line, std::string(key) + " ", ""));
            // For "map_Kd ../Wood/oak.jpg" the name is now "oak.jpg"; it becomes "oak" and the
            // line is written as "map_Kd textures/oak.png".
            if (name.find('.') != std::string::npos)
            {
                // Cuts at the last dot only, so "oak.v2.jpg" keeps "oak.v2".
                name = name.substr(0, name.rfind('.'));
                const std::string pngPath = folder + "textures/" + name + ".png";
                // A texture shared by several materials is converted once. A PNG left in the
                // folder by an earlier export is reused as well.
                if (!platform::FileHelper::fileExists(pngPath))
                    convertTexture(name, pngPath);
            }
            output += std::string(key) + " textures/" + name + ".png\n";
        }
        writeOrLog(mtlPath, output);
    }
    writeOrLog(folder + "transparency.txt", transparency);
}

// The folder must end with a separator, because the file name is appended directly.
void Application::export3DSceneForTamarind(const std::string& folder)
{
    SceneExporter exporter;
    exporter.mWriteVrXml = true;
    exporter.mCopyTextures = true;
    exporter.mThinWalls = true;
    exporter.setRotation(kYUpRotation);
    makeFolder(folder);
    const std::string path = folder + "export.obj";
    if (!exporter.exportObj(path))
    {
        showExportFailure(__FILE__, __LINE__);
        return;
    }
    // The path is shown as it is: a "%" in a folder name is no format.
    popup(__FILE__, __LINE__, "COOL", "Project exported to '" + path + "'");
}

std::string Application::exportLegoObj()
{
    // The true only hides the rooms without a ceiling; with printable false, no objects are
    // exported.
    return exportObjFile("/export_lego_studio.obj", true, false);
}

std::string Application::exportPrint3dObj(bool exportObjects)
{
    // One flag does two jobs here: it exports the objects and also hides the rooms without a
    // ceiling.
    return exportObjFile("/export_ultimaker_cura.obj", exportObjects, true);
}

// Returns the path of the written file, or an empty string on failure.
std::string Application::exportObjFile(const std::string& fileName, bool exportingFlag, bool printable)
{
    const std::string folder = temporaryFolder() + "/Cblk_exportObj";
    makeFolder(folder);
    // The room and wall entities leave out the rooms whose ceiling is hidden
    // while the flag is up: it stays up until the file is written.
    setRoomsWithoutCeilingHidden(exportingFlag);
    // Lets the entities take up the flag before the exporter reads the scene; the update after the
    // write does the same for its removal.
    update(0.0f);

    SceneExporter exporter;
    exporter.mExportObjects = printable && exportingFlag;
    exporter.mExportHiddenCeilingRooms = false;
    exporter.mExcludedFurnishingIds = {kPlantsFurnishingId};
    // A printable file stays Z up and is enlarged, so a height of 2.5 becomes 25; the other kind
    // is turned and keeps its scale.
    if (printable)
        exporter.setScale(kPrintableScale);
    else
        exporter.setRotation(kYUpRotation);
    const std::string path = folder + fileName;
    // The result is kept, not acted on yet, so that the rooms come back after a failed write too.
    const bool written = exporter.exportObj(path);

    setRoomsWithoutCeilingHidden(false);
    update(0.0f);
    if (!written)
    {
        showExportFailure(__FILE__, __LINE__);
        return std::string();
    }
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->shareFiles({path}, 3);
    // Returned even when no platform was there to share the file.
    return path;
}

void Application::uploadToSketchfab()
{
    if (mSketchfabUploader)
        mSketchfabUploader->exportAndUpload();
}

void Application::setSketchfabCallback(
    const std::function<void(const std::string& uid, const std::string& uri)>& callback)
{
    // Without an uploader the callback is dropped, not kept for later, so the uploader has to
    // exist first.
    if (mSketchfabUploader)
        mSketchfabUploader->setResultCallback(callback);
}
} // namespace core
