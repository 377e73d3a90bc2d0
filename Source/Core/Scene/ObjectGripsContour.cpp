/*
 * Lays out the contour band and the handles around the selected objects and plans. One pass of
 * dirtyBinding folds the selected elements' boxes, flags and blocked faces into a single footprint
 * rectangle, then derives the inner, band and outer rectangles from it. The band mesh, its outline
 * and the rotate, move and scale handles are placed from those rectangles, while the dimension
 * lines follow the object's own transform. The steps depend on their order: the footprint must
 * reach its minimum size before the offsets are added, and the rectangles must exist before a
 * handle is placed.
 */
#include "Core/Scene/ObjectGrips.h"

#include "Architecture/EObjectSide.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Plan.h"
#include "Core/Application/Application.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/RotateGrip.h"
#include "Core/Scene/ScaleGrip.h"
#include "Core/Scene/TranslateGrip.h"
#include "Engine3D/Camera.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/AABB3.h"
#include "Math/Constants.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace core
{
namespace
{
using ContourV3 = math::Vector3<float>;

// Screen-constant distances, in multiples of the world scale.
constexpr float kInnerOffset = 9.0f;
constexpr float kBandOffset = 14.0f;
constexpr float kOuterOffset = 19.0f;
constexpr float kMinimumSide = 70.0f;
constexpr float kSideGripOffset = 40.0f;
constexpr float kCornerGripOffset = 20.0f;
constexpr float kCapOffset = 9.0f;
// The rotate handle moves this many scale-handle sizes away from the corner
// scale handle while scaling.
constexpr float kRotateGripClearance = 130.0f;
// Below this side (world units) the move handle takes the (+,-) corner.
constexpr float kSmallContourSide = 0.3f;
constexpr uint16_t kOverlayRenderFlags = 64;
constexpr uint32_t kOverlayRenderOrder = 9;
constexpr float kHalfPi = 1.5707963f;
constexpr float kQuarterPi = 0.7853982f;

// Corner order: (-,-), (+,-), (+,+), (-,+).
enum ContourCorner
{
    // The values index Corners, kCornerDirections and the sign table in dirtyBinding. They walk
    // round the rectangle, so corner c and corner (c + 1) % 4 share an edge; another order would
    // turn the outline into crossing lines.
    eCornerMinMin = 0,
    eCornerMaxMin = 1,
    eCornerMaxMax = 2,
    eCornerMinMax = 3
};
using Corners = std::array<ContourV3, 4>;

// These are deliberately not unit vectors: an offset of 14 moves a corner 14 along each axis,
// about 19.8 along the diagonal. That keeps the band equally wide on all four sides; normalising
// them would make it narrower.
const Corners kCornerDirections = {ContourV3(-1.0f, -1.0f, 0.0f), ContourV3(1.0f, -1.0f, 0.0f),
                                   ContourV3(1.0f, 1.0f, 0.0f), ContourV3(-1.0f, 1.0f, 0.0f)};

math::Quaternion turnAbout(const ContourV3& axis, float angle)
{
    return math::Quaternion::fromAxisAngle(axis, angle);
}

// Widens the rectangle symmetrically along the edge from a to b so that the
// edge is at least the minimum long; an edge of no length stays as it is.
void widenEdge(Corners& f, ContourCorner from, ContourCorner to, ContourCorner fromTwin, ContourCorner toTwin,
               float minimum)
{
    // The twins are the ends of the opposite edge. They move by the same vector as the edge's own
    // ends, so the rectangle stays a rectangle and the perpendicular edges keep their length. With
    // a length of 0.5 and a minimum of 0.7, each end moves out by 0.1.
    const ContourV3 edge = f[to] - f[from];
    const float length = edge.length();
    if (length >= minimum)
        return;
    // An edge of almost no length has no usable direction, and dividing by it would blow up, so
    // the zero vector turns the moves below into no-ops.
    const ContourV3 unit = length > math::LENGTH_THRESHOLD ? edge * (1.0f / length) : ContourV3(0.0f, 0.0f, 0.0f);
    const ContourV3 e = unit * ((minimum - length) * 0.5f);
    f[from] = f[from] - e;
    f[fromTwin] = f[fromTwin] - e;
    f[to] = f[to] + e;
    f[toTwin] = f[toTwin] + e;
}

// Replaces the renderable's vertices in place, or gives the part a new
// renderable that owns the vertex data.
void storeContourMesh(SubEntity& part, const char* name, engine3D::DynamicStorage* triangles,
                      const std::vector<float>* lines, bool overlay)
{
    // After the first pass the part already has its renderable, so later passes only refill the
    // vertices. The bounding box and the part must be refreshed afterwards because the shape has
    // moved.
    if (engine3D::Renderable* renderable = part.renderable(0))
    {
        if (engine3D::VertexData* vertexData = renderable->getVertexData())
        {
            // The caller passes either triangles or lines and null for the other; lines is read
            // without a check when triangles is null. Lines hold three floats per vertex, hence
            // the division by 3.
            if (triangles)
                triangles->updateVertexData(*vertexData);
            else
                vertexData->setVertices(uint32_t(lines->size() / 3), lines->data());
        }
        renderable->updateAABB();
        part.refreshRenderable(0);
        return;
    }
    std::unique_ptr<engine3D::VertexData> vertexData;
    if (triangles)
    {
        vertexData = triangles->createVertexData(false, entityVertexDataUsesGL(), false);
    }
    else
    {
        vertexData = std::make_unique<engine3D::VertexData>(
            1u << engine3D::eVertexAttributePosition3D, engine3D::kPrimitiveModeLines,
            engine3D::kBufferUsageDynamicDraw, entityVertexDataUsesGL(), true);
        vertexData->setVertices(uint32_t(lines->size() / 3), lines->data());
    }
    auto* renderable = new engine3D::Renderable(name);
    renderable->setVertexData(vertexData.release(), true);
    part.addRenderable(renderable);
    // The scene, flags and render order are set only when the renderable is created; the refill
    // path above leaves them as they are.
    if (overlay)
    {
        Application* application = Application::instance();
        renderable->setScene(application ? application->architectureScene() : nullptr);
        renderable->setRenderFlags(kOverlayRenderFlags);
        renderable->renderOrder = kOverlayRenderOrder;
    }
}

void appendSegment(std::vector<float>& lines, const ContourV3& a, const ContourV3& b)
{
    for (const ContourV3& p : {a, b})
    {
        lines.push_back(p.x);
        lines.push_back(p.y);
        lines.push_back(p.z);
    }
}

// The faces of the object that a surface record holds: the object's axis
// closest to the surface's +Y as seen from the object. Ground, floor and
// slab-top records and roof-top cuts hold no side.
void collectBlockedSides(const arch::Object& object, std::set<int>& blocked)
{
    // A wall never blocks a side, whatever its surface records say, so its scale handles are not
    // limited by this function.
    if (object.constraintType() == arch::ConstraintTypeWall)
        return;
    static const std::vector<arch::EObjectSide> kAxes = {
        arch::eObjectSideLeft, arch::eObjectSideRight,  arch::eObjectSideFront,
        arch::eObjectSideBack, arch::eObjectSideBottom, arch::eObjectSideTop};
    for (const arch::ObjectConstraint2& record : object.constraints2())
    {
        const std::string& id = record.surfaceId;
        if (id == "Ground" || id == "floor" || id == "topSlabTop" || id.find("Boolean_b_rooftop") != std::string::npos)
            continue;
        // The inverse of the record's rotation brings the surface's +Y into the object's frame.
        // For a record turned a quarter turn about Z, +Y becomes the object's +X, so the face on
        // that side is the one that gets blocked.
        const ContourV3 direction = record.transform.rotation.inverse().rotate(ContourV3(0.0f, 1.0f, 0.0f));
        const arch::EObjectSide side = arch::Object::closestAxisDirection(direction, kAxes);
        if (side != arch::eObjectSideInvalid)
            blocked.insert(int(side));
    }
}

// Whether the object hangs on an object of the roof type (a chimney is
// placed on the roof and keeps its handle).
bool hangsOnRoof(const arch::Object& object)
{
    // Only the first record decides, so the empty test must come before front(). A support that is
    // null or is not an object counts as no roof.
    if (object.constraintType() == arch::eConstraintTypeChimney || object.constraints2().empty())
        return false;
    const arch::Element* support = object.constraints2().front().element;
    const arch::Object* supportObject = support ? support->asObject() : nullptr;
    return supportObject && supportObject->constraintType() == arch::ConstraintTypeRoof;
}

// The corner of the band whose direction from the element points most
// towards the lower right of the view; (+,+) holds the rotate handle.
ContourCorner lowerRightCorner(const ContourV3& element, const Corners& band)
{
    CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    // Without a camera there is no lower right to look for, so the fixed (+,-) corner is used, the
    // same one that small contours get.
    if (!camera)
        return eCornerMaxMin;
    const math::Matrix4& view = camera->getViewMatrix();
    const ContourV3 origin = view.transformPoint(element);
    const float screen = 1.0f / std::sqrt(2.0f);
    ContourCorner best = eCornerMinMin;
    float bestDot = -std::numeric_limits<float>::infinity();
    for (const ContourCorner corner : {eCornerMinMin, eCornerMaxMin, eCornerMinMax})
    {
        const ContourV3 p = view.transformPoint(band[corner]);
        float dx = p.x - origin.x;
        float dy = p.y - origin.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Normalising makes only the direction count, so a far corner of a long rectangle has no
        // advantage. A corner that projects onto the element itself gets a zero direction and
        // scores 0.
        if (length > math::LENGTH_THRESHOLD)
        {
            dx /= length;
            dy /= length;
        }
        else
        {
            dx = dy = 0.0f;
        }
        // This is the dot product with the unit vector (0.707, -0.707), right and down in the
        // view. A corner seen in direction (0.6, -0.8) scores about 0.99, one seen in (-0.6, 0.8)
        // about -0.99. The strict comparison below keeps the earlier corner on a tie.
        const float dot = dx * screen - dy * screen;
        if (dot > bestDot)
        {
            bestDot = dot;
            best = corner;
        }
    }
    return best;
}
} // namespace

unsigned int SceneManager::ObjectGrips::dirtyBinding()
{
    std::vector<Selected> selected;
    // The rotate handle stands for the whole set here: the other handles and nodes are used below
    // without a check of their own. With no usable selection everything is hidden and no geometry
    // is touched.
    if (!mRotateGrip || !selectedObjectsAndPlans(selected))
    {
        setAllVisible(false, nullptr);
        return nextRebuildCount(dirty);
    }
    Application* application = Application::instance();
    const IThumbnailManager* thumbnails = application ? application->thumbnailManager() : nullptr;
    const bool capturing = thumbnails && thumbnails->getCapturingMode() != 0;
    const EEditionModeState mode = application ? application->getEditionModeState() : eEditionModeState2D;
    CameraManager* cameras = CameraManager::instance();
    const bool cameraMoving = cameras && cameras->isMoving();
    const engine3D::SceneNode* ownNode = sceneNode.value();
    // Heights below are taken relative to this node's own height, so it is subtracted from z only;
    // x and y are left as they are.
    const float ownZ = ownNode ? ownNode->transform.value().position.z : 0.0f;

    // Every element adds its conditions: a handle shows only when each
    // selected element allows it, and the union box collects them all.
    const bool several = selected.size() > 1;
    math::AABB3 unionBox;
    Corners footprint{};
    ContourV3 top(0.0f, 0.0f, 0.0f);
    ContourV3 bottom(0.0f, 0.0f, 0.0f);
    ContourV3 elementPosition(0.0f, 0.0f, 0.0f);
    math::Quaternion rotation = math::Quaternion::IDENTITY;
    bool scaling = false;
    bool rotatable = true;
    bool topGripAllowed = true;
    bool bottomGripAllowed = true;
    std::set<int> blocked;
    for (const Selected& entry : selected)
    {
        // An entry without an object must carry a plan, since the plan is then used unchecked.
        const math::Transform3& t = entry.object ? entry.object->transform() : entry.plan->transform();
        const math::AABB3& box = entry.object ? entry.object->localBox() : entry.plan->box();
        const float pivotZ = entry.object ? entry.object->getLocalPivot().z : 0.0f;
        // A plan has no constraint type and goes through the type tests below as 0.
        const int type = entry.object ? int(entry.object->constraintType()) : 0;
        if (entry.object)
        {
            const ObjectEntity* objectEntity = entry.entity->asObjectEntity();
            // Unlike the handle permissions, which every element must grant, a single element in
            // scaling mode is enough to switch the whole selection to scaling.
            scaling = scaling || (objectEntity && objectEntity->isScaling());
            rotatable = rotatable && !hangsOnRoof(*entry.object);
            collectBlockedSides(*entry.object, blocked);
        }
        else if (const PlanEntity* planEntity = entry.entity->asPlanEntity())
        {
            scaling = scaling || planEntity->isScaling;
        }
        rotatable = rotatable && type >= 0 && type <= arch::eConstraintTypeChimney;
        topGripAllowed = topGripAllowed && type != arch::ConstraintTypeRoomCeiling;
        // A room ceiling gets the bottom handle but no top one, and a roof may have both. One
        // element of another type in the selection removes the bottom handle.
        bottomGripAllowed =
            bottomGripAllowed && (type == arch::ConstraintTypeRoomCeiling || type == arch::ConstraintTypeRoof);

        // The unmirrored box: a negative scale only flips the drawing.
        math::Transform3 unmirrored = t;
        // With a scale of -1 on x, a box from -1 to 1 would put its minimum corner at +1, and the
        // outward offsets for that corner would then point inwards.
        unmirrored.scale = ContourV3(std::fabs(t.scale.x), std::fabs(t.scale.y), std::fabs(t.scale.z));
        const float xs[2] = {box.minimum.x, box.maximum.x};
        const float ys[2] = {box.minimum.y, box.maximum.y};
        // Each row picks minimum (0) or maximum (1) for x and y and must follow the ContourCorner
        // order.
        const int signs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (size_t c = 0; c < 4; ++c)
        {
            footprint[c] = unmirrored.transformPoint(ContourV3(xs[signs[c][0]], ys[signs[c][1]], pivotZ));
            footprint[c].z -= ownZ;
        }
        // Top and bottom are taken on the element's own vertical axis, at local x and y of zero,
        // not at the middle of its box.
        top = unmirrored.transformPoint(ContourV3(0.0f, 0.0f, box.maximum.z));
        bottom = unmirrored.transformPoint(ContourV3(0.0f, 0.0f, box.minimum.z));
        top.z -= ownZ;
        bottom.z -= ownZ;
        const engine3D::SceneNode* node = entry.entity->sceneNode.value();
        const ContourV3 world = node ? node->worldTransform.get().position : t.position;
        // This is overwritten on each turn of the loop, so with several elements the last one's
        // position remains and serves below for the camera scale and the grip node.
        elementPosition = ContourV3(world.x, world.y, pivotZ - ownZ);
        rotation = t.rotation;
        if (several)
        {
            for (const ContourV3& p : footprint)
                unionBox.merge(p);
            unionBox.merge(top);
            unionBox.merge(bottom);
        }
    }
    if (several)
    {
        const ContourV3& lo = unionBox.minimum;
        const ContourV3& hi = unionBox.maximum;
        // The joint rectangle is aligned with the world axes and lies at the lowest height of the
        // union, whereas a single element's footprint lies at its pivot height. The rotation is
        // reset to match, or the offsets would follow the last element's turn.
        footprint = {ContourV3(lo.x, lo.y, lo.z), ContourV3(hi.x, lo.y, lo.z), ContourV3(hi.x, hi.y, lo.z),
                     ContourV3(lo.x, hi.y, lo.z)};
        const ContourV3 centre = unionBox.center();
        top = ContourV3(centre.x, centre.y, hi.z);
        bottom = ContourV3(centre.x, centre.y, lo.z);
        rotation = math::Quaternion::IDENTITY;
    }

    // All distances below are multiplied by this scale at the element's position, which is what
    // keeps the contour the same size on screen. Without a camera manager they count as plain
    // world units.
    const float s = cameras ? cameras->getWorldScale(elementPosition, kWorldScaleBase) : 1.0f;
    Corners d = kCornerDirections;
    for (ContourV3& direction : d)
        direction = rotation.rotate(direction);
    const ContourV3 up = rotation.rotate(ContourV3(0.0f, 0.0f, 1.0f));
    // Both directions are widened before the offsets are added, so the minimum applies to the
    // footprint and the band lies outside it. At a scale of 0.01 the minimum side is 0.7. The two
    // edges are perpendicular, so neither call undoes the other.
    widenEdge(footprint, eCornerMinMin, eCornerMaxMin, eCornerMinMax, eCornerMaxMax, kMinimumSide * s);
    widenEdge(footprint, eCornerMinMin, eCornerMinMax, eCornerMaxMin, eCornerMaxMax, kMinimumSide * s);
    Corners inner;
    Corners outer;
    Corners band;
    for (size_t c = 0; c < 4; ++c)
    {
        inner[c] = footprint[c] + d[c] * (kInnerOffset * s);
        band[c] = footprint[c] + d[c] * (kBandOffset * s);
        outer[c] = footprint[c] + d[c] * (kOuterOffset * s);
    }
    const ContourV3 raisedTop = top + up * (kCapOffset * s);
    const ContourV3 loweredBottom = bottom - up * (kCapOffset * s);

    // The band: four quads between the rectangles.
    const Corners& I = inner;
    const Corners& O = outer;
    engine3D::DynamicStorage fill;
    fill.begin(engine3D::kPrimitiveModeTriangles, 24, false, false, false);
    // The quads meet along the lines between inner and outer corners, so they cover the band
    // without overlapping. All four run clockwise seen from the top of the element; a changed quad
    // should keep that direction.
    fill.addQuad(O[eCornerMinMax], I[eCornerMinMax], I[eCornerMinMin], O[eCornerMinMin]);
    fill.addQuad(I[eCornerMaxMax], O[eCornerMaxMax], O[eCornerMaxMin], I[eCornerMaxMin]);
    fill.addQuad(I[eCornerMinMin], I[eCornerMaxMin], O[eCornerMaxMin], O[eCornerMinMin]);
    fill.addQuad(O[eCornerMinMax], O[eCornerMaxMax], I[eCornerMaxMax], I[eCornerMinMax]);
    std::vector<float> stroke;
    // Two rings of four segments, with two points of three floats each, make 48.
    stroke.reserve(48);
    for (const Corners* ring : {&outer, &inner})
        for (size_t c = 0; c < 4; ++c)
            appendSegment(stroke, (*ring)[c], (*ring)[(c + 1) % 4]);
    storeContourMesh(*mContourFill, "SelectionContourFill", &fill, nullptr, false);
    storeContourMesh(*mContourFillOverlay, "SelectionContourFillOverlay", &fill, nullptr, true);
    storeContourMesh(*mContourStroke, "SelectionContourStroke", nullptr, &stroke, false);
    storeContourMesh(*mContourStrokeOverlay, "SelectionContourStrokeOverlay", nullptr, &stroke, true);
    mContourFill->setVisible(false);
    mContourStroke->setVisible(false);
    // The contour is taken away while a thumbnail is captured, so that it does not appear in the
    // picture.
    mContourFillOverlay->setVisible(!capturing);
    mContourStrokeOverlay->setVisible(!capturing);

    // The rotate handle at the (+,+) corner, clear of the corner scale
    // handle while scaling.
    const float clearance = scaling ? kRotateGripClearance * mScaleGrips[0]->scale().x : 0.0f;
    const ContourV3 rotatePoint = band[eCornerMaxMax] + d[eCornerMaxMax] * clearance;
    // The rotate and move handles exclude each other: each is hidden while the other is active,
    // and both are hidden while the camera moves.
    mRotateGrip->setVisible(!cameraMoving && !mTranslateGrip->isActive() && rotatable);
    mGripNode->setPosition(elementPosition);
    // The handle's position is an offset from the element position just given to the grip node, so
    // the two calls have to change together. The move handle's node below takes the band corner
    // directly.
    mRotateGrip->sceneNode()->setPosition(rotatePoint - elementPosition);
    mRotateGrip->sceneNode()->setRotation(rotation * turnAbout(ContourV3(0.0f, 0.0f, 1.0f), -kHalfPi));

    // The move handle at the band corner towards the lower right of the view.
    const bool smallContour = (I[eCornerMaxMin] - I[eCornerMinMin]).length() < kSmallContourSide ||
                              (I[eCornerMinMax] - I[eCornerMinMin]).length() < kSmallContourSide;
    // The size is measured on the inner rectangle, after widening. A side that could be widened is
    // at least (70 + 2 * 9) * s there, so it falls below 0.3 only when s is under about 0.0034,
    // that is, when the view is very close. The corner is then fixed instead of following the
    // view.
    const ContourCorner moveCorner = smallContour ? eCornerMaxMin : lowerRightCorner(elementPosition, band);
    mTranslateGrip->setSubEntitiesVisible(!cameraMoving && !mRotateGrip->isActive() && !scaling);
    mTranslateGripNode->setPosition(band[moveCorner]);

    // Positions are refreshed only while scaling. Otherwise the handles keep stale places, which
    // does no harm because the visibility loop below hides them.
    if (scaling)
    {
        const ContourV3 X(1.0f, 0.0f, 0.0f);
        const ContourV3 Y(0.0f, 1.0f, 0.0f);
        const ContourV3 Z(0.0f, 0.0f, 1.0f);
        const ContourV3 left = rotation.rotate(ContourV3(-1.0f, 0.0f, 0.0f));
        const ContourV3 right = rotation.rotate(X);
        const ContourV3 front = rotation.rotate(ContourV3(0.0f, -1.0f, 0.0f));
        const ContourV3 back = rotation.rotate(Y);
        const float side = kSideGripOffset * s;
        // The corner directions have length 1.41, so a corner handle ends up about 28 * s from the
        // outer corner, while a side handle stands 40 * s from the middle of its edge.
        const float corner = kCornerGripOffset * s;
        // In member order: the direction codes 0, 1, 2, 3, 4, 6, 5, 7, 8, 17.
        const std::array<ContourV3, kScaleGripCount> positions = {
            (O[eCornerMinMin] + O[eCornerMinMax]) * 0.5f + left * side,
            (O[eCornerMaxMin] + O[eCornerMaxMax]) * 0.5f + right * side,
            (O[eCornerMinMax] + O[eCornerMaxMax]) * 0.5f + back * side,
            (O[eCornerMinMin] + O[eCornerMaxMin]) * 0.5f + front * side,
            O[eCornerMinMax] + d[eCornerMinMax] * corner,
            O[eCornerMaxMax] + d[eCornerMaxMax] * corner,
            O[eCornerMinMin] + d[eCornerMinMin] * corner,
            O[eCornerMaxMin] + d[eCornerMaxMin] * corner,
            raisedTop,
            loweredBottom};
        // Each turn carries +Z to the direction in which its handle points away from the element,
        // and must stay in the order of the positions. The third takes +Z to +Y, the side at the
        // back; the fifth then turns that by 45 degrees to the (-,+) corner. The top handle needs
        // no turn and the bottom one half a turn.
        const std::array<math::Quaternion, kScaleGripCount> turns = {
            turnAbout(X, -kHalfPi) * turnAbout(Y, -kHalfPi),
            turnAbout(X, -kHalfPi) * turnAbout(Y, kHalfPi),
            turnAbout(X, -kHalfPi),
            turnAbout(X, kHalfPi),
            turnAbout(Z, kQuarterPi) * turnAbout(X, -kHalfPi),
            turnAbout(Z, -kQuarterPi) * turnAbout(X, -kHalfPi),
            turnAbout(Z, -kQuarterPi) * turnAbout(X, kHalfPi),
            turnAbout(Z, kQuarterPi) * turnAbout(X, kHalfPi),
            math::Quaternion::IDENTITY,
            turnAbout(Y, math::Constants<float>::PI)};
        for (size_t i = 0; i < kScaleGripCount; ++i)
        {
            mScaleGripNodes[i]->setPosition(positions[i]);
            // The handle's own turn applies first and the element's rotation after it, so the
            // handles follow a turned element.
            mScaleGripNodes[i]->setRotation(rotation * turns[i]);
        }
    }
    const auto isBlocked = [&blocked](std::initializer_list<int> codes) {
        return std::any_of(codes.begin(), codes.end(), [&blocked](int code) { return blocked.count(code) > 0; });
    };
    const bool in3D = mode == eEditionModeState3D;
    // The codes are the side values gathered in blocked. The third handle stands on the +Y side
    // and tests 3, the fourth on the -Y side and tests 2, following the order of the positions. A
    // corner handle moves two faces, so it goes as soon as either one is held.
    const std::array<bool, kScaleGripCount> scaleVisible = {!isBlocked({0}),
                                                            !isBlocked({1}),
                                                            !isBlocked({3}),
                                                            !isBlocked({2}),
                                                            !isBlocked({0, 3}),
                                                            !isBlocked({1, 3}),
                                                            !isBlocked({0, 2}),
                                                            !isBlocked({1, 2}),
                                                            in3D && topGripAllowed,
                                                            in3D && bottomGripAllowed};
    for (size_t i = 0; i < kScaleGripCount; ++i)
        mScaleGrips[i]->setVisible(scaling && scaleVisible[i]);

    // The dimension lines measure one object in the plan view.
    ObjectEntity* measured = nullptr;
    // With several elements, or with a plan, measured stays null; the dimensions are then given no
    // object and are hidden.
    if (!several && selected.front().object)
        measured = selected.front().entity->asObjectEntity();
    const arch::Object* measuredObject = measured ? selected.front().object : nullptr;
    const bool linesShown =
        measuredObject && mode == eEditionModeState2D && measuredObject->isValid() && !capturing;
    // The nodes follow the object even while the lines are hidden, for example during a capture,
    // so they already stand right when the lines come back.
    if (measuredObject)
    {
        const math::Transform3& t = measuredObject->transform();
        const ContourV3 xAxis = t.rotation.rotate(ContourV3(1.0f, 0.0f, 0.0f));
        const float planar = std::sqrt(xAxis.x * xAxis.x + xAxis.y * xAxis.y);
        float yaw = 0.0f;
        // An x axis that points straight up or down has no heading in the plan, so the yaw stays 0
        // and the division is avoided.
        if (planar > math::LENGTH_THRESHOLD)
        {
            // The clamp keeps rounding from pushing the argument past 1, where acos gives NaN.
            // acos covers only 0 to pi, so the sign comes from y: an axis of (0, -1) gives pi/2,
            // then -pi/2.
            yaw = std::acos(std::max(-1.0f, std::min(1.0f, xAxis.x / planar)));
            if (xAxis.y < 0.0f)
                yaw = -yaw;
        }
        // Only the turn about the vertical is kept, as a half-angle quaternion, so a tilted object
        // still gets flat lines. The unit scale keeps the object's stretching out of them. The
        // second node takes just the position.
        mDimensionNodeA->transform.set(math::Transform3(
            t.position, math::Quaternion(std::cos(yaw * 0.5f), 0.0f, 0.0f, std::sin(yaw * 0.5f)),
            ContourV3(1.0f, 1.0f, 1.0f)));
        mDimensionNodeB->setPosition(t.position);
    }
    const bool wallObject = measuredObject && measuredObject->constraintType() == arch::ConstraintTypeWall;
    for (size_t i = 0; i < kDimensionCount; ++i)
    {
        mDimensions[i]->setObjectEntity(measured);
        // The second dimension is left out for a wall, even when the others are shown.
        mDimensions[i]->setSubEntitiesVisible(linesShown && !(i == 1 && wallObject));
    }

    if (application)
        application->requestRepaint();
    return nextRebuildCount(dirty);
}
} // namespace core
