#include "Architecture/Object.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/Node.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/SiteBounds.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/Plane.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace arch
{
namespace
{
// The placement among the walls near the proposed place: how many moves of
// the search distance the neighbourhood covers, the slack added to it (the
// walls' own thickness around their carrying nodes), and the search
// distance beyond which every wall is taken as before.
constexpr float NEAR_PLACEMENT_MOVES = 4.0f;
constexpr float NEAR_PLACEMENT_SLACK = 1.0f;
constexpr float NEAR_PLACEMENT_MAX_REACH = 50.0f;

// Which candidate surfaces an object of a type may be placed against, in
// the order of the storey's collection flags.
struct CandidateFlags
{
    bool wallSides, wallCenters, ceilingSidesOnly, roofEdges, gables;
    bool objectSidesOut, objectCentersOut, objectSidesIn, objectBooleans;
    bool roofTops, roofs, otherObjects, floors, ceilings;
};

// One row per constraint type, by its value: the flags in their order,
// 1 for set. Columns: wall sides, wall centres, ceiling sides only, roof
// edges, gables; object sides out, centres out, sides in, volumes; roof
// tops, roof pans, other objects; floors, ceilings.
const char* const CANDIDATE_FLAGS[] = {
    "10001100000110", // WallCollision
    "10001100000110", // WallSideOriented
    "01101000000100", // Wall
    "00001000000111", // RoomCeiling
    "10001000000110", // Carpet
    "00010111011010", // Roof
    "10001100000110", // WallAttached
    "00001000110110", // Hole
    "10001100000110", // FlyingAllowed
    "00000000110010", // Chimney
    "00000000101010", // Dormer
};

CandidateFlags flagsFrom(const char* bits)
{
    CandidateFlags f{};
    bool* const fields[] = {&f.wallSides,      &f.wallCenters,      &f.ceilingSidesOnly, &f.roofEdges,
                            &f.gables,         &f.objectSidesOut,   &f.objectCentersOut, &f.objectSidesIn,
                            &f.objectBooleans, &f.roofTops,         &f.roofs,            &f.otherObjects,
                            &f.floors,         &f.ceilings};
    for (size_t i = 0; i < std::size(fields) && bits[i]; ++i)
        *fields[i] = bits[i] == '1';
    return f;
}

// No candidate but the ground and the top slabs for a type out of range.
CandidateFlags candidateFlags(EConstraintType type)
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(std::size(CANDIDATE_FLAGS)) ? flagsFrom(CANDIDATE_FLAGS[index])
                                                                               : CandidateFlags{};
}

// Within the site's plan and under its height; a coordinate that is not a
// number is outside.
bool isInsideSite(const math::Vector3<float>& p)
{
    return p.x >= -SITE_HALF_WIDTH && p.x <= SITE_HALF_WIDTH && p.y >= -SITE_HALF_WIDTH && p.y <= SITE_HALF_WIDTH &&
           p.z <= SITE_HEIGHT;
}

// Whether an object whose lowest point is at the altitude stands on the
// surface: an upward-facing plane not above that point.
bool standsOn(const ConstraintSurface& surface, float bottom)
{
    constexpr float kFacingUp = 0.999f;
    constexpr float kTouching = 0.001f;
    const math::Vector3<float>& normal = surface.plane.normal;
    if (surface.id.empty() || !(normal.z >= kFacingUp))
        return false;
    const float planeAltitude = -surface.plane.d / normal.z;
    return bottom >= planeAltitude - kTouching;
}

// A door or window of that box at that place, whose records name no wall it
// stands in by its centre, is held first by the nearby wall it stands in,
// on that side's centre plane which faces as its first record's surface
// (so that it keeps its side of the wall); the surface is shown first among
// the contacts. Walls in line share one plane, and the solver takes one
// surface per plane: across their joint it may hold the object by the wall
// drawn first, or the one under the pointer, while its centre stands in the
// other.
void holdFirstByTheWallItStandsIn(const math::AABB3& box, const std::vector<ConstraintSurface>& candidates,
                                  const std::vector<Element*>& ignored, const math::Transform3& at,
                                  std::vector<ConstraintSurface>& contacts, std::vector<ObjectConstraint2>& records)
{
    std::vector<Node*> starts;
    for (const ConstraintSurface& surface : candidates)
    {
        Node* start = surface.element ? surface.element->asNode() : nullptr;
        if (start && std::find(ignored.begin(), ignored.end(), surface.element) == ignored.end() &&
            std::find(starts.begin(), starts.end(), start) == starts.end())
            starts.push_back(start);
    }
    Node* stoodIn = wallStoodIn(starts, box, at);
    if (!stoodIn)
        return;
    const std::vector<ObjectConstraint2> held = centreRecords(stoodIn, box, at);
    if (held.empty())
        return;
    const math::Vector3<float> facing = records.front().getSurface(box).plane.normal;
    const ObjectConstraint2* first = &held.front();
    ConstraintSurface surface = first->getSurface(box);
    for (const ObjectConstraint2& record : held)
    {
        const ConstraintSurface other = record.getSurface(box);
        if (other.plane.normal.dot(facing) > surface.plane.normal.dot(facing))
        {
            first = &record;
            surface = other;
        }
    }
    records.insert(records.begin(), *first);
    contacts.insert(contacts.begin(), surface);
}
} // namespace

bool Object::isPlacementValid(const std::vector<ObjectConstraint2>& constraints) const
{
    if (constraints.empty())
        return false;
    const ObjectConstraint2& first = constraints.front();
    if (first.surfaceId == "Virtual2D")
        return false;
    if (first.surfaceId == "Ground")
    {
        // On the ground the relative transform is the world transform.
        const float top = getWorldTop(first.transform) + (mConstraintType == ConstraintTypeHole ? 0.002f : 0.0f);
        if (!isInsideSite(first.transform.position) || !(top >= 0.001f))
            return false;
    }
    switch (mConstraintType)
    {
    // A door or window is placed in a wall only where its centre stands in
    // the wall of its first record: one the solver slid along the walls
    // beside it or past a wall's end would be kept standing in none.
    case ConstraintTypeWall:
        return first.element && first.element->asNode() &&
               openingWallReachAt(first.element->asNode(), mLocalBox, first.computeWorldTransform(mLocalBox))
                   .standsIn();
    case ConstraintTypeRoomCeiling: return first.surfaceId == "ceiling";
    case ConstraintTypeRoof: return first.surfaceId == "topSlabTop" || first.surfaceId == "Ground";
    case ConstraintTypeHole: return first.surfaceId != "Ground";
    default: return true;
    }
}

void Object::computeConstraints2ForTransform(math::Transform3& result, const math::Transform3& previous,
                                             const math::Transform3& proposed, const ConstraintSurface& preferred,
                                             const std::vector<Element*>& ignored, float searchDistance,
                                             bool oneSidedWhenFree, bool oneSidedWhenAttached, bool requireOverlap,
                                             bool facingWallsOnly, const math::Vector3<float>& point,
                                             bool visibleOnly, bool forPlacement, bool orientToWalls,
                                             std::vector<ConstraintSurface>& contacts,
                                             std::vector<ObjectConstraint2>& records)
{
    const CandidateFlags f = candidateFlags(mConstraintType);
    std::vector<ConstraintSurface> candidates;
    const auto collect = [&](const math::AABB2* region) {
        candidates.clear();
        storey()->collectConstraintSurfaces(f.wallSides, f.wallCenters, f.ceilingSidesOnly, f.roofEdges, f.gables,
                                            f.objectSidesOut, f.objectCentersOut, f.objectSidesIn, f.objectBooleans,
                                            f.roofTops, f.roofs, f.otherObjects, f.floors, f.ceilings,
                                            facingWallsOnly, point, visibleOnly, this, candidates, region);
    };
    // A wall surface can hold the object only where the object, moved less
    // than the search distance per surface it reaches, overlaps it: when the
    // overlap is required, the walls near the proposed place are enough. The
    // neighbourhood reaches the object's size and a few such moves; a
    // placement that moved through more of them than the neighbourhood
    // covers is made again among every wall, so the result never differs.
    const float reach = std::abs(searchDistance);
    const bool nearOnly = requireOverlap && std::isfinite(reach) && reach < NEAR_PLACEMENT_MAX_REACH;
    float objectRadius = 0.0f;
    float margin = 0.0f;
    if (nearOnly)
    {
        const math::Vector3<float>& scale = proposed.scale;
        const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        for (const float x : {mLocalBox.minimum.x, mLocalBox.maximum.x})
            for (const float y : {mLocalBox.minimum.y, mLocalBox.maximum.y})
                for (const float z : {mLocalBox.minimum.z, mLocalBox.maximum.z})
                    objectRadius = std::max(objectRadius, math::Vector3<float>(x, y, z).length() * largest);
        margin = objectRadius + NEAR_PLACEMENT_MOVES * reach + NEAR_PLACEMENT_SLACK;
    }
    const bool regionUsable = nearOnly && std::isfinite(margin);
    if (regionUsable)
    {
        const math::Vector3<float>& at = proposed.position;
        const math::AABB2 region({at.x - margin, at.y - margin}, {at.x + margin, at.y + margin});
        collect(&region);
    }
    else
        collect(nullptr);

    const Storey::ObjectBoxFunction whenFree = [this, forPlacement](const ConstraintSurface& surface,
                                                                    const math::Transform3& at) {
        const bool onNode = surface.element && surface.element->asNode();
        return getCollisionBox(forPlacement, surface.id == "ceiling", onNode, at, &surface.plane);
    };
    const Storey::ObjectBoxFunction whenAttached = [this](const ConstraintSurface& surface,
                                                          const math::Transform3& at) {
        const bool onNode = surface.element && surface.element->asNode();
        return getAttachedPlacementBox(surface.id == "ceiling", onNode, at);
    };
    result = Storey::placeObjectOnSurfaces(whenFree, whenAttached, &previous, &proposed, preferred, ignored,
                                           searchDistance, oneSidedWhenFree, oneSidedWhenAttached, requireOverlap,
                                           mConstraintType, orientToWalls, true, candidates, contacts);
    // Each pass moved the object less than the reach; the passes' last
    // place, one reach more, must stay inside the neighbourhood.
    const float travelled = objectRadius + float(contacts.size() + 1) * reach + NEAR_PLACEMENT_SLACK;
    if (regionUsable && !(travelled <= margin))
    {
        collect(nullptr);
        result = Storey::placeObjectOnSurfaces(whenFree, whenAttached, &previous, &proposed, preferred, ignored,
                                               searchDistance, oneSidedWhenFree, oneSidedWhenAttached,
                                               requireOverlap, mConstraintType, orientToWalls, true, candidates,
                                               contacts);
    }

    // The solver never approaches a surface straight up, so an object
    // standing in the open (in the middle of a room, on the bare ground)
    // would be held by nothing and could never be placed there. The surface
    // it was placed on holds it when that surface faces up, the object does
    // not reach below it and its owner is not one of those to leave.
    // A placement that found no usable place (numbers beyond the model's
    // range or not numbers at all) stands for no solution: the object stays
    // where it was proposed, held by nothing.
    if (!FiniteNumbersRepair::usableTransform(result))
    {
        result = proposed;
        contacts.clear();
        return;
    }

    const bool preferredLeft = preferred.element && std::find(ignored.begin(), ignored.end(),
                                                              preferred.element) != ignored.end();
    if (contacts.empty() && !preferredLeft && standsOn(preferred, getWorldBottom(result)))
        contacts.push_back(preferred);

    for (const ConstraintSurface& contact : contacts)
    {
        // A roof rests on rooms (or the ground) only.
        if (mConstraintType == ConstraintTypeRoof && contact.element && !contact.element->asRoom())
            continue;
        ObjectConstraint2 record(contact.element, contact.id, math::Transform3());
        record.setWorldTransform(mLocalBox, result);
        // A surface that cannot express the place (a degenerate frame) holds
        // nothing.
        if (FiniteNumbersRepair::usableTransform(record.transform))
            records.push_back(std::move(record));
    }
    // A door or window stands in the wall of its first record: of the
    // segments it stands in by its centre (OpeningWallReach::standsIn), the
    // one whose axis runs nearest its centre comes first. A wall it only
    // touches never holds it first while one it stands in is there.
    if (mConstraintType == ConstraintTypeWall && !records.empty())
    {
        size_t best = records.size();
        float nearest = FLT_MAX;
        for (size_t i = 0; i < records.size(); ++i)
        {
            const Node* start = records[i].element ? records[i].element->asNode() : nullptr;
            const OpeningWallReach reach = openingWallReachAt(start, mLocalBox, result);
            if (reach.standsIn() && reach.across < nearest)
            {
                nearest = reach.across;
                best = i;
            }
        }
        if (best < records.size() && best > 0)
            std::rotate(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(best),
                        records.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        if (best == records.size())
            holdFirstByTheWallItStandsIn(mLocalBox, candidates, ignored, result, contacts, records);
    }
}
} // namespace arch
