#pragma once

#include <string>

namespace archi_pb
{
class Project;
}

namespace core
{
// Reads a project file of the older product generation: a 32-bit signed
// little-endian byte count N, then N bytes of a serialised archi_pb::Project;
// bytes after them are ignored. The count is checked before anything is
// allocated: a count that is not positive, or that runs past the end of the
// file, refuses the file. So does a message that does not parse, for example
// one missing a required field at any depth. Every refusal is logged at ERROR
// and returns false; the project's content is then unspecified.
bool readV2ProjectFile(const std::string& path, archi_pb::Project& project);
} // namespace core
