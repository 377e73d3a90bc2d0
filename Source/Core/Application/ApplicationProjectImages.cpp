#include "Core/Application/Application.h"

#include "Core/Projects/Project.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"
#include "Platform/Logger.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace core
{
namespace
{
using platform::FileHelper;

constexpr int kWebpQuality = 80;

// The decoded rows come bottom row first; textures are stored upright, top
// row first, as the imported ones are.
std::vector<unsigned char> uprightRows(const unsigned char* pixels, int height, int bytesPerLine)
{
    std::vector<unsigned char> rows(static_cast<size_t>(height) * static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * bytesPerLine,
                    pixels + static_cast<size_t>(height - 1 - y) * bytesPerLine, static_cast<size_t>(bytesPerLine));
    return rows;
}

// The picture entry as WebP bytes; false when it does not decode or encode.
bool encodePictureAsWebp(const std::string& name, const std::string& bytes, std::vector<char>& webp,
                         bool& decoded)
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    const std::unique_ptr<unsigned char[]> pixels(FileHelper::loadImage(name, bytes, width, height, hasAlpha));
    decoded = pixels != nullptr;
    if (!decoded)
        return false;
    const int bytesPerLine = hasAlpha ? width * 4 : (width * 3 + 3) / 4 * 4;
    const std::vector<unsigned char> rows = uprightRows(pixels.get(), height, bytesPerLine);
    return FileHelper::encodeImage(rows.data(), width, height, bytesPerLine, "webp", webp, width, height,
                                   hasAlpha ? FileHelper::ePixelTypeRgba : FileHelper::ePixelTypeRgb, false,
                                   kWebpQuality);
}

// Every non-empty texture slot of the material names the texture; false,
// with the text untouched, when it is no material.
bool renameMaterialTextures(std::string& material, const std::string& texture)
{
    proto::engine3D::Material message;
    if (!message.ParsePartialFromString(material))
        return false;
    for (proto::engine3D::MaterialUniforms& uniforms : *message.mutable_uniforms())
        for (proto::engine3D::TextureSlot& slot : *uniforms.mutable_texture_slots())
            if (!slot.texture_name().empty())
                slot.set_texture_name(texture);
    std::string written;
    if (!message.SerializePartialToString(&written))
        return false;
    material = written;
    return true;
}

// The older layouts' pictures ("png", "jpg", "jpeg") become WebP entries. A
// texture is converted only together with its material, whose slots then
// name the WebP picture; the root plan picture has none. The WebP entry is
// stored first, then the material, and only then is the old picture
// removed, so that no step that fails leaves a material naming a picture
// the archive does not hold.
void convertPictures(const std::string& archive)
{
    std::vector<std::string> names;
    FileHelper::listFilesInArchive(archive, names);
    for (const std::string& name : names)
    {
        const std::string extensions = utilities::fileExtensions(name);
        if (extensions != "png" && extensions != "jpg" && extensions != "jpeg")
            continue;
        std::string bytes;
        if (!FileHelper::readFileFromArchive(archive, name, bytes, true))
            continue;
        const std::string newName = utilities::replaceAll(
            utilities::replaceAll(utilities::replaceAll(name, ".png", ".webp"), ".jpg", ".webp"), ".jpeg", ".webp");
        const bool isPlan = utilities::fileName(name) == "plan.png";
        const std::string materialEntry = "Materials/" + utilities::fileBaseName(name) + ".mat";
        std::string material;
        if (!isPlan)
        {
            if (!FileHelper::readFileFromArchive(archive, materialEntry, material, true))
                continue;
            if (!renameMaterialTextures(material, utilities::fileNameWithoutExtension(name) + ".webp"))
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read material \"%s\", \"%s\" kept",
                               materialEntry.c_str(), name.c_str());
                continue;
            }
        }
        std::vector<char> webp;
        bool decoded = false;
        if (!encodePictureAsWebp(name, bytes, webp, decoded))
        {
            if (decoded)
                utilities::log(eLogLevelWarning, __FILE__, __LINE__, "ERROR Saving file %s", newName.c_str());
            continue;
        }
        if (!FileHelper::addBytesToArchive(archive, newName, webp, true, true))
            continue;
        if (!isPlan && !FileHelper::addStringToArchive(archive, materialEntry, material, true, true))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save material to file : \"%s\"",
                           materialEntry.c_str());
            FileHelper::removeFileFromArchive(archive, newName);
            continue;
        }
        FileHelper::removeFileFromArchive(archive, name);
    }
}

// Loose WebP pictures move to "Textures", the root plan picture to "Plans".
void moveLooseWebpPictures(const std::string& archive)
{
    std::vector<std::string> names;
    FileHelper::listFilesInArchive(archive, names);
    for (const std::string& name : names)
    {
        if (utilities::fileExtensions(name) != "webp")
            continue;
        if (name.find("Plans/") != std::string::npos || name.find("Textures/") != std::string::npos)
            continue;
        const std::string newName = name == "plan.webp" ? std::string("Plans/plan.webp") : "Textures/" + name;
        if (!FileHelper::renameFileInArchive(archive, name, newName))
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant move file '%s' in archive '%s'", name.c_str(),
                           archive.c_str());
    }
}
} // namespace

void Application::convertProjectImages(Project* project)
{
    if (!project)
        return;
    const std::string archive = project->getFilePath();
    convertPictures(archive);
    moveLooseWebpPictures(archive);
}

// The model and the archive keep what they hold.
void Application::cleanProject(Project* /*project*/) {}
} // namespace core
