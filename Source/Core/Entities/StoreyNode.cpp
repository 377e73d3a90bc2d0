#include "Core/Entities/StoreyNode.h"

#include "Architecture/Comment.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Element.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNodeListener.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace core
{
namespace
{
ISelectionModel* selectionModel()
{
    Application* application = Application::instance();
    return application ? application->selectionModel() : nullptr;
}

// The kind of the "b_roof" meshes, the roof's own volumes.
constexpr int kMeshPartKindRoof = 6;

ElementEntity* entityOf(const arch::Element* element)
{
    return static_cast<ElementEntity*>(element->getEntity());
}

// Searches from the back: the last added goes first when a node is torn
// down, which keeps the teardown linear.
template <typename EntityType>
void eraseOne(std::vector<EntityType*>& list, const ElementEntity* entity)
{
    const auto found = std::find(list.rbegin(), list.rend(), entity);
    if (found != list.rend())
        list.erase(std::next(found).base());
}

// The entity as the class a pool holds.
template <typename EntityType>
EntityType* narrowed(ElementEntity* entity);

template <>
ElementEntity* narrowed<ElementEntity>(ElementEntity* entity)
{
    return entity;
}

template <>
WallEntity* narrowed<WallEntity>(ElementEntity* entity)
{
    return entity ? entity->asWallEntity() : nullptr;
}
} // namespace

template <typename EntityType>
EntityType* StoreyNode::reuseOrCreate(std::vector<EntityType*>& pool, arch::Element* element)
{
    if (pool.empty())
    {
        ElementEntity* created = createEntity(element);
        EntityType* entity = narrowed<EntityType>(created);
        if (created && !entity)
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "StoreyNode: the entity made for an element of kind %s is not of its kind",
                           arch::elementTypeName(element->type()));
            delete created;
        }
        return entity;
    }
    // Last in, first out.
    EntityType* entity = pool.back();
    pool.pop_back();
    entity->setElement(element);
    return entity;
}

template <typename EntityType>
void StoreyNode::park(EntityType* entity, std::vector<EntityType*>& pool)
{
    removeEntity(entity);
    entity->setElement(nullptr);
    // Nothing updates a parked entity, so nothing would hide what it drew
    // last (an undone wall, the grips of an undone room's corners). Reused,
    // its new element makes its bindings show it again.
    entity->setSubEntitiesVisible(false);
    pool.push_back(entity);
}

StoreyNode::StoreyNode(arch::Storey* storey, ArchitectureSite* site) : mSite(site), mStorey(storey)
{
    mState = eStateNotCurrent;
    if (mStorey)
        mStorey->addListener(this);
}

StoreyNode::~StoreyNode()
{
    if (mStorey)
        mStorey->removeListener(this);
    updateWallEntities();
    for (WallEntity* entity : mWallEntityPool)
        delete entity;
    mWallEntityPool.clear();
    updateControlPointEntities();
    for (ElementEntity* entity : mControlPointEntityPool)
        delete entity;
    mControlPointEntityPool.clear();
    while (!mEntities.empty())
    {
        ElementEntity* entity = mEntities.back();
        removeEntity(entity);
        delete entity;
    }
    mState = eStateNone;
}

void StoreyNode::setEntityCreator(arch::EElementType type, EntityCreator creator)
{
    if (creator)
        mCreators[type] = std::move(creator);
    else
        mCreators.erase(type);
}

void StoreyNode::requestState(int32_t request)
{
    if (mBusy)
    {
        mQueuedRequests.push_back(request);
        return;
    }
    if (mState == eStateNotCurrent && request == eStateNotCurrent)
        mState = eStateCurrent;
    else if (mState == eStateCurrent && request == eStateCurrent)
        mState = eStateNotCurrent;
}

void StoreyNode::setEditionModeState(EEditionModeState)
{
    // The whole step counts as busy: a request made meanwhile (by a listener
    // hearing of a new entity, say) waits until the step is over, then the
    // queued requests apply in arrival order.
    mBusy = true;
    if (mStorey)
        mStorey->walls();
    updateWallEntities();
    updateControlPointEntities();
    mBusy = false;
    while (!mQueuedRequests.empty())
    {
        const int32_t request = mQueuedRequests.front();
        mQueuedRequests.pop_front();
        requestState(request);
    }
}

void StoreyNode::addEntity(ElementEntity* entity)
{
    mEntities.push_back(entity);
    entity->setStoreyNode(this);
    entity->addedToScene();
    // A listener that joins meanwhile has heard of the entity from the list
    // already: only the registrations made before are called.
    notifyListeners(mNextListenerSerial, [entity](StoreyNodeListener& listener) { listener.entityAdded(entity); });
}

void StoreyNode::removeEntity(ElementEntity* entity)
{
    // A listener that joins meanwhile has heard of the entity as added, since
    // it is still listed: it hears of the removal as well.
    notifyListeners(UINT64_MAX, [entity](StoreyNodeListener& listener) { listener.entityRemoved(entity); });
    entity->removedFromScene();
    eraseOne(mEntities, entity);
}

void StoreyNode::addListener(StoreyNodeListener* listener)
{
    if (listener)
        mListeners.push_back({listener, mNextListenerSerial++});
}

void StoreyNode::removeListener(const StoreyNodeListener* listener)
{
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [listener](const ListenerEntry& entry) { return entry.listener == listener; }),
                     mListeners.end());
}

std::vector<StoreyNodeListener*> StoreyNode::listeners() const
{
    std::vector<StoreyNodeListener*> result;
    result.reserve(mListeners.size());
    for (const ListenerEntry& entry : mListeners)
        result.push_back(entry.listener);
    return result;
}

template <typename Call>
void StoreyNode::notifyListeners(uint64_t serialLimit, Call&& call)
{
    // The registrations are ordered by serial; the walk resumes after the
    // last serial called, so it survives any change of the list. While the
    // list keeps still the next entry is the one after the last called, so
    // the walk visits each entry once; only after a change does it look the
    // place up again, by serial. A listener removed meanwhile is skipped,
    // since it may be gone.
    const auto after = [this](uint64_t serial) {
        return std::upper_bound(mListeners.begin(), mListeners.end(), serial,
                                [](uint64_t value, const ListenerEntry& entry) { return value < entry.serial; }) -
               mListeners.begin();
    };
    size_t index = 0;
    while (index < mListeners.size() && mListeners[index].serial < serialLimit)
    {
        const uint64_t serial = mListeners[index].serial;
        call(*mListeners[index].listener);
        const bool unchanged = index < mListeners.size() && mListeners[index].serial == serial;
        index = unchanged ? index + 1 : size_t(after(serial));
    }
}

ElementEntity* StoreyNode::createEntity(arch::Element* element)
{
    const auto creator = mCreators.find(element->type());
    if (creator == mCreators.end())
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "StoreyNode: no entity for an element of kind %s",
                       arch::elementTypeName(element->type()));
        return nullptr;
    }
    return creator->second(element, this);
}

void StoreyNode::elementCreated(arch::Element* element)
{
    if (ElementEntity* entity = createEntity(element))
        addEntity(entity);
}

void StoreyNode::destroyEntityOf(arch::Element* element)
{
    ElementEntity* entity = entityOf(element);
    // From the back, as eraseOne: a storey cleared goes last created first.
    if (!entity || std::find(mEntities.rbegin(), mEntities.rend(), entity) == mEntities.rend())
        return;
    removeEntity(entity);
    delete entity;
}

void StoreyNode::elementDestroyed(arch::Element* element)
{
    if (ISelectionModel* model = selectionModel())
        model->elementDestroyed(element);
}

void StoreyNode::nodeListSplit(arch::NodeList* nodeList, arch::Node* node, int index, arch::NodeList* newNodeList)
{
    if (ISelectionModel* model = selectionModel())
        model->nodeListSplit(nodeList, node, index, newNodeList);
}

void StoreyNode::wallCreated(arch::Wall* wall)
{
    mPendingWalls.push_back(wall);
    // During the evaluation the binding takes the wall in itself.
    if (!mEvaluatingWalls)
        mWallEntities.setDirty();
}

void StoreyNode::wallDestroyed(arch::Wall* wall)
{
    if (WallEntity* entity = narrowed<WallEntity>(entityOf(wall)))
        mPendingWallEntityRemovals.push_back(entity);
    mPendingWalls.erase(std::remove(mPendingWalls.begin(), mPendingWalls.end(), wall), mPendingWalls.end());
    if (!mEvaluatingWalls)
        mWallEntities.setDirty();
}

std::vector<WallEntity*> StoreyNode::wallEntitiesBinding()
{
    mEvaluatingWalls = true;
    if (mStorey)
        mStorey->walls();
    std::vector<WallEntity*> result;
    if (!mWallEntities.isNeverEvaluated())
        result = mWallEntities.cachedValue();
    // Each step may announce walls again (an entity's binding regenerating):
    // both queues are taken whole before they are worked through.
    while (!mPendingWallEntityRemovals.empty() || !mPendingWalls.empty())
    {
        std::vector<WallEntity*> removals;
        removals.swap(mPendingWallEntityRemovals);
        for (WallEntity* entity : removals)
        {
            if (std::find(mEntities.begin(), mEntities.end(), entity) == mEntities.end())
                continue;
            eraseOne(result, entity);
            park(entity, mWallEntityPool);
        }
        std::vector<arch::Wall*> walls;
        walls.swap(mPendingWalls);
        for (arch::Wall* wall : walls)
        {
            WallEntity* entity = reuseOrCreate(mWallEntityPool, wall);
            if (!entity)
                continue;
            addEntity(entity);
            result.push_back(entity);
        }
    }
    mEvaluatingWalls = false;
    return result;
}

std::vector<ElementEntity*> StoreyNode::controlPointEntitiesBinding()
{
    std::vector<ElementEntity*> result;
    if (!mStorey)
        return result;
    const std::map<arch::Id, arch::ControlPoint*>& points = mStorey->controlPoints();
    std::set<const arch::Element*> kept;
    for (ElementEntity* entity : mControlPointEntitiesCopy)
    {
        const arch::Element* element = entity->element();
        const bool alive = element && element->asControlPoint() && mStorey->controlPoint(element->getId()) == element;
        if (alive)
        {
            kept.insert(element);
            result.push_back(entity);
            continue;
        }
        park(entity, mControlPointEntityPool);
    }
    for (const auto& entry : points)
    {
        arch::ControlPoint* point = entry.second;
        if (point->isDestroyed() || kept.count(point))
            continue;
        ElementEntity* entity = reuseOrCreate(mControlPointEntityPool, point);
        if (!entity)
            continue;
        addEntity(entity);
        result.push_back(entity);
    }
    return result;
}

void StoreyNode::onControlPointEntitiesChanged()
{
    mControlPointEntitiesCopy = mControlPointEntities.cachedValue();
}

void StoreyNode::roomCreated(arch::Room* room) { elementCreated(room); }
void StoreyNode::roomDestroyed(arch::Room* room) { destroyEntityOf(room); }
void StoreyNode::objectCreated(arch::Object* object)
{
    elementCreated(object);
    engine3D::SceneNode* node = entityOf(object) ? entityOf(object)->sceneNode.get() : nullptr;
    if (node && mSite)
        mSite->sceneNode()->addChild(node);
}

void StoreyNode::objectDestroyed(arch::Object* object)
{
    engine3D::SceneNode* node = entityOf(object) ? entityOf(object)->sceneNode.get() : nullptr;
    if (node && mSite)
        mSite->sceneNode()->removeChild(node);
    destroyEntityOf(object);
}

arch::Object* StoreyNode::createObject(arch::ObjectSnapshot& snapshot, bool withUndo)
{
    std::vector<engine3D::Mesh*> meshes;
    ObjectEntity::loadModelMeshes(snapshot.typeName, meshes);
    math::AABB3 box;
    for (const engine3D::Mesh* mesh : meshes)
    {
        const int kind = Entity::meshPartKind(mesh->getName());
        if (!Entity::isTopViewPartKind(kind) && !Entity::isBayTopViewPartKind(kind) && kind != kMeshPartKindRoof)
            box.merge(mesh->getAABB());
    }
    // A model made only of the meshes left out would give the storey an
    // inverted box, on which placement and collisions run into infinities.
    if (box.isEmpty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Object \"%s\" has 0 meshes",
                       snapshot.typeName.c_str());
        box = math::AABB3(math::Vector3<float>(-0.1f), math::Vector3<float>(0.1f));
    }
    snapshot.localBox = box;
    if (!mStorey)
        return nullptr;
    return withUndo ? mStorey->createObject(snapshot) : mStorey->createObjectWithoutCommand(snapshot);
}

arch::Plan* StoreyNode::createPlan(arch::PlanSnapshot& snapshot, bool withUndo)
{
    const math::Vector3<float> half(snapshot.echelle.x * 0.25f, snapshot.echelle.y * 0.25f, 0.0f);
    snapshot.localBox = math::AABB3(math::Vector3<float>(-half.x, -half.y, 0.0f), half);
    if (!mStorey)
        return nullptr;
    return withUndo ? mStorey->createPlan(snapshot) : mStorey->createPlanWithoutCommand(snapshot);
}

void StoreyNode::wireCreated(arch::Wire* wire) { elementCreated(wire); }
void StoreyNode::wireDestroyed(arch::Wire* wire) { destroyEntityOf(wire); }
void StoreyNode::commentCreated(arch::Comment* comment) { elementCreated(comment); }
void StoreyNode::commentDestroyed(arch::Comment* comment) { destroyEntityOf(comment); }

void StoreyNode::planCreated(arch::Plan* plan)
{
    // A plan loaded again over itself keeps one entity.
    destroyEntityOf(plan);
    elementCreated(plan);
}

void StoreyNode::planDestroyed(arch::Plan* plan) { destroyEntityOf(plan); }
} // namespace core
