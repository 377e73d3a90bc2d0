#pragma once

#include <string>
#include <vector>

namespace core
{
class ObjectInformation;

// The user's own lists that the catalogue browser shows beside the tables.
class CatalogueUserLists
{
public:
    virtual ~CatalogueUserLists() = default;

    // Object ids, most recent first.
    virtual std::vector<std::string> recentObjects() const = 0;
    virtual std::vector<std::string> recentJoineries() const = 0;
    // The favourite objects, catalogue records in the user's order.
    virtual std::vector<ObjectInformation*> favoriteObjects() const = 0;
    // The folder of the user's imported texture pictures.
    virtual std::string importedTexturesFolder() const = 0;
};
} // namespace core
