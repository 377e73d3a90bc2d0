#pragma once

#include "Core/DatabaseManager/CatalogueLanguages.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core
{
// The plain fields of an object record, copied as they are.
struct ObjectFields
{
    std::string id; // also names the model and thumbnail files
    int32_t constraintType = 0;
    std::string alderCategoryId; // the category of browsing, search and checks
    std::string dogwoodCategoryId;
    std::string birchCategoryId;
    std::string nookwellCategoryId;
    std::string cedarCategoryId;
    std::string elmCategoryId;
    std::string mFurnishingId; // the category in the furnishing tree
    int32_t alderOrder = 0;
    int32_t dogwoodOrder = 0;
    int32_t birchOrder = 0;
    int32_t nookwellOrder = 0;
    int32_t cedarOrder = 0;
    int32_t elmOrder = 0;
    int32_t mFurnishingOrder = 0;
    std::vector<std::string> mTags; // tag keys sorted by bytes, duplicates kept
    std::string iconText;
    bool forceNew = false; // new when the stored new-status map starts empty
    bool hasVRMapping = false;
    std::string VRMapping;
    // Metres above the floor at which the object stands when put down in the
    // plan, where no pointer tells a height: a window's sill.
    float sillHeight = 0.0f;
    LocalizedNames names; // indexed as kLanguages
};

// An object of the catalogue (furniture, fittings, doors and windows), owned
// by the catalogue.
class ObjectInformation : public ObjectFields
{
public:
    // What the object entity installs to measure an object's model.
    using LocatedDimensionsFunction = std::function<std::string(const ObjectInformation&)>;

    ObjectInformation() = default;
    // A copy carries every field and a flag of its own: same value, no dependents.
    ObjectInformation(const ObjectInformation& other);
    ObjectInformation& operator=(const ObjectInformation& other);
    // Sets destroyed, so that every computed property that read it becomes dirty.
    ~ObjectInformation();

    // The name in the catalogue language; "" while no catalogue exists.
    std::string name() const;
    // A door or window: the object's category has the parent "joineries".
    bool isJoinery() const;

    const std::string& categoryId() const { return alderCategoryId; }
    const std::string& furnishingId() const { return mFurnishingId; }
    int32_t order() const { return alderOrder; }
    int32_t furnishingOrder() const { return mFurnishingOrder; }

    std::string tags() const;
    bool hasTag(const std::string& word) const;
    void setTags(const std::string& text);
    // True when one of the six edition categories is the id (not the furnishing).
    bool isInCategory(const std::string& categoryId) const;
    // "Database/Models/<id>.mod", relative to the resource root.
    std::string modelPath() const;
    // The resolved "_preview_preview@2x.webp" thumbnail when it exists, else the
    // resolved "_preview@2x.webp" one, untested.
    std::string iconPath() const;
    // The interface shows no icon text.
    std::string icon() const { return std::string(); }
    // The dimension text of the object's model, from the installed function;
    // "" (and one ERROR line per run) while none is installed.
    std::string locatedDimensions() const;
    // Logs the change at DEBUG.
    void setOrder(int32_t order);

    static void setLocatedDimensionsFunction(LocatedDimensionsFunction function);

    void emptySlot() {}

    utilities::BasicProperty<bool, ObjectInformation, &ObjectInformation::emptySlot> destroyed{
        this, false};
};
} // namespace core
