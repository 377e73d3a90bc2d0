#pragma once

#include "Architecture/EWallSide.h"
#include "Architecture/WallListener.h"
#include "Core/Entities/DragCommandGroup.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Settings/SettingsListener.h"
#include "Math/Segment2.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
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
    // The area of the face's mesh in square metres after the faces are
    // brought up to date; 0 for a hidden face, whatever mesh it still holds.
    float faceArea(int face);
    // Flag 3 on the faces: left, right, frontLeft, frontRight, backLeft,
    // backRight, bottom, top.
    void setFacesFlag3(bool on);
    // The first entity of the wall's rooms, in the wall's order, that is
    // selected; null when none is, or without a wall.
    RoomEntity* isAdjacentRoomSelected() const;
    // Whether the entity of a next visible wall, at either end and on either
    // side, is selected; false without a wall.
    bool isNextWallSelected() const;
    SubEntity* bottomSelectionLine() const { return mBottomSelectionLine; }
    SubEntity* topSelectionLine() const { return mTopSelectionLine; }

    // The wall's control points changed: the side material names follow.
    void controlPointsChanged(arch::ControlPoint* start, arch::ControlPoint* end) override;
    // The wall dimension lines setting: their visibility follows.
    void onWallCotationsDisplayedChanged(Settings* settings, bool displayed) override;

    unsigned int dimensionsVisibleDirtyBinding();
    VisibilityByCurrentStoreyAltitude visibilityByCurrentStoreyAltitudeBinding();
    Visibility visibilityBinding();
    unsigned int subEntititesVisibleDirtyBinding();
    unsigned int dimensionRunsDirtyBinding();
    unsigned int dimensionEntitiesDirtyBinding();
    unsigned int fillEntityDirtyBinding();
    unsigned int fillMeshDirtyBinding();
    unsigned int strokeEntityDirtyBinding();
    unsigned int strokeMeshDirtyBinding();
    unsigned int invisibleStrokeEntityDirtyBinding();
    unsigned int thumbnailStrokeEntityDirtyBinding();
    unsigned int faceMeshesDirtyBinding();
    unsigned int wallFacesDirtyBinding();
    unsigned int threeDSelectionLinesDirtyBinding();
    unsigned int gripSceneNodeDirtyBinding();
    unsigned int selectionLineSubEntityDirtyBinding();
    unsigned int renderingStateDirtyBinding();
    std::string faceLeftMaterialNameBinding();
    std::string faceRightMaterialNameBinding();
    std::string faceTopMaterialNameBinding();
    AssignedLight assignedLightBinding();
    // Load the named materials into the faces of the side (WallEntityMaterials.cpp).
    void onFaceLeftMaterialNameChanged();
    void onFaceRightMaterialNameChanged();
    void onFaceTopMaterialNameChanged();

    // A catalogue material dragged over the wall (WallEntityMaterialDrag.cpp):
    // each move previews it in the model inside one open command group,
    // which a drop keeps as one undo step and leaving cancels. Other
    // dragged data is ignored, but an exit or a drop hides the paint lines.
    bool dragEntered(SubEntity* subEntity, const float* position,
                     const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    void dragExited(SubEntity* subEntity, const float* position,
                    const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    void dropped(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                 int32_t dataType) override;
    void dragMoved(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                   int32_t dataType) override;
    // The label of the drag's command group.
    static constexpr const char* kDragGroupLabel = "WallEntity::dragEntered eDraggedDataTypeMaterial";
    // One drag move over the face at the pointer (x, y on the ground): the
    // side alone, both sides for a railing material, or the whole
    // continuous surface when the pointer is near an end of a long side.
    void previewMaterial(SubEntity* subEntity, const math::Vector2<float>& pointer, const std::string& materialId);
    // Undoably writes the material into the side's node anchor sides at both
    // ends and marks their nodes customised.
    void setSideMaterial(arch::EWallSide side, const std::string& materialId);
    // A wall side: the entity and eWallSideLeft or eWallSideRight.
    using WallSide = std::pair<WallEntity*, arch::EWallSide>;
    // The sides that continue this side's surface round corners, up and down
    // stacked chunks and round free ends, this side first; each once.
    std::vector<WallSide> collectContinuousSides(arch::EWallSide side);
    // Sets the paint line's two vertices, creating its renderable first.
    void rebuildLineEntity(const math::Vector3<float>& a, const math::Vector3<float>& b, SubEntity* subEntity);
    // The face under the material drag, or null.
    SubEntity* dragSubEntity() const { return mDragSubEntity; }

private:
    void registerWithSettings(bool on);
    // The 3D meshes of the faces into mFaceMeshes: contours, openings with
    // their reveals, roof cuts with their caps (WallEntityFaces.cpp).
    void rebuildFaceMeshes(const arch::Wall& bound);
    // Outside the plan, creates the renderable of each face shown (or
    // printed) that has none and deletes those of hidden faces outside the
    // print modes; in the plan, where every face is hidden, keeps them.
    void updateFaceRenderables(bool plan, bool printing);
    // Loads the meshes into the renderables of the shown faces that do not
    // hold their latest version yet.
    void fillFaces();
    // The wall top is being edited in the contextual menu, an object
    // standing on the wall is dragged, or the scene manager shows a
    // constraint surface of one of its nodes (WallEntityPlan.cpp).
    bool isHighlightedInPlan(const arch::Wall& bound) const;
    WallCotationEntity*& dimensionSlot(arch::EWallSide side);
    // Takes the side's dimension entity out of its slot, then destroys it.
    void destroyDimensionEntity(arch::EWallSide side);
    // Makes, registers and attaches the dimension entity of the run on the
    // side, hidden until its visibility is worked out.
    void createDimensionEntity(arch::Wall& wall, arch::EWallSide side);
    // The side's material name as the model gives it outside the plan.
    std::string sideMaterialName(arch::EWallSide side, const std::string& current) const;
    // Loads "<name>.mat" (or the fallback for an empty name) into the faces
    // and files their renderables by the new material's transparency.
    void applyFaceMaterial(std::initializer_list<int> faces, const std::string& name, const char* fallback);
    // Lights one long face by the sun or by the room beside it; returns the
    // room light it took, or null.
    engine3D::Light* lightLongFace(arch::EWallSide side, const RoomEntity* room);
    // Hides both paint lines.
    void hidePaintLines();
    // The catalogue files the material among the railings ("Grillages"),
    // which cover both sides and the top; false without a catalogue.
    static bool isRailingMaterial(const std::string& materialId);
    // Ends a material drag still open as if the pointer had left the wall:
    // an entity that leaves the scene would otherwise leave its group open
    // for every later command to land in.
    void abandonDrag();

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
    DragCommandGroup mDragGroup;
    SubEntity* mStartPaintLine = nullptr;
    SubEntity* mEndPaintLine = nullptr;
    bool mListensToSettings = false;
    // The faces' triangles as last built, and per face the mark of the
    // meshes its renderable holds (see fillFaces).
    std::array<std::vector<math::Vector3<float>>, kFaceCount> mFaceMeshes;
    std::array<unsigned int, kFaceCount> mFilledMeshes{};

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
    // The dimension lines of the runs this wall ends, made again after the
    // runs changed; read only in the plan.
    Step<&WallEntity::dimensionRunsDirtyBinding> dimensionRunsDirty{this};
    Step<&WallEntity::dimensionEntitiesDirtyBinding> dimensionEntitiesDirty{this};
    // The plan's fill and stroke, read in the plan only. Their meshes do not
    // depend on the mode: a switch back to the plan keeps them unless the
    // wall changed meanwhile.
    Step<&WallEntity::fillEntityDirtyBinding> fillEntityDirty{this};
    Step<&WallEntity::fillMeshDirtyBinding> fillMeshDirty{this};
    Step<&WallEntity::strokeEntityDirtyBinding> strokeEntityDirty{this};
    Step<&WallEntity::strokeMeshDirtyBinding> strokeMeshDirty{this};
    Step<&WallEntity::invisibleStrokeEntityDirtyBinding> invisibleStrokeEntityDirty{this};
    Step<&WallEntity::thumbnailStrokeEntityDirtyBinding> thumbnailStrokeEntityDirty{this};
    // The faces' meshes, independent of the edition mode: read only while a
    // face shows, so that they are rebuilt only after the wall, its openings
    // or its roof cuts changed, not at every switch out of the plan.
    Step<&WallEntity::faceMeshesDirtyBinding> faceMeshesDirty{this};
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
