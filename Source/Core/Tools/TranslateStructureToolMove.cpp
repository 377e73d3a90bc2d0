// The computation run at every pointer move of a structure drag.
#include "Core/Tools/TranslateStructureTool.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/MergeSolver.h"
#include "Engine3D/Camera.h"
#include "Math/AABB2.h"
#include "Math/Constants.h"
#include "Math/Plane.h"
#include "Utilities/VectorSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// The pointer's projection is kept inside the plan's border.
constexpr float kPlanLimit = 50.0f;
// Used for lengths of three kinds: altitudes compared with each other, plan coordinates matched to
// a start position, and the components of a surface normal.
constexpr float kLevelTolerance = 0.001f;
// The collision search ends at this precision and slides in this many steps.
constexpr float kBisectionPrecision = 0.04f;
// The path left after the first touch is cut into this many equal parts, so a shorter remainder
// gives finer steps rather than fewer.
constexpr int kSlideSteps = 10;
// Added to each push beyond the measured gap. Outlines that merely touch still count as meeting,
// so a push of exactly the gap would leave the geometry colliding.
constexpr float kPushMargin = 0.001f;

// Gives null as soon as one link from the application to the site is absent. Callers treat null as
// a room that is not shown: it neither carries nor stops a structure.
RoomEntity* roomEntityOf(const arch::Room* room)
{
    Application* application = Application::instance();
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    return site ? site->getRoomEntity(room) : nullptr;
}

// Whether two outlines are not disjoint: crossing, touching, or one inside
// the other.
bool outlinesMeet(const math::Ring2<float>& a, const math::Ring2<float>& b)
{
    return a.intersectionPoints(b, nullptr, math::LENGTH_THRESHOLD);
}

// Negative for a gap, zero for extents that only touch. Extents 0 to 2.5 and 2.5 to 5 give 0, and
// because collides() asks for more than 0, a structure standing exactly on another one's top does
// not run into it.
float verticalOverlap(float bottomA, float topA, float bottomB, float topB)
{
    return std::min(topA, topB) - std::max(bottomA, bottomB);
}

V2 closestPointOnSegment(const V2& p, const V2& a, const V2& b)
{
    const V2 ab = b - a;
    const float lengthSquared = ab.dot(ab);
    // A segment without length would divide by zero below; its one point is the answer.
    if (lengthSquared <= 0.0f)
        return a;
    // Clamping keeps the result on the segment instead of on its endless line. For p (5, 1), a (0,
    // 0), b (4, 0) the ratio is 20 / 16 = 1.25, which becomes 1 and gives b.
    const float t = std::max(0.0f, std::min(1.0f, (p - a).dot(ab) / lengthSquared));
    return a + ab * t;
}

// Calls visit(node, next) for every node of the list that has a next node.
template <typename Visit>
void forEachSegment(const arch::NodeList& list, Visit visit)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    for (const arch::Node* node : nodes)
        if (const arch::Node* next = node->nextNode())
            visit(*node, *next);
}

math::AABB2 boxOf(const math::Ring2<float>& ring)
{
    math::AABB2 box;
    for (const V2& p : ring)
        box.merge(p);
    return box;
}
} // namespace

// Snapshot taken in each move() before anything is shifted. The later steps measure from it,
// because by then the control points, and with them the room centroids, have changed.
struct TranslateStructureTool::MoveStart
{
    // The moved control points that exist, with their positions.
    std::vector<arch::ControlPoint*> controlPoints;
    // Parallel to controlPoints; move() pairs the two by index.
    std::vector<V2> positions;
    // The translation of each object attached to a node of a moved control point.
    std::map<arch::Id, V3> objectPositions;
    // Parallel to mNodeListIds: the centroid of the list's room contour.
    std::vector<V2> centroids;
    // Stays at the origin when there is no current camera.
    V3 camera{0.0f, 0.0f, 0.0f};

    // Where a node of a moved list stands after the candidate shift: shifted
    // when it stood on a moved control point's start position.
    V2 shifted(const V2& p, const V3& k) const
    {
        // Matching goes by place, not by id, so it also works on bare polygon corners. With a
        // moved point at (2, 0) and k (1, 0), a corner at (2, 0) gives (3, 0) while one at (5, 0)
        // stays.
        for (const V2& start : positions)
            if (std::fabs(start.x - p.x) <= kLevelTolerance && std::fabs(start.y - p.y) <= kLevelTolerance)
                return V2(p.x + k.x, p.y + k.y);
        return p;
    }
};

// Runs in a fixed order: drop the last frame, take the snapshot, shift and lift, snap, correct for
// collisions, then refit attached objects and let the solver close the frame. Does nothing and
// returns false without an open command group or a storey.
bool TranslateStructureTool::move(const math::Vector3<float>& /*point*/, const math::Vector2<int32_t>& position)
{
    arch::Storey* current = mStorey;
    if (!mCommandGroup || !current)
        return false;
    // The previous pointer position's frame goes first, so the translation below is applied to the
    // positions of the drag's start and does not add up from one pointer event to the next.
    mMergeSolver->undoFrame();
    mMergeSolver->beginFrame();
    mMergeSolver->beginMove(mControlPointIds, mNodeListIds);
    const bool whole = isWhole3DMove();

    MoveStart start;
    std::vector<arch::Node*> nodes;
    for (arch::Id id : mControlPointIds)
    {
        arch::ControlPoint* controlPoint = current->controlPoint(id);
        if (!controlPoint)
            continue;
        start.controlPoints.push_back(controlPoint);
        start.positions.emplace_back(controlPoint->position().x, controlPoint->position().y);
        nodes.clear();
        controlPoint->collectNodes(nodes);
        // An object attached to several of these nodes is met more than once; emplace keeps the
        // first entry, and all of them are read before anything moves.
        for (const arch::Node* node : nodes)
            for (const arch::Object* object : node->objects())
                start.objectPositions.emplace(object->getId(), object->transform().position);
    }
    for (arch::Id id : mNodeListIds)
    {
        // A list that is gone or has no room still gets an entry, otherwise the indices would no
        // longer match mNodeListIds. keepRoomFurniture() skips those lists and never reads the
        // placeholder.
        const arch::NodeList* list = current->nodeList(id);
        start.centroids.push_back(list && list->room() ? list->room()->getContourCentroid() : V2(0.0f, 0.0f));
    }
    CameraManager* cameras = CameraManager::instance();
    if (const engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr)
        start.camera = camera->position.get();

    const V3 t = candidateTranslation(position, whole, start);
    for (size_t i = 0; i < start.controlPoints.size(); ++i)
        start.controlPoints[i]->moveTo(start.positions[i] + V2(t.x, t.y));
    // Each list is raised by the same lift, so lists on different levels keep their vertical
    // distances.
    if (whole)
        for (arch::NodeList* list : movedNodeLists())
            list->setAltitude(list->altitude() + t.z);

    // Snapping needs the points at their candidate place, hence after moveTo. From here on target
    // counts as the place where they stand: the correction below is added both to their current
    // positions and to target.
    const V2 snap = mMergeSolver->snapControlPoints(std::vector<arch::ControlPoint*>(), false);
    const V2 target(t.x + snap.x, t.y + snap.y);

    if (whole)
    {
        // Gathered after lift and snap, so the geometry stands at target. Offsets given to
        // collides() are relative to that place: zero is the current one, -d the last accepted
        // one.
        const MovedGeometry geometry = gatherGeometry();
        const std::vector<arch::NodeList*> moved = movedNodeLists();
        const ObstacleFilter notMoved = [&moved](const arch::NodeList* list) {
            return !utilities::contains(moved, const_cast<arch::NodeList*>(list));
        };
        // Both translations count from the drag's start, so their difference is the path since the
        // last accepted place: accepted (1, 0) and target (3, 0) give d = (2, 0).
        const V2 d(target.x - mTranslation.x, target.y - mTranslation.y);
        const V2 correction = resolveCollisions(geometry, d, notMoved);
        for (arch::Id id : mControlPointIds)
            if (arch::ControlPoint* controlPoint = current->controlPoint(id))
                controlPoint->moveTo(V2(controlPoint->position().x, controlPoint->position().y) + correction);
        // The accepted place from which the next move measures its d. It must include the
        // correction, or the next collision search would start inside the obstacle.
        mTranslation = V3(target.x + correction.x, target.y + correction.y, t.z);
    }

    // This and the furniture step read the final node positions and room centroids, so they have
    // to follow the collision correction and precede endMove().
    keepOpeningsOnStretchedWalls(start);
    for (arch::Id id : mControlPointIds)
        if (arch::ControlPoint* controlPoint = current->controlPoint(id))
            controlPoint->keepObjectsOnWalls();
    keepRoomFurniture(start);
    mMergeSolver->endMove(true);
    mMergeSolver->updateValidity();
    return true;
}

// Tries the horizontal surfaces under the pointer and keeps the one hit nearest to the camera that
// can carry the structure. When none qualifies the result is zero, which puts the structure back
// at its start place.
math::Vector3<float> TranslateStructureTool::candidateTranslation(const math::Vector2<int32_t>& position, bool whole,
                                                                  const MoveStart& start)
{
    SceneManager* scene = SceneManager::instance();
    if (!scene)
        return V3(0.0f, 0.0f, 0.0f);
    const std::vector<arch::NodeList*> moved = movedNodeLists();
    std::vector<SceneManager::ProjectionPlane> surfaces;
    if (!whole)
    {
        // The plan drag slides on the level of the first moved list.
        const float altitude = moved.empty() ? 0.0f : moved.front()->altitude();
        SceneManager::ProjectionPlane plane;
        plane.normal = V3(0.0f, 0.0f, 1.0f);
        // The plane is written as normal · p + d = 0, so a level of 3 needs d = -3.
        plane.d = -altitude;
        plane.altitude = altitude;
        plane.height = 0.0f;
        surfaces.push_back(plane);
    }
    else
    {
        scene->computeProjectionPlane(surfaces, false, false, false, false, false, std::vector<V2>());
    }
    std::vector<arch::Wall*> movedWalls;
    for (const arch::NodeList* list : moved)
        list->collectWalls(movedWalls, false);

    float best = FLT_MAX;
    V3 translation(0.0f, 0.0f, 0.0f);
    const float grab = mGrabOffset.length();
    for (const SceneManager::ProjectionPlane& surface : surfaces)
    {
        // Only surfaces facing straight up can carry something; walls, slopes and undersides drop
        // out here.
        if (std::fabs(surface.normal.x) > kLevelTolerance || std::fabs(surface.normal.y) > kLevelTolerance ||
            std::fabs(surface.normal.z - 1.0f) > kLevelTolerance)
            continue;
        // The moved structure's own faces never carry it.
        if (surface.wall && utilities::contains(movedWalls, surface.wall))
            continue;
        V3 p(0.0f, 0.0f, 0.0f);
        scene->projectScreenPoint(p, position, math::Plane(surface.normal, surface.d));
        p.x = std::max(-kPlanLimit, std::min(kPlanLimit, p.x));
        p.y = std::max(-kPlanLimit, std::min(kPlanLimit, p.y));
        const V3 v = p - start.camera;
        const float distanceSquared = v.dot(v);
        const float length = v.length();
        const V3 u = length > math::LENGTH_THRESHOLD ? v * (1.0f / length) : V3(0.0f, 0.0f, 0.0f);
        const float facing = u.dot(surface.normal * -1.0f);
        // The structure was grabbed above its base, so the wanted point lies k back along the view
        // ray from the hit. With a grab of 1 and a facing of 0.5, k is 2, and two units back along
        // the ray is one unit above the surface. A ray parallel to the surface gets no shift.
        const float k = facing != 0.0f ? grab / facing : 0.0f;
        if (distanceSquared > best)
            continue;
        // The point of the view ray lying the grab offset above the surface,
        // and the lift that takes the lowest moved list onto the surface.
        const V3 candidate(p.x - u.x * k - mStartPoint.x, p.y - u.y * k - mStartPoint.y,
                           surface.altitude - (mStartPoint.z - mGrabOffset.z));
        // Checked before best is updated, so a near surface that cannot carry the structure does
        // not hide a farther one that can. The plan drag has a single surface and needs no
        // support.
        if (whole && !isSupported(candidate, surface.altitude, start))
            continue;
        // The lift is the surface altitude less the start level of the base: surface 3, start
        // point 1.5 and grab offset 1.5 give 3 - 0 = 3. move() applies it only to whole drags.
        translation = candidate;
        best = distanceSquared;
    }
    return translation;
}

bool TranslateStructureTool::supportsAt(const arch::NodeList& list, float altitude)
{
    const arch::Room* room = list.room();
    if (!room || !room->isCeilingVisible())
        return false;
    RoomEntity* entity = roomEntityOf(room);
    if (!entity || !entity->visibility())
        return false;
    // A room offers one level at a time. At altitude 0 with height 2.5 and slab 0.2 it carries at
    // 2.7 while the slab's top is shown, and at 0 otherwise.
    const float level = entity->isTopSlabTopVisible.get()
                            ? list.altitude() + room->getHeight() + room->topSlabThickness()
                            : list.altitude();
    return std::fabs(level - altitude) <= kLevelTolerance;
}

// Tests the candidate on shifted copies, before the structure itself is moved. One carried list is
// enough for the whole group; the others may overhang.
bool TranslateStructureTool::isSupported(const math::Vector3<float>& k, float surfaceAltitude,
                                         const MoveStart& start) const
{
    // Altitude zero is the ground, which carries anything without a room beneath.
    if (std::fabs(surfaceAltitude) <= kLevelTolerance)
        return true;
    arch::Storey* current = storey();
    if (!current)
        return false;
    const std::vector<arch::NodeList*> moved = movedNodeLists();
    std::vector<arch::NodeList*> found;
    for (const arch::NodeList* list : moved)
    {
        // The list's own level after the lift, not surfaceAltitude: in a group spanning several
        // levels each list must match the level it would itself stand on.
        const float altitude = list->altitude() + k.z;
        if (!list->room())
        {
            // The visitor cannot stop the walk over the segments, so this flag makes the remaining
            // tests short-circuit instead.
            bool supported = false;
            forEachSegment(*list, [&](const arch::Node& node, const arch::Node& next) {
                const V2 a = start.shifted(node.position(), k);
                const V2 b = start.shifted(next.position(), k);
                math::AABB2 box;
                box.merge(a);
                box.merge(b);
                found.clear();
                current->queryNodeLists(box, found);
                for (const arch::NodeList* other : found)
                    if (!supported && !utilities::contains(moved, const_cast<arch::NodeList*>(other)) &&
                        other->polygon().size() > 1 &&
                        arch::NodeList::segmentReachesInto(other->polygon(), a, b) && supportsAt(*other, altitude))
                        supported = true;
            });
            if (supported)
                return true;
            continue;
        }
        // A copy, because the corners are shifted below and the list's own contour must stay as it
        // is.
        math::Ring2<float> ring = list->polygon();
        for (V2& p : ring)
            p = start.shifted(p, k);
        found.clear();
        current->queryNodeLists(boxOf(ring), found);
        for (const arch::NodeList* other : found)
            if (!utilities::contains(moved, const_cast<arch::NodeList*>(other)) && outlinesMeet(ring, other->polygon()) &&
                supportsAt(*other, altitude))
                return true;
    }
    return false;
}

// Rooms supply polygonSmaller(), whereas obstacles are tested with their full polygon(). Touching
// counts as meeting, so this choice of contour decides whether rooms placed side by side collide.
TranslateStructureTool::MovedGeometry TranslateStructureTool::gatherGeometry() const
{
    MovedGeometry geometry;
    for (const arch::NodeList* list : movedNodeLists())
    {
        if (list->room())
        {
            geometry.polygons.push_back(MovedPolygon{list->polygonSmaller(), list->altitude(), list->maxHeight()});
            continue;
        }
        forEachSegment(*list, [&](const arch::Node& node, const arch::Node& next) {
            // A wall may differ in height at its two ends; the taller one counts. Ends of 2.0 and
            // 2.6 give 2.6 for the whole segment.
            const float height = std::max(node.anchor(arch::eNodeAnchorNext)->height(),
                                          next.anchor(arch::eNodeAnchorPrev)->height());
            geometry.segments.push_back(MovedSegment{node.position(), next.position(), list->altitude(), height});
        });
    }
    return geometry;
}

// Works on shifted copies and leaves the model alone, so it can probe any number of places.
// Without hits it returns at the first obstacle; with hits it goes through all candidates. The
// caller clears hits, since results are appended.
bool TranslateStructureTool::collides(const MovedGeometry& geometry, const math::Vector2<float>& e,
                                      const ObstacleFilter& filter, std::vector<arch::NodeList*>* hits)
{
    ++mCollisionTests;
    arch::Storey* current = storey();
    if (!current)
        return false;
    // Parallel to geometry.polygons: the loop below takes the ring from here and the vertical
    // extent from there.
    std::vector<math::Ring2<float>> rings;
    math::AABB2 polygonBox;
    for (const MovedPolygon& polygon : geometry.polygons)
    {
        math::Ring2<float> ring = polygon.ring;
        for (V2& p : ring)
            p = p + e;
        // One box around all moved polygons only narrows the candidates; the exact test per
        // outline follows.
        polygonBox.merge(boxOf(ring));
        rings.push_back(std::move(ring));
    }
    math::AABB2 segmentBox;
    for (const MovedSegment& segment : geometry.segments)
    {
        segmentBox.merge(segment.a + e);
        segmentBox.merge(segment.b + e);
    }
    std::vector<arch::NodeList*> candidates;
    if (!polygonBox.isEmpty())
        current->queryNodeLists(polygonBox, candidates);
    if (!segmentBox.isEmpty())
        current->queryNodeLists(segmentBox, candidates);

    std::vector<const arch::NodeList*> examined;
    bool any = false;
    for (arch::NodeList* other : candidates)
    {
        // A list can be found by both the polygon and the segment query. Without this check it
        // could be reported twice in hits.
        if (utilities::contains(examined, static_cast<const arch::NodeList*>(other)))
            continue;
        examined.push_back(other);
        // An empty filter accepts every list.
        if (filter && !filter(other))
            continue;
        // Only free-standing rooms whose top slab is shown stop a lifted
        // structure.
        if (other->constraint().nodeList || !other->room())
            continue;
        RoomEntity* entity = roomEntityOf(other->room());
        if (!entity || !entity->isTopSlabTopVisible.get())
            continue;
        const float bottom = other->altitude();
        const float top = bottom + other->maxHeight();
        const math::Ring2<float>& outline = other->polygon();
        bool hit = false;
        for (size_t i = 0; i < rings.size() && !hit; ++i)
        {
            const MovedPolygon& polygon = geometry.polygons[i];
            hit = verticalOverlap(polygon.altitude, polygon.altitude + polygon.height, bottom, top) > 0.0f &&
                  outlinesMeet(rings[i], outline);
        }
        for (size_t i = 0; i < geometry.segments.size() && !hit; ++i)
        {
            const MovedSegment& segment = geometry.segments[i];
            hit = verticalOverlap(segment.altitude, segment.altitude + segment.height, bottom, top) > 0.0f &&
                  outline.size() > 1 && arch::NodeList::segmentReachesInto(outline, segment.a + e, segment.b + e);
        }
        if (!hit)
            continue;
        if (!hits)
            return true;
        hits->push_back(other);
        any = true;
    }
    return any;
}

// lo and hi are displacements from the last accepted place, while the geometry already stands at
// d. Each probe therefore passes its displacement minus d, and the returned lo - d is what the
// caller adds to the current positions.
math::Vector2<float> TranslateStructureTool::resolveCollisions(const MovedGeometry& geometry,
                                                                 const math::Vector2<float>& d,
                                                                 const ObstacleFilter& filter)
{
    // The usual case of a free place costs a single test and needs no correction.
    if (!collides(geometry, V2(0.0f, 0.0f), filter, nullptr))
        return V2(0.0f, 0.0f);
    // Back to the first touch between the last accepted place (lo) and the
    // current one (d).
    V2 lo(0.0f, 0.0f);
    V2 hi = d;
    // lo starts at the last accepted place, which is taken as free without a test, and moves only
    // to places tested free. A d of length 1 needs five halvings to fall to 0.031, below the
    // precision; a d shorter than the precision skips the loop and leaves lo at zero.
    while ((hi - lo).length() >= kBisectionPrecision)
    {
        const V2 middle = (lo + hi) * 0.5f;
        if (collides(geometry, middle - d, filter, nullptr))
            hi = middle;
        else
            lo = middle;
    }
    // Then on along the obstacle's edges: each step that runs into an
    // obstacle is pushed out by the shortest push that frees it.
    const V2 step = (d - lo) * (1.0f / kSlideSteps);
    // A step from a free place goes no deeper than its own length, so longer pushes are not worth
    // trying. Steps of 0.1 give a reach of 0.101.
    const float reach = step.length() + kPushMargin;
    std::vector<arch::NodeList*> hit;
    std::vector<V2> pushes;
    for (int i = 0; i < kSlideSteps; ++i)
    {
        lo = lo + step;
        hit.clear();
        if (!collides(geometry, lo - d, filter, &hit))
            continue;
        pushes.clear();
        const V2 shift = lo - d;
        auto addPush = [&pushes, reach](const V2& from, const V2& to) {
            const V2 gap = to - from;
            if (gap.length() <= reach)
                pushes.push_back(gap + gap.normalized(math::LENGTH_THRESHOLD) * kPushMargin);
        };
        // Moved corners against the obstacle's edges. Starting previous at the last corner
        // includes the closing edge.
        auto pointAgainstOutline = [&addPush](const V2& p, const math::Ring2<float>& outline) {
            for (size_t j = 0, previous = outline.size() - 1; j < outline.size(); previous = j++)
                addPush(p, closestPointOnSegment(p, outline[previous], outline[j]));
        };
        // The reverse case: an obstacle's corner pressing into the middle of a moved edge, which
        // no moved corner would reveal. The vector runs from edge to corner because it is the edge
        // that has to give way.
        auto outlineAgainstEdge = [&addPush](const math::Ring2<float>& outline, const V2& a, const V2& b) {
            for (const V2& corner : outline)
                addPush(closestPointOnSegment(corner, a, b), corner);
        };
        for (const arch::NodeList* other : hit)
        {
            const math::Ring2<float>& outline = other->polygon();
            if (outline.empty())
                continue;
            for (const MovedPolygon& polygon : geometry.polygons)
            {
                for (const V2& p : polygon.ring)
                    pointAgainstOutline(p + shift, outline);
                const size_t n = polygon.ring.size();
                for (size_t j = 0, previous = n - 1; j < n; previous = j++)
                    outlineAgainstEdge(outline, polygon.ring[previous] + shift, polygon.ring[j] + shift);
            }
            for (const MovedSegment& segment : geometry.segments)
            {
                pointAgainstOutline(segment.a + shift, outline);
                pointAgainstOutline(segment.b + shift, outline);
                outlineAgainstEdge(outline, segment.a + shift, segment.b + shift);
            }
        }
        float shortest = V2(100000.0f, 100000.0f).length();
        bool found = false;
        V2 chosen(0.0f, 0.0f);
        for (const V2& push : pushes)
        {
            const float length = push.length();
            // Comparing lengths first spares the much dearer collision test for pushes that could
            // not win.
            if (length >= shortest)
                continue;
            // A push away from one obstacle may lead into another, so it counts only when the
            // pushed place is free of all of them.
            if (collides(geometry, lo + push - d, filter, nullptr))
                continue;
            shortest = length;
            chosen = push;
            found = true;
        }
        // No way out within reach, as in a corner between two rooms: take the step back and stop
        // at the last free place. The margin counts too, so with a reach of 0.101 a gap of 0.1005
        // grows to 0.1015 and is refused.
        if (!found || shortest > reach)
        {
            lo = lo - step;
            break;
        }
        // The push cancels only the part of the step that goes into the obstacle. A step of (0.1,
        // 0.1) against a wall facing -x, pushed by (-0.101, 0), still advances 0.1 in y, and
        // repeated steps make the slide.
        lo = lo + chosen;
    }
    return lo - d;
}

void TranslateStructureTool::keepOpeningsOnStretchedWalls(const MoveStart& start)
{
    // A wall whose start moves while its end stays: what hangs on it keeps
    // its distance to the fixed end, along the wall's new direction.
    std::vector<arch::Node*> nodes;
    for (arch::Id id : mControlPointIds)
    {
        const arch::ControlPoint* controlPoint = mStorey->controlPoint(id);
        if (!controlPoint)
            continue;
        nodes.clear();
        controlPoint->collectNodes(nodes);
        for (arch::Node* node : nodes)
        {
            const arch::Node* next = node->nextNode();
            // When the end moves as well, the wall is carried along without being stretched and
            // this refit is not needed.
            if (!next || !next->controlPoint() || utilities::contains(mControlPointIds, next->controlPoint()->getId()))
                continue;
            const V2 fixed = next->position();
            // With both ends in one place the wall has no direction to lay the objects along.
            if (std::fabs(fixed.x - node->position().x) <= kLevelTolerance &&
                std::fabs(fixed.y - node->position().y) <= kLevelTolerance)
                continue;
            const V2 direction = (node->position() - fixed).normalized(math::LENGTH_THRESHOLD);
            const std::vector<arch::Object*> objects = node->objects();
            for (arch::Object* object : objects)
            {
                std::vector<arch::ObjectConstraint2> constraints = object->constraints2();
                bool changed = false;
                const auto started = start.objectPositions.find(object->getId());
                // The start position is used since the node has already moved. With the fixed end
                // at (4, 0) and an object started at (1, 0) the distance is 3; if the wall now
                // points from there towards (4, -5), the object lands at (4, -3).
                const V3 s = started != start.objectPositions.end() ? started->second : object->transform().position;
                const float distance = V2(s.x - fixed.x, s.y - fixed.y).length();
                for (arch::ObjectConstraint2& constraint : constraints)
                {
                    if (constraint.element != node)
                        continue;
                    // Going through the world transform lets only x and y be replaced; height and
                    // rotation stay as the constraint gives them.
                    math::Transform3 world = constraint.computeWorldTransform(object->localBox());
                    world.position.x = fixed.x + direction.x * distance;
                    world.position.y = fixed.y + direction.y * distance;
                    constraint.setWorldTransform(object->localBox(), world);
                    changed = true;
                }
                if (changed)
                    object->setConstraints2(constraints);
            }
        }
    }
}

void TranslateStructureTool::keepRoomFurniture(const MoveStart& start)
{
    std::vector<arch::ControlPoint*> points;
    for (size_t i = 0; i < mNodeListIds.size(); ++i)
    {
        const arch::NodeList* list = mStorey->nodeList(mNodeListIds[i]);
        arch::Room* room = list ? list->room() : nullptr;
        if (!room)
            continue;
        points.clear();
        list->collectControlPoints(points);
        // A room counts as moved whole only if every one of its control points is in the drag.
        // With no control points at all this is true as well, and the room is skipped.
        const bool wholeRoom = std::all_of(points.begin(), points.end(), [this](const arch::ControlPoint* point) {
            return utilities::contains(mControlPointIds, point->getId());
        });
        // A moved room carries its furniture; a reshaped one leaves it where
        // it stands in the world, although the floor's frame follows the
        // contour's centroid.
        if (wholeRoom)
            continue;
        // If the centroid goes from (2, 2) to (3, 2), the shift is (1, 0). Furniture at local x
        // 0.5 gets -0.5, and 3 - 0.5 is the same world x of 2.5 as before.
        const V2 shift = room->getContourCentroid() - start.centroids[i];
        const std::vector<arch::Object*> objects = room->objects();
        for (arch::Object* object : objects)
        {
            std::vector<arch::ObjectConstraint2> constraints = object->constraints2();
            bool changed = false;
            for (arch::ObjectConstraint2& constraint : constraints)
            {
                // Constraints to other elements do not follow this room's centroid and must keep
                // their transform.
                if (constraint.element != room)
                    continue;
                constraint.transform.position.x -= shift.x;
                constraint.transform.position.y -= shift.y;
                changed = true;
            }
            if (changed)
                object->setConstraints2(constraints);
        }
    }
}
} // namespace core
