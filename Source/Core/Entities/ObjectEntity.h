#pragma once

#include "Architecture/EConstraintType.h"
#include "Architecture/EWallSide.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectListener.h"
#include "Core/Entities/ElementEntity.h"
#include "Math/Plane.h"
#include "Math/PlaneClipping.h"
#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Ring3.h"
#include "Math/Segment2.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <cfloat>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace arch
{
class Object;
class Room;
struct ConstraintSurface;
} // namespace arch

namespace utilities
{
class UndoCommandGroup;
}

namespace engine3D
{
class GUIEvent;
class Light;
class Mesh;
class SceneNode;
class DynamicStorage;
class Renderable;
class VertexData;
} // namespace engine3D

namespace core
{
class Boolean3D;
class JoinedMaterialTable;
class ObjectCotationEntity;

// The scene entity of one catalogue object placed on a storey: a piece of
// furniture, a door or window in a wall, a roof, a chimney, a lamp.
//
// It loads the object's model once, at construction, and turns every
// sub-mesh into a part named "<mesh>_<sub-mesh>", sorted by the mesh's name
// into ordinary 3D parts, boolean volumes ("b_"), top-view symbols
// ("topview_") and bay top-view symbols ("baytopview_"). Every part made from
// a mesh is listed in two of the part lists. A door or window (constraint
// type Wall) also gets the "bayView" part: a white quad that blanks the wall
// in the plan where the opening is.
//
// Roof, chimney and dormer objects show copies of their model's meshes that
// the entity owns, since their meshes are rebuilt per object; every other
// object shows the mesh manager's shared meshes.
//
// The entity owns its scene node and a second one, positionNode, both hung
// under the site's root node while the entity lives.
class ObjectEntity : public ElementEntity, public arch::ObjectListener
{
public:
    using MaterialNames = std::map<std::string, std::string>;

    // One flat piece of a roof (a pan) in world space: a Roof volume of the
    // model with its outline grown by 0.0001, so that pans sharing an edge
    // overlap. The volume belongs to the boolean manager.
    struct RoofBoolean
    {
        const Boolean3D* boolean = nullptr;
        math::Ring3<float> ring3;
        // The x and y of every ring3 point.
        math::Ring2<float> ring2;

        bool operator==(const RoofBoolean& o) const
        {
            return boolean == o.boolean && ring3 == o.ring3 && ring2 == o.ring2;
        }
        bool operator!=(const RoofBoolean& o) const { return !(*this == o); }
    };
    using RoofBooleans = std::vector<RoofBoolean>;
    using TriangleLists = std::vector<std::vector<math::Vector3<float>>>;
    using Segments3 = std::vector<math::Segment3<float>>;

    // The roof's pans cut by one room under the roof (room null: the rest of
    // the plan area, outside every such room).
    struct RoofBooleansByRoom
    {
        // The part of one pan's plan outline inside the entry's area; never
        // empty.
        struct Volume
        {
            const Boolean3D* boolean = nullptr;
            math::MultiPolygon2 multiPolygon;

            bool operator==(const Volume& o) const { return boolean == o.boolean && multiPolygon == o.multiPolygon; }
            bool operator!=(const Volume& o) const { return !(*this == o); }
        };

        const arch::Room* room = nullptr;
        // One per pan reaching into the area, in the order of roofBooleans.
        std::vector<Volume> volumes;

        bool operator==(const RoofBooleansByRoom& o) const { return room == o.room && volumes == o.volumes; }
        bool operator!=(const RoofBooleansByRoom& o) const { return !(*this == o); }
    };
    using RoofBooleansByRooms = std::vector<RoofBooleansByRoom>;

    // A convex cut volume and the object whose geometry made it. A point is
    // inside when every plane gives normal . p + d < 0.
    struct RoofClipVolume
    {
        const arch::Object* object = nullptr;
        std::vector<math::Plane> planes;

        bool operator==(const RoofClipVolume& o) const { return object == o.object && planes == o.planes; }
        bool operator!=(const RoofClipVolume& o) const { return !(*this == o); }
        bool contains(const math::Vector3<float>& point) const;
    };
    using RoofClipVolumes = std::vector<RoofClipVolume>;

    // Builds the parts of the object's model and registers with the object.
    ObjectEntity(arch::Object* object, StoreyNode* storeyNode);
    // Takes the parts out of their scenes, leaves the object, deletes both
    // scene nodes, the parts and the mesh copies.
    ~ObjectEntity() override;

    // The parts' visibility follows the object alone.
    void setSubEntitiesVisible(bool) override {}
    // Shows or hides the parts the printable-model export walks.
    void setSubEntityListVisible(bool on);
    // Lights reach the drawn parts (not the boolean volumes).
    void addLight(engine3D::Light* light) override;
    void removeLight(engine3D::Light* light) override;
    void addSecondaryLight(engine3D::Light* light) override;
    void removeSecondaryLight(engine3D::Light* light) override;
    bool acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override
    {
        return true;
    }
    void dragMoved(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    // Ends a scaling from the contextual menu.
    void deselected() override;
    // Places the nodes, highlights the entity and lets the tools follow.
    void selected() override;
    // Brings the light, materials, meshes, visibility, placement, plan bay
    // view and rendering state up to date, in that order.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    // A newly bound object gets an entry for each of its parts' materials.
    void setElement(arch::Element* element) override;
    ObjectEntity* asObjectEntity() override { return this; }
    const ObjectEntity* asObjectEntity() const override { return this; }

    // Places the scene nodes for the object's new transform.
    void objectChanged(arch::Object* object, const math::Transform3& transform) override;

    // The bound object, read with dependency recording; null once it goes.
    arch::Object* getObject() const;
    // The scene manager's distance line of the kind (3 to 6), the same lines
    // whichever object entity asks; null for the other kinds or without one.
    ObjectCotationEntity* getDistanceCotation(int kind) const;
    const math::Transform3& getTransform() const { return mTransform.get(); }
    bool isScaling() const { return mIsScaling.get(); }
    void setIsScaling(bool on) { mIsScaling.set(on); }
    // Puts an object saved a hair off the ground (|z| below 0.03) back at
    // z 0, without an undo step; any other altitude stays.
    void fixAltitude();
    // True while a move is under way: dragOffset holds an offset, even (0, 0, 0).
    bool isBeingDragged() const;
    // The side of its wall that a door or window shows to the current camera.
    arch::EWallSide attachedWallSideSeen() const { return mAttachedWallSideSeen.get(); }

    // "Database/Models/<id>.mod", resolved by the resource locator when one lives.
    static std::string getModelPath(const std::string& catalogueId);
    // Appends the meshes of the catalogue object's model (group "default");
    // nothing when there is no mesh manager or the model does not load.
    static void loadModelMeshes(const std::string& catalogueId, std::vector<engine3D::Mesh*>& meshes);
    // The localised width, depth and height of the model's box; "" with a
    // WARNING for a model without meshes.
    static std::string computeLocatedDimensions(const std::string& catalogueId);
    // The boolean volumes of the object's model (empty without any).
    const std::deque<Boolean3D>& getModelBooleans() const;

    bool hasSubEntities() const { return !mSubEntityList.empty(); }
    bool hasBooleanSubEntity(const SubEntity* subEntity) const;
    // The print parts (ObjectEntityParts.cpp): loads the printable model
    // at the path through the mesh manager's group and appends one part per
    // sub-mesh ("<mesh>_<sub-mesh>") to the element-level part list, which
    // only the print preview shows. The parts draw the manager's shared vertex
    // data, whose CPU copies the printable-model export reads. A second call
    // for the same model adds nothing; another model replaces the parts. False
    // when the model does not load (the parts stay as they were).
    bool setSubEntityMaterial(const std::string& group, const std::string& path);
    // Destroys the print parts: the object no longer shows in the print
    // preview, and the printable-model export finds nothing of it.
    void clearPrintParts();
    // Evaluates the material names again and reloads every part's material
    // from them (in the print mode, the printable materials).
    void reloadMaterials();
    // Appends the entity of every object carried by this one (null for one
    // without an entity), in the object's order.
    void appendChildObjectEntities(std::vector<ObjectEntity*>& entities) const;

    // Materials. The object's meta-data map holds the material name of each
    // part (empty: the model's own material). Gives every drawn part missing
    // from the map an empty entry, stored without an undo step; stores
    // nothing when none was missing.
    void addSubEntityMetaDataKeys();
    // The key of the map that stands for the part: the part's own name found
    // by name matching, else the name of a joined material of the model whose
    // components list the part (the last one that matches a key wins); empty
    // when nothing matches.
    static std::string findJoinedMaterial(const std::string& modelId, const MaterialNames& names,
                                          const std::string& partName);
    // The same over the given joined-material table.
    static std::string findJoinedMaterial(const std::string& modelId, const MaterialNames& names,
                                          const std::string& partName, const JoinedMaterialTable& table);
    // A catalogue material dragged over a part: entering previews it on the
    // part inside a command group of its own, leaving cancels the group, a
    // drop ends it as one undo step. Only a material (data type 0) over an
    // object with drawn parts does anything; dragEntered answers true.
    bool dragEntered(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                     int32_t dataType) override;
    void dragExited(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                    int32_t dataType) override;
    void dropped(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                 int32_t dataType) override;

    // Parts.
    const std::vector<SubEntity*>& drawnSubEntities() const { return mDrawnSubEntities; }
    const std::vector<SubEntity*>& subEntities3D() const { return mSubEntities3D; }
    const std::vector<SubEntity*>& topViewSubEntities() const { return mTopViewSubEntities; }
    const std::vector<SubEntity*>& bayTopViewSubEntities() const { return mBayTopViewSubEntities; }
    const std::vector<SubEntity*>& booleanSubEntities() const { return mBooleanSubEntities; }
    const std::vector<SubEntity*>& openingSubEntities() const { return mOpeningSubEntities; }
    SubEntity* bayViewSubEntity() const { return mBayViewSubEntity; }
    engine3D::SceneNode* positionNode() const { return mPositionNode.get(); }
    const std::vector<engine3D::Mesh*>& modelMeshes() const { return mModelMeshes; }
    const std::vector<engine3D::Mesh*>& meshes() const { return mMeshes; }

    // The rebuild counters, each brought up to date by its read.
    uint32_t visibleDirty() const { return mVisibleDirty.get(); }
    uint32_t bayViewSubEntityDirty() const { return mBayViewSubEntityDirty.get(); }
    uint32_t renderingStateDirty() const { return mRenderingStateDirty.get(); }
    uint32_t meshesDirty() const { return mMeshesDirty.get(); }
    engine3D::Light* assignedLight() const { return mAssignedLight.get(); }
    const MaterialNames& getMaterialNames() const { return mMaterialNames.get(); }

    arch::EWallSide attachedWallSideSeenBinding();
    engine3D::Light* assignedLightBinding();
    math::Transform3 transformBinding();
    uint32_t visibleDirtyBinding();
    uint32_t bayViewSubEntityDirtyBinding();
    uint32_t renderingStateDirtyBinding();
    uint32_t meshesDirtyBinding();
    MaterialNames materialNamesBinding();

    // Roof data, empty for a model without Roof volumes. One record per
    // polygon of every Roof volume, in the model's order; the records are
    // validated (degenerate, flat or clockwise outlines are logged and kept,
    // but bound no clip volume).
    const RoofBooleans& roofBooleans() const { return mRoofBooleans.get(); }
    // The union of the records' plan outlines; empty, with an ERROR, when the
    // pans do not make one piece.
    const math::Ring2<float>& roofBooleans2DUnified() const { return mRoofBooleans2DUnified.get(); }
    // Per Roof volume (also one without an outline), its triangles in world
    // space, each grown by 0.1 away from its centroid.
    const TriangleLists& roofBooleans3DTrianglesWorld() const { return mRoofBooleans3DTrianglesWorld.get(); }
    // Per record, its outline shrunk by 0.1 and triangulated.
    const TriangleLists& roofBooleans3DTrianglesWorldSmaller() const
    {
        return mRoofBooleans3DTrianglesWorldSmaller.get();
    }
    // The free edges of the pans (edges not shared by two pan outlines), in
    // model space and carried into world space.
    const Segments3& roofOverhangsLocal() const { return mRoofOverhangsLocal.get(); }
    const Segments3& roofOverhangsWorld() const { return mRoofOverhangsWorld.get(); }
    // For a Roof: one entry per room of the first storey whose box meets the
    // roof's world box (node-list order), then the entry of the rest of the
    // 100 m square centred on the origin; empty for any other type.
    const RoofBooleansByRooms& roofBooleansByRoom() const { return mRoofBooleansByRoom.get(); }
    // For a Roof, Chimney or Dormer: the convex volumes that cut it and that
    // it gives to the walls under it (ObjectEntityRoofClipVolumes.cpp);
    // empty for any other type.
    const RoofClipVolumes& roofClipVolumes() const { return mRoofClipVolumes.get(); }
    RoofBooleansByRooms roofBooleansByRoomBinding();
    RoofClipVolumes roofClipVolumesBinding();
    // The vertical plane of the plan edge p -> q facing out of a
    // counter-clockwise outline (to the edge's right); a zero normal for an
    // edge of no length.
    static math::Plane outwardEdgePlane(const math::Vector2<float>& p, const math::Vector2<float>& q);
    // Whether the record's plan outline is fit to bound a volume: not
    // degenerate, flat or clockwise (the faults roofBooleans logs).
    static bool isUsableRoofOutline(const math::Ring2<float>& ring);
    RoofBooleans roofBooleansBinding();
    math::Ring2<float> roofBooleans2DUnifiedBinding();
    TriangleLists roofBooleans3DTrianglesWorldBinding();
    TriangleLists roofBooleans3DTrianglesWorldSmallerBinding();
    Segments3 roofOverhangsLocalBinding();
    Segments3 roofOverhangsWorldBinding();
    // Replaces edges with the edges of the Roof volumes' outer rings that no
    // other ring of them shares (within 0.001 per coordinate, either
    // direction), in model space, in order of first appearance.
    static void computeFreeRoofEdges(const std::deque<Boolean3D>& booleans, Segments3& edges);
    // Loads the material of every drawn part from materialNames, falling back
    // to the part's default; the mesh rebuild and the print export run it too.
    void onMaterialNamesChanged();

    // Moving the object with the pointer (ObjectEntityDrag.cpp).
    //
    // A press starts a move at the pressed world point; a selected entity
    // opens the move's command group, nested in any open one. Each drag step
    // casts the pointer ray on the surfaces the object may rest on, keeps the
    // nearest one that holds it, snaps the object against the surfaces near
    // it and applies the result as its new attachments. The release keeps a
    // valid move as one undo step and undoes an invalid one.
    void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    // True when the move's own group was ended (the move stays).
    bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;

    // The flags of the storey's surface query for a dragged object of the
    // type, in the query's order.
    struct SurfaceQuery
    {
        bool wallSides, wallCenters, ceilingSidesOnly, roofEdges, gables, objectSidesOut, objectCentersOut,
            objectSidesIn, objectBooleans, roofTops, roofs, otherObjects, floors, ceilings, facingWallsOnly;
    };
    static SurfaceQuery surfaceQuery(arch::EConstraintType type, bool in3D);
    // The snap distance of a drag step: the scene's distance at the point,
    // three times that for wall and wall-attached objects in the plan; 0.001
    // with snapping off, except for wall objects.
    static float dragSnapDistance(arch::EConstraintType type, bool in3D, bool snapOn, float sceneDistance);
    // Where the pointer at the pixel puts the object on the nearest of the
    // candidates that holds it, seen from the camera; surfaceIndex -1 (and
    // the identity transform) when none does.
    struct DragPlacement
    {
        int surfaceIndex = -1;
        float distance = FLT_MAX;
        math::Transform3 transform;
    };
    DragPlacement placeAlongPointer(const std::vector<arch::ConstraintSurface>& candidates,
                                    const math::Vector2<int32_t>& pixel, const math::Vector3<float>& camera,
                                    bool in3D) const;

    // The object's world transform at the press that started a move, and
    // after the last drag step.
    math::Transform3 pressTransform;
    math::Transform3 dragTransform;
    // The object's surface attachments at the press that started a move; a
    // drag of several objects puts them back before each step.
    std::vector<arch::ObjectConstraint2> pressConstraints2;
    // Object position minus the pressed point during a move; FLT_MAX on each
    // axis otherwise.
    utilities::BasicProperty<math::Vector3<float>, ObjectEntity, &ObjectEntity::emptySlot> dragOffset{
        this, math::Vector3<float>(FLT_MAX, FLT_MAX, FLT_MAX)};
    // The command group of the move under way; null when the press opened none.
    utilities::UndoCommandGroup* moveCommandGroup = nullptr;

private:
    // Whether the object shows for the storey being edited, from what it
    // stands on: its wall, its room, its parent object, or the level under
    // it.
    bool isShownOnItsStorey(const arch::Object& object, EEditionModeState mode) const;
    // The local light of what the object stands in or on (its wall's room
    // side, its parent, its room); null for a roof or without one.
    engine3D::Light* findAssignedLight(const arch::Object& object) const;
    // Closes the move's command group when it is still open, with every
    // group opened inside it: ended (kept) or cancelled (undone). False when
    // it was no longer open.
    bool closeMoveCommandGroup(bool keep);
    void createSubEntities();
    // The meshes the parts show: copies for the object types that change
    // their meshes, the shared ones otherwise.
    void takeMeshes(int32_t constraintType);
    // One part per sub-mesh of the mesh, filed in the lists of its kind.
    void createMeshParts(const engine3D::Mesh& mesh, int32_t constraintType);
    void createBayView();
    // The material drag acts on a material over an object with drawn parts.
    bool takesMaterialDrag(SubEntity* subEntity, const std::shared_ptr<engine3D::Material>& material,
                           int32_t dataType) const;
    // Cancels the material drag's group while it is still the open one; an
    // entity going away mid-drag would leave it open for good.
    void cancelMaterialDrag();
    template <typename Call>
    void forEachDrawnSubEntity(Call&& call) const;
    // The roof clip volumes' steps (ObjectEntityRoofClipVolumes.cpp). The
    // candidate volumes of one room entry of the object's entity (this
    // entity: its own rooms, under their ceilings; another roof: under that
    // roof's pans), appended unless that roof runs through this one.
    void appendEntryVolumes(const arch::Object& object, const ObjectEntity& entity, const RoofBooleansByRoom& entry,
                            RoofClipVolumes& result) const;
    // Some free edge of the other roof, within the prisms, crosses this
    // roof's pans away from this roof's own free edges.
    bool crossesOtherRoof(const ObjectEntity& other, const std::vector<math::ConvexVolume>& prisms) const;
    // This roof's pans, within the prisms, meet the other roof's pans.
    bool overlapsOtherRoof(const ObjectEntity& other, const std::vector<math::ConvexVolume>& prisms) const;
    // The volumes of the object's own cut volumes for an object of the type:
    // a roof window or dormer in a roof, the roof under a chimney or dormer.
    void appendObjectVolumes(const arch::Object& object, const ObjectEntity& entity, arch::EConstraintType type,
                             RoofClipVolumes& result) const;

    // The part that draws one sub-mesh of the shown meshes: the renderable of
    // the sub-mesh's own vertex data and, while its rebuilt geometry is too
    // long for one upload, the renderables of the further runs (owned by the
    // part, vertex data owned by each).
    struct SubMeshPart
    {
        SubEntity* part = nullptr;
        engine3D::Renderable* renderable = nullptr;
        std::vector<engine3D::Renderable*> pieces;
    };
    // The mesh rebuild's steps (ObjectEntityMeshRebuild.cpp and
    // ObjectEntityParts.cpp). Puts the triangle stream on screen in the
    // sub-mesh's part: the first run in the sub-mesh's own vertex data, each
    // further run of whole triangles in a piece of its own.
    void showSubMeshStream(SubMeshPart& slot, engine3D::VertexData& own, const engine3D::DynamicStorage& stream);
    // Takes the parts made for the cuts of the last rebuild out of the lists
    // and deletes them.
    void removeOpeningSubEntities();
    // A part of the name drawing the triangles of the stream, listed with the
    // drawn 3D parts and the openings; null, with a WARNING, when the name is
    // taken by another part.
    SubEntity* createOpeningSubEntity(const std::string& name, const engine3D::DynamicStorage& stream);

    std::unique_ptr<engine3D::SceneNode> mSceneNode;
    std::unique_ptr<engine3D::SceneNode> mPositionNode;
    std::vector<engine3D::Mesh*> mModelMeshes;
    std::vector<engine3D::Mesh*> mMeshes;
    // The copies listed in mMeshes, when the entity made them.
    std::vector<std::unique_ptr<engine3D::Mesh>> mMeshCopies;
    std::vector<SubEntity*> mOpeningSubEntities;
    std::vector<SubEntity*> mDrawnSubEntities;
    std::vector<SubEntity*> mSubEntities3D;
    std::vector<SubEntity*> mBayTopViewSubEntities;
    std::vector<SubEntity*> mTopViewSubEntities;
    std::vector<SubEntity*> mBooleanSubEntities;
    SubEntity* mBayViewSubEntity = nullptr;
    // The group opened by the material drag, until it is ended or cancelled.
    utilities::UndoCommandGroup* mMaterialDragGroup = nullptr;
    // The object the entity listens to; it unregisters from it while the
    // object lives.
    arch::Object* mListenedObject = nullptr;
    utilities::BasicProperty<bool, ObjectEntity, &ObjectEntity::emptySlot> mIsScaling{this, false};
    utilities::Property<arch::EWallSide, ObjectEntity, &ObjectEntity::attachedWallSideSeenBinding,
                        &ObjectEntity::emptySlot>
        mAttachedWallSideSeen{this};
    utilities::Property<engine3D::Light*, ObjectEntity, &ObjectEntity::assignedLightBinding, &ObjectEntity::emptySlot>
        mAssignedLight{this};
    utilities::Property<math::Transform3, ObjectEntity, &ObjectEntity::transformBinding, &ObjectEntity::emptySlot>
        mTransform{this};
    utilities::Property<uint32_t, ObjectEntity, &ObjectEntity::visibleDirtyBinding, &ObjectEntity::emptySlot>
        mVisibleDirty{this};
    utilities::Property<uint32_t, ObjectEntity, &ObjectEntity::bayViewSubEntityDirtyBinding, &ObjectEntity::emptySlot>
        mBayViewSubEntityDirty{this};
    utilities::Property<uint32_t, ObjectEntity, &ObjectEntity::renderingStateDirtyBinding, &ObjectEntity::emptySlot>
        mRenderingStateDirty{this};
    utilities::Property<uint32_t, ObjectEntity, &ObjectEntity::meshesDirtyBinding, &ObjectEntity::emptySlot>
        mMeshesDirty{this};
    utilities::Property<MaterialNames, ObjectEntity, &ObjectEntity::materialNamesBinding,
                        &ObjectEntity::onMaterialNamesChanged>
        mMaterialNames{this};
    utilities::Property<RoofBooleans, ObjectEntity, &ObjectEntity::roofBooleansBinding, &ObjectEntity::emptySlot>
        mRoofBooleans{this};
    utilities::Property<math::Ring2<float>, ObjectEntity, &ObjectEntity::roofBooleans2DUnifiedBinding,
                        &ObjectEntity::emptySlot>
        mRoofBooleans2DUnified{this};
    utilities::Property<TriangleLists, ObjectEntity, &ObjectEntity::roofBooleans3DTrianglesWorldBinding,
                        &ObjectEntity::emptySlot>
        mRoofBooleans3DTrianglesWorld{this};
    utilities::Property<TriangleLists, ObjectEntity, &ObjectEntity::roofBooleans3DTrianglesWorldSmallerBinding,
                        &ObjectEntity::emptySlot>
        mRoofBooleans3DTrianglesWorldSmaller{this};
    utilities::Property<Segments3, ObjectEntity, &ObjectEntity::roofOverhangsLocalBinding, &ObjectEntity::emptySlot>
        mRoofOverhangsLocal{this};
    utilities::Property<Segments3, ObjectEntity, &ObjectEntity::roofOverhangsWorldBinding, &ObjectEntity::emptySlot>
        mRoofOverhangsWorld{this};
    utilities::Property<RoofBooleansByRooms, ObjectEntity, &ObjectEntity::roofBooleansByRoomBinding,
                        &ObjectEntity::emptySlot>
        mRoofBooleansByRoom{this};
    utilities::Property<RoofClipVolumes, ObjectEntity, &ObjectEntity::roofClipVolumesBinding, &ObjectEntity::emptySlot>
        mRoofClipVolumes{this};
    // Per mesh of mMeshes, per sub-mesh, the part that draws it.
    std::vector<std::vector<SubMeshPart>> mSubMeshParts;
    // The printable model the print parts were made from; empty without any.
    std::string mPrintModelPath;
};
} // namespace core
