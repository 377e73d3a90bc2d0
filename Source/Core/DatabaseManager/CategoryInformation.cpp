/*
 * Lets category records be copied by value while each keeps its own destroyed property.
 */
#include "Core/DatabaseManager/CategoryInformation.h"

#include "Utilities/StringUtils.h"

namespace core
{
CategoryInformation::CategoryInformation(const CategoryInformation& other)
    : CategoryFields(other), destroyed(this, other.destroyed.value())
{
}

CategoryInformation& CategoryInformation::operator=(const CategoryInformation& other)
{
    CategoryFields::operator=(other);
    // Only the value crosses over; the property stays bound to this record.
    destroyed.set(other.destroyed.value());
    return *this;
}

CategoryInformation::~CategoryInformation()
{
    // The fields and the property still exist here.
    destroyed.set(true);
}

std::string CategoryInformation::thumbnail() const
{
    return "browser_" + utilities::lowerFirst(id) + "Button.svg";
}
} // namespace core
