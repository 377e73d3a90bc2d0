#pragma once

#include "Core/DatabaseManager/CatalogueLanguages.h"

#include <cstdint>
#include <string>

namespace core
{
// A keyword with localized names that searches match.
struct TagInformation
{
    int32_t number = 0;
    std::string key; // the word of the objects' and materials' tag cells
    LocalizedNames names;
    std::string searchKey; // of the name in the catalogue language; the tag list's order
};
} // namespace core
