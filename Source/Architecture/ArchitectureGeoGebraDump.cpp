/*
 * Writes the current storey to the log as GeoGebra commands. Wall and object commands are built
 * here as strings, while the storey writes its node lists, nodes and control points itself. The
 * log order is walls, the storey's own parts, then objects.
 */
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
    // The outline is flat, so each plan point gets the chunk's altitude as its third coordinate;
    // object footprints below stay in two.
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
    std::vector<std::string> walls;
    std::vector<std::string> objects;
    if (storey)
    {
        for (const Wall* wall : storey->walls())
            walls.push_back("Wall" + geogebra::wallName(*wall) + " = " + wallPolygon(*wall));
        for (const Object* object : storey->objects())
        {
            // Underscores are dropped from the type, leaving the double one as separator: id 12
            // with type a_b becomes Object12__ab.
            const std::string type = utilities::replaceAll(object->typeName(), "_", "");
            objects.push_back(utilities::format("Object%d__%s = %s", static_cast<int>(object->getId().value()),
                                                type.c_str(), objectPolygon(*object).c_str()));
        }
    }
    // Runs without a storey too, with an empty list under the heading.
    geogebra::dumpCommand(
        {"ARCHITECTURE GEOGEBRA ===============================\n", "WALLS ------------------------------"}, walls);
    if (storey)
    {
        storey->dumpNodeLists();
        storey->dumpNodes();
        storey->dumpControlPoints();
    }
    geogebra::dumpCommand({"OBJECTS ------------------------------"}, objects);
}
} // namespace arch
