#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core
{
// A material of the catalogue, or one made from a picture of the user's
// imported textures. Handed out by value.
struct MaterialInformation
{
    // "_ovcol" in an id names an overlay-coloured variant of the catalogue
    // material whose id is the part before it.
    static constexpr const char* kOverlaySuffix = "_ovcol";

    std::string id;
    std::string mCategoryId;
    int32_t alderOrder = 0; // the order used for sorting
    std::string birchCategoryId;
    int32_t birchOrder = 0;
    std::vector<std::string> mTags; // sorted by bytes, duplicates kept
    float overlayColor[3] = {-1.0f, -1.0f, -1.0f}; // 0 to 255; a negative red means none
    float overlayColorIndexes[2] = {-1.0f, -1.0f};
    bool imported = false;
    std::string picturePath; // the imported picture; empty for catalogue materials
    bool hasVRMapping = false;
    std::string VRMapping;

    // The record of a picture the user imported: the id is the file name up
    // to its first ".", the category "ImportedMaterials", the order the given one.
    static MaterialInformation importedPicture(const std::string& folder, const std::string& fileName,
                                               int32_t order);
    // The records of the folder's pictures: its files ending with ".png",
    // ".webp", ".jpg" or ".jpeg" in any case, sorted by name without regard
    // to case, each with its position as order. Empty for a missing folder.
    static std::vector<MaterialInformation> importedPictures(const std::string& folder);

    // The value is a finite number from 0 to 255: a component of an overlay
    // colour that can be compared as an integer.
    static bool isOverlayColorComponent(float value);

    const std::string& categoryId() const { return mCategoryId; }
    int32_t order() const { return alderOrder; }
    // id + ".mat"
    std::string materialFileName() const;
    // The picture of an imported material; otherwise the resolved
    // "Database/TexturesThumbnails/<name>.webp", where name is the id, or with
    // stripOverlay the part of the id before its overlay suffix. Not tested for existence.
    std::string thumbnailPath(bool stripOverlay) const;
    std::string tags() const;
    void setTags(const std::string& text);
    // Logs the change at DEBUG.
    void setOrder(int32_t order);
};
} // namespace core
