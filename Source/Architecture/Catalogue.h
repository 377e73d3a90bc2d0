#pragma once

#include "Architecture/EConstraintType.h"

#include <optional>
#include <string>

namespace arch
{
// What the model asks of the object catalogue: the attachment rule of an
// object type. Installed on the architecture by the application.
class Catalogue
{
public:
    virtual ~Catalogue() = default;

    // The attachment rule of the type; nothing when the catalogue does not
    // know the type name.
    virtual std::optional<EConstraintType> constraintType(const std::string& typeName) const = 0;
};
} // namespace arch
