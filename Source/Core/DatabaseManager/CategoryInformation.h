#pragma once

#include "Core/DatabaseManager/CatalogueLanguages.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <string>

namespace core
{
// The plain fields of a category record, copied as they are.
struct CategoryFields
{
    std::string id;
    std::string parentId; // empty for a root
    int32_t alderOrder = 0; // the order used for sorting
    int32_t birchOrder = 0;
    int32_t elmOrder = 0;
    LocalizedNames names; // indexed as kLanguages
    // The name in the catalogue language, written each time the browser lists the category.
    std::string displayName;
    // Sub-categories plus items, computed at load; a category at 0 is hidden.
    uint32_t childCount = 0;
};

// A category of the catalogue tree, owned by the catalogue.
class CategoryInformation : public CategoryFields
{
public:
    CategoryInformation() = default;
    // A copy carries every field and a flag of its own: same value, no dependents.
    CategoryInformation(const CategoryInformation& other);
    CategoryInformation& operator=(const CategoryInformation& other);
    // Sets destroyed, so that every computed property that read it becomes dirty.
    ~CategoryInformation();

    // "browser_" + id with its first character in lower case + "Button.svg".
    std::string thumbnail() const;
    int32_t order() const { return alderOrder; }

    void emptySlot() {}

    utilities::BasicProperty<bool, CategoryInformation, &CategoryInformation::emptySlot> destroyed{
        this, false};
};
} // namespace core
