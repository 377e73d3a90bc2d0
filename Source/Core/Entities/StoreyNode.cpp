#include "Core/Entities/StoreyNode.h"

#include "Architecture/Comment.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Element.h"
#include "Architecture/Object.h"
#include "Architecture/Plan.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNodeListener.h"
#include "Utilities/Log.h"

#include <algorithm>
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

ElementEntity* entityOf(const arch::Element* element)
{
    return static_cast<ElementEntity*>(element->getEntity());
}

void eraseOne(std::vector<ElementEntity*>& list, const ElementEntity* entity)
{
    const auto found = std::find(list.begin(), list.end(), entity);
    if (found != list.end())
        list.erase(found);
}

} // namespace

ElementEntity* StoreyNode::reuseOrCreate(std::vector<ElementEntity*>& pool, arch::Element* element)
{
    if (pool.empty())
        return createEntity(element);
    // Last in, first out.
    ElementEntity* entity = pool.back();
    pool.pop_back();
    entity->setElement(element);
    return entity;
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
    for (ElementEntity* entity : mWallEntityPool)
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
    // last serial called, so it survives any change of the list. A listener
    // removed meanwhile is skipped, since it may be gone.
    uint64_t next = 0;
    for (;;)
    {
        const auto entry = std::find_if(mListeners.begin(), mListeners.end(),
                                        [next](const ListenerEntry& candidate) { return candidate.serial >= next; });
        if (entry == mListeners.end() || entry->serial >= serialLimit)
            return;
        next = entry->serial + 1;
        call(*entry->listener);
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
    if (!entity || std::find(mEntities.begin(), mEntities.end(), entity) == mEntities.end())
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
    if (ElementEntity* entity = entityOf(wall))
        mPendingWallEntityRemovals.push_back(entity);
    mPendingWalls.erase(std::remove(mPendingWalls.begin(), mPendingWalls.end(), wall), mPendingWalls.end());
    if (!mEvaluatingWalls)
        mWallEntities.setDirty();
}

std::vector<ElementEntity*> StoreyNode::wallEntitiesBinding()
{
    mEvaluatingWalls = true;
    if (mStorey)
        mStorey->walls();
    std::vector<ElementEntity*> result;
    if (!mWallEntities.isNeverEvaluated())
        result = mWallEntities.cachedValue();
    // Each step may announce walls again (an entity's binding regenerating):
    // both queues are taken whole before they are worked through.
    while (!mPendingWallEntityRemovals.empty() || !mPendingWalls.empty())
    {
        std::vector<ElementEntity*> removals;
        removals.swap(mPendingWallEntityRemovals);
        for (ElementEntity* entity : removals)
        {
            if (std::find(mEntities.begin(), mEntities.end(), entity) == mEntities.end())
                continue;
            removeEntity(entity);
            eraseOne(result, entity);
            entity->setElement(nullptr);
            mWallEntityPool.push_back(entity);
        }
        std::vector<arch::Wall*> walls;
        walls.swap(mPendingWalls);
        for (arch::Wall* wall : walls)
        {
            ElementEntity* entity = reuseOrCreate(mWallEntityPool, wall);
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
        removeEntity(entity);
        entity->setElement(nullptr);
        mControlPointEntityPool.push_back(entity);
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
void StoreyNode::objectCreated(arch::Object* object) { elementCreated(object); }
void StoreyNode::objectDestroyed(arch::Object* object) { destroyEntityOf(object); }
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
