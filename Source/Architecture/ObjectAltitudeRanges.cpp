/*
 * Works out the heights at which an object may stand and moves a proposed transform towards them.
 * The first constraint record picks the source of the ranges: a node, a room, a carrying object
 * or, when it gives no such element, the object's own constraint type. The sorted and merged list
 * is then reduced to a single range, and that range shifts the z position of wall-type objects.
 * Results go back as return values or through the transform argument.
 */
#include "Architecture/AltitudeRanges.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
using Range = AltitudeRanges::Range;
} // namespace

std::vector<std::pair<float, float>> Object::allowedAltitudeRangesBinding()
{
    return allowedAltitudeRangesFromConstraints2(constraints2());
}

std::vector<std::pair<float, float>> Object::allowedAltitudeRangesFromConstraints2(
    const std::vector<ObjectConstraint2>& records) const
{
    std::vector<Range> ranges;
    // Only the first record decides; later ones have no influence on the ranges. A null element
    // falls through to the type-based branches at the end, just as an empty list does.
    const ObjectConstraint2* record = records.empty() ? nullptr : &records.front();
    Element* element = record ? record->element : nullptr;
    if (element && element->asNode())
        AltitudeRanges::appendSegmentBands(*element->asNode(),
                                           record->surfaceId.find("eNodeAnchorSideLeft") != std::string::npos,
                                           mConstraintType == ConstraintTypeWall, ranges);
    else if (element && element->asRoom())
    {
        const Room& room = *element->asRoom();
        const float z0 = record->getSurface(mLocalBox).center.z;
        if (mConstraintType == ConstraintTypeRoof)
        {
            const float z = transform().position.z;
            const float listAltitude = room.contour() ? room.contour()->altitude() : 0.0f;
            // Bottom minus z and top minus z are the offsets of the roof's ends from its own
            // position. With contour altitude 3, bottom 2.8, top 5, z 3 and z0 2.6, the range is
            // 2.8 to 4.6.
            ranges.emplace_back(listAltitude + getWorldBottom() - z, getWorldTop() + z0 - z);
        }
        else
            ranges.emplace_back(z0, z0 + (record->surfaceId == "topSlabTop" ? 10.0f : room.getHeight()));
    }
    else if (element && element->asObject())
    {
        const Object& carrier = *element->asObject();
        const float bottom = carrier.getWorldBottom();
        ranges.emplace_back(bottom, bottom + carrier.getWorldHeight());
    }
    else if (mConstraintType == ConstraintTypeRoof)
    {
        // A free roof may move by its own height; roofs standing at the same
        // altitude narrow that.
        const float z = transform().position.z;
        const float h = getWorldHeight();
        Range range(z - h, z + h);
        if (mStorey)
            for (const Object* other : mStorey->objects())
            {
                if (other->constraintType() != ConstraintTypeRoof)
                    continue;
                const float otherZ = other->localTransform().position.z;
                if (std::fabs(otherZ - z) > 0.001f)
                    continue;
                const float otherHeight = other->getWorldHeight();
                range.first = std::min(range.first, otherZ - otherHeight);
                range.second = std::min(range.second, otherHeight + otherZ);
            }
        // Heights below zero are cut off: a lone roof at z 1 with height 2 starts with -1 to 3 and
        // ends with 0 to 3.
        range.first = std::max(range.first, 0.0f);
        range.second = std::max(range.second, 0.0f);
        ranges.push_back(range);
    }
    else
        ranges.emplace_back(0.0f, 10.0f);
    AltitudeRanges::sortAndMerge(ranges);
    return ranges;
}

std::pair<float, float> Object::getAllowedAltitudeRangeFor(const std::vector<ObjectConstraint2>& records) const
{
    const std::vector<Range> ranges = allowedAltitudeRangesFromConstraints2(records);
    if (!records.empty())
    {
        const math::AABB3 box = records.front().getSurface(mLocalBox).aabb();
        return AltitudeRanges::lastMeeting(ranges, box.minimum.z, box.maximum.z);
    }
    // Without records the function above adds exactly one range, from its roof or its default
    // branch.
    if (!ranges.empty())
        return Range(ranges.front().first, ranges.back().second);
    return AltitudeRanges::noLimit();
}

void Object::keepInAllowedAltitudeRange(math::Transform3& t) const
{
    const std::vector<ObjectConstraint2>& records = constraints2();
    const ObjectConstraint2* primary = records.empty() ? nullptr : &records.front();
    // Wall-attached objects are kept in range too, unless their first record names the top of the
    // top slab.
    const bool wallType = mConstraintType == ConstraintTypeWall ||
                          (mConstraintType == ConstraintTypeWallAttached &&
                           (!primary || primary->surfaceId != "topSlabTop"));
    if (!wallType || (primary && primary->element && primary->element->asObject()))
        return;
    const Range range = getAllowedAltitudeRangeFor(records);
    const math::AABB3 box = getBaseCollisionBox(false);
    math::AABB3 world = box;
    // The box is placed by the proposed t, not by the stored transform, so a move can be corrected
    // before it is set. Only z changes.
    world.transform(t);
    t.position.z += AltitudeRanges::shiftInto(range, world.minimum.z, world.maximum.z);
}
} // namespace arch
