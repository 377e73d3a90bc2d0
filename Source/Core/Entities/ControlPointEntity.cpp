/*
 * Shows the grips of one control point and the guide lines that appear while it snaps. The
 * constructor builds the sub-entities and a scene node owned by the entity; from then on lazily
 * evaluated properties do the work. The walls and rooms selected at the point give the grip
 * altitude, the altitude gives the node's position, and node and camera together give the scale of
 * the grips. Visibility, colours and the two snap lines have bindings of their own.
 * updateApplicationEditionModeState pulls the properties in turn, and several bindings change
 * sub-entities as they run, so reading a property can alter the scene.
 */
#include "Core/Entities/ControlPointEntity.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"

#include <algorithm>
#include <cfloat>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

const char* const kGrip2DName = "ControlPointEntity_grip2D";
const char* const kGrip3DName = "controlPointGrip3D";
const char* const kGripImage = "controlPoint.webp";
// In the grip's local units, so the screen scale applies to it too: at a scale of 0.01 the square
// floats 0.03 above its origin.
constexpr float kGrip2DHeight = 3.0f;
constexpr float kGrip3DLineWidth = 4.0f;
constexpr float kSnapLineWidth = 2.0f;
constexpr float kGrip3DAlpha = 0.3f;
// The three orders share the overlay layer and rise from the 3D grip to the 2D grip to the snap
// lines, so a new value has to keep its place among them.
constexpr uint32_t kGrip3DOrder = 6;
constexpr uint32_t kGrip2DOrder = 8;
constexpr uint32_t kSnapLineOrder = 10;

// Puts the renderable into the architecture scene's overlay layer.
void showInOverlay(engine3D::Renderable& renderable, uint32_t order)
{
    renderable.setScene(currentArchitectureScene());
    renderable.setRenderFlags(kOverlayLayer);
    renderable.renderOrder = order;
}

// Sets only shader and width; the colour itself comes from renderingStateDirtyBinding, which runs
// again when the skin changes.
void useLineColour(SubEntity& part, float width)
{
    part.material()->setShaderProgram("DiffuseColor");
    part.material()->setLineWidth(width);
}

// Whether some node list holding a node of the control point is selected
// and has a visible left side on a next anchor: the grips then rise to the
// top of the selected structure.
bool selectedListShowsASide(const arch::ControlPoint& point)
{
    const Application* application = Application::instance();
    const ISelectionModel* model = application ? application->selectionModel() : nullptr;
    if (!model)
        return false;
    // Fetched once, before the loop, since each list met below is looked up in the same selection.
    const std::vector<arch::Element*> selection = model->selectedElements();
    for (const arch::Node* node : point.nodes())
    {
        const arch::NodeList* list = node->nodeList();
        if (!list || !list->firstNode() ||
            std::find(selection.begin(), selection.end(), static_cast<const arch::Element*>(list)) == selection.end())
            continue;
        // In an open list A-B-C the sides of A and B are tested and the walk ends before C, whose
        // next node is null. In a closed one C is tested as well, and the walk ends when the next
        // node is A again.
        const arch::Node* first = list->firstNode();
        // The last node of an open list has no side after it: the walk stops
        // before it.
        for (const arch::Node* visited = first; visited;)
        {
            const arch::NodeAnchorSide* side = visited->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft);
            if (side && side->isVisible())
                return true;
            const arch::Node* next = visited->nextNode();
            if (!next || next == first || !next->nextNode())
                break;
            visited = next;
        }
    }
    return false;
}

// A room without a contour counts as standing on the ground, so callers need no null check of
// their own.
float contourAltitude(const arch::Room& room)
{
    return room.contour() ? room.contour()->altitude() : 0.0f;
}
} // namespace

ControlPointEntity::ControlPointEntity(arch::ControlPoint* controlPoint, StoreyNode* storeyNode)
    : ElementEntity(controlPoint, storeyNode)
{
    createSubEntities();
}

ControlPointEntity::~ControlPointEntity()
{
    // The entity must let go of the node while it still exists; with the two steps swapped it
    // would hold a pointer to a deleted node for a moment.
    setSceneNode(nullptr);
    mOwnNode.reset();
}

void ControlPointEntity::createSubEntities()
{
    setKind(kind() | eKindControlPoint);

    mGrip3D = createSubEntity(kGrip3DName);
    useLineColour(*mGrip3D, kGrip3DLineWidth);
    // A line of length 1 pointing down from the node. scaleDirtyBinding stretches it by setting
    // the z scale, which is therefore the length of the line, and the vertices need no rewriting.
    engine3D::Renderable* line = newLineRenderable(kGrip3DName, {V3(0.0f, 0.0f, 0.0f), V3(0.0f, 0.0f, -1.0f)}, false);
    mGrip3D->addRenderable(line);
    showInOverlay(*line, kGrip3DOrder);

    mOwnNode.reset(createSiteChildNode());
    setSceneNode(mOwnNode.get());

    createGrip2D(kGrip2DName);
    if (engine3D::Renderable* grip = mGrip2D->renderable(0))
        showInOverlay(*grip, kGrip2DOrder);

    // The snap lines start without a renderable: placeSnapLine adds one the first time the line is
    // needed.
    mSnapLineX = createSubEntity("snap-line-x");
    useLineColour(*mSnapLineX, kSnapLineWidth);
    mSnapLineY = createSubEntity("snap-line-y");
    useLineColour(*mSnapLineY, kSnapLineWidth);
}

void ControlPointEntity::createGrip2D(const char* name)
{
    mGrip2D = createSubEntity(name);
    engine3D::Material& material = *mGrip2D->material();
    material.setShaderProgram("DiffuseTexture");
    SkinManager* skin = SkinManager::instance();
    material.setDiffuseTexture(skin ? skin->resolvePath(kGripImage, true) : std::string(), true, false);

    // The square is 75 local units wide and centred on the control point; scaleDirtyBinding
    // multiplies that by the world scale, so a scale of 0.01 gives 0.75 in the world.
    const float k = kGrip2DHalfSide;
    engine3D::DynamicStorage storage;
    // Each corner takes the texture corner in the same turning order, so the
    // image is not mirrored about its diagonal.
    storage.addTexturedQuad({V3(-k, -k, kGrip2DHeight), V3(k, -k, kGrip2DHeight), V3(k, k, kGrip2DHeight),
                             V3(-k, k, kGrip2DHeight)},
                            {V2(0.0f, 0.0f), V2(1.0f, 0.0f), V2(1.0f, 1.0f), V2(0.0f, 1.0f)});
    auto* renderable = new engine3D::Renderable(name);
    renderable->setVertexData(storage.createVertexData(false, entityVertexDataUsesGL(), false).release(), true);
    mGrip2D->addRenderable(renderable);
    mGrip2D->setPickable(true);
    // Seen from below as well as from above.
    for (size_t index = 0; index < mGrip2D->renderableCount(); ++index)
        if (engine3D::Renderable* part = mGrip2D->renderable(index))
            part->cullFaceEnabled = false;
}

// Null both for an unbound entity and for an element of another kind, so each binding tests the
// result before using it.
arch::ControlPoint* ControlPointEntity::controlPoint() const
{
    arch::Element* bound = element();
    return bound ? bound->asControlPoint() : nullptr;
}

bool ControlPointEntity::isVisible() const
{
    return visible.get();
}

// Holds only until visibleBinding next runs, because that binding sets the visibility of both
// grips itself.
void ControlPointEntity::setGrip3DVisible(bool on)
{
    mGrip3D->setVisible(on);
}

void ControlPointEntity::setGrip2DVisible(bool on)
{
    mGrip2D->setVisible(on);
}

void ControlPointEntity::setGrip2DOpacityFactor(float factor)
{
    mGrip2D->setOpacityFactor(factor);
}

void ControlPointEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // The values are dropped; the reads are there to bring stale properties up to date. position
    // has to come before scaleDirty: the scale is measured at the node's world position, and the
    // node moves only in onPositionChanged.
    visible.get();
    position.get();
    snapLineXSubEntitiesDirty.get();
    snapLineYSubEntitiesDirty.get();
    scaleDirty.get();
    renderingStateDirty.get();
    gripAltitude.get();
    ElementEntity::updateApplicationEditionModeState(state, dt, flags);
}

// Gives an empty list without a site, and passes over walls that have no entity there. The grip
// altitude and the length of the 3D grip both rest on this choice, so they agree on which walls
// count.
std::vector<arch::Wall*> ControlPointEntity::selectedWalls(const arch::ControlPoint& point) const
{
    std::vector<arch::Wall*> selected;
    const ArchitectureSite* site = architectureSite();
    if (!site)
        return selected;
    for (arch::Wall* wall : point.walls())
        if (const WallEntity* entity = site->getWallEntity(wall))
            if (entity->isSelected())
                selected.push_back(wall);
    return selected;
}

std::vector<arch::Room*> ControlPointEntity::selectedRooms(const arch::ControlPoint& point) const
{
    std::vector<arch::Room*> selected;
    const ArchitectureSite* site = architectureSite();
    if (!site)
        return selected;
    std::vector<arch::Room*> rooms;
    point.collectRooms(rooms);
    for (arch::Room* room : rooms)
        if (const RoomEntity* entity = site->getRoomEntity(room))
            if (entity->isSelected())
                selected.push_back(room);
    return selected;
}

bool ControlPointEntity::visibleBinding()
{
    // Rooms are looked at first, through the node lists, and walls only if no selected room was
    // found; one selected neighbour is enough. An unbound point or a running capture leaves the
    // result false, which hides both grips below.
    bool shown = false;
    const arch::ControlPoint* point = controlPoint();
    // Grips never appear in a captured image.
    if (point && StructureEntity::capturingMode() == 0)
    {
        const ArchitectureSite* site = architectureSite();
        std::vector<arch::NodeList*> lists;
        point->collectNodeLists(lists);
        for (const arch::NodeList* list : lists)
        {
            const RoomEntity* entity = site && list ? site->getRoomEntity(list->room()) : nullptr;
            if (entity && entity->isSelected())
            {
                shown = true;
                break;
            }
        }
        if (!shown)
            for (const arch::Wall* wall : point->walls())
            {
                const WallEntity* entity = site ? site->getWallEntity(wall) : nullptr;
                if (entity && entity->isSelected())
                {
                    shown = true;
                    break;
                }
            }
    }
    const Application* application = Application::instance();
    // Without an application the mode counts as 2D, so the 3D grip stays hidden.
    const EEditionModeState mode = application ? application->getEditionModeState() : eEditionModeState2D;
    mGrip3D->setVisible(shown && mode != eEditionModeState2D);
    mGrip2D->setVisible(shown);
    return shown;
}

// Takes the highest selected base, or the highest top when a selected list shows a side. A wall at
// altitude 0.2 with height 2.5 gives 0.2 in the first case and 2.7 in the second. The maximum
// starts from 0, so bases below ground do not pull the grip under it.
float ControlPointEntity::gripAltitudeBinding()
{
    const arch::ControlPoint* point = controlPoint();
    if (!point)
        return 0.0f;
    const bool tops = selectedListShowsASide(*point);
    float altitude = 0.0f;
    for (const arch::Wall* wall : selectedWalls(*point))
    {
        altitude = std::max(altitude, wall->getAltitude());
        if (tops)
            altitude = std::max(altitude, wall->getAltitude() + wall->getHeight());
    }
    for (const arch::Room* room : selectedRooms(*point))
    {
        const float base = contourAltitude(*room);
        altitude = std::max(altitude, base);
        if (tops)
            altitude = std::max(altitude, base + room->getHeight());
    }
    return altitude;
}

math::Vector3<float> ControlPointEntity::positionBinding()
{
    const arch::ControlPoint* point = controlPoint();
    if (!point)
        return V3(0.0f, 0.0f, 0.0f);
    // Only x and y come from the point; its own z is ignored in favour of the grip altitude. An
    // altitude of 2.5 puts the node at 2.52.
    const V3& at = point->position();
    return V3(at.x, at.y, gripAltitude.get() + kGripLift);
}

void ControlPointEntity::onPositionChanged()
{
    // Starts from a copy of the present transform so that rotation and scale survive. The cached
    // value is used because this runs in answer to a change of position, when the new value is
    // already stored.
    math::Transform3 placed = mOwnNode->transform.value();
    placed.position = position.cachedValue();
    mOwnNode->transform.set(placed);
}

unsigned int ControlPointEntity::scaleDirtyBinding()
{
    // The binding works through its side effects and hands back the number it already had, 0 the
    // first time, when there is no cached value to read yet.
    const unsigned int stored = scaleDirty.isNeverEvaluated() ? 0u : scaleDirty.cachedValue();
    const arch::ControlPoint* point = controlPoint();
    // Leaving here while the grips are hidden also skips the camera reads further down, so a
    // hidden grip does not depend on camera moves.
    if (!point || !isVisible())
        return stored;

    float lowest = FLT_MAX;
    for (const arch::Wall* wall : selectedWalls(*point))
        lowest = std::min(lowest, wall->getAltitude());
    for (const arch::Room* room : selectedRooms(*point))
        lowest = std::min(lowest, contourAltitude(*room));
    // Shown means something here is selected; should the two readings ever
    // disagree, the line stops at the ground rather than stretching away.
    if (lowest == FLT_MAX)
        lowest = 0.0f;

    // Stays 1 without a camera manager, which leaves the grip at its local size.
    float s = 1.0f;
    if (const CameraManager* cameras = CameraManager::instance())
    {
        // Read so that a camera move or a zoom evaluates the scale again.
        cameras->getCameraTransform();
        cameras->orthoZoom.get();
        s = cameras->getWorldScale(mOwnNode->worldTransform.get().position, kWorldScaleBase);
    }
    // An unchanged transform tells nobody.
    math::Transform3 grip2D = mGrip3D->transform.value();
    grip2D.scale = V3(s, s, s);
    mGrip2D->transform.set(grip2D);
    math::Transform3 grip3D = mGrip3D->transform.value();
    // The unit line points down, so this scale is its length. With the grip at 2.5 and the lowest
    // base at 0 it is 2.5, and the line runs from 2.52 to 0.02. It cannot turn negative:
    // gripAltitude is at least 0 and at least as high as each selected base.
    grip3D.scale.z = gripAltitude.get() - std::max(0.0f, lowest);
    mGrip3D->transform.set(grip3D);
    return stored;
}

// Copies the skin's colours into the materials. Reading them through the skin's properties is what
// brings the binding back when a colour changes. The 3D grip keeps its own fixed alpha, while the
// snap lines take theirs from the skin; the 2D grip is textured and gets no colour here.
unsigned int ControlPointEntity::renderingStateDirtyBinding()
{
    const unsigned int stored = renderingStateDirty.isNeverEvaluated() ? 0u : renderingStateDirty.cachedValue();
    if (const SkinManager* skin = SkinManager::instance())
    {
        const SkinManager::Colour accent = skin->accentuationColor.get();
        mGrip3D->material()->setDiffuseColor(accent.x, accent.y, accent.z, kGrip3DAlpha);
        const SkinManager::Colour snap = skin->snapLineColor.get();
        for (SubEntity* line : {mSnapLineX, mSnapLineY})
            line->material()->setDiffuseColor(snap.x, snap.y, snap.z, snap.w);
    }
    return stored;
}

bool ControlPointEntity::snapLineXVisibleBinding()
{
    const arch::ControlPoint* point = controlPoint();
    return point && point->snapLineXVisible();
}

// Follows the point's snap flag alone, so a snap line can show while the grips are hidden.
void ControlPointEntity::onSnapLineXVisibleChanged()
{
    mSnapLineX->setVisible(snapLineXVisible.cachedValue());
}

bool ControlPointEntity::snapLineYVisibleBinding()
{
    const arch::ControlPoint* point = controlPoint();
    return point && point->snapLineYVisible();
}

void ControlPointEntity::onSnapLineYVisibleChanged()
{
    mSnapLineY->setVisible(snapLineYVisible.cachedValue());
}

unsigned int ControlPointEntity::snapLineXSubEntitiesDirtyBinding()
{
    // While the flag is clear nothing else is read, so camera moves do not
    // come back here.
    if (snapLineXVisible.get())
        placeSnapLine(*mSnapLineX, true);
    return nextRebuildCount(snapLineXSubEntitiesDirty);
}

unsigned int ControlPointEntity::snapLineYSubEntitiesDirtyBinding()
{
    if (snapLineYVisible.get())
        placeSnapLine(*mSnapLineY, false);
    return nextRebuildCount(snapLineYSubEntitiesDirty);
}

// The end points are in the frame of the entity's node, which already stands at the point's x and
// y: a 0 in one coordinate is what makes the line pass through the point.
void ControlPointEntity::placeSnapLine(SubEntity& line, bool alongY)
{
    const arch::ControlPoint* point = controlPoint();
    if (!point)
        return;
    const CameraManager* cameras = CameraManager::instance();
    const V3 camera = cameras ? cameras->getCameraTransform().position : V3(0.0f, 0.0f, 0.0f);
    // In the node's frame: just above the lowest list altitude here.
    const float z = point->position().z - gripAltitude.get();
    const float h = kSnapLineHalfLength;
    const std::vector<V3> points =
        alongY ? std::vector<V3>{V3(0.0f, camera.y - h, z), V3(0.0f, camera.y + h, z)}
               : std::vector<V3>{V3(camera.x - h, 0.0f, z), V3(camera.x + h, 0.0f, z)};
    // Later calls only rewrite the two end points, so the renderable keeps the scene, layer and
    // order it was given when it was made.
    if (engine3D::Renderable* existing = line.renderableCount() > 0 ? line.renderable(0) : nullptr)
    {
        setLinePoints(*existing, points);
        return;
    }
    engine3D::Renderable* created = newLineRenderable("gridline", points, false);
    line.addRenderable(created);
    showInOverlay(*created, kSnapLineOrder);
}
} // namespace core
