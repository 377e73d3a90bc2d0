#pragma once

#include <string>
#include <vector>

// Pieces of the developer dumps that write the model as commands of the
// GeoGebra geometry tool, so that a dump pasted there shows the shapes.
// Numbers go through utilities::format and so follow the process's numeric
// locale, which the program keeps at "C".
namespace arch
{
class Wall;

namespace geogebra
{
// "(x,y,z)" with nine decimals.
std::string point(float x, float y, float z);
// "Polygon[" + the points separated by "," + "]"; "{}" without points.
std::string polygon(const std::vector<std::string>& points);
// The text between double quotes, after a "," unless it is the first entry
// of its command.
std::string entry(bool first, const std::string& text);
// The chunk's debug name with every "-" written "Minus" (a name may not
// hold a minus sign in the tool).
std::string wallName(const Wall& wall);
// One log line at DUMP, written as it is.
void dumpLine(const std::string& text);
// The header lines, then "Execute[{", each text as an entry and "}]", one
// log line each at DUMP.
void dumpCommand(const std::vector<std::string>& headers, const std::vector<std::string>& texts);
} // namespace geogebra
} // namespace arch
