#include "Core/Entities/WallEntity.h"

#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/Profiler.h"

namespace core
{
namespace
{
// The plaster of a new wall's top and bottom faces.
constexpr const char* kTopAndBottomMaterial = "enduit_004.mat";

// A plain-colour part: the "DiffuseColor" program and the line width.
void useDiffuseColor(SubEntity& part, float lineWidth)
{
    part.material()->setShaderProgram("DiffuseColor");
    if (lineWidth > 0.0f)
        part.material()->setLineWidth(lineWidth);
}
} // namespace

WallEntity::WallEntity(arch::Wall* wall, StoreyNode* storeyNode) : StructureEntity(wall, storeyNode)
{
    if (arch::Wall* bound = this->wall())
        bound->addListener(this);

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
    materials->getMaterial(kTopAndBottomMaterial, mFaces[kFaceTop]->material());
    materials->getMaterial(kTopAndBottomMaterial, mFaces[kFaceBottom]->material());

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

    const bool current = isOnCurrentStorey();
    mFill->setPickable(current);
    mStroke->setPickable(current);
    for (SubEntity* face : mFaces)
        face->setPickable(current);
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

    if (const arch::Wall* bound = this->wall())
        controlPointsChanged(bound->getControlPoint(0), bound->getControlPoint(1));
    setFacesFlag3(true);
    setSubEntitiesFlag7(true);
    mGripNodeB.reset(createSiteChildNode());
    mGripNodeA.reset(createSiteChildNode());

    mSubEntityList = {mFaces[arch::eWallSideLeft],  mFaces[arch::eWallSideFrontLeft],
                      mFaces[arch::eWallSideBackLeft], mFaces[arch::eWallSideRight],
                      mFaces[arch::eWallSideFrontRight], mFaces[arch::eWallSideBackRight],
                      mFaces[kFaceTop],                mFaces[kFaceBottom]};
}

WallEntity::~WallEntity()
{
    for (WallCotationEntity** slot : {&mLeftDimension, &mRightDimension})
    {
        WallCotationEntity* dimension = *slot;
        *slot = nullptr;
        if (dimension)
            dimension->destroyOnce();
    }
    registerWithSettings(false);
    if (arch::Wall* bound = wall())
        bound->removeListener(this);
    mGripNodeA.reset();
    mGripNodeB.reset();
}

WallCotationEntity*& WallEntity::dimensionSlot(arch::EWallSide side)
{
    return side == arch::eWallSideLeft ? mLeftDimension : mRightDimension;
}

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
    dimensionSlot(side) = entity;
}

void WallEntity::removeDimensionEntity(arch::EWallSide side, WallCotationEntity* entity)
{
    WallCotationEntity*& slot = dimensionSlot(side);
    WallCotationEntity* cleared = slot;
    slot = nullptr;
    if (cleared && cleared == entity)
        entity->destroyOnce();
}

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
    registerWithSettings(false);
    StructureEntity::removedFromScene();
}

bool WallEntity::acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t)
{
    return isVisible();
}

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
    threeDSelectionLinesDirty.get();
    selectionLineSubEntityDirty.get();
    renderingStateDirty.get();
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

arch::Wall* WallEntity::wall() const
{
    arch::Element* bound = element();
    return bound ? bound->asWall() : nullptr;
}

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

void WallEntity::outlineEdges(std::array<math::Segment2<float>, 6>& edges) const
{
    const arch::Wall* bound = wall();
    for (size_t side = 0; side < edges.size(); ++side)
        edges[side] = bound ? bound->getSideSegment(arch::EWallSide(side))
                            : math::Segment2<float>(math::Vector2<float>(0.0f), math::Vector2<float>(0.0f));
}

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

void WallEntity::onWallCotationsDisplayedChanged(Settings*, bool)
{
    dimensionsVisibleDirty.setDirty();
}

// The steps below keep their change counters; the work of each arrives with
// the part of the wall it draws.
unsigned int WallEntity::dimensionsVisibleDirtyBinding()
{
    return nextRebuildCount(dimensionsVisibleDirty);
}

StructureEntity::VisibilityByCurrentStoreyAltitude WallEntity::visibilityByCurrentStoreyAltitudeBinding()
{
    return eStructureCrossesStorey;
}

WallEntity::Visibility WallEntity::visibilityBinding()
{
    return VisibleAndDisplayed;
}

unsigned int WallEntity::subEntititesVisibleDirtyBinding()
{
    return nextRebuildCount(subEntititesVisibleDirty);
}

unsigned int WallEntity::dimensionEntitiesDirtyBinding()
{
    return nextRebuildCount(dimensionEntitiesDirty);
}

unsigned int WallEntity::fillEntityDirtyBinding()
{
    return nextRebuildCount(fillEntityDirty);
}

unsigned int WallEntity::strokeEntityDirtyBinding()
{
    return nextRebuildCount(strokeEntityDirty);
}

unsigned int WallEntity::invisibleStrokeEntityDirtyBinding()
{
    return nextRebuildCount(invisibleStrokeEntityDirty);
}

unsigned int WallEntity::thumbnailStrokeEntityDirtyBinding()
{
    return nextRebuildCount(thumbnailStrokeEntityDirty);
}

unsigned int WallEntity::wallFacesDirtyBinding()
{
    return nextRebuildCount(wallFacesDirty);
}

unsigned int WallEntity::threeDSelectionLinesDirtyBinding()
{
    return nextRebuildCount(threeDSelectionLinesDirty);
}

unsigned int WallEntity::gripSceneNodeDirtyBinding()
{
    return nextRebuildCount(gripSceneNodeDirty);
}

unsigned int WallEntity::selectionLineSubEntityDirtyBinding()
{
    return nextRebuildCount(selectionLineSubEntityDirty);
}

unsigned int WallEntity::renderingStateDirtyBinding()
{
    return nextRebuildCount(renderingStateDirty);
}

std::string WallEntity::faceLeftMaterialNameBinding()
{
    return std::string();
}

std::string WallEntity::faceRightMaterialNameBinding()
{
    return std::string();
}

std::string WallEntity::faceTopMaterialNameBinding()
{
    return std::string();
}

WallEntity::AssignedLight WallEntity::assignedLightBinding()
{
    return AssignedLight();
}
} // namespace core
