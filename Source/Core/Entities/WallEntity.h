#pragma once

#include "Architecture/EWallSide.h"
#include "Architecture/WallListener.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Settings/SettingsListener.h"
#include "Math/Segment2.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arch
{
class Wall;
}

namespace engine3D
{
class Light;
class SceneNode;
} // namespace engine3D

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class WallCotationEntity;

// The scene entity of one wall chunk: eight 3D faces, the plan's stroke,
// fill, thumbnail outline and invisible-wall dash, two 3D selection lines,
// two paint lines for a material drag, a dimension entity per long side and
// two grip nodes under the site's root node. Everything it draws is rebuilt
// lazily by its properties, brought up to date in a fixed order by the
// per-frame update.
class WallEntity : public StructureEntity, public arch::WallListener, public SettingsListener
{
public:
    enum Visibility : int32_t
    {
        VisibleAndDisplayed = 0,
        NotDisplayed = 1,
        Invisible = 2,
    };
    // The lights of the rooms on the left and on the right side, or null.
    struct AssignedLight
    {
        engine3D::Light* left = nullptr;
        engine3D::Light* right = nullptr;
        bool operator==(const AssignedLight& other) const { return left == other.left && right == other.right; }
    };
    // Face indices: the outline edges in arch::EWallSide order, then these.
    static constexpr int kFaceTop = 6;
    static constexpr int kFaceBottom = 7;
    static constexpr int kFaceCount = 8;

    WallEntity(arch::Wall* wall, StoreyNode* storeyNode);
    // Destroys the left, then the right dimension entity (a shared one once),
    // leaves the settings and deletes both grip nodes, pooled entities too:
    // otherwise they would pile up under the site's root node as walls are
    // regenerated.
    ~WallEntity() override;

    // Registers with the settings; removedFromScene leaves them.
    void addedToScene() override;
    void removedFromScene() override;
    // True while the entity is visible.
    bool acceptsInteraction(SubEntity* subEntity, const float* position,
                            const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    // Brings the properties up to date in their order, then the structure's
    // update.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    void selected() override;
    void deselected() override;
    void setElement(arch::Element* element) override;
    WallEntity* asWallEntity() override { return this; }
    const WallEntity* asWallEntity() const override { return this; }
    // Binds the wall and listens to it.
    virtual void setWall(arch::Wall* wall);

    // The bound wall (read with dependency recording), or null.
    arch::Wall* wall() const;
    Visibility visibility() const { return mVisibility.get(); }
    VisibilityByCurrentStoreyAltitude visibilityByCurrentStoreyAltitude() const
    {
        return mVisibilityByCurrentStoreyAltitude.get();
    }
    SubEntity* face(int index) const { return mFaces[size_t(index)]; }
    SubEntity* stroke() const { return mStroke; }
    SubEntity* fill() const { return mFill; }
    SubEntity* thumbnailStroke() const { return mThumbnailStroke; }
    SubEntity* invisibleStroke() const { return mInvisibleStroke; }
    SubEntity* startPaintLine() const { return mStartPaintLine; }
    SubEntity* endPaintLine() const { return mEndPaintLine; }
    WallCotationEntity* leftDimensionEntity() const { return mLeftDimension; }
    WallCotationEntity* rightDimensionEntity() const { return mRightDimension; }
    // Called by a dimension entity for each wall entity at an end of its run:
    // stores it in the slot of the side (the left slot for eWallSideLeft, the
    // right one for any other side). A different entity held there is taken
    // out and destroyed first; the same one changes nothing.
    void setDimensionEntity(arch::EWallSide side, WallCotationEntity* entity);
    // Called by a dimension entity that leaves the scene: clears the slot of
    // the side, and destroys what it held when that was this entity (a
    // destruction already under way is not repeated).
    void removeDimensionEntity(arch::EWallSide side, WallCotationEntity* entity);
    engine3D::SceneNode* gripNodeA() const { return mGripNodeA.get(); }
    engine3D::SceneNode* gripNodeB() const { return mGripNodeB.get(); }

    // The face's material name and diffuse colour (red, green, blue).
    void faceMaterialInfo(int face, std::string& name, math::Vector3<float>& colour) const;
    // The outline edges on the left and on the right side.
    void longSideSegments(math::Segment2<float>& left, math::Segment2<float>& right) const;
    // The six outline edges in arch::EWallSide order, edge i from outline
    // point i to point i + 1; zero-length edges without an outline.
    void outlineEdges(std::array<math::Segment2<float>, 6>& edges) const;
    // Appends the entities of the wall's rooms, in the wall's order; nothing
    // without a wall.
    void adjacentRoomEntities(std::vector<RoomEntity*>& out) const;
    // Flag 3 on the faces: left, right, frontLeft, frontRight, backLeft,
    // backRight, bottom, top.
    void setFacesFlag3(bool on);

    // The wall's control points changed: the side material names follow.
    void controlPointsChanged(arch::ControlPoint* start, arch::ControlPoint* end) override;
    // The wall dimension lines setting: their visibility follows.
    void onWallCotationsDisplayedChanged(Settings* settings, bool displayed) override;

    unsigned int dimensionsVisibleDirtyBinding();
    VisibilityByCurrentStoreyAltitude visibilityByCurrentStoreyAltitudeBinding();
    Visibility visibilityBinding();
    unsigned int subEntititesVisibleDirtyBinding();
    unsigned int dimensionEntitiesDirtyBinding();
    unsigned int fillEntityDirtyBinding();
    unsigned int strokeEntityDirtyBinding();
    unsigned int invisibleStrokeEntityDirtyBinding();
    unsigned int thumbnailStrokeEntityDirtyBinding();
    unsigned int wallFacesDirtyBinding();
    unsigned int threeDSelectionLinesDirtyBinding();
    unsigned int gripSceneNodeDirtyBinding();
    unsigned int selectionLineSubEntityDirtyBinding();
    unsigned int renderingStateDirtyBinding();
    std::string faceLeftMaterialNameBinding();
    std::string faceRightMaterialNameBinding();
    std::string faceTopMaterialNameBinding();
    AssignedLight assignedLightBinding();
    void onFaceLeftMaterialNameChanged() {}
    void onFaceRightMaterialNameChanged() {}
    void onFaceTopMaterialNameChanged() {}

private:
    void registerWithSettings(bool on);
    // The wall top is being edited in the contextual menu, an object
    // standing on the wall is dragged, or the scene manager shows a
    // constraint surface of one of its nodes (WallEntityPlan.cpp).
    bool isHighlightedInPlan(const arch::Wall& bound) const;
    WallCotationEntity*& dimensionSlot(arch::EWallSide side);

    WallCotationEntity* mLeftDimension = nullptr;
    WallCotationEntity* mRightDimension = nullptr;
    std::array<SubEntity*, kFaceCount> mFaces{};
    SubEntity* mStroke = nullptr;
    SubEntity* mFill = nullptr;
    SubEntity* mThumbnailStroke = nullptr;
    SubEntity* mInvisibleStroke = nullptr;
    SubEntity* mDragSubEntity = nullptr;
    SubEntity* mBottomSelectionLine = nullptr;
    SubEntity* mTopSelectionLine = nullptr;
    std::unique_ptr<engine3D::SceneNode> mGripNodeA;
    std::unique_ptr<engine3D::SceneNode> mGripNodeB;
    utilities::UndoCommandGroup* mDragGroup = nullptr;
    SubEntity* mStartPaintLine = nullptr;
    SubEntity* mEndPaintLine = nullptr;
    bool mListensToSettings = false;

    template <auto Binding>
    using Step = utilities::Property<unsigned int, WallEntity, Binding, &WallEntity::emptySlot>;

public:
    Step<&WallEntity::dimensionsVisibleDirtyBinding> dimensionsVisibleDirty{this};

private:
    utilities::Property<VisibilityByCurrentStoreyAltitude, WallEntity,
                        &WallEntity::visibilityByCurrentStoreyAltitudeBinding, &WallEntity::emptySlot>
        mVisibilityByCurrentStoreyAltitude{this};
    utilities::Property<Visibility, WallEntity, &WallEntity::visibilityBinding, &WallEntity::emptySlot> mVisibility{
        this};

public:
    Step<&WallEntity::subEntititesVisibleDirtyBinding> subEntititesVisibleDirty{this};
    Step<&WallEntity::dimensionEntitiesDirtyBinding> dimensionEntitiesDirty{this};
    Step<&WallEntity::fillEntityDirtyBinding> fillEntityDirty{this};
    Step<&WallEntity::strokeEntityDirtyBinding> strokeEntityDirty{this};
    Step<&WallEntity::invisibleStrokeEntityDirtyBinding> invisibleStrokeEntityDirty{this};
    Step<&WallEntity::thumbnailStrokeEntityDirtyBinding> thumbnailStrokeEntityDirty{this};
    Step<&WallEntity::wallFacesDirtyBinding> wallFacesDirty{this};
    Step<&WallEntity::threeDSelectionLinesDirtyBinding> threeDSelectionLinesDirty{this};
    Step<&WallEntity::gripSceneNodeDirtyBinding> gripSceneNodeDirty{this};
    Step<&WallEntity::selectionLineSubEntityDirtyBinding> selectionLineSubEntityDirty{this};
    Step<&WallEntity::renderingStateDirtyBinding> renderingStateDirty{this};
    utilities::Property<std::string, WallEntity, &WallEntity::faceLeftMaterialNameBinding,
                        &WallEntity::onFaceLeftMaterialNameChanged>
        faceLeftMaterialName{this};
    utilities::Property<std::string, WallEntity, &WallEntity::faceRightMaterialNameBinding,
                        &WallEntity::onFaceRightMaterialNameChanged>
        faceRightMaterialName{this};
    utilities::Property<std::string, WallEntity, &WallEntity::faceTopMaterialNameBinding,
                        &WallEntity::onFaceTopMaterialNameChanged>
        faceTopMaterialName{this};
    utilities::Property<AssignedLight, WallEntity, &WallEntity::assignedLightBinding, &WallEntity::emptySlot>
        assignedLight{this};
};
} // namespace core
