/*
 * Keeps the scene parts of a wall in step with its architecture wall: faces, plan fill and
 * strokes, selection lines, grip nodes and the dimension lines of its two long sides. The work
 * sits in the bindings of dirty properties, which updateApplicationEditionModeState reads in a
 * fixed order. Placement against the current storey decides the wall's visibility, visibility
 * decides which parts show, and the selection lines are built and laid only for parts that show. A
 * dimension line can be held by two wall entities at once, so a slot is emptied before its line is
 * destroyed. The entity listens to its wall, and to the settings while it is in the scene.
 */
#include "Core/Entities/WallEntity.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/ControlPointEntity.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"
#include "Utilities/Profiler.h"
#include "Utilities/PropertyEvaluationStack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core
{
namespace
{
// The plaster of a new wall's top and bottom faces.
constexpr const char* kTopAndBottomMaterial = "enduit_004.mat";

// A plain-colour part: the "DiffuseColor" program and the line width.
// The render layer of the selection lines: the overlay.

// The altitude of the room's ceiling: its contour's altitude plus its height.
float roomTopAltitude(const arch::Room& room)
{
    // A room without a contour is measured from altitude zero. A contour at 3.0 with a height of
    // 2.5 gives 5.5; without the contour the result is 2.5.
    return (room.contour() ? room.contour()->altitude() : 0.0f) + room.getHeight();
}

// Null for a null wall, for a wall without an entity and for an entity of another kind. The cast
// relies on getEntity() holding an ElementEntity; asWallEntity() then settles the kind.
WallEntity* entityOfWall(const arch::Wall* wall)
{
    auto* entity = wall ? static_cast<ElementEntity*>(wall->getEntity()) : nullptr;
    return entity ? entity->asWallEntity() : nullptr;
}

// Same contract as entityOfWall: callers must expect null for a room that has no entity yet.
RoomEntity* entityOfRoom(const arch::Room* room)
{
    auto* entity = room ? static_cast<ElementEntity*>(room->getEntity()) : nullptr;
    return entity ? entity->asRoomEntity() : nullptr;
}

// A width of zero or less leaves the material's own line width untouched.
void useDiffuseColor(SubEntity& part, float lineWidth)
{
    part.material()->setShaderProgram("DiffuseColor");
    if (lineWidth > 0.0f)
        part.material()->setLineWidth(lineWidth);
}
} // namespace

WallEntity::WallEntity(arch::Wall* wall, StoreyNode* storeyNode) : StructureEntity(wall, storeyNode)
{
    // The parameter hides the method of the same name, hence the this->. A null parameter leaves
    // nothing to listen to.
    if (arch::Wall* bound = this->wall())
        bound->addListener(this);

    // Each face is stored under its EWallSide value, so mFaces can be indexed directly by side;
    // the top and bottom faces have their own indices.
    for (const auto& face : {std::make_pair("wall_left", arch::eWallSideLeft),
                             std::make_pair("wall_right", arch::eWallSideRight),
                             std::make_pair("wall_frontLeft", arch::eWallSideFrontLeft),
                             std::make_pair("wall_frontRight", arch::eWallSideFrontRight),
                             std::make_pair("wall_backLeft", arch::eWallSideBackLeft),
                             std::make_pair("wall_backRight", arch::eWallSideBackRight)})
        mFaces[size_t(face.second)] = createSubEntity(face.first);
    mFaces[kFaceTop] = createSubEntity("wall_top");
    mFaces[kFaceBottom] = createSubEntity("wall_bottom");
    engine3D::MaterialManager* materials = engine3D::MaterialManager::getInstance();
    materials->getMaterialOrStandIn(kTopAndBottomMaterial, mFaces[kFaceTop]->material());
    materials->getMaterialOrStandIn(kTopAndBottomMaterial, mFaces[kFaceBottom]->material());

    mStroke = createSubEntity("wall_stroke");
    useDiffuseColor(*mStroke, 0.0f);
    mThumbnailStroke = createSubEntity("wall_thumbnailStroke");
    useDiffuseColor(*mThumbnailStroke, 1.0f);
    mThumbnailStroke->material()->setDiffuseColor(0.0f, 0.0f, 0.0f, 1.0f);
    mInvisibleStroke = createSubEntity("wall_invisibleStroke");
    useDiffuseColor(*mInvisibleStroke, 0.0f);
    mBottomSelectionLine = createSubEntity("wall_3DSelectionBottomLine");
    useDiffuseColor(*mBottomSelectionLine, 4.0f);
    mTopSelectionLine = createSubEntity("wall_3DSelectionTopLine");
    useDiffuseColor(*mTopSelectionLine, 4.0f);
    mFill = createSubEntity("wall_fill");

    // Fill, stroke and faces can be picked only when the wall belongs to the current storey as it
    // is at construction.
    const bool current = isOnCurrentStorey();
    mFill->setPickable(current);
    mStroke->setPickable(current);
    for (SubEntity* face : mFaces)
        face->setPickable(current);
    // No dimension line is made here: its run may end at walls that have no entity yet.
    // dimensionRunsDirtyBinding makes the lines later.
    mLeftDimension = nullptr;
    mRightDimension = nullptr;
    for (SubEntity** paintLine : {&mStartPaintLine, &mEndPaintLine})
    {
        *paintLine = createSubEntity(paintLine == &mStartPaintLine ? "wall_startPaintLine" : "wall_endPaintLine");
        useDiffuseColor(**paintLine, 1.0f);
        (*paintLine)->setVisible(false);
    }
    setSelectable(current);
    mFill->setFlag3(current);
    mStroke->setFlag3(current);
    mInvisibleStroke->setFlag3(current);
    // The dash of an invisible wall stays pickable on every storey.
    mInvisibleStroke->setPickable(true);

    // Marks the material names of the two long sides dirty, so that the first update works them
    // out.
    if (const arch::Wall* bound = this->wall())
        controlPointsChanged(bound->getControlPoint(0), bound->getControlPoint(1));
    setFacesFlag3(true);
    setSubEntitiesFlag7(true);
    // The entity owns both grip nodes until its destructor; gripSceneNodeDirtyBinding gives them
    // one common transform.
    mGripNodeB.reset(createSiteChildNode());
    mGripNodeA.reset(createSiteChildNode());

    // Holds the eight faces only, the left group first, then the right group, top and bottom.
    // Strokes, fill and selection lines are not part of this list.
    mSubEntityList = {mFaces[arch::eWallSideLeft],  mFaces[arch::eWallSideFrontLeft],
                      mFaces[arch::eWallSideBackLeft], mFaces[arch::eWallSideRight],
                      mFaces[arch::eWallSideFrontRight], mFaces[arch::eWallSideBackRight],
                      mFaces[kFaceTop],                mFaces[kFaceBottom]};
}

WallEntity::~WallEntity()
{
    abandonDrag();
    for (WallCotationEntity** slot : {&mLeftDimension, &mRightDimension})
    {
        // The slot is emptied before the line goes, because a line leaving the scene calls back
        // into the wall entities that hold it and must not find itself there.
        WallCotationEntity* dimension = *slot;
        *slot = nullptr;
        if (dimension)
            dimension->destroyOnce();
    }
    // Does nothing when removedFromScene has already unregistered; otherwise the settings would
    // keep a pointer to a deleted listener.
    registerWithSettings(false);
    if (arch::Wall* bound = wall())
        bound->removeListener(this);
    mGripNodeA.reset();
    mGripNodeB.reset();
}

// Only eWallSideLeft selects the left slot. Every other value, eWallSideFrontLeft included,
// selects the right one, so callers should pass one of the two long sides.
WallCotationEntity*& WallEntity::dimensionSlot(arch::EWallSide side)
{
    return side == arch::eWallSideLeft ? mLeftDimension : mRightDimension;
}

// Puts a line in the slot for a side and destroys the one it replaces. Giving the line already
// held is a no-op, so a line may register twice with the same wall.
void WallEntity::setDimensionEntity(arch::EWallSide side, WallCotationEntity* entity)
{
    WallCotationEntity*& slot = dimensionSlot(side);
    if (slot == entity)
        return;
    // Cleared before the old entity goes: its removal comes back here.
    WallCotationEntity* previous = slot;
    slot = nullptr;
    if (previous)
        previous->destroyOnce();
    // Stored last: the removal of the old line empties the slot through removeDimensionEntity and
    // would otherwise wipe out the new entry.
    dimensionSlot(side) = entity;
}

// Empties the slot whatever it holds, but destroys the line only if it is the one that was held.
// When the line is already being destroyed, destroyOnce ignores the call, which ends the round
// trip between line and wall.
void WallEntity::removeDimensionEntity(arch::EWallSide side, WallCotationEntity* entity)
{
    WallCotationEntity*& slot = dimensionSlot(side);
    WallCotationEntity* cleared = slot;
    slot = nullptr;
    if (cleared && cleared == entity)
        entity->destroyOnce();
}

// Safe to repeat: the flag lets only a real change through. Without a Settings instance the flag
// stays as it was, so a later call can still register.
void WallEntity::registerWithSettings(bool on)
{
    Settings* settings = Settings::instance();
    if (on == mListensToSettings || !settings)
        return;
    if (on)
        settings->addListener(this);
    else
        settings->removeListener(this);
    mListensToSettings = on;
}

void WallEntity::addedToScene()
{
    StructureEntity::addedToScene();
    registerWithSettings(true);
}

void WallEntity::removedFromScene()
{
    abandonDrag();
    registerWithSettings(false);
    // A removed wall entity waits in its storey's pool, where nothing updates
    // it: its dimension lines go now. Reused, its new wall makes them again.
    destroyDimensionEntity(arch::eWallSideLeft);
    destroyDimensionEntity(arch::eWallSideRight);
    StructureEntity::removedFromScene();
}

// The part that was hit plays no role: the visibility of the wall as a whole decides for all of
// them.
bool WallEntity::acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t)
{
    return isVisible();
}

// The values read here are dropped; the reads serve to run the steps behind the properties. Moving
// a line can make a step work from the state of the previous update.
void WallEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    utilities::ProfileScope profile("WallEntity::updateApplicationEditionModeState");
    // The material names settle before the faces, the faces before the
    // rendering state.
    assignedLight.get();
    gripSceneNodeDirty.get();
    dimensionEntitiesDirty.get();
    dimensionsVisibleDirty.get();
    subEntititesVisibleDirty.get();
    fillEntityDirty.get();
    strokeEntityDirty.get();
    invisibleStrokeEntityDirty.get();
    thumbnailStrokeEntityDirty.get();
    faceLeftMaterialName.get();
    faceRightMaterialName.get();
    faceTopMaterialName.get();
    wallFacesDirty.get();
    // Gives a selection line its renderable once it is visible. It must follow the visibility step
    // and precede the next one, which skips a line that has no renderable.
    threeDSelectionLinesDirty.get();
    selectionLineSubEntityDirty.get();
    renderingStateDirty.get();
    // The slots are read only now, because the dimension step above may have created, replaced or
    // destroyed the lines.
    for (WallCotationEntity* dimension : {mLeftDimension, mRightDimension})
        if (dimension)
            dimension->updateApplicationEditionModeState(state, dt, flags);
    StructureEntity::updateApplicationEditionModeState(state, dt, flags);
}

void WallEntity::selected()
{
    StructureEntity::selected();
    wall();
}

void WallEntity::deselected()
{
    if (wall())
        architectureSite();
}

void WallEntity::setElement(arch::Element* element)
{
    StructureEntity::setElement(element);
}

void WallEntity::setWall(arch::Wall* wall)
{
    setStructure(wall);
    if (wall)
        wall->addListener(this);
}

// Null when no element is bound or when the bound element is not a wall. The bindings below test
// for this before they touch the wall.
arch::Wall* WallEntity::wall() const
{
    arch::Element* bound = element();
    return bound ? bound->asWall() : nullptr;
}

// The face is an index into mFaces: an EWallSide value, kFaceTop or kFaceBottom. Only the first
// three diffuse components are copied; alpha is left out.
void WallEntity::faceMaterialInfo(int face, std::string& name, math::Vector3<float>& colour) const
{
    const engine3D::Material& material = *mFaces[size_t(face)]->material();
    name = material.getName();
    const float* diffuse = material.getDiffuseColor();
    colour = math::Vector3<float>(diffuse[0], diffuse[1], diffuse[2]);
}

void WallEntity::longSideSegments(math::Segment2<float>& left, math::Segment2<float>& right) const
{
    std::array<math::Segment2<float>, 6> edges;
    outlineEdges(edges);
    left = edges[arch::eWallSideLeft];
    right = edges[arch::eWallSideRight];
}

// The index of an edge is its EWallSide value, which longSideSegments relies on. Without a wall
// all six edges collapse to the origin, so callers get zero lengths instead of unset values.
void WallEntity::outlineEdges(std::array<math::Segment2<float>, 6>& edges) const
{
    const arch::Wall* bound = wall();
    for (size_t side = 0; side < edges.size(); ++side)
        edges[side] = bound ? bound->getSideSegment(arch::EWallSide(side))
                            : math::Segment2<float>(math::Vector2<float>(0.0f), math::Vector2<float>(0.0f));
}

// Appends to the list without clearing it, and skips rooms that have no room entity.
void WallEntity::adjacentRoomEntities(std::vector<RoomEntity*>& out) const
{
    const arch::Wall* bound = wall();
    if (!bound)
        return;
    for (const arch::Room* room : bound->getRooms())
    {
        auto* entity = static_cast<ElementEntity*>(room->getEntity());
        if (RoomEntity* roomEntity = entity ? entity->asRoomEntity() : nullptr)
            out.push_back(roomEntity);
    }
}

void WallEntity::setFacesFlag3(bool on)
{
    for (const int face : {int(arch::eWallSideLeft), int(arch::eWallSideRight), int(arch::eWallSideFrontLeft),
                           int(arch::eWallSideFrontRight), int(arch::eWallSideBackLeft),
                           int(arch::eWallSideBackRight), kFaceBottom, kFaceTop})
        mFaces[size_t(face)]->setFlag3(on);
}

// One non-null point is enough to mark both material names dirty; two null points leave them as
// they are.
void WallEntity::controlPointsChanged(arch::ControlPoint* start, arch::ControlPoint* end)
{
    if (start)
    {
        faceLeftMaterialName.setDirty();
        faceRightMaterialName.setDirty();
    }
    if (end)
    {
        faceLeftMaterialName.setDirty();
        faceRightMaterialName.setDirty();
    }
}

// The new value is not used: dimensionsVisibleDirtyBinding reads the setting itself, and this mark
// makes it run again.
void WallEntity::onWallCotationsDisplayedChanged(Settings*, bool)
{
    dimensionsVisibleDirty.setDirty();
}

// Returns the first selected room entity found, or null. The caller in this class uses it as a yes
// or no.
RoomEntity* WallEntity::isAdjacentRoomSelected() const
{
    const arch::Wall* bound = wall();
    const ArchitectureSite* site = architectureSite();
    if (!bound || !site)
        return nullptr;
    for (const arch::Room* room : bound->getRooms())
    {
        RoomEntity* entity = site->getRoomEntity(room);
        if (entity && entity->isSelected())
            return entity;
    }
    return nullptr;
}

// Looks at both ends on both long sides, four lookups in all, and stops at the first selected
// neighbour. Neighbours without an entity are passed over.
bool WallEntity::isNextWallSelected() const
{
    const arch::Wall* bound = wall();
    const ArchitectureSite* site = architectureSite();
    if (!bound || !site)
        return false;
    std::vector<arch::Wall*> next;
    for (const arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
        for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
        {
            // One list serves all four lookups, so it is cleared to leave only the walls of the
            // current end and side.
            next.clear();
            bound->getNextVisibleWalls(end, side, next);
            for (const arch::Wall* other : next)
            {
                const WallEntity* entity = site->getWallEntity(other);
                if (entity && entity->isSelected())
                    return true;
            }
        }
    return false;
}

void WallEntity::destroyDimensionEntity(arch::EWallSide side)
{
    WallCotationEntity*& slot = dimensionSlot(side);
    WallCotationEntity* previous = slot;
    // Emptied first for the same reason as in setDimensionEntity: the line's removal comes back to
    // this slot.
    slot = nullptr;
    if (previous)
        previous->destroyOnce();
}

// Builds the line for the run on one side, replacing the one held there. The caller has already
// checked that this wall is at one end of the run.
void WallEntity::createDimensionEntity(arch::Wall& bound, arch::EWallSide side)
{
    // What the new line reads as it is built must not become a reason to
    // build it again.
    const utilities::ScopedDependencySuspension suspended;
    const ArchitectureSite* site = architectureSite();
    // The run may begin and finish at different walls, and may meet each of them at another end or
    // side than the ones asked for, so all three values are passed on.
    const arch::Wall::CotationRunEnd start = bound.getCotationRunEnd(side, arch::eControlPointStart);
    const arch::Wall::CotationRunEnd end = bound.getCotationRunEnd(side, arch::eControlPointEnd);
    WallEntity* startEntity = site ? site->getWallEntity(start.wall) : nullptr;
    WallEntity* endEntity = site ? site->getWallEntity(end.wall) : nullptr;
    // A run whose end has no entity yet gets its line once it has one.
    if (!startEntity || !endEntity)
    {
        // The old line is dropped as well, since it was made for ends that may no longer hold.
        destroyDimensionEntity(side);
        return;
    }
    // The constructor registers the line with both wall entities, replacing
    // (and destroying) what they held for that side.
    auto* line = new WallCotationEntity(startEntity, start.end, start.side, endEntity, end.end, end.side);
    dimensionSlot(side) = line;
    line->createSubEntities();
    const Application* application = Application::instance();
    const ISceneManager* scene = application ? application->sceneManager() : nullptr;
    if (engine3D::SceneNode* root = scene ? scene->rootNode() : nullptr)
        root->attachObject(line);
    line->addedToScene();
    // Starts hidden. dimensionRunsDirtyBinding marks the visibility step dirty right after this
    // call, and that step decides whether the line shows.
    line->setSubEntitiesVisible(false);
}

// Shows or hides both lines together. They need a displayed wall that crosses the current storey
// in the plan, plus either a selection nearby or the setting.
unsigned int WallEntity::dimensionsVisibleDirtyBinding()
{
    const int32_t capture = capturingMode();
    // Selection counts only while nothing is captured. In capture mode 2 a selected wall therefore
    // shows its lines only if the setting is on, and in mode 1 they stay hidden in either case.
    const bool showSelected = (isSelected() || isAdjacentRoomSelected() || isNextWallSelected()) && capture == 0;
    const Application* application = Application::instance();
    const EEditionModeState mode =
        visibilityEditionMode(application ? application->getEditionModeState() : eEditionModeState2D);
    bool shown = false;
    if (wall() && mVisibilityByCurrentStoreyAltitude.get() == eStructureCrossesStorey &&
        mode == eEditionModeState2D && isVisible() && capture != 1)
    {
        const Settings* settings = Settings::instance();
        shown = showSelected || (settings && settings->getWallCotationsDisplayed());
    }
    for (WallCotationEntity* dimension : {mLeftDimension, mRightDimension})
        if (dimension)
            dimension->setSubEntitiesVisible(shown);
    return nextRebuildCount(dimensionsVisibleDirty);
}

// Places the wall relative to the current storey. The plan goes by the wall's own height range; in
// 3D a wall with rooms takes its place from them, and one without rooms falls back on altitudes.
StructureEntity::VisibilityByCurrentStoreyAltitude WallEntity::visibilityByCurrentStoreyAltitudeBinding()
{
    const arch::Wall* bound = wall();
    if (!bound)
        return eStructureAboveStorey;
    const Application* application = Application::instance();
    const EEditionModeState mode =
        visibilityEditionMode(application ? application->getEditionModeState() : eEditionModeState2D);
    const bool plan = mode == eEditionModeState2D;
    // The bottom slab chunk of a stack follows the chunk above it in 3D.
    if (!plan && bound->isBottomSlabChunk())
        if (const WallEntity* above = entityOfWall(bound->getFirstAboveWall(false)))
            return above->visibilityByCurrentStoreyAltitude();

    const float bottom = bound->getAltitude();
    const float top = bottom + bound->getHeight();
    std::vector<arch::NodeList*> nodeLists;
    bound->getNodeLists(nodeLists);
    const float reference = referenceAltitude(nodeLists);
    // The strict variant: a bottom (already moved by the tolerance) only
    // places the structure above when the reference lies below it.
    const auto classifyStrictly = [reference](float lo, float hi) {
        // With the lowest float as bottom, the shared classifier is left to judge by the top
        // alone. For lo = 2.5, a reference of 2.4 gives above, while 2.5 goes on to the top test.
        return reference < lo ? eStructureAboveStorey
                              : classifyByCurrentStoreyAltitude(reference, std::numeric_limits<float>::lowest(), hi);
    };

    const std::vector<arch::Room*>& rooms = bound->getRooms();
    if (plan)
    {
        // A wall reaches up to the top of the slab over a room it closes.
        float high = top;
        for (const arch::Room* room : rooms)
        {
            // Only a room whose ceiling meets the wall's top extends it. With both at 2.5 and a
            // slab of 0.25, the wall counts as reaching 2.75; of several such rooms the highest
            // wins.
            const float roomTop = roomTopAltitude(*room);
            if (std::fabs(roomTop - top) <= kAltitudeTolerance)
                high = std::max(high, roomTop + room->topSlabThickness());
        }
        return classifyByCurrentStoreyAltitude(reference, bottom, high);
    }
    if (rooms.empty())
    {
        if (bound->isSlab())
        {
            const WallEntity* above = entityOfWall(bound->getFirstAboveWall(false));
            if (above && above->isVisible())
                return above->visibilityByCurrentStoreyAltitude();
            // The raised bottom makes a slab that starts exactly at the reference count as above
            // the storey.
            return classifyStrictly(bottom + kAltitudeTolerance, top);
        }
        // Here the bottom is lowered instead, so a gable that starts exactly at the reference is
        // not above by that alone; its top decides.
        if (bound->isGable())
            return classifyStrictly(bottom - kAltitudeTolerance, top);
        std::vector<arch::Node*> nodes;
        bound->getStructureNodes(nodes);
        // The lowest node list stands in for the wall's bottom. Nodes without a list are skipped.
        float lowest = std::numeric_limits<float>::max();
        for (const arch::Node* node : nodes)
            if (const arch::NodeList* nodeList = node->nodeList())
                lowest = std::min(lowest, nodeList->altitude());
        return classifyByCurrentStoreyAltitude(reference, lowest, top);
    }

    // Combines the rooms by rank: crossing beats above, above beats ending at the storey, and that
    // beats below. Rooms placed below, ending and above give above; one more that crosses gives
    // crossing.
    VisibilityByCurrentStoreyAltitude result = eStructureBelowStorey;
    for (const arch::Room* room : rooms)
    {
        const RoomEntity* roomEntity = entityOfRoom(room);
        // A room without an entity counts as above the storey.
        VisibilityByCurrentStoreyAltitude placed =
            roomEntity ? roomEntity->visibilityByCurrentStoreyAltitude() : eStructureAboveStorey;
        if (placed == eStructureCrossesStorey)
        {
            // A crossing room does not always make the wall cross. A gable goes above, and so does
            // a slab chunk that starts at the room's ceiling: floor 0, height 2.5, chunk bottom
            // 2.5.
            if (bound->isGable())
                placed = eStructureAboveStorey;
            else if (!bound->isSlab())
            {
                result = eStructureCrossesStorey;
                continue;
            }
            else if (std::fabs(roomTopAltitude(*room) - bottom) <= kAltitudeTolerance)
                placed = eStructureAboveStorey;
            else
            {
                result = eStructureCrossesStorey;
                continue;
            }
        }
        // Crossing is final; the remaining rooms cannot lower it.
        if (result == eStructureCrossesStorey)
            continue;
        if (placed == eStructureAboveStorey || result == eStructureAboveStorey)
            result = eStructureAboveStorey;
        else if (placed == eStructureEndsAtStorey || result == eStructureEndsAtStorey)
            result = eStructureEndsAtStorey;
    }
    return result;
}

// Tells apart a wall that is left out altogether (NotDisplayed) from one that belongs in the view
// but is hidden (Invisible). The second kind can still get a dash in
// subEntititesVisibleDirtyBinding.
WallEntity::Visibility WallEntity::visibilityBinding()
{
    const arch::Wall* bound = wall();
    if (!bound)
        return NotDisplayed;
    const Application* application = Application::instance();
    const EEditionModeState mode =
        visibilityEditionMode(application ? application->getEditionModeState() : eEditionModeState2D);
    const VisibilityByCurrentStoreyAltitude placed = mVisibilityByCurrentStoreyAltitude.get();
    if (mode != eEditionModeState2D)
    {
        const PerspectiveCameraState camera = perspectiveCameraState();
        // In 3D a wall above the storey is left out, except for the first-person camera, the move
        // towards it and capture mode 1.
        if (camera != FPSCamera && camera != TransitionToFPSTarget && capturingMode() != 1 &&
            placed == eStructureAboveStorey)
            return NotDisplayed;
    }
    else
    {
        // The plan leaves out slab chunks and keeps walls that cross the storey or end at it;
        // capture mode 2 drops the latter too.
        if (bound->isSlab() || (placed != eStructureCrossesStorey && placed != eStructureEndsAtStorey))
            return NotDisplayed;
        if (placed == eStructureEndsAtStorey && capturingMode() == 2)
            return NotDisplayed;
    }
    // Tested after the placement, so a hidden wall of another storey is not displayed at all and
    // gets no dash.
    if (!bound->isVisible())
        return Invisible;
    const arch::Wall* below = bound->isSlab() ? bound->getFirstBelowWall(false) : nullptr;
    if (!below)
        return VisibleAndDisplayed;
    // A slab chunk inside the slab over a room whose ceiling shows, while
    // that room's entity leaves the slab top out, gives way to the chunk
    // above it.
    const float bottom = bound->getAltitude();
    const float top = bottom + bound->getHeight();
    for (const arch::Room* room : below->getRooms())
    {
        const float roomTop = roomTopAltitude(*room);
        // The height shared by the chunk and the slab over the room. With a ceiling at 2.5 and a
        // slab of 0.25, a chunk from 2.5 to 2.75 gives 0.25, while one from 2.75 to 3.0 only
        // touches it and gives 0.
        const float overlap =
            std::min(top, roomTop + room->topSlabThickness()) - std::max(bottom, roomTop);
        const RoomEntity* roomEntity = entityOfRoom(room);
        if (overlap > 0.0f && room->isCeilingVisible() && roomEntity && !roomEntity->isTopSlabTopVisible.get())
        {
            const WallEntity* above = entityOfWall(bound->getFirstAboveWall(false));
            if (!above || !above->isVisible())
                return Invisible;
        }
    }
    return VisibleAndDisplayed;
}

// Decides for each part whether it shows, from the wall's visibility, the edition mode, the
// capture mode, the selection and, when printing, the exporter.
unsigned int WallEntity::subEntititesVisibleDirtyBinding()
{
    const arch::Wall* bound = wall();
    if (!bound)
    {
        setSubEntitiesVisible(false);
        return nextRebuildCount(subEntititesVisibleDirty);
    }
    const Application* application = Application::instance();
    const Visibility shown = mVisibility.get();
    const bool selected = isSelected();

    // For a selected wall, only the lowest chunk of a stack draws the bottom line, and only a
    // hidden top chunk draws the top line.
    bool bottomLine = selected && bound->isBottomChunk();
    bool topLine = selected && bound->isTopChunk() && !bound->isVisible();
    std::vector<RoomEntity*> rooms;
    adjacentRoomEntities(rooms);
    const float bottom = bound->getAltitude();
    const float top = bottom + bound->getHeight();
    // A selected room adds lines where the wall meets its floor or ceiling. With a floor at 0 and
    // a height of 2.5, a wall from 0 to 2.5 gets both.
    for (const RoomEntity* roomEntity : rooms)
    {
        const arch::Room* room = roomEntity->room();
        if (!room || !roomEntity->isSelected())
            continue;
        const float floorAltitude = room->contour() ? room->contour()->altitude() : 0.0f;
        bottomLine = bottomLine || std::fabs(bottom - floorAltitude) <= kAltitudeTolerance;
        topLine = topLine || std::fabs(top - roomTopAltitude(*room)) <= kAltitudeTolerance;
    }

    // A wall that is not displayed shows nothing: it is tested as in the
    // plan, outside visitor mode and without a capture.
    const bool displayed = shown != NotDisplayed;
    const bool visitor = displayed && application && application->isInVisitorMode();
    const EEditionModeState mode =
        displayed ? visibilityEditionMode(application ? application->getEditionModeState() : eEditionModeState2D)
                  : eEditionModeState2D;
    const int32_t capture = displayed ? capturingMode() : 0;
    const bool plan = mode == eEditionModeState2D;
    const bool printing = mode == eEditionModeStatePrint3D || mode == eEditionModeStateTransition2DToPrint3D ||
                          mode == eEditionModeStateTransition3DToPrint3D;
    const bool capturing = capture == 1 || capture == 2;

    bool roomless = false;
    if (application && application->isRoomsWithoutCeilingHidden())
    {
        // A slab chunk is judged by the rooms of the wall above it, if there is one.
        const arch::Wall* owner = bound;
        if (bound->isSlab())
            if (const arch::Wall* above = bound->getFirstAboveWall(false))
                owner = above;
        const std::vector<arch::Room*>& ownerRooms = owner->getRooms();
        // True only when there are rooms and none of them shows its ceiling: a wall without rooms
        // keeps its faces, and one visible ceiling is enough to keep them.
        roomless = !ownerRooms.empty();
        for (const arch::Room* room : ownerRooms)
            roomless = roomless && !room->isCeilingVisible();
    }

    bool fill = plan && shown == VisibleAndDisplayed && !capturing;
    bool stroke = fill && !capturing;
    const bool firstPersonIn3D = mode == eEditionModeState3D && perspectiveCameraState() == FPSCamera;
    // Marks a hidden wall so that it can still be found and picked. Only the bottom chunk draws
    // it, which gives a stack one dash; visitor mode, first person in 3D, printing and captures
    // leave it out.
    const bool dash = shown == Invisible && bound->isBottomChunk() && !visitor && !firstPersonIn3D && !printing &&
                      (plan || capture == 0) && !capturing;
    bool faces = !plan && shown == VisibleAndDisplayed && !printing && !roomless;
    if (printing)
    {
        // When printing, the exporter replaces the usual rule. A printed wall shows its faces, a
        // wall in the room sets that is not printed shows the flat fill and stroke, and a wall
        // outside the sets shows neither.
        const IPrintExporter* exporter = printExporter();
        const bool inSets = exporter && exporter->isWallInRoomSets(this);
        const bool printed = inSets && exporter->isWallPrinted(this);
        if (printed)
        {
            fill = stroke = false;
            faces = perspectiveCameraState() != TransitionToPrint3DPreview && shown == VisibleAndDisplayed;
        }
        else
        {
            faces = false;
            fill = stroke = inSets;
        }
    }
    mFill->setVisible(fill);
    mStroke->setVisible(stroke);
    mInvisibleStroke->setVisible(dash);
    mBottomSelectionLine->setVisible(bottomLine && !plan && capture == 0);
    mTopSelectionLine->setVisible(topLine && !plan && capture == 0);
    // Takes the place of the fill and stroke while the plan is captured, since both are off then.
    mThumbnailStroke->setVisible(plan && capturing);
    // Relies on the side faces having indices below kFaceTop; the top and bottom faces follow
    // separately because a slab chunk does not show them.
    for (int index = 0; index < kFaceTop; ++index)
        mFaces[size_t(index)]->setVisible(faces);
    mFaces[kFaceTop]->setVisible(faces && !bound->isSlab());
    mFaces[kFaceBottom]->setVisible(faces && !bound->isSlab());

    // An invisible bottom chunk does not stay selected through the chunks
    // stacked on it.
    const WallEntity* bottomMost = entityOfWall(bound->getBottomMostWallChunk(false));
    if (bottomMost && !bottomMost->isVisible() && selected)
        leaveSelection();
    return nextRebuildCount(subEntititesVisibleDirty);
}

unsigned int WallEntity::dimensionEntitiesDirtyBinding()
{
    // The lines are made and replaced in the plan only; elsewhere they stay
    // as they are, hidden by their visibility step. The runs step, read only
    // here, keeps what the lines were made from recorded outside the plan,
    // so that a switch back to the plan remakes them only after a change.
    const Application* application = Application::instance();
    const EEditionModeState mode =
        visibilityEditionMode(application ? application->getEditionModeState() : eEditionModeState2D);
    if (mode == eEditionModeState2D)
        dimensionRunsDirty.get();
    return nextRebuildCount(dimensionEntitiesDirty);
}

// Rebuilds the lines of both long sides from the wall's current runs. A slab chunk or an entity
// without a wall gives up both.
unsigned int WallEntity::dimensionRunsDirtyBinding()
{
    arch::Wall* bound = wall();
    if (!bound || bound->isSlab())
    {
        destroyDimensionEntity(arch::eWallSideLeft);
        destroyDimensionEntity(arch::eWallSideRight);
        return nextRebuildCount(dimensionRunsDirty);
    }
    for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
    {
        const arch::Wall* start = bound->getCotationRunEnd(side, arch::eControlPointStart).wall;
        const arch::Wall* end = bound->getCotationRunEnd(side, arch::eControlPointEnd).wall;
        // Only the walls at the ends of a run hold its line. In a run over A, B and C, the line
        // belongs to A and C, and B clears its slot for that side.
        if (bound != start && bound != end)
        {
            destroyDimensionEntity(side);
            continue;
        }
        createDimensionEntity(*bound, side);
        // The new line is hidden, so the visibility step has to run again even if nothing it reads
        // has changed.
        dimensionsVisibleDirty.setDirty();
    }
    return nextRebuildCount(dimensionRunsDirty);
}

unsigned int WallEntity::threeDSelectionLinesDirtyBinding()
{
    if (!wall())
        return nextRebuildCount(threeDSelectionLinesDirty);
    // Made the first time the line shows, then kept.
    for (const auto& line : {std::make_pair(mBottomSelectionLine, "3DSelectionBottomLine"),
                             std::make_pair(mTopSelectionLine, "3DSelectionTopLine")})
    {
        // A hidden line waits until it shows, and one that already has its renderable is not built
        // twice.
        if (!line.first->isVisible() || line.first->renderableCount() > 0)
            continue;
        // Built without points; selectionLineSubEntityDirtyBinding puts them in.
        engine3D::Renderable* renderable = newLineRenderable(line.second, {}, true);
        line.first->addRenderable(renderable);
        const Application* application = Application::instance();
        renderable->setScene(application ? application->architectureScene() : nullptr);
        renderable->setRenderFlags(kOverlayLayer);
    }
    return nextRebuildCount(threeDSelectionLinesDirty);
}

unsigned int WallEntity::gripSceneNodeDirtyBinding()
{
    const arch::Wall* bound = wall();
    const arch::ControlPoint* a = bound ? bound->getControlPoint(0) : nullptr;
    const arch::ControlPoint* b = bound ? bound->getControlPoint(1) : nullptr;
    if (!a || !b)
        return nextRebuildCount(gripSceneNodeDirty);
    const math::Segment2<float> axis = bound->getSegment();
    math::Vector2<float> d = axis.end - axis.start;
    const float length = d.length();
    // A wall shorter than the threshold gets a zero direction, which avoids dividing by a length
    // near zero.
    d = length < math::LENGTH_THRESHOLD ? math::Vector2<float>(0.0f, 0.0f) : d * (1.0f / length);
    // The angle from +y to the axis, folded into [-pi/2, pi/2] so that a wall
    // and its reverse turn the grips alike.
    const float c = d.y;
    constexpr float pi = math::Constants<float>::PI;
    constexpr float halfPi = math::Constants<float>::HALF_PI;
    // The end cases are set by hand because rounding can push the cosine just past 1 or -1, where
    // acos gives no number.
    float t = c >= 0.9999999f ? 0.0f : c <= -0.9999999f ? pi : std::acos(c);
    if (d.x < 0.0f)
        t = -t;
    // An axis pointing straight down has the angle pi and becomes 0, the same as one pointing
    // straight up.
    if (t > halfPi)
        t -= pi;
    else if (t < -halfPi)
        t += pi;
    // Half of the turn, as a quaternion needs it; the minus sign on z makes the turn clockwise
    // seen from above. For t = 0, h is pi/4 and the grips turn by a quarter.
    const float h = (t + halfPi) * 0.5f;
    const math::Quaternion rotation(std::cos(h), 0.0f, 0.0f, -std::sin(h));
    const math::Vector3<float>& pa = a->position();
    const math::Vector3<float>& pb = b->position();
    // The position is the middle between the control points at height zero: (0, 0) and (4, 0) give
    // (2, 0, 0). The angle comes from the wall's axis instead.
    const math::Transform3 placed(math::Vector3<float>((pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, 0.0f), rotation,
                                  math::Vector3<float>(1.0f, 1.0f, 1.0f));
    mGripNodeA->transform.set(placed);
    mGripNodeB->transform.set(placed);
    return nextRebuildCount(gripSceneNodeDirty);
}

unsigned int WallEntity::selectionLineSubEntityDirtyBinding()
{
    // Read first so that the visibility tested in lay is up to date.
    subEntititesVisibleDirty.get();
    const arch::Wall* bound = wall();
    const arch::ControlPoint* a = bound ? bound->getControlPoint(0) : nullptr;
    const arch::ControlPoint* b = bound ? bound->getControlPoint(1) : nullptr;
    if (!a || !b)
        return nextRebuildCount(selectionLineSubEntityDirty);
    const ArchitectureSite* site = architectureSite();
    const ControlPointEntity* start = site ? site->getControlPointEntity(a) : nullptr;
    const math::Vector3<float>& pa = a->position();
    const math::Vector3<float>& pb = b->position();
    // Lays a line level between the two control points, taking only x and y from them. A line that
    // is hidden or has no renderable yet is skipped.
    const auto lay = [&pa, &pb](SubEntity& line, float altitude) {
        if (!line.isVisible() || line.renderableCount() == 0 || !line.renderable(0))
            return;
        setLinePoints(*line.renderable(0), {math::Vector3<float>(pa.x, pa.y, altitude),
                                            math::Vector3<float>(pb.x, pb.y, altitude)});
    };
    // The bottom line lies at the wall's own altitude, while the top line follows the grip
    // altitude of the first control point's entity.
    lay(*mBottomSelectionLine, bound->getAltitude());
    // Without the start's entity there is no grip altitude to follow yet.
    if (start)
        lay(*mTopSelectionLine, start->gripAltitude.get());
    return nextRebuildCount(selectionLineSubEntityDirty);
}
} // namespace core
