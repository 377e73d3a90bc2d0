#pragma once

#include <string>

namespace core
{
// Names of the material and picture files that the catalogue drags and the
// pipette copy between a project archive and the user's folders. The names
// come from the project (a material's name, a texture's file name), so a
// foreign project could otherwise write outside the folder it is copied to.
class MaterialFileNames
{
public:
    // True for a plain file name: not empty, no "/", no "\" and no "..".
    // Otherwise false with an ERROR line naming what was refused.
    static bool isPlainFileName(const std::string& name);
};
} // namespace core
