/*
 * Builds the pieces of GeoGebra commands as text and writes them to the log. dumpCommand ties them
 * together: header lines first, then one Execute list whose entries each take a log line.
 */
#include "Architecture/GeoGebraText.h"

#include "Architecture/Wall.h"
#include "Math/Vector3.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

namespace arch
{
namespace geogebra
{
std::string point(float x, float y, float z)
{
    return math::Vector3<float>(x, y, z).toGeoGebraString();
}

std::string polygon(const std::vector<std::string>& points)
{
    if (points.empty())
        return "{}";
    std::string text = "Polygon[";
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i != 0)
            text += ",";
        text += points[i];
    }
    return text + "]";
}

std::string entry(bool first, const std::string& text)
{
    return (first ? "\"" : ",\"") + text + "\"";
}

std::string wallName(const Wall& wall)
{
    return utilities::replaceAll(wall.getDebugName(), "-", "Minus");
}

void dumpLine(const std::string& text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    utilities::log(eLogLevelDump, __FILE__, __LINE__, "%s", text.c_str());
}

void dumpCommand(const std::vector<std::string>& headers, const std::vector<std::string>& texts)
{
    for (const std::string& header : headers)
        dumpLine(header);
    dumpLine("Execute[{");
    // The comma leads its entry: texts a and b give the lines "a" and ,"b".
    for (size_t i = 0; i < texts.size(); ++i)
        dumpLine(entry(i == 0, texts[i]));
    dumpLine("}]");
}
} // namespace geogebra
} // namespace arch
