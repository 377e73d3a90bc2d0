#pragma once

#include "Architecture/FindCollidingNodeListsQuery.h"
#include "Architecture/FindCollidingObjectsQuery.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Settings/SettingsListener.h"
#include "Math/AABB2.h"
#include "Math/AABB3.h"
#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arch
{
class Room;
}

namespace engine3D
{
class DynamicStorage;
class Light;
class SceneNode;
} // namespace engine3D

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ObjectEntity;
class TextEntity;
class WallEntity;

// The scene entity of one room (or outdoor terrain): the plan's fill and the
// outlines of its floor openings, a name label, six 3D surfaces (floor,
// ceiling, the top face and opening sides of the slab above, the bottom face
// and opening sides of the slab below), a floor-thickness solid for the print
// preview, one point light under the ceiling, and two spatial queries for
// what may cut its surfaces. Everything it shows is derived by its
// properties, brought up to date in a fixed order by the per-frame update.
class RoomEntity : public StructureEntity, public SettingsListener
{
public:
    // The parts in their creation order.
    enum Part : int32_t
    {
        ePartFill = 0,
        ePartFillOpeningsStrokes,
        ePartTopSlabTop,
        ePartTopSlabOpenings,
        ePartCeiling,
        ePartFloor,
        ePartBottomSlabOpenings,
        ePartBottomSlabBottom,
        ePartFloorThickness,
        ePartCount,
    };
    // The default materials of the surfaces whose room stores no name.
    static constexpr const char* kDefaultFloorMaterial = "parquet_022";
    static constexpr const char* kDefaultTerrainMaterial = "ground_herbe_2";
    static constexpr const char* kDefaultWhiteMaterial = "blanc_001";
    static constexpr const char* kDefaultSlabMaterial = "enduit_004";
    static constexpr const char* kDragGroupLabel = "RoomEntity::dragEntered eDraggedDataTypeMaterial";

    RoomEntity(arch::Room* room, StoreyNode* storeyNode);
    // Leaves the settings, takes the 3D surfaces out of their scene, the
    // label, its nodes and the light out of the site's root node, and the
    // light out of every renderable that lists it. A material drag still
    // open is cancelled first.
    ~RoomEntity() override;

    // Detaches the label anchor from the site's root node; adding the entity
    // again does not attach it back.
    void removedFromScene() override;
    // A material dragged over a surface is written into the room inside one
    // command group: the preview. Leaving cancels the group, a drop ends it.
    bool dragEntered(SubEntity* subEntity, const float* position,
                     const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    void dragExited(SubEntity* subEntity, const float* position,
                    const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    void dropped(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                 int32_t dataType) override;
    void dragMoved(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                   int32_t dataType) override;
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    RoomEntity* asRoomEntity() override { return this; }
    const RoomEntity* asRoomEntity() const override { return this; }
    // The counterpart of a wall entity's setWall: nothing for a room.
    virtual void setRoom(arch::Room*) {}

    // The bound room (read with dependency recording), or null.
    arch::Room* room() const;
    std::string roomName() const;
    // Renames the room undoably; the current name adds no command.
    void setRoomName(const std::string& name);
    TextEntity* label() const { return mLabel.get(); }
    engine3D::Light* roomLight() const { return mRoomLight.get(); }
    engine3D::SceneNode* labelAnchorNode() const { return mLabelAnchorNode.get(); }
    engine3D::SceneNode* labelNode() const { return mLabelNode.get(); }
    engine3D::SceneNode* lightNode() const { return mLightNode.get(); }
    SubEntity* part(Part which) const { return mParts[size_t(which)]; }
    const std::array<SubEntity*, ePartCount>& parts() const { return mParts; }
    bool visibility() const { return mVisibility.get(); }
    VisibilityByCurrentStoreyAltitude visibilityByCurrentStoreyAltitude() const
    {
        return mVisibilityByCurrentStoreyAltitude.get();
    }
    // The room's box; the empty box without a room.
    math::AABB3 aabb() const;
    // The material name and diffuse colour (red, green, blue) on the part.
    void ceilingMaterialInfo(std::string& name, math::Vector3<float>& colour) const;
    void floorMaterialInfo(std::string& name, math::Vector3<float>& colour) const;
    // Appends the entities of the objects constrained to the room.
    void objectEntities(std::vector<ObjectEntity*>& out) const;
    // Appends the entities of the contour's walls, in the walls' order.
    void wallEntities(std::vector<WallEntity*>& out) const;
    // White light, brighter while the render engine draws shadows.
    void updateLightColour();
    // Gives a shown 3D surface its first renderable ("Room..." names): an
    // empty triangle storage with normals, texture coordinates and tangents,
    // the application's scene, render flags 32; the ceiling's draws both
    // faces. Nothing when the part already has one.
    void ensureRenderable(Part which, const char* name);
    // The first name "<title> NN" (NN at least two digits) that no room of the
    // current site's current storey with the same terrain flag bears.
    static std::string defaultRoomName(bool terrain);
    // The same over a list of rooms, with the title given.
    static std::string firstFreeRoomName(const std::string& title, bool terrain, const std::vector<arch::Room*>& rooms);

    // The room's indoor area as the localiser writes it in the user's unit
    // ("12.5 m²" in metric); empty without a localiser.
    std::string areaText() const;

    // The query callbacks (with dependency recording on the room).
    const math::Ring2<float>& contourRing() const;
    float lowestAltitude() const;
    float verticalExtent() const;
    bool objectHasBooleans(arch::Object* object) const;
    math::AABB2 contourBox() const;

    // Bindings and slots.
    EEditionModeState editionModeStateBinding();
    void onEditionModeStateChanged();
    unsigned int textDirtyBinding();
    VisibilityByCurrentStoreyAltitude visibilityByCurrentStoreyAltitudeBinding();
    bool visibilityBinding();
    unsigned int subEntititesVisibleDirtyBinding();
    unsigned int fillSubEntityDirtyBinding();
    unsigned int threeDSubEntitiesDirtyBinding();
    unsigned int renderingStateDirtyBinding();
    math::MultiPolygon2 floorObjectsBooleansBinding();
    math::MultiPolygon2 ceilingObjectsBooleansBinding();
    // The union of the plan footprints of the floor and ceiling volumes of
    // the objects passing through the band (zMin to zMax); a hole cuts only
    // when its bottom meets zMax, a dormer never.
    math::MultiPolygon2 objectsBooleansBetween(float zMin, float zMax);
    // Takes the floor slab built for the print preview: flat normals and
    // tangents, uploaded when not empty, with sun lighting and the main light.
    void setFloorThicknessMesh(engine3D::DynamicStorage& storage);
    // The selection is being dragged with the move grip.
    static bool isMoveGripPressed();
    std::string floorMaterialBinding();
    std::string ceilingMaterialBinding();
    std::string topSlabTopMaterialBinding();
    std::string bottomSlabBottomMaterialBinding();
    std::string topSlabOpeningsMaterialBinding();
    std::string bottomSlabOpeningsMaterialBinding();
    void onFloorMaterialChanged();
    void onCeilingMaterialChanged();
    void onTopSlabTopMaterialChanged();
    void onBottomSlabBottomMaterialChanged();
    void onTopSlabOpeningsMaterialChanged();
    void onBottomSlabOpeningsMaterialChanged();
    bool isCeilingVisibleBinding();
    bool isTopSlabTopVisibleBinding();
    bool isFloor3DVisibleBinding();
    bool isTerrainBinding();
    void onIsFloor3DVisibleChanged();
    engine3D::Light* assignedLightBinding();

private:
    // What the visibility rules read, each with dependency recording.
    struct Inputs
    {
        EEditionModeState mode = eEditionModeState2D;
        PerspectiveCameraState perspective = OrbitalCamera;
        VisibilityByCurrentStoreyAltitude storey = eStructureAboveStorey;
        bool ceilingFlag = false;
        bool terrain = false;
        // Exporting for print while the room's ceiling is switched off.
        bool printHidden = false;
        bool firstPerson() const;
        bool printPreview() const;
        bool printMode() const;
    };
    Inputs visibilityInputs();
    // Shows or hides the part and its renderables; shown renderables join
    // the application's scene, hidden ones leave every scene.
    void showPart(Part which, bool shown);
    void createSubEntities();
    // The part gets the material of the name (".mat" added).
    void applyMaterial(Part which, const std::string& name) const;
    void materialInfo(Part which, std::string& name, math::Vector3<float>& colour) const;
    // Ends the drag's group: committed (one undo step) or cancelled.
    void closeDragGroup(bool commit);
    // No part nor renderable keeps the room light.
    void releaseRoomLight();
    // The surfaces rebuilt outside the plan mode (RoomEntitySurfaces.cpp).
    void rebuildSurfaces(const arch::Room& bound);
    // The label shows in the plan and in the print preview (RoomEntityPlan.cpp).
    bool isLabelShown();

    std::unique_ptr<engine3D::Light> mRoomLight;
    std::unique_ptr<engine3D::SceneNode> mLightNode;
    std::unique_ptr<engine3D::SceneNode> mLabelAnchorNode;
    std::unique_ptr<engine3D::SceneNode> mLabelNode;
    std::unique_ptr<TextEntity> mLabel;
    std::array<SubEntity*, ePartCount> mParts{};
    utilities::UndoCommandGroup* mDragGroup = nullptr;
    bool mListensToSettings = false;

    template <auto Binding>
    using Step = utilities::Property<unsigned int, RoomEntity, Binding, &RoomEntity::emptySlot>;
    template <auto Binding, auto Slot>
    using Text = utilities::Property<std::string, RoomEntity, Binding, Slot>;
    template <auto Binding, auto Slot = &RoomEntity::emptySlot>
    using Flag = utilities::Property<bool, RoomEntity, Binding, Slot>;

public:
    utilities::Property<EEditionModeState, RoomEntity, &RoomEntity::editionModeStateBinding,
                        &RoomEntity::onEditionModeStateChanged>
        editionModeState{this};
    Step<&RoomEntity::textDirtyBinding> textDirty{this};

private:
    utilities::Property<VisibilityByCurrentStoreyAltitude, RoomEntity,
                        &RoomEntity::visibilityByCurrentStoreyAltitudeBinding, &RoomEntity::emptySlot>
        mVisibilityByCurrentStoreyAltitude{this};
    Flag<&RoomEntity::visibilityBinding> mVisibility{this};

public:
    Step<&RoomEntity::subEntititesVisibleDirtyBinding> subEntititesVisibleDirty{this};
    Step<&RoomEntity::fillSubEntityDirtyBinding> fillSubEntityDirty{this};
    arch::FindCollidingObjectsQuery<math::Ring2<float>> collidingObjectsQuery;
    arch::FindCollidingNodeListsQuery<math::AABB2> collidingNodeListsQuery;
    Step<&RoomEntity::threeDSubEntitiesDirtyBinding> threeDSubEntitiesDirty{this};
    Step<&RoomEntity::renderingStateDirtyBinding> renderingStateDirty{this};
    utilities::Property<math::MultiPolygon2, RoomEntity, &RoomEntity::floorObjectsBooleansBinding,
                        &RoomEntity::emptySlot>
        floorObjectsBooleans{this};
    utilities::Property<math::MultiPolygon2, RoomEntity, &RoomEntity::ceilingObjectsBooleansBinding,
                        &RoomEntity::emptySlot>
        ceilingObjectsBooleans{this};
    Text<&RoomEntity::floorMaterialBinding, &RoomEntity::onFloorMaterialChanged> floorMaterial{this};
    Text<&RoomEntity::ceilingMaterialBinding, &RoomEntity::onCeilingMaterialChanged> ceilingMaterial{this};
    Text<&RoomEntity::topSlabTopMaterialBinding, &RoomEntity::onTopSlabTopMaterialChanged> topSlabTopMaterial{this};
    Text<&RoomEntity::bottomSlabBottomMaterialBinding, &RoomEntity::onBottomSlabBottomMaterialChanged>
        bottomSlabBottomMaterial{this};
    Text<&RoomEntity::topSlabOpeningsMaterialBinding, &RoomEntity::onTopSlabOpeningsMaterialChanged>
        topSlabOpeningsMaterial{this};
    Text<&RoomEntity::bottomSlabOpeningsMaterialBinding, &RoomEntity::onBottomSlabOpeningsMaterialChanged>
        bottomSlabOpeningsMaterial{this};
    // The three flags below only tell their dependents.
    Flag<&RoomEntity::isCeilingVisibleBinding> isCeilingVisible{this};
    Flag<&RoomEntity::isTopSlabTopVisibleBinding> isTopSlabTopVisible{this};
    Flag<&RoomEntity::isFloor3DVisibleBinding, &RoomEntity::onIsFloor3DVisibleChanged> isFloor3DVisible{this};
    Flag<&RoomEntity::isTerrainBinding> isTerrain{this};
    utilities::Property<engine3D::Light*, RoomEntity, &RoomEntity::assignedLightBinding, &RoomEntity::emptySlot>
        assignedLight{this};
};
} // namespace core
