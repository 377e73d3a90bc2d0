// The slices of a control point and the wall chunks generated from them.

#include "Architecture/ControlPoint.h"

#include "Architecture/LengthTolerance.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Utilities/PropertyEvaluationStack.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace arch
{
namespace
{

// Adds the altitude unless one already collected lies within the tolerance;
// the first one collected stays.
void collectAltitude(std::vector<float>& altitudes, float altitude)
{
    for (float known : altitudes)
        if (std::fabs(known - altitude) <= kTolerance)
            return;
    altitudes.push_back(altitude);
}

// The room of the node's list, or null.
const Room* roomOf(const Node& node)
{
    const NodeList* list = node.nodeList();
    return list ? list->room() : nullptr;
}

bool hasVisibleCeiling(const Room* room)
{
    return room && room->isCeilingVisible();
}

// The first slice that holds [bottom, top] whole, or null.
const ControlPoint::Slice* sliceHolding(const std::vector<ControlPoint::Slice>& slices, float bottom, float top)
{
    for (const ControlPoint::Slice& slice : slices)
        if (slice.altitude <= bottom && top <= slice.altitude + slice.height)
            return &slice;
    return nullptr;
}

// The index of the first slice that overlaps [bottom, top] by more than the
// tolerance at both ends; -1 when none does.
int sliceIndexOverlapping(const std::vector<ControlPoint::Slice>& slices, float bottom, float top)
{
    for (size_t i = 0; i < slices.size(); ++i)
    {
        const ControlPoint::Slice& slice = slices[i];
        if (std::min(slice.altitude + slice.height, top - kTolerance) - std::max(slice.altitude, bottom + kTolerance) >
            0.0f)
            return static_cast<int>(i);
    }
    return -1;
}

// A chunk's wall type from the slices of its two ends: gable when either is
// a gable, slab when both are slabs, otherwise normal.
EWallType bandKind(const ControlPoint::Slice* own, const ControlPoint::Slice* other)
{
    if ((own && own->kind == eWallTypeGable) || (other && other->kind == eWallTypeGable))
        return eWallTypeGable;
    if (own && other && own->kind == eWallTypeSlab && other->kind == eWallTypeSlab)
        return eWallTypeSlab;
    return eWallTypeNormal;
}

// The index of the first chunk of the list that stands for the band, or -1.
int findChunk(const std::vector<Wall*>& walls, const ControlPoint* start, unsigned startSlice,
              const ControlPoint* end, unsigned endSlice, float bottom, float height, EWallType kind)
{
    for (size_t i = 0; i < walls.size(); ++i)
    {
        const Wall* wall = walls[i];
        if (wall->hasControlPointsAndSlices(start, startSlice, end, endSlice) &&
            std::fabs(wall->getAltitude() - bottom) <= kTolerance &&
            std::fabs(wall->getHeight() - height) <= kTolerance && wall->getWallType() == kind)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

std::vector<ControlPoint::Slice> ControlPoint::slicesBinding()
{
    std::vector<float> altitudes;
    for (const Node* node : nodes())
    {
        const NodeList* list = node->nodeList();
        if (!list)
            continue;
        const float altitude = list->altitude();
        collectAltitude(altitudes, altitude);
        const bool prevLinked = node->anchor(eNodeAnchorPrev)->linkedAnchor() != nullptr;
        const bool nextLinked = node->anchor(eNodeAnchorNext)->linkedAnchor() != nullptr;
        if (prevLinked)
            collectAltitude(altitudes, altitude + node->anchor(eNodeAnchorPrev)->height());
        if (nextLinked)
            collectAltitude(altitudes, altitude + node->anchor(eNodeAnchorNext)->height());
        const Room* room = list->room();
        if (!room)
            continue;
        collectAltitude(altitudes, altitude - room->bottomSlabThickness());
        if (room->isCeilingVisible())
            collectAltitude(altitudes, altitude + room->getHeight() + room->topSlabThickness());
        if (prevLinked)
            collectAltitude(altitudes, node->prevNode()->topAltitudeWithSlabAndGableToNextNode());
        if (nextLinked)
            collectAltitude(altitudes, node->topAltitudeWithSlabAndGableToNextNode());
    }
    std::sort(altitudes.begin(), altitudes.end());

    std::vector<Slice> result;
    for (size_t i = 0; i + 1 < altitudes.size(); ++i)
    {
        Slice slice;
        slice.altitude = altitudes[i];
        slice.height = altitudes[i + 1] - altitudes[i];
        const float bottom = slice.altitude;
        const float top = bottom + slice.height;
        // Slab where a room's bottom or (shown) top slab overlaps; gable
        // where every room here ends at or under the slice.
        bool slab = false;
        bool roomBelow = false;
        bool roomAbove = false;
        for (const Node* node : nodes())
        {
            const Room* room = roomOf(*node);
            if (!room)
                continue;
            const float floor = node->nodeList()->altitude();
            const float ceiling = floor + room->getHeight();
            const float slabTop = ceiling + room->topSlabThickness();
            if (std::min(floor, top - kTolerance) -
                    std::max(floor - room->bottomSlabThickness(), bottom + kTolerance) >
                0.0f)
            {
                slab = true;
                break;
            }
            if (room->isCeilingVisible() &&
                std::min(slabTop, top - kTolerance) - std::max(ceiling, bottom + kTolerance) > 0.0f)
            {
                slab = true;
                break;
            }
            if (bottom >= slabTop)
                roomBelow = true;
            else
                roomAbove = true;
        }
        if (slab)
            slice.kind = eWallTypeSlab;
        else if (roomBelow && !roomAbove)
            slice.kind = eWallTypeGable;
        result.push_back(slice);
    }
    return result;
}

unsigned ControlPoint::wallsDirtyBinding()
{
    // The list is read without recording: the chunks this binding creates
    // and destroys must not make it dirty again.
    std::vector<Wall*> oldWalls = mWalls.value();
    std::vector<Wall*> keptWalls;
    keptWalls.reserve(oldWalls.size() + 32);
    const std::vector<Slice> ownSlices = slices();
    // A copy: a listener told of a new chunk must not invalidate the walk.
    const std::vector<Node*> all = nodes();
    for (const Node* node : all)
        for (ENodeAnchor index : {eNodeAnchorPrev, eNodeAnchorNext})
            if (const Node* neighbour = node->neighbour(index))
                regenerateWallsTowards(*node, *neighbour, ownSlices, oldWalls, keptWalls);
    {
        utilities::ScopedDependencySuspension suspension;
        for (Wall* wall : oldWalls)
            mStorey->destroyWallWithoutCommand(wall);
    }
    return mWallsDirty.isNeverEvaluated() ? 0u : mWallsDirty.cachedValue() + 1u;
}

void ControlPoint::regenerateWallsTowards(const Node& node, const Node& neighbour, const std::vector<Slice>& ownSlices,
                                          std::vector<Wall*>& oldWalls, std::vector<Wall*>& keptWalls)
{
    ControlPoint* other = neighbour.controlPoint();
    if (!other || other == this)
        return;
    // Two ends on one spot carry no chunk, new or old: moving one end onto
    // the other removes the chunk between them. The positions are read with
    // recording so that such a move regenerates.
    const math::Vector2<float>& from = node.position();
    const math::Vector2<float>& to = neighbour.position();
    if (std::fabs(from.x - to.x) <= kTolerance && std::fabs(from.y - to.y) <= kTolerance)
        return;
    const std::vector<Slice> otherSlices = other->slices();

    std::vector<float> altitudes;
    for (const std::vector<Slice>* slices : {&ownSlices, &otherSlices})
        for (const Slice& slice : *slices)
        {
            collectAltitude(altitudes, slice.altitude);
            collectAltitude(altitudes, slice.altitude + slice.height);
        }
    std::sort(altitudes.begin(), altitudes.end());
    if (altitudes.size() < 2)
        return;

    // The chunk is exterior when exactly one node here carries a room with a
    // shown ceiling (not itself inside such a room) along this segment; an
    // exterior chunk rises to the gables.
    int exteriorCount = 0;
    for (const Node* candidate : nodes())
    {
        const NodeList* list = candidate->nodeList();
        if (!list || !hasVisibleCeiling(list->room()))
            continue;
        const NodeList* carrier = list->constraint().nodeList;
        if (carrier && hasVisibleCeiling(carrier->room()))
            continue;
        const Node* next = candidate->nextNode();
        const Node* prev = candidate->prevNode();
        if ((next && next->controlPoint() == other) || (prev && prev->controlPoint() == other))
            if (++exteriorCount > 1)
                break;
    }
    const bool exterior = exteriorCount == 1;

    // From the lowest list here up to the highest segment top towards other.
    float lowest = FLT_MAX;
    float highest = -FLT_MAX;
    for (const Node* candidate : nodes())
    {
        if (const NodeList* list = candidate->nodeList())
            lowest = std::min(lowest, list->altitude());
        const Node* next = candidate->nextNode();
        const Node* prev = candidate->prevNode();
        const Node* segmentStart = nullptr;
        if (next && next->controlPoint() == other)
            segmentStart = candidate;
        else if (prev && prev->controlPoint() == other)
            segmentStart = prev;
        if (segmentStart)
            highest = std::max(highest, exterior ? segmentStart->topAltitudeWithSlabAndGableToNextNode()
                                                 : segmentStart->topAltitudeWithSlabToNextNode());
    }

    for (size_t j = 0; j + 1 < altitudes.size(); ++j)
    {
        const float bottom = altitudes[j];
        const float top = altitudes[j + 1];
        const float height = top - bottom;
        const EWallType kind =
            bandKind(sliceHolding(ownSlices, bottom, top), sliceHolding(otherSlices, bottom, top));
        const bool slabTouches =
            kind == eWallTypeSlab &&
            std::min(top + kTolerance, highest) - std::max(lowest, bottom - kTolerance) >= 0.0f;
        const bool inside = std::min(top - kTolerance, highest) - std::max(lowest, bottom + kTolerance) > 0.0f;
        if (!slabTouches && !inside)
            continue;
        const int startSlice = sliceIndexOverlapping(ownSlices, bottom, top);
        const int endSlice = sliceIndexOverlapping(otherSlices, bottom, top);
        if (startSlice < 0 || endSlice < 0)
            continue;
        const unsigned startIndex = static_cast<unsigned>(startSlice);
        const unsigned endIndex = static_cast<unsigned>(endSlice);

        utilities::ScopedDependencySuspension suspension;
        if (findChunk(keptWalls, this, startIndex, other, endIndex, bottom, height, kind) >= 0)
            continue;
        const int old = findChunk(oldWalls, this, startIndex, other, endIndex, bottom, height, kind);
        if (old >= 0)
        {
            keptWalls.push_back(oldWalls[static_cast<size_t>(old)]);
            oldWalls[static_cast<size_t>(old)] = oldWalls.back();
            oldWalls.pop_back();
        }
        else
        {
            if (Wall* wall = mStorey->createWall(this, startIndex, other, endIndex, bottom, height, kind))
                keptWalls.push_back(wall);
        }
    }
}
} // namespace arch
