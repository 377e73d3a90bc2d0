#pragma once

#include "Utilities/PropertyDirty.h"

#include <string>

namespace testing_support
{
// Checks the pairing of the link records of one property in both directions:
// record k of its dependents is {D, j} exactly when record j of D's sources is
// {this, k}, and the same for its own sources when it is computed. Returns an
// empty text when they agree, else what is wrong.
inline std::string checkLinks(const utilities::IProperty& property)
{
    const auto& dependents = property.dependents();
    for (size_t k = 0; k < dependents.size(); ++k)
    {
        const auto& link = dependents[k];
        const auto& sources = link.dependent->sources();
        if (link.sourceIndex < 0 || static_cast<size_t>(link.sourceIndex) >= sources.size())
            return "dependent record " + std::to_string(k) + " has an index out of range";
        const auto& back = sources[static_cast<size_t>(link.sourceIndex)];
        if (back.source != &property || back.dependentIndex != static_cast<int32_t>(k))
            return "dependent record " + std::to_string(k) + " is not mirrored";
    }
    if (const auto* computed = dynamic_cast<const utilities::PropertyDirty*>(&property))
    {
        const auto& sources = computed->sources();
        for (size_t j = 0; j < sources.size(); ++j)
        {
            const auto& link = sources[j];
            const auto& back = link.source->dependents();
            if (link.dependentIndex < 0 || static_cast<size_t>(link.dependentIndex) >= back.size())
                return "source record " + std::to_string(j) + " has an index out of range";
            const auto& mirror = back[static_cast<size_t>(link.dependentIndex)];
            if (mirror.dependent != computed || mirror.sourceIndex != static_cast<int32_t>(j))
                return "source record " + std::to_string(j) + " is not mirrored";
        }
    }
    return std::string();
}
} // namespace testing_support
