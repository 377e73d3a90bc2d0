#pragma once

#include "Architecture/EElementType.h"
#include "Architecture/StoreyListener.h"
#include "Core/EEditionModeState.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace arch
{
class Storey;
struct ObjectSnapshot;
struct PlanSnapshot;
} // namespace arch

namespace core
{
class ArchitectureSite;
class ElementEntity;
class StoreyNodeListener;
class WallEntity;

// The scene side of one storey: one element entity for every wall, room,
// object, wire, comment, plan and control point of the storey. It creates
// the entity when the storey announces the element, deletes it (walls and
// control points: pools it for reuse) when the element goes, and tells its
// listeners of every entity it adds or removes.
//
// Walls come and go whenever control points move, so wall and control-point
// entities are built lazily, when wallEntities or controlPointEntities is
// read: a wall created and destroyed in between costs nothing.
//
// A two-state flag records whether the storey is the site's current one.
class StoreyNode : public arch::StoreyListener
{
public:
    // Builds the entity of an element for a node; null makes none.
    using EntityCreator = std::function<ElementEntity*(arch::Element*, StoreyNode*)>;

    enum EState : int32_t
    {
        eStateNone = -1,
        eStateNotCurrent = 0,
        eStateCurrent = 1,
    };

    StoreyNode(arch::Storey* storey, ArchitectureSite* site);
    // Deletes the pooled entities silently, then removes (listeners told)
    // and deletes the listed ones, last added first.
    ~StoreyNode() override;
    StoreyNode(const StoreyNode&) = delete;
    StoreyNode& operator=(const StoreyNode&) = delete;

    void setEntityCreator(arch::EElementType type, EntityCreator creator);

    // State: activate requests 0 (0 becomes 1), deactivate requests 1 (1
    // becomes 0); any other pair keeps the state.
    void activate() { requestState(eStateNotCurrent); }
    void deactivate() { requestState(eStateCurrent); }
    void requestState(int32_t request);
    EState state() const { return mState; }
    bool isCurrent() const { return mState == eStateCurrent; }

    // The frame step: requests made meanwhile are applied afterwards in
    // order; then the walls are regenerated and both entity lists updated.
    void setEditionModeState(EEditionModeState state);
    void updateWallEntities() { mWallEntities.update(); }
    void updateControlPointEntities() { mControlPointEntities.update(); }
    const std::vector<WallEntity*>& wallEntities() const { return mWallEntities.get(); }
    const std::vector<ElementEntity*>& controlPointEntities() const { return mControlPointEntities.get(); }
    const std::vector<WallEntity*>& wallEntityPool() const { return mWallEntityPool; }
    const std::vector<ElementEntity*>& controlPointEntityPool() const { return mControlPointEntityPool; }

    // Appends the entity, stores this node in it, calls addedToScene, then
    // tells the listeners.
    void addEntity(ElementEntity* entity);
    // Tells the listeners, calls removedFromScene, takes the entity out of
    // the list; does not delete it.
    void removeEntity(ElementEntity* entity);
    const std::vector<ElementEntity*>& entities() const { return mEntities; }

    // Listeners, in registration order. A listener removed during a
    // notification is not called any more; one added during an addition is
    // called from the next notification on, during a removal by this one.
    void addListener(StoreyNodeListener* listener);
    void removeListener(const StoreyNodeListener* listener);
    std::vector<StoreyNodeListener*> listeners() const;

    // Replaces the snapshot's local box by the box of the object's model (its
    // top-view, bay top-view and roof-volume meshes left out), then creates
    // the object through the storey: with an undo command when withUndo is
    // true. A model that gives no box (no meshes, or only meshes left out)
    // gets the 0.2 m cube, with an ERROR line. Null when the storey refused.
    arch::Object* createObject(arch::ObjectSnapshot& snapshot, bool withUndo);
    // Replaces the snapshot's box by the rectangle centred on the origin
    // whose corners lie a quarter of the plan's scale (echelle) away on each
    // axis, at z 0, whatever the screen's density; then creates the plan
    // through the storey, with an undo command when withUndo is true. Null
    // when the storey refused.
    arch::Plan* createPlan(arch::PlanSnapshot& snapshot, bool withUndo);

    arch::Storey* storey() const { return mStorey; }
    ArchitectureSite* site() const { return mSite; }

    // The storey's notifications.
    void elementDestroyed(arch::Element* element) override;
    void wallCreated(arch::Wall* wall) override;
    void wallDestroyed(arch::Wall* wall) override;
    void roomCreated(arch::Room* room) override;
    void roomDestroyed(arch::Room* room) override;
    void nodeListSplit(arch::NodeList* nodeList, arch::Node* node, int index, arch::NodeList* newNodeList) override;
    void objectCreated(arch::Object* object) override;
    void objectDestroyed(arch::Object* object) override;
    void planCreated(arch::Plan* plan) override;
    void planDestroyed(arch::Plan* plan) override;
    void wireCreated(arch::Wire* wire) override;
    void wireDestroyed(arch::Wire* wire) override;
    void commentCreated(arch::Comment* comment) override;
    void commentDestroyed(arch::Comment* comment) override;

    std::vector<WallEntity*> wallEntitiesBinding();
    std::vector<ElementEntity*> controlPointEntitiesBinding();
    void onControlPointEntitiesChanged();
    void emptySlot() {}

private:
    struct ListenerEntry
    {
        StoreyNodeListener* listener;
        uint64_t serial;
    };
    // Calls every listener whose registration is older than the limit.
    template <typename Call>
    void notifyListeners(uint64_t serialLimit, Call&& call);
    // The creator's entity for the element; null, with a WARNING, without a creator.
    ElementEntity* createEntity(arch::Element* element);
    // The pool's most recently pooled entity rebound to the element, else a
    // new one; null, with a WARNING, when the creator's entity is not of the
    // pool's class.
    template <typename EntityType>
    EntityType* reuseOrCreate(std::vector<EntityType*>& pool, arch::Element* element);
    // Takes the entity out of the scene into the pool, drawing nothing.
    template <typename EntityType>
    void park(EntityType* entity, std::vector<EntityType*>& pool);
    // For the kinds made at once: builds and adds the entity.
    void elementCreated(arch::Element* element);
    // Removes and deletes the element's entity, if it has one.
    void destroyEntityOf(arch::Element* element);

    EState mState = eStateNone;
    bool mBusy = false;
    std::deque<int32_t> mQueuedRequests;
    std::vector<ListenerEntry> mListeners;
    uint64_t mNextListenerSerial = 0;
    ArchitectureSite* mSite;
    arch::Storey* mStorey;
    std::map<arch::EElementType, EntityCreator> mCreators;
    std::vector<ElementEntity*> mEntities;
    std::vector<WallEntity*> mWallEntityPool;
    std::vector<arch::Wall*> mPendingWalls;
    std::vector<WallEntity*> mPendingWallEntityRemovals;
    bool mEvaluatingWalls = false;
    utilities::Property<std::vector<WallEntity*>, StoreyNode, &StoreyNode::wallEntitiesBinding,
                        &StoreyNode::emptySlot>
        mWallEntities{this};
    std::vector<ElementEntity*> mControlPointEntityPool;
    std::vector<ElementEntity*> mControlPointEntitiesCopy;
    utilities::Property<std::vector<ElementEntity*>, StoreyNode, &StoreyNode::controlPointEntitiesBinding,
                        &StoreyNode::onControlPointEntitiesChanged>
        mControlPointEntities{this};
};
} // namespace core
