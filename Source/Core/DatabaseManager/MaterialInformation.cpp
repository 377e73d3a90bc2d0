#include "Core/DatabaseManager/MaterialInformation.h"

#include "Core/DatabaseManager/CatalogueResources.h"
#include "Core/DatabaseManager/TagText.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

namespace core
{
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

bool MaterialInformation::isOverlayColorComponent(float value)
{
    // Also false for NaN, which fails every comparison.
    return value >= 0.0f && value <= 255.0f;
}

std::string MaterialInformation::materialFileName() const
{
    return id + ".mat";
}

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

void MaterialInformation::setOrder(int32_t order)
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "setOrder %s %d->%d", id.c_str(), alderOrder,
                   order);
    alderOrder = order;
}
} // namespace core
