/*
 * Supplies an empty finish(), so ending this tool changes nothing.
 */
#include "Core/Tools/InactiveTool.h"

namespace core
{
InactiveTool::InactiveTool() = default;

InactiveTool::~InactiveTool() = default;

void InactiveTool::finish() {}
} // namespace core
