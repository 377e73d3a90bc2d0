// The floor shape of a room and what is measured on it.

#include "Architecture/Room.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Wall.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Log.h"

#include <cmath>

namespace arch
{
namespace
{
// Even-odd crossing test, strict at the borders; a ring of fewer than two
// points holds nothing.
bool ringContains(const math::Ring2<float>& ring, const math::Vector2<float>& point)
{
    const size_t count = ring.size();
    if (count < 2)
        return false;
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const math::Vector2<float>& a = ring[i];
        const math::Vector2<float>& b = ring[j];
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
} // namespace

math::MultiPolygon2 Room::geometryBinding()
{
    math::MultiPolygon2 floor;
    if (!mContour || !mContour->firstNode())
        return floor;
    math::Polygon2 outline;
    outline.outer = mContour->polygon();
    floor.push_back(outline);
    const float altitude = mContour->altitude();
    math::PolygonList difference;
    for (const NodeList* list : mContour->constrainedNodeLists())
    {
        if (!list->closed())
            continue;
        const float listAltitude = list->altitude();
        if (listAltitude < altitude - 0.001f || listAltitude > altitude + 0.001f)
            continue;
        math::Polygon2 hole;
        hole.outer = list->polygon();
        const float area = math::signedArea(hole.outer);
        if (area >= -0.001f && area <= 0.001f)
        {
            // No area to cut (a polygon of points on a line is kept empty):
            // the list's points name it in the log.
            math::Ring2<float> points;
            std::vector<Node*> nodes;
            list->nodes(nodes);
            for (const Node* node : nodes)
                points.push_back(node->position());
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "constrainedNodeListContour isAligned %s",
                           points.toPolygonCommand().c_str());
            continue;
        }
        // One list at a time; the difference appends, so it starts empty.
        difference.clear();
        math::computeDifference(floor, hole, difference);
        floor.assign(difference.begin(), difference.end());
    }
    return floor;
}

bool Room::containsPoint(const math::Vector2<float>& point) const
{
    for (const math::Polygon2& polygon : getGeometry())
    {
        bool inHole = false;
        for (const math::Ring2<float>& hole : polygon.inners)
            if (ringContains(hole, point))
            {
                inHole = true;
                break;
            }
        if (!inHole && ringContains(polygon.outer, point))
            return true;
    }
    return false;
}

math::Vector2<float> Room::getContourCentroid() const
{
    math::Ring2<float> ring;
    getContour(ring);
    return computeContourCentroid(ring);
}

math::Vector2<float> Room::computeContourCentroid(const math::Ring2<float>& ring)
{
    const size_t count = ring.size();
    if (count == 0)
        return math::Vector2<float>(0.0f, 0.0f);
    float area = 0.0f;
    if (count >= 3)
    {
        for (size_t i = 0; i + 1 < count; ++i)
            area += ring[i].x * ring[i + 1].y - ring[i].y * ring[i + 1].x;
        if (!(ring.back() == ring.front()))
            area += ring.back().x * ring.front().y - ring.front().x * ring.back().y;
        area *= 0.5f;
    }
    if (std::fabs(area) < 0.001f)
    {
        // Points on a line: their mean.
        math::Vector2<float> sum(0.0f, 0.0f);
        for (const math::Vector2<float>& point : ring)
            sum += point;
        return sum * (1.0f / static_cast<float>(count));
    }
    double sumX = 0.0;
    double sumY = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const math::Vector2<float>& a = ring[i];
        const math::Vector2<float>& b = ring[(i + 1) % count];
        const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        sumX += (static_cast<double>(a.x) + b.x) * cross;
        sumY += (static_cast<double>(a.y) + b.y) * cross;
    }
    const double scale = 1.0 / (6.0 * static_cast<double>(area));
    return math::Vector2<float>(static_cast<float>(sumX * scale), static_cast<float>(sumY * scale));
}

void Room::getWalls(std::vector<Wall*>& out, bool withSlabs) const
{
    if (mContour)
        mContour->collectWalls(out, withSlabs);
}

bool Room::hasWall(const Wall* wall) const
{
    if (!mContour || !wall)
        return false;
    std::vector<Node*> nodes;
    mContour->nodes(nodes);
    for (const Node* node : nodes)
    {
        const Node* next = node->nextNode();
        if (next && wall->hasControlPoint(node->controlPoint(), next->controlPoint()))
            return true;
    }
    return false;
}

void Room::getContour(math::Ring2<float>& contour) const
{
    if (mContour)
        contour = mContour->polygon();
    else
        contour.clear();
}
} // namespace arch
