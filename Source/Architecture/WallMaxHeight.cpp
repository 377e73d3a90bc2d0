// How high a wall chunk may be raised before it meets the level above.

#include "Architecture/Wall.h"

#include "Architecture/LengthTolerance.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/Constants.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
// Start value of the minimum in getMaxHeight, so it is also the cap: a chunk with nothing above it
// gets 10, and no limit found can raise the result past that.
constexpr float kUnlimited = 10.0f;
constexpr float kEnd = 0.99999988f;

// The two axes cross at a point strictly inside both (parallel axes never do).
bool axesCross(const math::Segment2<float>& axis, const math::Segment2<float>& other)
{
    const math::Vector2<float>& p0 = axis.start;
    const math::Vector2<float>& p1 = axis.end;
    const math::Vector2<float>& e0 = other.start;
    const math::Vector2<float>& e1 = other.end;
    // Zero when the axes are parallel, so it must be tested before the divisions below. s runs
    // from p1 back to p0 and u from e1 back to e0. With an axis (0,0)-(4,0) and another
    // (1,-1)-(1,1), d is -8, s is 0.75 and u is 0.5: they cross at (1,0).
    const float d = (e1.y - e0.y) * (p0.x - p1.x) - (e1.x - e0.x) * (p0.y - p1.y);
    if (std::fabs(d) <= math::LENGTH_THRESHOLD)
        return false;
    const float s = ((e1.x - p1.x) * (e1.y - e0.y) - (e1.y - p1.y) * (e1.x - e0.x)) / d;
    const float u = ((e1.y - p1.y) * (p0.x - p1.x) - (e1.x - p1.x) * (p0.y - p1.y)) / d;
    // Both ends are excluded, so axes that merely touch at an end or form a T do not count as
    // crossing.
    auto inside = [](float t) { return t > math::LENGTH_THRESHOLD && t < kEnd; };
    return inside(s) && inside(u);
}
} // namespace

float Wall::getMaxHeight() const
{
    const float altitude = getAltitude();
    std::vector<NodeList*> nearby;
    storey()->queryNodeLists(math::AABB2::fromPoints(getVirtualGeometry()), nearby);
    std::vector<NodeList*> own;
    getNodeLists(own);
    const Room* containing = getContainingRoom();
    const math::Segment2<float> axis = getSegment();

    float result = kUnlimited;
    std::vector<Wall*> walls;
    for (const NodeList* list : nearby)
    {
        if (std::find(own.begin(), own.end(), list) != own.end())
            continue;
        const float h = list->altitude();
        const Room* room = list->room();
        float limit = kUnlimited;
        if (h > altitude + kTolerance)
        {
            if (room)
            {
                // A room above limits the chunk to the underside of its bottom slab: from altitude
                // 0, a room at 2.8 with a 0.3 slab leaves 2.5. Being found by the box query is
                // enough, no crossing is tested.
                limit = (h - altitude) - room->bottomSlabThickness();
            }
            else
            {
                // Without a room there is no slab to hit, so the list limits the chunk only where
                // one of its walls crosses the axis in plan.
                walls.clear();
                list->collectWalls(walls, false);
                for (const Wall* wall : walls)
                    if (axesCross(axis, wall->getSegment()))
                    {
                        limit = h - altitude;
                        break;
                    }
            }
        }
        else if (h > altitude - kTolerance && room && room == containing)
        {
            // The list lies level with the chunk, within the tolerance, and bounds the room the
            // chunk stands in: its height is the limit, corrected by the small difference in
            // altitude. Lower lists never limit.
            limit = room->getHeight() + (altitude - h);
        }
        result = std::min(result, limit);
    }
    return result;
}
} // namespace arch
