/*
 * Makes material records from the user's picture files and answers for a material's file names,
 * tags and order. An imported picture becomes a full record whose id is the base name of the file,
 * so the rest of the catalogue can treat it like any other material. The imported flag decides
 * where its thumbnail comes from.
 */
#include "Core/DatabaseManager/MaterialInformation.h"

#include "Core/DatabaseManager/CatalogueResources.h"
#include "Core/DatabaseManager/TagText.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <algorithm>

namespace core
{
// Only builds the record: it does not check that the file exists.
MaterialInformation MaterialInformation::importedPicture(const std::string& folder, const std::string& fileName,
                                                         int32_t order)
{
    MaterialInformation material;
    material.id = utilities::fileBaseName(fileName);
    material.mCategoryId = "ImportedMaterials";
    material.birchCategoryId = "ImportedMaterials";
    material.alderOrder = order;
    material.birchOrder = order;
    material.imported = true;
    material.picturePath = folder + "/" + fileName;
    return material;
}

std::vector<MaterialInformation> MaterialInformation::importedPictures(const std::string& folder)
{
    std::vector<MaterialInformation> pictures;
    if (folder.empty() || !platform::FileHelper::isDirectory(folder))
        return pictures;
    // A picture is matched by its extension in any case: pictures copied from
    // cameras and other systems often carry "JPG" or "PNG".
    std::vector<std::string> files =
        platform::FileHelper::listFilesWithExtensions(folder, {".png", ".webp", ".jpg", ".jpeg"}, true);
    // The listing goes by the ending of the name, so a folder called "wood.png" has to be removed
    // here.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&folder](const std::string& file) {
                                   return platform::FileHelper::isDirectory(folder + "/" + file);
                               }),
                files.end());
    // The file system's own order is not stable; names that differ only in
    // case keep a fixed order between them.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        // "Oak.png" and "oak.png" are equal in lower case, so the plain comparison decides and
        // puts the capital first.
        const std::string lowerA = utilities::toLower(a);
        const std::string lowerB = utilities::toLower(b);
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
    // The size before each insertion serves as the order, which numbers the sorted pictures 0, 1,
    // 2 and so on.
    for (const std::string& file : files)
        pictures.push_back(importedPicture(folder, file, int32_t(pictures.size())));
    return pictures;
}

bool MaterialInformation::isOverlayColorComponent(float value)
{
    // Also false for NaN, which fails every comparison.
    return value >= 0.0f && value <= 255.0f;
}

std::string MaterialInformation::materialFileName() const
{
    return id + ".mat";
}

// An imported picture is its own thumbnail, and stripOverlay has no effect on it. For other
// materials, stripOverlay lets an overlaid material share the thumbnail of its base.
std::string MaterialInformation::thumbnailPath(bool stripOverlay) const
{
    if (imported)
        return picturePath;
    std::string name = id;
    if (stripOverlay)
    {
        const size_t suffix = id.find(kOverlaySuffix);
        if (suffix != std::string::npos)
            name = id.substr(0, suffix);
    }
    return resolveCatalogueResource("/Database/TexturesThumbnails/" + name + ".webp");
}

std::string MaterialInformation::tags() const
{
    return joinTagText(mTags);
}

void MaterialInformation::setTags(const std::string& text)
{
    mTags = splitTagText(text);
}

// The log line comes before the assignment because it shows the old order as well as the new one.
void MaterialInformation::setOrder(int32_t order)
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "setOrder %s %d->%d", id.c_str(), alderOrder,
                   order);
    alderOrder = order;
}
} // namespace core
