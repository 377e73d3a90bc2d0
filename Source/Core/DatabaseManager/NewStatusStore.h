#pragma once

#include <map>
#include <string>

namespace core
{
// Where the catalogue keeps the user's new-item marks: object id to new flag
// and category id to new flag. The user settings implement it; the catalogue
// reads and writes the maps whole.
class NewStatusStore
{
public:
    using NewStatusMap = std::map<std::string, bool>;

    virtual ~NewStatusStore() = default;

    virtual NewStatusMap getObjectsNewStatus() const = 0;
    virtual NewStatusMap getCategoriesNewStatus() const = 0;
    // The stored flag of one id, or null when the map has no entry for it.
    virtual const bool* getObjectNewStatus(const std::string& id) const = 0;
    virtual const bool* getCategoryNewStatus(const std::string& id) const = 0;
    virtual void setObjectsNewStatus(const NewStatusMap& map) = 0;
    virtual void setCategoriesNewStatus(const NewStatusMap& map) = 0;
    // True when the objects map holds any entry.
    virtual bool hasObjectsNewStatus() const = 0;
    virtual void setFirstLaunch(bool firstLaunch) = 0;
};
} // namespace core
