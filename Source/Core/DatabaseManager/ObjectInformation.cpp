/*
 * Holds the behaviour of a catalogue object's record: copying it, finding its name and category
 * through the global DatabaseManager, building resource paths from its id, and converting its
 * tags. The look-ups go to the catalogue at each call and fall back to empty text or false while
 * none exists. Measuring the model is left to a function installed at run time and shared by all
 * records.
 */
#include "Core/DatabaseManager/ObjectInformation.h"

#include "Core/DatabaseManager/CatalogueResources.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/TagText.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <atomic>

namespace core
{
namespace
{
// Being local to the function, the static is built on first use, so installing works even during
// the start-up of other statics.
ObjectInformation::LocatedDimensionsFunction& locatedDimensionsFunction()
{
    static ObjectInformation::LocatedDimensionsFunction function;
    return function;
}
} // namespace

// Only the flag's value is taken over. The property is constructed with this, so its owner is the
// copy and not the source.
ObjectInformation::ObjectInformation(const ObjectInformation& other)
    : ObjectFields(other), destroyed(this, other.destroyed.value())
{
}

ObjectInformation& ObjectInformation::operator=(const ObjectInformation& other)
{
    ObjectFields::operator=(other);
    // Goes through set so that this record keeps its own property and only the value changes.
    destroyed.set(other.destroyed.value());
    return *this;
}

ObjectInformation::~ObjectInformation()
{
    // The destructor body runs before the members are torn down, so the property is still alive
    // while its dependents react.
    destroyed.set(true);
}

std::string ObjectInformation::name() const
{
    const DatabaseManager* catalogue = DatabaseManager::instance();
    return catalogue ? names[static_cast<size_t>(catalogue->languageIndex())] : std::string();
}

bool ObjectInformation::isJoinery() const
{
    const DatabaseManager* catalogue = DatabaseManager::instance();
    // A missing catalogue and an unknown category id both end as null here, and so share the log
    // line and the answer false.
    const CategoryInformation* category = catalogue ? catalogue->getCategoryById(alderCategoryId) : nullptr;
    if (!category)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Error - Cant find category info for object '%s'", id.c_str());
        return false;
    }
    return category->parentId == "joineries";
}

std::string ObjectInformation::tags() const
{
    return joinTagText(mTags);
}

bool ObjectInformation::hasTag(const std::string& word) const
{
    // Compares whole words byte by byte: "oak" matches neither "Oak" nor "oaktable".
    return std::find(mTags.begin(), mTags.end(), word) != mTags.end();
}

void ObjectInformation::setTags(const std::string& text)
{
    mTags = splitTagText(text);
}

bool ObjectInformation::isInCategory(const std::string& categoryId) const
{
    return alderCategoryId == categoryId || dogwoodCategoryId == categoryId ||
           birchCategoryId == categoryId || nookwellCategoryId == categoryId ||
           cedarCategoryId == categoryId || elmCategoryId == categoryId;
}

std::string ObjectInformation::modelPath() const
{
    return "Database/Models/" + id + ".mod";
}

std::string ObjectInformation::iconPath() const
{
    const std::string preferred =
        resolveCatalogueResource("/Database/Icon@2x/" + id + "_preview_preview@2x.webp");
    if (!preferred.empty() && platform::FileHelper::fileExists(preferred))
        return preferred;
    return resolveCatalogueResource("/Database/Icon@2x/" + id + "_preview@2x.webp");
}

std::string ObjectInformation::locatedDimensions() const
{
    const LocatedDimensionsFunction& function = locatedDimensionsFunction();
    if (function)
        return function(*this);
    static std::atomic<bool> reported{false};
    // exchange returns the former value, so just the first caller sees false and logs, even when
    // threads call at once.
    if (!reported.exchange(true))
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ObjectInformation::locatedDimensions: no object measurement installed");
    return std::string();
}

void ObjectInformation::setOrder(int32_t order)
{
    // Logged before the assignment, while alderOrder still holds the old value.
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "setOrder %s from category %s %d->%d",
                   id.c_str(), alderCategoryId.c_str(), alderOrder, order);
    alderOrder = order;
}

void ObjectInformation::setLocatedDimensionsFunction(LocatedDimensionsFunction function)
{
    locatedDimensionsFunction() = std::move(function);
}
} // namespace core
