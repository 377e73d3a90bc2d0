// The textures of a printed model: their exported names.

#include "Core/Entities/SubEntity.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"

#include <cstdio>

namespace engine3D
{
namespace
{
// "_<red>_<green>_<blue><extension>", each colour written with "%f".
std::string colourSuffix(const std::array<float, 3>& colour, const std::string& extension)
{
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "_%f_%f_%f%s", double(colour[0]), double(colour[1]), double(colour[2]),
                  extension.c_str());
    return buffer;
}
} // namespace

std::string PrintableObjExporter::textureFileName(const core::SubEntity* subEntity, TextureMap& textures)
{
    const std::shared_ptr<Material>* material = subEntity ? &subEntity->material() : nullptr;
    if (!material || !*material)
        return kDefaultTextureName;

    std::string exportedName;
    TextureEntry entry;
    if (const std::shared_ptr<Texture>& texture = (*material)->getTexture(0))
    {
        const std::string& path = texture->getName();
        const size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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
        if (entry.mColor[0] > -1.0f)
        {
            const std::string suffix = colourSuffix(entry.mColor, extension);
            if (extension.empty())
                exportedName += suffix;
            else
            {
                // Every occurrence of the extension takes the colour.
                exportedName.clear();
                size_t start = 0;
                for (size_t found = name.find(extension); found != std::string::npos;
                     found = name.find(extension, start))
                {
                    exportedName += name.substr(start, found - start) + suffix;
                    start = found + extension.size();
                }
                exportedName += name.substr(start);
            }
        }
        entry.mFileName = name;
        entry.mImported = texture->isImported();
    }
    else
    {
        const float* diffuse = (*material)->getDiffuseColor();
        entry.mColor = {{diffuse[0], diffuse[1], diffuse[2]}};
        exportedName = colourSuffix(entry.mColor, ".jpg");
        entry.mFileName = exportedName;
        entry.mGenerated = true;
    }
    textures.emplace(exportedName, entry);
    return exportedName;
}
} // namespace engine3D
