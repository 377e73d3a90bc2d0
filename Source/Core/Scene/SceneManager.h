#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Application/ISceneManager.h"
#include "Core/EEditionModeState.h"
#include "Core/Entities/Entity.h"
#include "Math/AABB3.h"
#include "Math/Plane.h"
#include "Math/Polygon.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/PlaneClipping.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/Property.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace arch
{
class ControlPoint;
class Element;
class Object;
class Room;
class Storey;
class Wall;
class Wire;
} // namespace arch

namespace engine3D
{
class ArchitectureScene;
class Light;
class SceneNode;
} // namespace engine3D

namespace proto
{
namespace core
{
class SceneManager;
}
} // namespace proto

namespace core
{
class ArchitectureSiteManager;
class Background;
class CameraManager;
class DayTimeManager;
class Grid;
class LightManager;
class LitBounds;
class SubEntity;
class ElementEntity;

// The owner of the scene side of the application: the architecture scene
// that is rendered, the camera manager, the architecture site manager, the
// light and day-time managers, the floor grid and the plan's background. It is itself an entity, so
// that it takes part in the per-frame update, where it follows the
// application's edition mode and switches the rendering state (2D plan, 3D
// view, printable-model preview) accordingly. It reads and writes its part
// of a project, keeps the recently used catalogue items and the constraint
// surfaces shown while an object moves, and answers the entities' questions
// through the application's scene-manager slot.
//
// The application creates the one instance in its engine set-up and deletes
// it when it destroys the engine; instance() reaches it in between. A
// missing architecture scene is tolerated everywhere: the steps that need it
// are skipped. GUI thread only.
class SceneManager : public Entity, public ApplicationListener, public ISceneManager
{
public:
    // The project format this build writes; newer projects are refused.
    static constexpr uint32_t kProtoVersion = 9;
    // The longest a recent list grows.
    static constexpr size_t kRecentListLimit = 40;
    // The ambient colour of the 2D plan's impostor sun.
    static constexpr float kPlanAmbientRed = 0.768235f;
    static constexpr float kPlanAmbientGreen = 0.805882f;
    static constexpr float kPlanAmbientBlue = 0.840392f;
    static constexpr float kOrthoZoom = 20.0f;

    // Creates the scene, hands it to the application, then the background,
    // the site manager, the camera manager, the grid, the light and day-time
    // managers, and hangs the camera's node under the scene root.
    // Without the scene (withArchitectureScene false) every step that needs
    // it is skipped, as when no render scene can exist.
    explicit SceneManager(bool withArchitectureScene = true);
    // Tears down in the reverse of what depends on what: the camera node
    // leaves the root before the camera manager deletes it, and the scene
    // (with its root) goes last.
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static SceneManager* instance();

    // Deletes the current site (the application's project reset).
    void clear() override;
    // The per-frame update: the edition-mode reaction, outside the plan the
    // lit bounds, the sun and the lights, then the camera, the site, every
    // storey node's entities, the ground, the ruler, the background and the
    // grid.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // Persistence of the scene part of a project. A project of a newer
    // format is refused (false) with an error pop-up and an ERROR line, and
    // nothing changes.
    bool loadProject(const proto::core::SceneManager& message);
    void saveProject(proto::core::SceneManager* message) const;
    uint32_t protoVersion() const { return mProtoVersion; }
    const std::string& versionCode() const { return mVersionCode; }
    uint32_t creationProtoVersion() const { return mCreationProtoVersion; }
    const std::string& creationVersionCode() const { return mCreationVersionCode; }

    // Recently used items, newest first, at most kRecentListLimit distinct
    // entries each: adding moves or inserts the entry at the front.
    void addRecentJoinery(std::string id);
    void addRecentTexture(const std::string& name) override;
    void addRecentObject(std::string id);
    const std::vector<std::string>& recentJoineries() const { return mRecentJoineries; }
    const std::vector<std::string>& recentTextures() const { return mRecentTextures; }
    const std::vector<std::string>& recentObjects() const { return mRecentObjects; }
    // Empties the three lists (a site about to load its own).
    void clearRecentLists();

    // Replaces the shown surfaces when the list differs; the readers are told
    // only then.
    void setConstraintSurfaces(const std::vector<arch::ConstraintSurface>& surfaces) override;
    const std::vector<arch::ConstraintSurface>& constraintSurfaces() const { return mConstraintSurfaces.get(); }
    // Whether a shown surface belongs to the element; a binding that asks is
    // evaluated again when the list changes.
    bool isConstraintSurfaceElement(const arch::Element* element) const;
    bool hasConstraintSurfaceOf(const arch::Element* element) const override
    {
        return isConstraintSurfaceElement(element);
    }

    // The day-time sun ("SunLight"), whichever sun is active; null without
    // a scene.
    engine3D::Light* mainLight() const override;
    // The active sun: the impostor while it is in use, else the day-time
    // sun; null without a scene.
    engine3D::Light* sunLight() const override;
    // The scene's root node; null without a scene.
    engine3D::SceneNode* rootNode() const override;

    // The three rendering states of the edition modes. The print state is
    // also the camera manager's, once its passage into the preview is over.
    void apply2DRenderingState();
    void apply3DRenderingState();
    void applyPrint3DRenderingState();

    void entityAddedToScene(Entity*) override {}
    void entityRemovedFromScene(Entity*) override {}

    // Fits the day-time sun's shadow box around the current storey's objects
    // and visible walls and moves the sky's scene centre to its middle
    // ((0, 0, 0) for an empty storey).
    void updateLitBounds();

    // Roof clip volumes (SceneManagerRoofClipVolumes.cpp): appends to the
    // cut list (what a roof removes) and the side list (what it keeps) the
    // convex volumes of the Roof objects among the objects whose world boxes
    // meet the box (touching counts), in the objects' order. Per Roof volume
    // of an object's model: without horizontalCut, the cut list gets the
    // pan's plane negated and one plane per edge of its plan outline grown by
    // 0.001, and the side list, withSideVolumes, the same with the plane as
    // it is; with horizontalCut, the cut list gets the plane (0, 0, -1, -0)
    // and the side list the pan's volume when the object reaches below the
    // box. Without either flag the side list also gets the entity's roof clip
    // volumes that the box meets. Unless horizontalCut or includeLowObjects
    // is set, only objects whose bottom lies more than 0.001 above the box's
    // bottom count. The lists are only appended to.
    void collectRoofClipVolumes(const std::vector<arch::Object*>& objects, const math::AABB3& box, bool horizontalCut,
                                bool includeLowObjects, bool withSideVolumes, std::vector<math::ConvexVolume>& cuts,
                                std::vector<math::ConvexVolume>& sides) const;
    // The current storey's roofs whose boxes meet the box, appended.
    void appendRoofsInBox(const math::AABB3& box, std::vector<arch::Object*>& roofs) const;
    // The same over the current storey's objects whose boxes meet the box.
    void collectRoofClipVolumesInBox(const math::AABB3& box, bool horizontalCut, bool includeLowObjects,
                                     bool withSideVolumes, std::vector<math::ConvexVolume>& cuts,
                                     std::vector<math::ConvexVolume>& sides) const;
    // The entity side's entry point: isGable cuts horizontally, isFree
    // includes the low objects, hasCommandGroup (asked only when a roof
    // meets the box) adds the side volumes.
    void computeRoofClipVolumes(const math::AABB3& box, bool isGable, bool isFree,
                                const std::function<bool()>& hasCommandGroup, std::vector<math::ConvexVolume>& toRemove,
                                std::vector<math::ConvexVolume>& toKeep) override;
    // The same over the given objects, the flags in the query's order;
    // withSideVolumes is asked only when a roof is among the objects.
    void computeRoofClipVolumesForObjects(const std::vector<arch::Object*>& objects, const math::AABB3& box,
                                          bool horizontalCut, bool includeLowObjects,
                                          const std::function<bool()>& withSideVolumes,
                                          std::vector<math::ConvexVolume>& toRemove,
                                          std::vector<math::ConvexVolume>& toKeep) override;

    // The owned managers, read directly by their users.
    engine3D::ArchitectureScene* architectureScene() const { return mArchitectureScene.get(); }
    CameraManager* cameraManager() const { return mCameraManager.get(); }
    ArchitectureSiteManager* architectureSiteManager() const { return mArchitectureSiteManager.get(); }
    DayTimeManager* dayTimeManager() const { return mDayTimeManager.get(); }
    LightManager* lightManager() const { return mLightManager.get(); }
    Grid* grid() const { return mGrid.get(); }
    Background* background() const { return mBackground.get(); }
    // Distance along the view used by projection and picking when nothing
    // is hit.
    float fallbackDistance() const { return mFallbackDistance; }

    // Projection, picking and snapping for the tools, in pixels of the
    // application's render target (origin at the top left, y downwards).

    // A surface a trace may start on: a plane and, in plan, the region of it
    // that counts.
    struct ProjectionPlane
    {
        math::Vector3<float> normal{0.0f, 0.0f, 0.0f};
        float d = 0.0f;
        arch::Wall* wall = nullptr;
        arch::Room* room = nullptr;
        arch::Object* object = nullptr;
        // 0 to 3 for the sides of an object's box, 6 for none.
        uint8_t objectSide = 6;
        bool isGround = false;
        // The bottom edge of a wall face or object side, in plan.
        math::Vector2<float> segment[2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
        bool isOvertopSlab = false;
        std::vector<math::Polygon2> polygons;
        float altitude = 0.0f;
        float height = 0.0f;
    };
    using SubEntitySkip = std::function<bool(SubEntity*)>;

    // Where the camera ray through the pixel meets the plane, written to
    // point and returned. distance receives the distance along the ray
    // (3.4028235e38 when the ray runs along the plane, negative behind the
    // camera); in both of those cases the point is the one
    // fallbackDistance() along the view.
    math::Vector3<float>& projectScreenPoint(math::Vector3<float>& point, const math::Vector2<int32_t>& pixel,
                                             const math::Plane& plane, float* distance = nullptr) override;
    // The first sub-entity hit around the pixel that skip refuses to skip
    // (skip also sees the hits of no sub-entity, as null); point receives
    // its world point. Null, with point untouched, when none is accepted or
    // the accepted hit is of no sub-entity.
    SubEntity* pickSubEntityWithFilter(const math::Vector2<int32_t>& pixel, const SubEntitySkip& skip,
                                       math::Vector3<float>* point = nullptr);
    // The first hit around the pixel decides: its sub-entity, or null.
    SubEntity* pickSubEntity(const math::Vector2<int32_t>& pixel, math::Vector3<float>* point = nullptr);
    // Appends the surfaces a trace may land on: the ground, the levels'
    // floors, ceilings and top slabs from the top, the wall faces, then the
    // object sides. A non-empty region limits walls and objects to those
    // the storey's queries find there.
    void computeProjectionPlane(std::vector<ProjectionPlane>& out, bool withWalls, bool withAllWallSides,
                                bool withPolygons, bool ceilings, bool withObjects,
                                const std::vector<math::Vector2<float>>& region);
    // The start point of a trace: the nearest surface of the current storey
    // under the pixel, at that surface's altitude; (0, 0, 0) when none.
    math::Vector3<float> pickTracePoint(const math::Vector2<int32_t>& pixel);
    // The world distance within which a point near the given one snaps.
    float snapDistance(const math::Vector3<float>& point) override;
    // With the snap setting on, moves the point onto the nearest end of
    // another wire of the current storey within distance.
    void snapPoint(const arch::Wire* ignored, math::Vector3<float>& point, float distance);
    // Snaps x and y separately to the nearest control point within distance
    // among the candidates (and, with the grid's snap on, the storey's
    // control points in the two bands through the point) that span the
    // altitude; the ignored ones never attract.
    AlignmentSnap snapToControlPoints(arch::Storey* storey, const std::vector<arch::ControlPoint*>& candidates,
                                      const std::vector<arch::ControlPoint*>& ignored, float distance,
                                      const math::Vector2<float>& point, float altitude) override;
    // Skin points per metre (per foot when the user works in feet) in the
    // 2D view.
    float pixelsPerUnit();
    // The distance between where the two world points are drawn, the
    // normalised difference taken over the full size of the target, in skin
    // points.
    float screenDistance(const math::Vector3<float>& a, const math::Vector3<float>& b) const override;

    EEditionModeState editionModeStateBinding();
    void onEditionModeStateChanged();
    void onConstraintSurfacesChanged() {}

    // The decoration of selected objects and plans: contour, rotate, move
    // and scale handles and dimension lines (ObjectGrips.h).
    class ObjectGrips;
    ObjectGrips* objectGrips() const { return mObjectGrips.get(); }
    // The object grips' move handle; null while they are torn down.
    Entity* objectTranslateGrip() const override;
    // The object grips' distance line of the kind (3 to 6), or null.
    ObjectCotationEntity* objectCotationEntity(int type) const override;
    // The handles drawn on a selected wall, room or wire.
    class WallGrips;
    class RoomGrips;
    class WireGrips;
    WallGrips& wallGrips() const { return *mWallGrips; }
    RoomGrips& roomGrips() const { return *mRoomGrips; }
    WireGrips& wireGrips() const { return *mWireGrips; }
    // The wall tab's height on screen, in world units; 0 while it is hidden.
    float wallTranslateGripHeight() const override;
    // The room's move handle (kind move grip).
    const Entity* moveGrip() const override;
    // The selected element entities in selection order, read with dependency
    // recording; none without a selection model.
    static std::vector<ElementEntity*> selectedElementEntities();

private:
    // Runs the entity's per-frame update when it exists.
    static void updateEntity(Entity* entity, EEditionModeState state, float dt, int flags);
    // Every storey node's entities, then the ground.
    void updateSiteEntities(EEditionModeState state, float dt, int flags);
    // Puts the current storey's objects saved a hair off the ground back on
    // it (projects of the older format).
    void fixObjectAltitudes();

    std::unique_ptr<DayTimeManager> mDayTimeManager;
    std::unique_ptr<LightManager> mLightManager;
    // The current storey's box, lit by the sun, merged anew only where an
    // element's box changed.
    std::unique_ptr<LitBounds> mLitBounds;
    std::unique_ptr<ArchitectureSiteManager> mArchitectureSiteManager;
    std::unique_ptr<CameraManager> mCameraManager;
    std::unique_ptr<engine3D::ArchitectureScene> mArchitectureScene;
    std::unique_ptr<Background> mBackground;
    std::unique_ptr<engine3D::SceneNode> mBackgroundNode;
    std::unique_ptr<Grid> mGrid;
    std::unique_ptr<engine3D::SceneNode> mGridNode;
    // The camera manager's node while it hangs under the scene root.
    engine3D::SceneNode* mCameraNode = nullptr;
    float mFallbackDistance = 100.0f;
    uint32_t mProtoVersion = 0;
    std::string mVersionCode = "0";
    uint32_t mCreationProtoVersion = kProtoVersion;
    std::string mCreationVersionCode;
    utilities::BasicVectorProperty<std::vector<arch::ConstraintSurface>, SceneManager,
                                   &SceneManager::onConstraintSurfacesChanged>
        mConstraintSurfaces{this};

public:
    utilities::Property<EEditionModeState, SceneManager, &SceneManager::editionModeStateBinding,
                        &SceneManager::onEditionModeStateChanged>
        editionModeState{this};

private:
    std::vector<std::string> mRecentTextures;
    std::vector<std::string> mRecentObjects;
    std::vector<std::string> mRecentJoineries;
    std::unique_ptr<ObjectGrips> mObjectGrips;
    std::unique_ptr<WallGrips> mWallGrips;
    std::unique_ptr<RoomGrips> mRoomGrips;
    std::unique_ptr<WireGrips> mWireGrips;
};
} // namespace core
