/*
 * Ties one architecture model to its scene graph and to the storey being edited. The constructor
 * hands the model its services, listens to it and makes a first storey; the storey and environment
 * callbacks then keep the storey nodes, the ground and the ruler in step with the model. The
 * current altitude is a property: a request is assigned and marked dirty, the binding resolves it
 * to a level, and the change handler remembers that level's node lists so the level can be found
 * again after it moves. setEditionModeState must run every frame, as it carries the metric setting
 * to the model.
 */
#include "Core/Sites/ArchitectureSite.h"

#include "Architecture/Comment.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Plan.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Architecture/architecture.pb.h"
#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Entities/ArchitectureSiteListener.h"
#include "Core/Entities/DefaultEntityCreators.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/GroundEntity.h"
#include "Core/Entities/ObjectBooleanManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RulerEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SceneRoofClipper.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/SiteSceneQuery.h"
#include "Core/Sites/SiteStoreyNodeFactory.h"
#include "Core/Tools/MergeSolverService.h"
#include "Core/core.pb.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace core
{
namespace
{
// The model version of a new model.
constexpr int32_t kModelVersion = 9;

// Two altitudes within a millimetre, bounds included, are one level.
bool isAtLevel(const arch::Architecture::StoreyDesc& level, float altitude)
{
    // The tolerance absorbs float rounding: for a level at 2.5, an altitude of 2.5005 matches and
    // 2.502 does not.
    return level.mAltitude + 0.001f >= altitude && altitude >= level.mAltitude - 0.001f;
}

// How many of the lists carry one of the ids.
int countListed(const std::vector<arch::NodeList*>& lists, const std::vector<arch::Id>& ids)
{
    // Each list counts at most once, thanks to the break: lists 7, 9 and 4 against ids 4 and 7
    // give 2. Either side being empty gives 0.
    int count = 0;
    for (const arch::NodeList* list : lists)
        for (const arch::Id id : ids)
            if (list->getId() == id)
            {
                ++count;
                break;
            }
    return count;
}

// Ids are kept rather than pointers, so the copy can still be compared after the model has
// destroyed or rebuilt the lists. The former content of ids is replaced.
void copyIds(const std::vector<arch::NodeList*>& lists, std::vector<arch::Id>& ids)
{
    ids.clear();
    ids.reserve(lists.size());
    for (const arch::NodeList* list : lists)
        ids.push_back(list->getId());
}
} // namespace

ArchitectureSite::ArchitectureSite(engine3D::SceneNode* parent)
    : mSceneQuery(std::make_unique<SiteSceneQuery>(*this)),
      mStoreyNodeFactory(std::make_unique<SiteStoreyNodeFactory>(*this)),
      mRoofClipper(std::make_unique<SceneRoofClipper>()),
      mArchitecture(std::make_unique<arch::Architecture>(kModelVersion))
{
    mArchitecture->setSceneQuery(mSceneQuery.get());
    mArchitecture->setStoreyNodeFactory(mStoreyNodeFactory.get());
    mArchitecture->setRoofClipper(mRoofClipper.get());
    // The catalogue models' cut volumes come from the volumes their meshes carry.
    mArchitecture->setCutVolumeSource(ObjectBooleanManager::instance());
    // Edits made outside a drag (completing imported projects, automatic
    // room creation) merge through the solver.
    mMergeService = std::make_unique<MergeSolverService>(*mArchitecture);
    mArchitecture->setMergeService(mMergeService.get());
    // Without an application the model simply has no catalogue and no command group from here.
    if (Application* application = Application::instance())
    {
        mArchitecture->setCatalogue(application->databaseManager());
        // An edit already under way records what the new model does.
        mArchitecture->setCurrentCommandGroup(application->commandGroupController().currentCommandGroup());
    }
    // Listening starts before createStorey because storeyCreated is what builds a storey's node
    // and makes it current; a storey made earlier would stay without one.
    mArchitecture->addListener(this);
    // The root node has to exist before createDefaultEnvironment: environmentChanged adds its own
    // node under it without testing for null.
    mSceneNode = std::make_unique<engine3D::SceneNode>("ArchitectureNode");
    if (parent)
        parent->addChild(mSceneNode.get());
    mArchitecture->createStorey();
    mArchitecture->createDefaultEnvironment();
}

ArchitectureSite::~ArchitectureSite()
{
    // The teardown runs through a command group like any edit, but nothing of
    // it may stay on the undo stack: its commands are dropped unapplied, then
    // the emptied group is cancelled. The model is handed the group here as
    // well, since a site that is not the manager's current one does not get it
    // from the application.
    Application* application = Application::instance();
    // The application may already be gone, or never have existed; the model is then cleared with
    // no new group, and the matching cancel below is skipped too.
    if (application)
    {
        utilities::UndoCommandGroup* group = application->beginCommandGroup("ArchitectureSite::~ArchitectureSite", false);
        mArchitecture->setCurrentCommandGroup(group);
    }
    mArchitecture->clearCurrentStorey();
    if (application)
    {
        application->clearCurrentCommandGroup();
        application->cancelCommandGroup();
    }
    // The group has just been cancelled, so the model must not keep a pointer to it during the
    // rest of the teardown.
    mArchitecture->setCurrentCommandGroup(nullptr);
    // The nodes go while their storeys still exist, newest first.
    setCurrentStoreyNode(nullptr);
    // Listeners hear of each node while it is still alive and still in the list. The current node
    // was set to null beforehand, so mCurrentStoreyNode never points at a node destroyed here.
    while (!mStoreyNodes.empty())
    {
        StoreyNode* node = mStoreyNodes.back().get();
        mListeners.notify([node](ArchitectureSiteListener& listener) { listener.storeyNodeDestroyed(node); });
        mStoreyNodes.pop_back();
    }
    // Done before the model is reset, so that nothing it destroys calls back into a site whose
    // nodes are already gone.
    mArchitecture->removeListener(this);

    // The entities go before the node they are attached to. The model is reset explicitly in this
    // body, while the scene query, node factory and roof clipper it was handed are still alive:
    // members are destroyed only after the body ends.
    mGroundEntity.reset();
    mRulerEntity.reset();
    mEnvironmentNode.reset();
    mArchitecture.reset();
    mSceneNode.reset();
}

// Rebuilds the ground and the ruler from nothing, so it can run any number of times. The old
// entities are released before the node that holds them, and the new node is in the scene before
// the entities are made and attached.
void ArchitectureSite::environmentChanged(arch::Environment*)
{
    mGroundEntity.reset();
    mRulerEntity.reset();
    mEnvironmentNode.reset();
    mEnvironmentNode = std::make_unique<engine3D::SceneNode>();
    mSceneNode->addChild(mEnvironmentNode.get());
    mGroundEntity = std::make_unique<GroundEntity>(this);
    mRulerEntity = std::make_unique<RulerEntity>(this);
    mEnvironmentNode->attachObject(mGroundEntity.get());
    mEnvironmentNode->attachObject(mRulerEntity.get());
}

// The model stores its entities without their type, and the static_cast is not checked at run
// time: whatever is set as the entity of a model element has to be an ElementEntity. A null object
// or one with no entity yet gives null. The getters below work the same way.
ObjectEntity* ArchitectureSite::getObjectEntity(const arch::Object* object) const
{
    auto* entity = object ? static_cast<ElementEntity*>(object->getEntity()) : nullptr;
    return entity ? entity->asObjectEntity() : nullptr;
}

WallEntity* ArchitectureSite::getWallEntity(const arch::Wall* wall) const
{
    auto* entity = wall ? static_cast<ElementEntity*>(wall->getEntity()) : nullptr;
    return entity ? entity->asWallEntity() : nullptr;
}

RoomEntity* ArchitectureSite::getRoomEntity(const arch::Room* room) const
{
    auto* entity = room ? static_cast<ElementEntity*>(room->getEntity()) : nullptr;
    return entity ? entity->asRoomEntity() : nullptr;
}

ControlPointEntity* ArchitectureSite::getControlPointEntity(const arch::ControlPoint* point) const
{
    auto* entity = point ? static_cast<ElementEntity*>(point->getEntity()) : nullptr;
    return entity ? entity->asControlPointEntity() : nullptr;
}

WireEntity* ArchitectureSite::getWireEntity(const arch::Wire* wire) const
{
    auto* entity = wire ? static_cast<ElementEntity*>(wire->getEntity()) : nullptr;
    return entity ? entity->asWireEntity() : nullptr;
}

CommentEntity* ArchitectureSite::getCommentEntity(const arch::Comment* comment) const
{
    auto* entity = comment ? static_cast<ElementEntity*>(comment->getEntity()) : nullptr;
    return entity ? entity->asCommentEntity() : nullptr;
}

namespace
{
ElementEntity* entityOf(const arch::Element* element)
{
    return element ? static_cast<ElementEntity*>(element->getEntity()) : nullptr;
}
} // namespace

// Unlike the typed getters, this one first lets the current storey's node bring its wall and
// control point entities up to date, so an element just created is found. Elements of other
// storeys get only the entity they already have.
ElementEntity* ArchitectureSite::getElementEntity(const arch::Element* element) const
{
    if (!element)
        return nullptr;
    if (mCurrentStoreyNode)
    {
        mCurrentStoreyNode->updateWallEntities();
        mCurrentStoreyNode->updateControlPointEntities();
    }
    return entityOf(element);
}

// Takes any element, where getWallEntity needs a wall. It brings nothing up to date first, so a
// wall whose entity is not made yet gives null.
WallEntity* ArchitectureSite::toWallEntity(const arch::Element* element) const
{
    ElementEntity* entity = entityOf(element);
    return entity ? entity->asWallEntity() : nullptr;
}

NodeEntity* ArchitectureSite::getNodeEntity(const arch::Node* node) const
{
    ElementEntity* entity = entityOf(node);
    return entity ? entity->asNodeEntity() : nullptr;
}

NodeListEntity* ArchitectureSite::getNodeListEntity(const arch::NodeList* list) const
{
    ElementEntity* entity = entityOf(list);
    return entity ? entity->asNodeListEntity() : nullptr;
}

PlanEntity* ArchitectureSite::getPlanEntity(const arch::Plan* plan) const
{
    ElementEntity* entity = entityOf(plan);
    return entity ? entity->asPlanEntity() : nullptr;
}

// Appends to out without clearing it, as the three methods below do, so a caller can gather
// several kinds in one vector. Nothing is added when no storey is current.
void ArchitectureSite::currentStoreyEntities(std::vector<ElementEntity*>& out) const
{
    if (!mCurrentStoreyNode)
        return;
    const std::vector<ElementEntity*>& entities = mCurrentStoreyNode->entities();
    out.reserve(out.size() + entities.size());
    out.insert(out.end(), entities.begin(), entities.end());
}

void ArchitectureSite::currentStoreyObjectEntities(std::vector<ObjectEntity*>& out) const
{
    arch::Storey* storey = mCurrentStoreyNode ? mCurrentStoreyNode->storey() : nullptr;
    if (!storey)
        return;
    out.reserve(out.size() + storey->objects().size());
    // Objects that have no entity are skipped, so out may grow by less than the number of objects.
    for (const arch::Object* object : storey->objects())
        if (ObjectEntity* entity = getObjectEntity(object))
            out.push_back(entity);
}

void ArchitectureSite::currentStoreyRoomEntities(std::vector<RoomEntity*>& out) const
{
    arch::Storey* storey = mCurrentStoreyNode ? mCurrentStoreyNode->storey() : nullptr;
    if (!storey)
        return;
    out.reserve(out.size() + storey->rooms().size());
    for (const arch::Room* room : storey->rooms())
        if (RoomEntity* entity = getRoomEntity(room))
            out.push_back(entity);
}

void ArchitectureSite::currentStoreyWallEntities(std::vector<WallEntity*>& out) const
{
    arch::Storey* storey = mCurrentStoreyNode ? mCurrentStoreyNode->storey() : nullptr;
    if (!storey)
        return;
    // Reading the walls lets dirty control points rebuild theirs; their
    // entities are made after that.
    const std::vector<arch::Wall*>& walls = storey->walls();
    mCurrentStoreyNode->updateWallEntities();
    out.reserve(out.size() + walls.size());
    for (const arch::Wall* wall : walls)
        if (WallEntity* entity = getWallEntity(wall))
            out.push_back(entity);
}

// A new storey always becomes the current one. Its entity creators are registered first, because
// setCurrentStoreyNode activates the node at once. Nodes are appended, so mStoreyNodes stays in
// creation order, which firstStoreyNode and the choice of the newest node in storeyDestroyed rely
// on.
void ArchitectureSite::storeyCreated(arch::Storey* storey)
{
    mStoreyNodes.push_back(std::make_unique<StoreyNode>(storey, this));
    StoreyNode* node = mStoreyNodes.back().get();
    registerDefaultEntityCreators(*node);
    setCurrentStoreyNode(node);
}

// The listeners are told first, then another node becomes current, and only then is the node
// destroyed, so both steps still work on a live node. A storey without a node is ignored.
void ArchitectureSite::storeyDestroyed(arch::Storey* storey)
{
    const auto owned = std::find_if(mStoreyNodes.begin(), mStoreyNodes.end(),
                                    [storey](const std::unique_ptr<StoreyNode>& node) { return node->storey() == storey; });
    if (owned == mStoreyNodes.end())
        return;
    StoreyNode* node = owned->get();
    mListeners.notify([node](ArchitectureSiteListener& listener) { listener.storeyNodeDestroyed(node); });
    if (node == mCurrentStoreyNode)
    {
        // The loop keeps its last match: with nodes A, B and C, destroying C selects B. When the
        // node is the only one, newest stays null and the site has no current storey.
        StoreyNode* newest = nullptr;
        for (const std::unique_ptr<StoreyNode>& candidate : mStoreyNodes)
            if (candidate.get() != node)
                newest = candidate.get();
        setCurrentStoreyNode(newest);
    }
    // The listeners may have changed the list: look the node up again.
    mStoreyNodes.erase(std::find_if(mStoreyNodes.begin(), mStoreyNodes.end(),
                                    [node](const std::unique_ptr<StoreyNode>& candidate) { return candidate.get() == node; }));
}

// Passing the node already current does nothing, not even a notification. Otherwise the old node
// is deactivated before the new one is activated, and mCurrentStoreyNode already holds the new one
// when activate and the listeners run. Null means no current storey, and listeners must expect it.
void ArchitectureSite::setCurrentStoreyNode(StoreyNode* node)
{
    if (node == mCurrentStoreyNode)
        return;
    if (mCurrentStoreyNode)
        mCurrentStoreyNode->deactivate();
    mCurrentStoreyNode = node;
    if (node)
        node->activate();
    mListeners.notify([node](ArchitectureSiteListener& listener) { listener.currentStoreyNodeChanged(node); });
}

StoreyNode* ArchitectureSite::firstStoreyNode() const
{
    return mStoreyNodes.empty() ? nullptr : mStoreyNodes.front().get();
}

void ArchitectureSite::selectNextStoreyNode()
{
    if (mStoreyNodes.empty())
        return;
    // Wraps around at the end: with three nodes and the last one current, (2 + 1) % 3 gives 0. The
    // index also stays 0 when no node is current, which selects the first.
    size_t index = 0;
    for (size_t i = 0; i < mStoreyNodes.size(); ++i)
        if (mStoreyNodes[i].get() == mCurrentStoreyNode)
            index = (i + 1) % mStoreyNodes.size();
    setCurrentStoreyNode(mStoreyNodes[index].get());
}

StoreyNode* ArchitectureSite::storeyNodeOf(const arch::Storey* storey) const
{
    for (const std::unique_ptr<StoreyNode>& node : mStoreyNodes)
        if (node->storey() == storey)
            return node.get();
    return nullptr;
}

// The altitude need not be that of a level: the binding resolves it to one at the next evaluation.
void ArchitectureSite::setCurrentStoreyAltitude(float altitude)
{
    assignCurrentStoreyAltitude(altitude);
}

// An index outside the levels is ignored, leaving the current storey as it was.
void ArchitectureSite::setCurrentStoreyIndex(int index)
{
    const std::vector<arch::Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return;
    assignCurrentStoreyAltitude(levels[static_cast<size_t>(index)]->mAltitude);
}

// Counts on the levels being sorted by rising altitude: walking from the top, the first one below
// the current altitude is the nearest. With levels at 0, 2.5 and 5 and 5 current, 2.5 is chosen.
// On the lowest level nothing happens.
void ArchitectureSite::goToLowerStorey()
{
    const float current = currentStoreyAltitude();
    const std::vector<arch::Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if ((*level)->mAltitude < current)
        {
            assignCurrentStoreyAltitude((*level)->mAltitude);
            return;
        }
}

// The mirror of goToLowerStorey: walking from the bottom, the first level above is the nearest
// one, and the highest level stays put.
void ArchitectureSite::goToUpperStorey()
{
    const float current = currentStoreyAltitude();
    for (const arch::Architecture::StoreyDesc* level : mArchitecture->storeyDescs())
        if (level->mAltitude > current)
        {
            assignCurrentStoreyAltitude(level->mAltitude);
            return;
        }
}

// The first match wins when two levels lie within the tolerance; -1 means that none matches.
int ArchitectureSite::levelIndexAt(float altitude) const
{
    const std::vector<arch::Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    for (size_t i = 0; i < levels.size(); ++i)
        if (isAtLevel(*levels[i], altitude))
            return static_cast<int>(i);
    return -1;
}

// Falls back to the lowest index rather than -1, so a caller can't tell "no match" from "first
// level"; levelIndexAt makes that difference.
int ArchitectureSite::currentStoreyIndex() const
{
    const int index = levelIndexAt(currentStoreyAltitude());
    return index < 0 ? 0 : index;
}

// Needs a model with at least one level, since index 0 is used even when nothing matches.
arch::Architecture::StoreyDesc* ArchitectureSite::currentStoreyDesc() const
{
    return mArchitecture->storeyDescs()[static_cast<size_t>(currentStoreyIndex())];
}

float ArchitectureSite::storeyAltitude(int index) const
{
    const std::vector<arch::Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    if (index < 0 || index >= static_cast<int>(levels.size()))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ArchitectureSite::storeyAltitude: no level %d of %d", index,
                       static_cast<int>(levels.size()));
        return 0.0f;
    }
    return levels[static_cast<size_t>(index)]->mAltitude;
}

// Both calls are needed: assign stores the request as the cached value, and setDirty makes the
// binding run again, which reads that value and turns it into the altitude of an existing level.
void ArchitectureSite::assignCurrentStoreyAltitude(float altitude)
{
    mCurrentStoreyAltitude.assign(altitude);
    mCurrentStoreyAltitude.setDirty();
}

// Resolves the cached altitude in three steps: a level at that altitude, else the level sharing
// most node lists with the former current one, else the nearest. The second step follows a level
// that moved: if the current level goes from 2.5 to 2.8, 2.5 matches nothing, but the lists
// remembered from it are now found at 2.8. Before the first evaluation the search starts from 0.
float ArchitectureSite::currentStoreyAltitudeBinding()
{
    const float altitude = mCurrentStoreyAltitude.isNeverEvaluated() ? 0.0f : mCurrentStoreyAltitude.cachedValue();
    const std::vector<arch::Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    for (const arch::Architecture::StoreyDesc* level : levels)
        if (isAtLevel(*level, altitude))
            return level->mAltitude;

    // The level that now holds the node lists of the former current level:
    // the first with the highest count.
    const arch::Architecture::StoreyDesc* best = nullptr;
    // Starting from 0 with a strict comparison keeps a level that shares no list from being
    // chosen. A level with two remembered ceiling lists and one floor list scores 3.
    int bestScore = 0;
    for (const arch::Architecture::StoreyDesc* level : levels)
    {
        const int score = countListed(level->mNodeListsBelow.get(), mCurrentStoreyCeilingNodeListIds) +
                          countListed(level->mNodeListsAt.get(), mCurrentStoreyFloorNodeListIds);
        if (score > bestScore)
        {
            bestScore = score;
            best = level;
        }
    }
    if (best)
        return best->mAltitude;
    return mArchitecture->nearestStoreyAltitude(altitude);
}

// Records the ids the binding needs to find this level again should its altitude change, so it has
// to run after each change of the current level.
void ArchitectureSite::onCurrentStoreyAltitudeChanged()
{
    const float altitude = mCurrentStoreyAltitude.cachedValue();
    const int index = levelIndexAt(altitude);
    if (index >= 0)
    {
        const arch::Architecture::StoreyDesc& level = *mArchitecture->storeyDescs()[static_cast<size_t>(index)];
        copyIds(level.mNodeListsBelow.value(), mCurrentStoreyCeilingNodeListIds);
        copyIds(level.mNodeListsAt.value(), mCurrentStoreyFloorNodeListIds);
    }
    else
    {
        // Swapping with an empty vector also gives the memory back. With both lists empty every
        // level scores 0, and the binding goes straight to the nearest altitude.
        std::vector<arch::Id>().swap(mCurrentStoreyCeilingNodeListIds);
        std::vector<arch::Id>().swap(mCurrentStoreyFloorNodeListIds);
    }

    // A plain level that becomes the current one is made a named storey.
    const std::vector<arch::Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    for (size_t i = 0; i < levels.size(); ++i)
        if (isAtLevel(*levels[i], altitude) && levels[i]->mStatus == 0)
        {
            // The loop stops right after the call, so levels is not read again once the model has
            // changed a status.
            mArchitecture->setStoreyDescStatus(static_cast<int>(i), 1);
            break;
        }

    if (Application* application = Application::instance())
        application->requestRepaint();
}

// The user's setting wins over the model's own flag, which answers only when there is no
// application or it has no settings.
bool ArchitectureSite::inMeters2Binding()
{
    const Application* application = Application::instance();
    const Settings* settings = application ? application->settings() : nullptr;
    return settings ? settings->getInMeters() : mArchitecture->inMeters();
}

void ArchitectureSite::inMeters2Changed()
{
    mArchitecture->setInMeters(mInMeters2.cachedValue());
}

// Called with the time step of the frame. The state is 2D when there is no application. The storey
// node, ground and ruler are each tested, since a site can be without a current storey or an
// environment.
void ArchitectureSite::setEditionModeState(float dt)
{
    // The metric setting reaches the model once per frame, here.
    mInMeters2.update();
    const Application* application = Application::instance();
    const EEditionModeState state = application ? application->getEditionModeState() : eEditionModeState2D;
    if (mCurrentStoreyNode)
        mCurrentStoreyNode->setEditionModeState(state);
    if (mGroundEntity)
        mGroundEntity->updateApplicationEditionModeState(state, dt, 0);
    if (mRulerEntity)
        mRulerEntity->updateApplicationEditionModeState(state, dt, 0);
}

void ArchitectureSite::load(const proto::core::ArchitectureSite& message, uint32_t version)
{
    // A message without an architecture is loaded as an empty one, so the model still goes through
    // its normal load.
    mArchitecture->load(message.has_architecture() ? message.architecture()
                                                   : proto::arch::Architecture::default_instance(),
                        static_cast<int32_t>(version));
    // Every part of the program edits the current storey: a site never stays
    // without one.
    if (!mArchitecture->currentStorey())
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "The loaded site has no storey: an empty one is made");
        mArchitecture->createStorey();
    }
    // Assigned once the loaded storeys exist, because the binding looks the altitude up among the
    // model's levels. A message without the field leaves the altitude as it was.
    if (message.has_current_storey_altitude())
        assignCurrentStoreyAltitude(message.current_storey_altitude());
    loadRecentLists(message);
}

void ArchitectureSite::save(proto::core::ArchitectureSite& message) const
{
    mArchitecture->save(*message.mutable_architecture());
    // Still written, as a constant 0, though load does not read it; the altitude that counts is
    // the field set next.
    message.set_active_storey_node_altitude_deprecated(0.0f);
    message.set_current_storey_altitude(currentStoreyAltitude());
    // Without a scene manager the three histories are left empty in the message.
    if (const SceneManager* sceneManager = SceneManager::instance())
    {
        for (const std::string& name : sceneManager->recentTextures())
            message.add_materialhistory(name);
        for (const std::string& id : sceneManager->recentObjects())
            message.add_objecthistory(id);
        for (const std::string& id : sceneManager->recentJoineries())
            message.add_joineryhistory(id);
    }
}

void ArchitectureSite::loadRecentLists(const proto::core::ArchitectureSite& message)
{
    SceneManager* sceneManager = SceneManager::instance();
    if (!sceneManager)
        return;
    // Cleared even when the message holds no history, so entries from a previously loaded site
    // don't remain.
    sceneManager->clearRecentLists();
    // Each addition goes to the front: adding the stored entries oldest first
    // keeps their order (newest first), which adding them as stored would
    // reverse at every load.
    for (auto name = message.materialhistory().rbegin(); name != message.materialhistory().rend(); ++name)
        sceneManager->addRecentTexture(*name);
    // With C, B, A stored, A is added first and C last, so the list reads C, B, A again.
    for (auto id = message.objecthistory().rbegin(); id != message.objecthistory().rend(); ++id)
        sceneManager->addRecentObject(*id);
    for (auto id = message.joineryhistory().rbegin(); id != message.joineryhistory().rend(); ++id)
        sceneManager->addRecentJoinery(*id);
}
} // namespace core
