// Painting a wall by dragging a catalogue material over it: the preview under
// one open command group, the paint lines that show where the choice between
// one side and the whole continuous surface changes, and the walk that finds
// that surface round corners, stacked chunks and free ends.
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Constants.h"
#include "Math/Transform3.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <tuple>

namespace core
{
namespace
{
using Point2 = math::Vector2<float>;
using Point3 = math::Vector3<float>;

// The paint lines sit this far from an end of the side, in points.
constexpr float kPaintLineInset = 40.0f;
// And this much nearer the camera than the face, in metres.
constexpr float kPaintLineLift = 0.1f;
constexpr uint32_t kPositionsOnly = 0x2;

arch::EWallSide oppositeSide(arch::EWallSide side)
{
    return side == arch::eWallSideLeft ? arch::eWallSideRight : arch::eWallSideLeft;
}

// The screen distance in pixels between two ground points; 0 without a
// scene manager.
float screenDistance(const Point2& a, const Point2& b)
{
    const Application* application = Application::instance();
    const ISceneManager* scene = application ? application->sceneManager() : nullptr;
    return scene ? scene->screenDistance(Point3(a.x, a.y, 0.0f), Point3(b.x, b.y, 0.0f)) : 0.0f;
}

// Screen points to pixels: the skin's measure, one without a skin.
float pointsToPixels()
{
    const SkinManager* skin = SkinManager::instance();
    return skin ? static_cast<float>(skin->pointsToPixels) : 1.0f;
}

// The point moved by the lift towards the camera's position in plan.
Point2 towardsCamera(const Point2& point)
{
    const CameraManager* cameras = CameraManager::instance();
    if (!cameras)
        return point;
    const Point3& eye = cameras->getCameraTransform().position;
    return point + (Point2(eye.x, eye.y) - point).normalized(math::LENGTH_THRESHOLD) * kPaintLineLift;
}

// A step of the walk: continue the side of the entity from the given end.
struct WalkItem
{
    WallEntity* entity;
    arch::EWallSide side;
    int end;
};

bool sameSide(const WallEntity::WallSide& pair, const WallEntity* entity, arch::EWallSide side)
{
    return pair.first == entity && pair.second == side;
}

// The side of the first neighbour N met round the control point, and the end
// of N from which the walk goes on, for the side s of a wall running c0 to c1.
std::pair<arch::EWallSide, int> continuationOn(const arch::Wall& next, arch::EWallSide side,
                                               const arch::ControlPoint* c0, const arch::ControlPoint* c1)
{
    const arch::EWallSide same = side;
    const arch::EWallSide other = oppositeSide(side);
    if (next.getControlPoint(0) == c1)
        return {same, 1};
    if (next.getControlPoint(1) == c0)
        return {same, 0};
    if (next.getControlPoint(0) == c0)
        return {other, 1};
    return {other, 0};
}
} // namespace

bool WallEntity::dragEntered(SubEntity* subEntity, const float* position,
                             const std::shared_ptr<engine3D::Material>& material, int32_t dataType)
{
    if (dataType != eDraggedDataTypeMaterial)
        return true;
    if (!Application::instance())
        return true;
    clearSelectionForDrag();
    mDragGroup.begin(kDragGroupLabel, false);
    mDragSubEntity = subEntity;
    dragMoved(subEntity, position, material, dataType);
    return true;
}

void WallEntity::dragMoved(SubEntity* subEntity, const float* position,
                           const std::shared_ptr<engine3D::Material>& material, int32_t dataType)
{
    if (dataType != eDraggedDataTypeMaterial || !mDragGroup.isOpen())
        return;
    // Only the last move's preview stays in the group.
    mDragGroup.undoRecorded();
    if (!material)
        return;
    const Point2 pointer = position ? Point2(position[0], position[1]) : Point2(0.0f, 0.0f);
    previewMaterial(subEntity, pointer, material->getName());
}

void WallEntity::dropped(SubEntity* subEntity, const float* position,
                         const std::shared_ptr<engine3D::Material>& material, int32_t dataType)
{
    if (dataType == eDraggedDataTypeMaterial)
    {
        mDragGroup.finish(true);
        StructureEntity::dropped(subEntity, position, material, eDraggedDataTypeMaterial);
    }
    mDragSubEntity = nullptr;
    hidePaintLines();
}

void WallEntity::dragExited(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t dataType)
{
    if (dataType == eDraggedDataTypeMaterial)
        abandonDrag();
    else
        hidePaintLines();
}

void WallEntity::abandonDrag()
{
    mDragSubEntity = nullptr;
    mDragGroup.cancel();
    hidePaintLines();
}

void WallEntity::hidePaintLines()
{
    mStartPaintLine->setVisible(false);
    mEndPaintLine->setVisible(false);
}

void WallEntity::previewMaterial(SubEntity* subEntity, const Point2& pointer, const std::string& materialId)
{
    const arch::Wall* bound = wall();
    if (!bound)
        return;
    const bool railing = isRailingMaterial(materialId);
    const auto found = std::find(mFaces.begin(), mFaces.end(), subEntity);
    const int face = subEntity && found != mFaces.end() ? int(found - mFaces.begin()) : -1;
    if (face != arch::eWallSideLeft && face != arch::eWallSideRight)
    {
        hidePaintLines();
        return;
    }
    const arch::EWallSide side = arch::EWallSide(face);
    const auto paint = [railing, &materialId](WallEntity& entity, arch::EWallSide painted) {
        if (railing)
        {
            entity.setSideMaterial(arch::eWallSideLeft, materialId);
            entity.setSideMaterial(arch::eWallSideRight, materialId);
        }
        else
            entity.setSideMaterial(painted, materialId);
    };

    const math::Segment2<float> edge = bound->getSideSegment(side);
    const Point2 start = edge.start;
    const Point2 end = edge.end;
    // A factor of 0 (or not a number) measures nothing on the screen: no
    // paint lines, the side alone.
    const float factor = pointsToPixels();
    const float threshold = factor > 0.0f ? kPaintLineInset / factor : 0.0f;
    const float toStart = screenDistance(pointer, start);
    const float toEnd = screenDistance(pointer, end);
    const float length = screenDistance(start, end);
    // A side seen end-on has no screen length to place the lines along.
    if (threshold > 0.0f && std::isfinite(threshold) && toStart + toEnd > 3.0f * threshold && length > math::LENGTH_THRESHOLD)
    {
        const float k = threshold / length;
        const Point2 along = end - start;
        const Point2 p1 = towardsCamera(start + along * k);
        const Point2 p2 = towardsCamera(end - along * k);
        const float bottom = bound->getAltitude();
        const float top = bottom + bound->getHeight();
        rebuildLineEntity(Point3(p1.x, p1.y, bottom), Point3(p1.x, p1.y, top), mStartPaintLine);
        rebuildLineEntity(Point3(p2.x, p2.y, bottom), Point3(p2.x, p2.y, top), mEndPaintLine);
        mStartPaintLine->setVisible(true);
        mEndPaintLine->setVisible(true);
        if (threshold > toStart || threshold > toEnd)
        {
            for (const WallSide& continued : collectContinuousSides(side))
                paint(*continued.first, continued.second);
            return;
        }
    }
    else
        hidePaintLines();
    paint(*this, side);
}

void WallEntity::setSideMaterial(arch::EWallSide side, const std::string& materialId)
{
    const arch::Wall* bound = wall();
    if (!bound)
        return;
    for (const arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
        if (arch::NodeAnchorSide* anchorSide = bound->getNodeAnchorSide(end, side))
        {
            anchorSide->setMaterial(materialId);
            if (arch::Node* node = anchorSide->node())
                node->setFlags(arch::eNodeFlagCustomized);
        }
}

std::vector<WallEntity::WallSide> WallEntity::collectContinuousSides(arch::EWallSide side)
{
    std::vector<WallSide> output;
    std::deque<WalkItem> work{{this, side, 0}, {this, side, 1}};
    // Every step taken, so that no step is taken twice: stacked chunks with
    // the same room (or none) would otherwise send each other back for ever.
    std::vector<std::tuple<const WallEntity*, arch::EWallSide, int>> taken{{this, side, 0}, {this, side, 1}};
    const auto inOutput = [&output](const WallEntity* entity, arch::EWallSide s) {
        return std::any_of(output.begin(), output.end(),
                           [entity, s](const WallSide& pair) { return sameSide(pair, entity, s); });
    };
    const auto enqueue = [&](WallEntity* entity, arch::EWallSide s, int end) {
        if (!entity || inOutput(entity, s) ||
            std::find(taken.begin(), taken.end(), std::make_tuple(entity, s, end)) != taken.end())
            return;
        taken.emplace_back(entity, s, end);
        work.push_back({entity, s, end});
    };
    const ArchitectureSite* site = architectureSite();

    while (!work.empty())
    {
        const WalkItem item = work.front();
        work.pop_front();
        if (!inOutput(item.entity, item.side))
            output.emplace_back(item.entity, item.side);
        const arch::Wall* walked = item.entity->wall();
        const arch::ControlPoint* at = walked ? walked->getControlPoint(item.end) : nullptr;
        if (!at || !site)
            continue;
        const unsigned int slice = walked->getControlPointSlice(item.end);
        const arch::ControlPoint* c0 = walked->getControlPoint(0);
        const arch::ControlPoint* c1 = walked->getControlPoint(1);
        const arch::Room* room = walked->getRoomByWallSide(item.side);

        std::vector<std::pair<float, arch::Wall*>> around;
        for (arch::Wall* other : at->walls())
        {
            if (other == walked || !other->isVisible() || other->hasSlabLevel())
                continue;
            if (other->getControlPoint(0) == c0 && other->getControlPoint(1) == c1)
            {
                // A chunk stacked on this one with the same room on the side.
                if (other->getRoomByWallSide(item.side) == room)
                {
                    WallEntity* stacked = site->getWallEntity(other);
                    enqueue(stacked, item.side, 0);
                    enqueue(stacked, item.side, 1);
                }
                continue;
            }
            if (other->hasControlPoint(c0, c1))
                continue;
            if (other->getControlPointSlice(other->getControlPointIndex(at)) == slice)
                around.emplace_back(walked->getOrientedAngleTo(other), other);
        }
        // The first neighbour met turning from this side round the point.
        const bool ascending = (item.side == arch::eWallSideLeft) == (item.end == 0);
        std::stable_sort(around.begin(), around.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : a.first > b.first;
        });
        if (around.empty())
        {
            // Round a free end to the other side: the right one walked from
            // its start, the left one from its end.
            if (walked->isFree() && !walked->hasSlabLevel())
                enqueue(item.entity, oppositeSide(item.side), item.side == arch::eWallSideLeft ? 0 : 1);
            continue;
        }
        const arch::Wall& next = *around.front().second;
        const std::pair<arch::EWallSide, int> continued = continuationOn(next, item.side, c0, c1);
        enqueue(site->getWallEntity(&next), continued.first, continued.second);
    }
    return output;
}

void WallEntity::rebuildLineEntity(const Point3& a, const Point3& b, SubEntity* subEntity)
{
    utilities::ProfileScope profile("WallEntity::rebuildLineEntity");
    const std::array<Point3, 2> vertices{a, b};
    engine3D::Renderable* renderable = subEntity->renderable(0);
    if (renderable && renderable->getVertexData())
    {
        renderable->getVertexData()->setVertices(uint32_t(vertices.size()), vertices.data());
        renderable->updateAABB();
        subEntity->refreshRenderable(0);
        return;
    }
    auto* data = new engine3D::VertexData(kPositionsOnly, engine3D::kPrimitiveModeLines,
                                          engine3D::kBufferUsageDynamicDraw, entityVertexDataUsesGL(), true);
    data->setVertices(uint32_t(vertices.size()), vertices.data());
    renderable = new engine3D::Renderable("WallPaintLine");
    renderable->setVertexData(data, true);
    subEntity->setRenderable(0, renderable);
    // Drawn over the faces, in the overlay layer as the selection lines are.
    const Application* application = Application::instance();
    renderable->setScene(application ? application->architectureScene() : nullptr);
    renderable->setRenderFlags(kOverlayLayer);
}
} // namespace core
