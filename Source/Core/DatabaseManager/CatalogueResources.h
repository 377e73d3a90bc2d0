#pragma once

#include <string>

namespace core
{
// The path to open for a catalogue resource ("/Database/Models/a.mod"),
// resolved by the living resource locator with the downloadable-content
// override allowed. Without a locator it logs an ERROR and answers "".
std::string resolveCatalogueResource(const std::string& relativePath, bool allowOverride = true);
} // namespace core
