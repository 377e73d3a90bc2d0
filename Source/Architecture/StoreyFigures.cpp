#include "Architecture/Storey.h"

#include "Architecture/NodeList.h"
#include "Architecture/NodeListConstraint.h"
#include "Architecture/Room.h"
#include "Architecture/Wire.h"
#include "Math/PolygonBooleans.h"
#include "Math/Ring2.h"
#include "Utilities/Log.h"

#include <cmath>
#include <map>
#include <set>

namespace arch
{
namespace
{
// Ground level, within the altitude tolerance.
constexpr float GROUND_TOLERANCE = 0.001f;

// A ring's area in double, as the float each room adds to its figure.
float ringArea(const math::Ring2<float>& ring)
{
    return static_cast<float>(math::signedAreaInDouble(ring));
}

const NodeList* constraintCarrier(const NodeList* list)
{
    return list->constraint().nodeList;
}
} // namespace

bool Storey::isUncovered(const NodeList* contour,
                         const std::function<const NodeList*(const NodeList*)>& carrierOf)
{
    std::set<const NodeList*> visited{contour};
    for (const NodeList* list = contour;;)
    {
        const NodeList* carrier = carrierOf(list);
        if (!carrier)
            return true;
        if (const Room* room = carrier->room())
            if (room->isCeilingVisible())
                return false;
        // Carriers that lead back to a list already passed have no top.
        if (!visited.insert(carrier).second)
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Indoor area: the lists carrying node list %u lead back to node list %u",
                           contour->getId().value(), carrier->getId().value());
            return true;
        }
        list = carrier;
    }
}

float Storey::indoorAreaSizeBinding()
{
    float sum = 0.0f;
    for (const Room* room : mRooms.get())
    {
        const NodeList* contour = room->contour();
        if (contour && room->isCeilingVisible() && isUncovered(contour, constraintCarrier))
            sum += ringArea(contour->floorPolygon());
    }
    return sum;
}

float Storey::outdoorAreaSizeBinding()
{
    float sum = 0.0f;
    for (const Room* room : mRooms.get())
    {
        const NodeList* contour = room->contour();
        if (contour && std::abs(contour->altitude()) <= GROUND_TOLERANCE && !constraintCarrier(contour))
            sum += ringArea(contour->externalPolygon());
    }
    return sum;
}

float Storey::wiresLengthBinding()
{
    float sum = 0.0f;
    for (const Wire* wire : mWires.get())
        sum += wire->getStartPoint().distance(wire->getEndPoint());
    return sum;
}

void Storey::snapToWireEnds(const Wire* excluded, math::Vector3<float>& point, float radius) const
{
    // Keyed by squared distance; an end at a distance already taken does
    // not replace the earlier one.
    std::map<float, math::Vector3<float>> ends;
    for (const Wire* wire : mWires.get())
    {
        if (wire == excluded)
            continue;
        for (const math::Vector3<float>* end : {&wire->getStartPoint(), &wire->getEndPoint()})
            ends.emplace((*end - point).squaredLength(), *end);
    }
    if (!ends.empty() && ends.begin()->first <= radius * radius)
        point = ends.begin()->second;
}
} // namespace arch
