/*
 * Linear search over kLanguages; the index found is the one localized arrays use.
 */
#include "Core/DatabaseManager/CatalogueLanguages.h"

namespace core
{
int languageIndex(const std::string& code)
{
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (code == kLanguages[i])
            return static_cast<int>(i);
    return -1;
}
} // namespace core
