#pragma once

#include <string>
#include <vector>

namespace core
{
// Registered names of the schema files ("Math/math.proto", ...), lowest layer first.
const std::vector<std::string>& schemaFileNames();

// Each schema file registers its descriptors with the protocol-buffer library
// during static initialisation, but only when its generated code is part of the
// program, and a static library contributes only the code a program refers to.
// Calling this at start-up brings every schema file in; it returns false, and
// logs, when one of them is missing from the library's generated pool.
bool registerSchemaFiles();
} // namespace core
