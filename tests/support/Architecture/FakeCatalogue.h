#pragma once

#include "Architecture/Catalogue.h"

#include <map>
#include <optional>
#include <string>

namespace arch_test
{
// Stands in for the application's catalogue: the attachment rules listed by
// type name; any other name is unknown.
class FakeCatalogue : public arch::Catalogue
{
public:
    std::optional<arch::EConstraintType> constraintType(const std::string& typeName) const override
    {
        const auto found = types.find(typeName);
        if (found == types.end())
            return std::nullopt;
        return found->second;
    }

    std::map<std::string, arch::EConstraintType> types;
};
} // namespace arch_test
