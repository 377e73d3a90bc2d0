#pragma once

#include <string>
#include <vector>

namespace core
{
// Brings back the archives of a folder whose last save was interrupted.
// Saves of older versions, and saves stopped at the wrong moment, leave the
// side files ".N_tmp" (the new save) and ".N_old" (the previous one) beside
// the archive "N.cblk", sometimes with the archive itself gone. For every N
// of the folder whose archive is missing, the first complete side file
// (its metadata parses and its scene reads), ".N_tmp" before ".N_old",
// is renamed to "N.cblk" in the same folder. Side files of an archive that
// exists are left alone, and so is everything when neither is complete.
// Only this folder is looked at, not its sub-folders. Returns the paths of
// the archives restored.
std::vector<std::string> restoreInterruptedSaves(const std::string& folder);
} // namespace core
