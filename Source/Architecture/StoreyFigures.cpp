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
// Altitudes this close are one level (ground level among them).
constexpr float ONE_LEVEL_TOLERANCE = 0.001f;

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

const NodeList* Storey::coveringCarrier(const NodeList* contour,
                                        const std::function<const NodeList*(const NodeList*)>& carrierOf)
{
    std::set<const NodeList*> visited{contour};
    for (const NodeList* list = contour;;)
    {
        const NodeList* carrier = carrierOf(list);
        if (!carrier)
            return nullptr;
        if (const Room* room = carrier->room())
            if (room->isCeilingVisible())
                return carrier;
        // Carriers that lead back to a list already passed have no top.
        if (!visited.insert(carrier).second)
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Indoor area: the lists carrying node list %u lead back to node list %u",
                           contour->getId().value(), carrier->getId().value());
            return nullptr;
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
        if (!contour)
            continue;
        // A room under a covered room counts when the covering room's floor
        // leaves it out: every list between them stands at the level of the
        // one that carries it, where a floor cuts what it encloses. A room
        // at another level (a gallery) stands over a floor counted already.
        bool counts = room->isCeilingVisible();
        if (const NodeList* covering = coveringCarrier(contour, constraintCarrier))
        {
            counts = true;
            for (const NodeList* list = contour; counts && list != covering;)
            {
                const NodeList* carrier = constraintCarrier(list);
                counts = std::abs(carrier->altitude() - list->altitude()) <= ONE_LEVEL_TOLERANCE;
                list = carrier;
            }
        }
        if (counts)
            sum += room->getIndoorAreaSize();
    }
    return sum;
}

float Storey::outdoorAreaSizeBinding()
{
    float sum = 0.0f;
    for (const Room* room : mRooms.get())
    {
        const NodeList* contour = room->contour();
        if (contour && std::abs(contour->altitude()) <= ONE_LEVEL_TOLERANCE && !constraintCarrier(contour))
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
