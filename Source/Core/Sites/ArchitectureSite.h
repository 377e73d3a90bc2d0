#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/ArchitectureListener.h"
#include "Architecture/Id.h"
#include "Utilities/ListenerList.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine3D
{
class SceneNode;
}

namespace proto
{
namespace core
{
class ArchitectureSite;
}
} // namespace proto

namespace arch
{
class ControlPoint;
class Element;
class Node;
class NodeList;
class Plan;
class Object;
class Room;
class Wall;
class Wire;
class Comment;
}

namespace core
{
class ArchitectureSiteListener;
class ControlPointEntity;
class ElementEntity;
class GroundEntity;
class NodeEntity;
class NodeListEntity;
class PlanEntity;
class RulerEntity;
class ObjectEntity;
class RoomEntity;
class SceneRoofClipper;
class SiteSceneQuery;
class SiteStoreyNodeFactory;
class StoreyNode;
class WallEntity;
class WireEntity;
class CommentEntity;
class MergeSolverService;

// One building site: owns the building model and the scene nodes that show
// it, and decides which level of the building is the current one.
//
// The site is the model's owner and installs the model's services when it is
// built: the application's catalogue and a scene query of its own. A new
// site's model also takes the application's open command group, so that an
// edit already under way records into it.
//
// The levels are the model's storey descriptions. The current level is kept
// as an altitude that snaps lazily to a level: to the level within a
// millimetre of it, else to the level that now holds the node lists of the
// former current level, else to the nearest level below.
class ArchitectureSite : public arch::ArchitectureListener
{
public:
    // Builds the site under the parent node (may be null): "ArchitectureNode"
    // with an unnamed environment node below it, a model with one storey and
    // the default environment.
    explicit ArchitectureSite(engine3D::SceneNode* parent);
    // Destroys the model's elements inside a command group of the application
    // and leaves nothing of it on the undo stack; a group the caller left open
    // is ended first.
    virtual ~ArchitectureSite();
    ArchitectureSite(const ArchitectureSite&) = delete;
    ArchitectureSite& operator=(const ArchitectureSite&) = delete;

    // The model's listener operations.
    void environmentChanged(arch::Environment* environment) override;
    // A new storey gets a node with the default entity creators, made current.
    void storeyCreated(arch::Storey* storey) override;
    // The storey's node is announced to the listeners and deleted; when it
    // was the current one, the newest remaining node becomes current.
    void storeyDestroyed(arch::Storey* storey) override;

    // Storey nodes ----------------------------------------------------------

    // In creation order.
    const std::vector<std::unique_ptr<StoreyNode>>& storeyNodes() const { return mStoreyNodes; }
    StoreyNode* currentStoreyNode() const { return mCurrentStoreyNode; }
    // Deactivates the old current node, activates the new one (null allowed)
    // and tells the listeners; nothing when the node is already current.
    void setCurrentStoreyNode(StoreyNode* node);
    StoreyNode* firstStoreyNode() const;
    // The node after the current one, the first after the last.
    void selectNextStoreyNode();
    // The node of the storey; null for a storey without one.
    StoreyNode* storeyNodeOf(const arch::Storey* storey) const;
    void addListener(ArchitectureSiteListener* listener) { mListeners.add(listener); }
    void removeListener(ArchitectureSiteListener* listener) { mListeners.remove(listener); }

    arch::Architecture* architecture() const { return mArchitecture.get(); }
    // "ArchitectureNode".
    engine3D::SceneNode* sceneNode() const { return mSceneNode.get(); }
    // The unnamed node that carries the ground and the ruler.
    engine3D::SceneNode* environmentNode() const { return mEnvironmentNode.get(); }
    // The ground of the current environment, attached to the environment node.
    GroundEntity* groundEntity() const { return mGroundEntity.get(); }
    // The print preview's ruler of the current environment, attached to the
    // environment node.
    RulerEntity* rulerEntity() const { return mRulerEntity.get(); }
    // The entity showing the object, or null.
    ObjectEntity* getObjectEntity(const arch::Object* object) const;
    // The entities showing the wall, the room and the control point, or null.
    WallEntity* getWallEntity(const arch::Wall* wall) const;
    RoomEntity* getRoomEntity(const arch::Room* room) const;
    ControlPointEntity* getControlPointEntity(const arch::ControlPoint* point) const;
    // The entities showing the wire and the comment, or null.
    WireEntity* getWireEntity(const arch::Wire* wire) const;
    CommentEntity* getCommentEntity(const arch::Comment* comment) const;
    // The element's entity of any kind, or null. The current storey node's
    // wall and control-point entities are made first: they are built lazily,
    // and a wall drawn since the last frame would otherwise have none yet.
    ElementEntity* getElementEntity(const arch::Element* element) const;
    // The element's entity as the kind asked for; null when it has none or
    // one of another kind. Nothing is brought up to date first.
    WallEntity* toWallEntity(const arch::Element* element) const;
    NodeEntity* getNodeEntity(const arch::Node* node) const;
    NodeListEntity* getNodeListEntity(const arch::NodeList* list) const;
    PlanEntity* getPlanEntity(const arch::Plan* plan) const;

    // The current storey node's entities, appended to `out`; nothing is
    // appended when no storey node is current.
    // Every entity of the node, in its list order.
    void currentStoreyEntities(std::vector<ElementEntity*>& out) const;
    // The entities of the storey's objects (rooms, walls), in the storey's
    // order of its objects (rooms, walls); elements without an entity of
    // that kind are skipped. The walls are first rebuilt where their
    // control points changed, and their entities made.
    void currentStoreyObjectEntities(std::vector<ObjectEntity*>& out) const;
    void currentStoreyRoomEntities(std::vector<RoomEntity*>& out) const;
    void currentStoreyWallEntities(std::vector<WallEntity*>& out) const;

    // Levels ---------------------------------------------------------------

    // The current level's altitude in the model's unit, read with dependency
    // recording.
    float currentStoreyAltitude() const { return mCurrentStoreyAltitude.get(); }
    // Takes the altitude; the next read snaps it to a level.
    void setCurrentStoreyAltitude(float altitude);
    // Selects the level at the index; an index outside the levels is ignored.
    void setCurrentStoreyIndex(int index);
    // The nearest level strictly below (above) the current one; nothing at
    // the bottom (top).
    void goToLowerStorey();
    void goToUpperStorey();
    // The first level within a millimetre of the current altitude; 0 (the
    // first level) when none is.
    int currentStoreyIndex() const;
    arch::Architecture::StoreyDesc* currentStoreyDesc() const;
    // The altitude of the level at the index; 0, with an ERROR line, for an
    // index outside the levels.
    float storeyAltitude(int index) const;

    // The metric-units setting as the model sees it, read once per frame.
    bool inMeters2() const { return mInMeters2.get(); }

    // Per frame, with the frame's elapsed time; the current storey node
    // takes its step in the application's edition mode, then the ground
    // and the ruler are brought up to date.
    void setEditionModeState(float dt);

    // Replaces the model by the message's; `version` is the model version of
    // the file. The scene manager's recent lists become the stored ones, in
    // their stored order.
    void load(const proto::core::ArchitectureSite& message, uint32_t version);
    // Also writes the scene manager's recent lists, newest first.
    void save(proto::core::ArchitectureSite& message) const;

    float currentStoreyAltitudeBinding();
    void onCurrentStoreyAltitudeChanged();
    bool inMeters2Binding();
    void inMeters2Changed();

private:
    // Hands the stored recent lists to the scene manager.
    void loadRecentLists(const proto::core::ArchitectureSite& message);
    // Stores the altitude as the current one and lets the next read snap it.
    void assignCurrentStoreyAltitude(float altitude);
    // The first level within a millimetre of the altitude, or -1.
    int levelIndexAt(float altitude) const;

    std::vector<arch::Id> mCurrentStoreyCeilingNodeListIds;
    std::vector<arch::Id> mCurrentStoreyFloorNodeListIds;
    // Installed on the model; outlives it.
    std::unique_ptr<SiteSceneQuery> mSceneQuery;
    // Installed on the model; outlives it.
    std::unique_ptr<SiteStoreyNodeFactory> mStoreyNodeFactory;
    // Installed on the model; outlives it.
    std::unique_ptr<SceneRoofClipper> mRoofClipper;
    std::vector<std::unique_ptr<StoreyNode>> mStoreyNodes;
    StoreyNode* mCurrentStoreyNode = nullptr;
    utilities::ListenerList<ArchitectureSiteListener> mListeners;
    std::unique_ptr<arch::Architecture> mArchitecture;
    std::unique_ptr<engine3D::SceneNode> mSceneNode;
    // A child of mSceneNode, deleted before it.
    std::unique_ptr<engine3D::SceneNode> mEnvironmentNode;
    // Attached to mEnvironmentNode, deleted before it.
    std::unique_ptr<GroundEntity> mGroundEntity;
    // Attached to mEnvironmentNode, deleted before it.
    std::unique_ptr<RulerEntity> mRulerEntity;
    utilities::Property<float, ArchitectureSite, &ArchitectureSite::currentStoreyAltitudeBinding,
                        &ArchitectureSite::onCurrentStoreyAltitudeChanged>
        mCurrentStoreyAltitude{this};
    utilities::Property<bool, ArchitectureSite, &ArchitectureSite::inMeters2Binding,
                        &ArchitectureSite::inMeters2Changed>
        mInMeters2{this};
    // Installed on the model; the model is deleted in the destructor's body,
    // before this goes.
    std::unique_ptr<MergeSolverService> mMergeService;
};
} // namespace core
