/*
 * Moves an object entity with the pointer, from the press through the drag steps to the release.
 * pressed keeps the starting transform and the grab offset that later steps build on and, for a
 * selected entity, opens an undo command group. Each call of dragged collects surfaces from the
 * storey, lets placeAlongPointer choose the nearest one that fits under the pointer, and passes
 * that placement to the object for snapping. The resulting constraints are stored on the object,
 * and dragTransform carries the outcome to the next step. released closes the group, keeps the
 * move only if the object is valid, and clears the drag state.
 */
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Camera.h"
#include "Engine3D/GUILocatedEvent.h"
#include "Utilities/Log.h"
#include "Utilities/UndoCommandGroup.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;

constexpr const char* kMoveGroupLabel = "ObjectEntity::pressed drag begin";
// Below this length a direction does not normalise.
constexpr float kShortestDirection = 1.1920929e-7f;
// The snap distance of a furniture drag with snapping off.
constexpr float kSnapOffDistance = 0.001f;
// Wall and wall-attached objects snap from farther in the plan.
constexpr float kPlanWallSnapFactor = 3.0f;

bool isOneOf(arch::EConstraintType type, std::initializer_list<arch::EConstraintType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// With no camera manager or no current camera this gives the origin, so callers need no null
// check.
V3 currentCameraPosition()
{
    const CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    return camera ? camera->worldTransform.get().position : V3(0.0f);
}

// How far the box, turned by rotation after scale, reaches behind its origin
// against the normal: the largest -(corner . normal) over its eight corners.
float depthAgainst(const math::AABB3& box, const V3& scale, const math::Quaternion& rotation, const V3& normal)
{
    // Starting at -FLT_MAX lets the result be negative, which happens when the whole box lies in
    // front of its origin. For normal (0, 1, 0), no rotation and scale 1, a box with y from -0.5
    // to 0.5 gives 0.5, one from 0 to 1 gives 0, and one from 0.2 to 1 gives -0.2.
    float depth = -FLT_MAX;
    for (int index = 0; index < 8; ++index)
    {
        // The three low bits of index choose between maximum and minimum on x, y and z: index 5,
        // binary 101, takes maximum x, minimum y and maximum z.
        const V3 corner((index & 1) ? box.maximum.x : box.minimum.x, (index & 2) ? box.maximum.y : box.minimum.y,
                        (index & 4) ? box.maximum.z : box.minimum.z);
        depth = std::max(depth, -rotation.rotate(corner * scale).dot(normal));
    }
    return depth;
}

} // namespace

// The answer depends on the two arguments alone. In the plan wallSides, wallCenters and
// facingWallsOnly are all false. A dormer in 3D gets gables, objectBooleans, roofs, floors and
// facingWallsOnly; a hole gets the same set with roofTops in place of roofs.
ObjectEntity::SurfaceQuery ObjectEntity::surfaceQuery(arch::EConstraintType type, bool in3D)
{
    using namespace arch;
    SurfaceQuery query{};
    query.wallSides = in3D && type == ConstraintTypeWallAttached;
    query.wallCenters = in3D && type == ConstraintTypeWall;
    query.ceilingSidesOnly = type == ConstraintTypeWall;
    query.roofEdges = false;
    query.gables = type != ConstraintTypeRoof;
    query.objectSidesOut = false;
    query.objectCentersOut = false;
    query.objectSidesIn = false;
    query.objectBooleans = isOneOf(type, {ConstraintTypeHole, eConstraintTypeChimney, eConstraintTypeDormer});
    query.roofTops = isOneOf(type, {ConstraintTypeHole, eConstraintTypeChimney});
    query.roofs = type == eConstraintTypeDormer;
    query.otherObjects = false;
    query.floors = true;
    query.ceilings = type == ConstraintTypeRoomCeiling;
    query.facingWallsOnly = in3D && type != ConstraintTypeRoof && type != ConstraintTypeWall;
    return query;
}

// With a scene distance of 0.1, a ConstraintTypeWall object snaps from 0.3 in the plan and from
// 0.1 in 3D, whether snapping is on or off. A wall-attached object gets the same values while
// snapping is on, and 0.001 otherwise.
float ObjectEntity::dragSnapDistance(arch::EConstraintType type, bool in3D, bool snapOn, float sceneDistance)
{
    if (!snapOn && type != arch::ConstraintTypeWall)
        return kSnapOffDistance;
    const bool planWallObject = !in3D && isOneOf(type, {arch::ConstraintTypeWall, arch::ConstraintTypeWallAttached});
    return sceneDistance * (planWallObject ? kPlanWallSnapFactor : 1.0f);
}

void ObjectEntity::pressed(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    arch::Object* object = getObject();
    if (!object)
        return;
    const math::Transform3 transform = object->transform();
    pressTransform = transform;
    dragTransform = transform;
    pressConstraints2 = object->constraints2();
    // Runs from the grabbed point to the object's position; adding it to later hit points stops
    // the object's origin from jumping to the pointer.
    dragOffset.set(transform.position - point);
    Application* application = Application::instance();
    // An unselected entity opens no group, so released has nothing to close and reports that
    // nothing moved.
    if (application && isSelected())
        moveCommandGroup = application->beginCommandGroup(kMoveGroupLabel, true);
}

bool ObjectEntity::dragged(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent* event)
{
    using namespace arch;
    Application* application = Application::instance();
    ISceneManager* scene = application ? application->sceneManager() : nullptr;
    Object* object = getObject();
    // The cast gives null for a null event as well as for one of another kind, and the check below
    // then ends the step. The pixel to project comes from this event, not from the point argument.
    const auto* located = dynamic_cast<const engine3D::GUILocatedEvent*>(event);
    Storey* storey = object ? object->storey() : nullptr;
    // Without a press the grab offset is unset and there is nothing to move.
    if (!scene || !storey || !located || !isBeingDragged())
        return true;

    const EConstraintType type = object->constraintType();
    const bool in3D = application->getEditionModeState() != eEditionModeState2D;
    const V3 camera = currentCameraPosition();
    const bool wallBound = in3D && isOneOf(type, {ConstraintTypeWall, ConstraintTypeWallAttached});

    const SurfaceQuery q = surfaceQuery(type, in3D);
    std::vector<ConstraintSurface> candidates;
    // These flags are neighbouring bools matched by position alone, so a swapped pair would still
    // compile. Their order has to follow the parameters of collectConstraintSurfaces.
    storey->collectConstraintSurfaces(q.wallSides, q.wallCenters, q.ceilingSidesOnly, q.roofEdges, q.gables,
                                      q.objectSidesOut, q.objectCentersOut, q.objectSidesIn, q.objectBooleans,
                                      q.roofTops, q.roofs, q.otherObjects, q.floors, q.ceilings, q.facingWallsOnly,
                                      camera, true, object, candidates);

    const DragPlacement best = placeAlongPointer(candidates, located->position(), camera, in3D);
    const ConstraintSurface noSurface;
    // This reference can point into candidates, so the vector must not change until the
    // constraints are computed. A negative index means that no surface took the object, and the
    // default surface is used.
    const ConstraintSurface& bestSurface =
        best.surfaceIndex < 0 ? noSurface : candidates[static_cast<size_t>(best.surfaceIndex)];

    const Settings* settings = application->settings();
    // The distance is asked for at the position where the previous step left the object, not at
    // the new one. Missing settings count as snapping off.
    const float snapDistance = dragSnapDistance(type, in3D, settings && settings->getSnap(),
                                                scene->snapDistance(dragTransform.position));
    math::Transform3 placed;
    std::vector<ConstraintSurface> contacts;
    std::vector<ObjectConstraint2> records;
    object->computeConstraints2ForTransform(
        placed, dragTransform, best.transform, bestSurface, {}, snapDistance,
        type != ConstraintTypeWall && type != ConstraintTypeRoomCeiling, true, true,
        in3D && type != ConstraintTypeRoof && type != ConstraintTypeWall, camera, true, !wallBound,
        !in3D || type == ConstraintTypeWall, contacts, records);
    // Snapping onto a scaled element must not resize the object.
    const V3 keptScale = getTransform().scale;
    for (ObjectConstraint2& record : records)
        record.transform.scale = keptScale;
    // Validity is judged from the same records that are stored here, and dragTransform is read
    // back from the object only afterwards. The next step therefore starts from the object's own
    // state rather than from the raw pointer placement.
    object->setConstraints2(records);
    object->setValid(object->isPlacementValid(records));
    scene->setConstraintSurfaces(contacts);
    dragTransform = object->transform();
    return true;
}

ObjectEntity::DragPlacement ObjectEntity::placeAlongPointer(const std::vector<arch::ConstraintSurface>& candidates,
                                                            const math::Vector2<int32_t>& pixel, const V3& camera,
                                                            bool in3D) const
{
    using namespace arch;
    // Every candidate that the pointer ray meets gets a trial placement, and the one nearest to
    // the camera that passes the containment test wins. If none does, the default DragPlacement is
    // returned, which dragged tells by its negative surfaceIndex.
    DragPlacement best;
    const Application* application = Application::instance();
    ISceneManager* scene = application ? application->sceneManager() : nullptr;
    const Object* object = getObject();
    if (!scene || !object)
        return best;
    const EConstraintType type = object->constraintType();
    const bool wallBound = in3D && isOneOf(type, {ConstraintTypeWall, ConstraintTypeWallAttached});
    const V3 offset = dragOffset.get();
    // Scale and rotation are those of the press, not of the last step, so turns made for surfaces
    // passed on the way do not add up.
    const V3& scale = pressTransform.scale;
    for (size_t index = 0; index < candidates.size(); ++index)
    {
        const ConstraintSurface& surface = candidates[index];
        if (surface.element == object)
            continue;
        const V3& normal = surface.plane.normal;
        // Asked for inside the loop because the box depends on the candidate, through the ceiling
        // flag and the plane.
        const math::AABB3 box =
            object->getCollisionBox(!wallBound, surface.id == "ceiling", false, pressTransform, &surface.plane);
        V3 hit(0.0f);
        // Starts negative so that a projection that leaves it untouched counts as a miss.
        float rayDistance = -1.0f;
        scene->projectScreenPoint(hit, pixel, surface.plane, &rayDistance);
        if (rayDistance < 0.0f)
            continue;
        V3 view = hit - camera;
        const float viewLength = view.length();
        view = viewLength > kShortestDirection ? view * (1.0f / viewLength) : V3(0.0f);

        const EObjectSide axis = Object::getAttachmentAxis(-normal, pressTransform.rotation, type);
        const math::Quaternion rotation =
            Object::computeAttachmentRotation(-normal, pressTransform.rotation, box, axis, type);
        // Keep the grab offset along the surface and pull the object back
        // along the ray until its box just touches the plane.
        const float depth = depthAgainst(box, scale, rotation, normal);
        const float facing = -normal.dot(view);
        // Solves for the shift along the ray that brings the box onto the plane. Looking straight
        // down at a floor, facing is 1; with depth 0.5 and an offset of 0.2 along the normal,
        // pullBack is 0.3 and the object ends 0.2 + 0.3 = 0.5 above the hit. A ray parallel to the
        // plane has facing 0 and gets no shift, which avoids a division by zero.
        const float pullBack = facing == 0.0f ? 0.0f : (depth - offset.dot(normal)) / facing;
        const V3 position = hit + offset - view * pullBack;
        const float distance = position.distance(camera);
        // On equal distances the surface listed first stays.
        if (!(distance < best.distance))
            continue;

        // Chimneys and dormers are tested at their position, other objects at the centre of their
        // scaled and rotated box. An empty box has no centre to test, so its candidate is dropped.
        V3 probe = position;
        if (!isOneOf(type, {eConstraintTypeChimney, eConstraintTypeDormer}))
        {
            if (box.isEmpty())
                continue;
            probe = position + rotation.rotate(box.center() * scale);
        }
        // A roof rests on the surface's own outline; everything else only
        // where no roof cuts it away.
        const bool inside = type == ConstraintTypeRoof ? surface.contains(probe) : surface.containsClipped(probe);
        if (!inside)
            continue;
        // Recorded only after the containment test: a nearer surface that the object misses must
        // not shut out a farther one that fits.
        best.surfaceIndex = static_cast<int>(index);
        best.distance = distance;
        best.transform = math::Transform3(position, rotation, scale);
    }
    return best;
}

bool ObjectEntity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    Application* application = Application::instance();
    arch::Object* object = getObject();
    bool moved = false;
    if (moveCommandGroup)
    {
        // Has to be read before setValid(true) below, which would make every move look valid.
        const bool keep = object && object->isValid();
        // Closing can also succeed for a discarded move, hence the second test of keep. A true
        // result implies a non-null application, since closeMoveCommandGroup fails without one, so
        // the notification needs no check.
        moved = closeMoveCommandGroup(keep) && keep;
        if (moved)
            application->notifyObjectMoved();
    }
    if (object)
        object->setValid(true);
    // The records name elements that may go once the move is over.
    pressConstraints2.clear();
    // placeAlongPointer adds this offset to the hit point, so it is of use again only after
    // pressed has written a new one.
    dragOffset.set(V3(FLT_MAX, FLT_MAX, FLT_MAX));
    if (ISceneManager* scene = application ? application->sceneManager() : nullptr)
        scene->setConstraintSurfaces({});
    return moved;
}

bool ObjectEntity::closeMoveCommandGroup(bool keep)
{
    utilities::UndoCommandGroup* group = moveCommandGroup;
    // Cleared before anything can fail, so one group is closed at most once and a second call
    // returns false.
    moveCommandGroup = nullptr;
    if (!group)
        return false;
    Application* application = Application::instance();
    // Groups still open inside the move's belong to it: they close with it.
    if (!application || !application->commandGroupController().closeCommandGroupsThrough(group, keep))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "the move's command group is no longer open");
        return false;
    }
    return true;
}
} // namespace core
