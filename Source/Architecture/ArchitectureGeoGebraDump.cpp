#include "Architecture/Architecture.h"

#include "Architecture/GeoGebraText.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Utilities/StringUtils.h"

namespace arch
{
namespace
{
// The chunk's outline at its altitude.
std::string wallPolygon(const Wall& wall)
{
    std::vector<std::string> points;
    for (const math::Vector2<float>& p : wall.getGeometry().outer)
        points.push_back(geogebra::point(p.x, p.y, wall.getAltitude()));
    return geogebra::polygon(points);
}

// The object's footprint in plan, every coordinate written in full.
std::string objectPolygon(const Object& object)
{
    std::vector<std::string> points;
    for (const math::Vector2<float>& p : object.planFootprint())
        points.push_back(utilities::format("(%.64f,%.64f)", static_cast<double>(p.x), static_cast<double>(p.y)));
    return geogebra::polygon(points);
}
} // namespace

void Architecture::dumpGeoGebra() const
{
    Storey* storey = mCurrentStorey.get();
    geogebra::dumpLine("ARCHITECTURE GEOGEBRA ===============================\n");
    geogebra::dumpLine("WALLS ------------------------------");
    geogebra::dumpLine("Execute[{");
    bool first = true;
    if (storey)
        for (const Wall* wall : storey->walls())
        {
            geogebra::dumpLine(
                geogebra::entry(first, "Wall" + geogebra::wallName(*wall) + " = " + wallPolygon(*wall)));
            first = false;
        }
    geogebra::dumpLine("}]");
    if (storey)
    {
        storey->dumpNodeLists();
        storey->dumpNodes();
        storey->dumpControlPoints();
    }
    geogebra::dumpLine("OBJECTS ------------------------------");
    geogebra::dumpLine("Execute[{");
    first = true;
    if (storey)
        for (const Object* object : storey->objects())
        {
            const std::string type = utilities::replaceAll(object->typeName(), "_", "");
            geogebra::dumpLine(geogebra::entry(first, utilities::format("Object%d__%s = %s",
                                                                       static_cast<int>(object->getId().value()),
                                                                       type.c_str(), objectPolygon(*object).c_str())));
            first = false;
        }
    geogebra::dumpLine("}]");
}
} // namespace arch
