// The altitude bands the legacy record allows, and the altitude it stands on.
#include "Architecture/AltitudeRanges.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"

#include <cfloat>
#include <string>

namespace arch
{
namespace
{
// The top of the room's top slab over the list's floor.
float topSlabTop(const NodeList& list, const Room& room)
{
    return list.altitude() + room.getHeight() + room.topSlabThickness();
}
} // namespace

std::vector<std::pair<float, float>> Object::allowedAltitudeRangesBinding2()
{
    return allowedAltitudeRangesFromConstraint(constraint());
}

std::vector<std::pair<float, float>> Object::allowedAltitudeRangesFromConstraint(const ObjectConstraint& record) const
{
    std::vector<AltitudeRanges::Range> ranges;
    if (record.prevNode)
    {
        AltitudeRanges::appendSegmentBands(*record.prevNode, record.nodeAnchorSide == eNodeAnchorSideLeft,
                                           mConstraintType == ConstraintTypeWall, ranges);
    }
    else if (record.nodeList)
    {
        const Room* room = record.nodeList->room();
        if (!room)
            return ranges;
        const float floor = record.nodeList->altitude();
        if (record.isOverTopSlab)
        {
            const float slabTop = topSlabTop(*record.nodeList, *room);
            ranges.emplace_back(slabTop, slabTop);
        }
        else
            ranges.emplace_back(floor, room->isCeilingVisible() ? floor + room->getHeight() : floor);
    }
    else
    {
        // On another object, or free: the bands a record naming that object,
        // or no record at all, gives.
        std::vector<ObjectConstraint2> records;
        if (record.object)
            records.emplace_back(record.object, std::string(), math::Transform3());
        return allowedAltitudeRangesFromConstraints2(records);
    }
    AltitudeRanges::sortAndMerge(ranges);
    return ranges;
}

float Object::getConstraintBaseAltitude() const
{
    const ObjectConstraint& record = constraint();
    if (record.prevNode)
    {
        const std::vector<AltitudeRanges::Range> ranges = allowedAltitudeRangesFromConstraint(record);
        return ranges.empty() ? -FLT_MAX : ranges.front().first;
    }
    if (record.nodeList)
    {
        const Room* room = record.nodeList->room();
        if (record.isOverTopSlab && room)
            return topSlabTop(*record.nodeList, *room);
        return record.nodeList->altitude();
    }
    return 0.0f;
}
} // namespace arch
