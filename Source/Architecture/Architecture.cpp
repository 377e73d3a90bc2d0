/*
 * Holds the building model together: it owns the storeys and the environment, hands out ids and
 * maps them to their holders. The map stores plain pointers, so whatever is registered must be
 * unregistered before it is deleted. Storeys and the environment are announced to the listeners
 * when created, and a storey again just before deletion. Undoable changes pass through
 * pushCommand, which needs a command group to have been opened first.
 */
#include "Architecture/Architecture.h"

#include "Architecture/StoreyDesc.h"

#include "Architecture/ArchitectureListener.h"
#include "Architecture/Element.h"
#include "Architecture/Environment.h"
#include "Architecture/Storey.h"
#include "Architecture/Structure.h"
#include "Utilities/Log.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>

namespace arch
{
namespace
{
// The id the environment always has.
const Id kEnvironmentId(1);

// Appends every registered element for which `query` gives a pointer.
template <typename Kind, typename Query>
void collectKind(const std::map<Id, Identifier*>& elements, std::vector<Kind*>& out, Query query)
{
    utilities::reserveForAppend(out, elements.size());
    // The map also holds identifiers that are not elements; asElement gives null for those and
    // they are passed over.
    for (const auto& entry : elements)
        if (Element* element = entry.second->asElement())
            if (Kind* kind = query(*element))
                out.push_back(kind);
}
} // namespace

Architecture::Architecture(int32_t version)
    : mCurrentStorey(this, nullptr), mDefaultHeight(this, 2.7f), mDefaultWallThickness(this, 0.2f),
      mLoadedVersion(version), mVersion(version), mInMeters(this, true), mStoreyDescs(this)
{
}

Architecture::~Architecture()
{
    // The application clears the current storey before; any storey still
    // holding elements is cleared here, so none outlives its registry.
    destroyStoreys();
    destroyEnvironment();
    // The levels are plain pointers allocated by storeyDescsBinding, so they are deleted by hand.
    // The cached list is read because deriving the levels again has no place during destruction.
    for (StoreyDesc* desc : mStoreyDescs.cachedValue())
        delete desc;
}

Id Architecture::newId()
{
    // The next id would be the invalid one.
    if (mLastId.value() >= 0xFFFFFFFEu)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No more ID available");
        return Id::INVALID;
    }
    // The highest id starts at 0, so the first id is 1 unless something was reserved before.
    // Creating the default environment first reserves 1, and the next id is then 2.
    const Id id(mLastId.value() + 1);
    reserveId(id);
    return id;
}

void Architecture::reserveId(Id id)
{
    if (id == Id::INVALID)
        return;
    mUsedIds.insert(id.value());
    // Keeps newId above ids that come from elsewhere: with 12 as the highest, reserving 40 makes
    // the next new id 41, while reserving 7 changes only the used set.
    if (id > mLastId)
        mLastId = id;
}

void Architecture::releaseId(Id id)
{
    mUsedIds.erase(id.value());
}

bool Architecture::isIdUsed(Id id) const
{
    return mUsedIds.count(id.value()) != 0;
}

void Architecture::registerElement(Element* element)
{
    // Elements with the invalid id stay out of the map, where they would all compete for one key.
    // registerIdentifier checks only for null, so a direct caller answers for the id.
    if (element && element->getId() != Id::INVALID)
        registerIdentifier(element);
}

void Architecture::registerIdentifier(Identifier* identifier)
{
    if (identifier)
        mElements.emplace(identifier->getId(), identifier);
}

void Architecture::unregisterElement(Element* element)
{
    if (element && element->getId() != Id::INVALID)
        unregisterIdentifier(element);
}

void Architecture::unregisterIdentifier(Identifier* identifier)
{
    if (!identifier)
        return;
    // Only the holder's own entry: another holder of the id keeps being found.
    auto found = mElements.find(identifier->getId());
    if (found != mElements.end() && found->second == identifier)
        mElements.erase(found);
}

Identifier* Architecture::element(Id id) const
{
    auto found = mElements.find(id);
    return found == mElements.end() ? nullptr : found->second;
}

void Architecture::getControlPoints(std::vector<ControlPoint*>& out) const
{
    collectKind(mElements, out, [](Element& element) { return element.asControlPoint(); });
}

void Architecture::getObjects(std::vector<Object*>& out) const
{
    collectKind(mElements, out, [](Element& element) { return element.asObject(); });
}

void Architecture::getRooms(std::vector<Room*>& out) const
{
    collectKind(mElements, out, [](Element& element) { return element.asRoom(); });
}

void Architecture::getStructures(std::vector<Structure*>& out) const
{
    collectKind(mElements, out, [](Element& element) { return element.asStructure(); });
}

void Architecture::getWalls(std::vector<Wall*>& out) const
{
    collectKind(mElements, out, [](Element& element) { return element.asWall(); });
}

Storey* Architecture::createStorey()
{
    mStoreys.push_back(std::make_unique<Storey>(this));
    Storey* storey = mStoreys.back().get();
    // Made current before the listeners are called, so one that asks for currentStorey() gets the
    // new storey.
    mCurrentStorey.set(storey);
    mListeners.notify([storey](ArchitectureListener& listener) { listener.storeyCreated(storey); });
    return storey;
}

void Architecture::destroyStorey(Storey* storey)
{
    // Unsetting the current storey when another one goes would leave the
    // current one alive but unreachable.
    if (storey && storey == mCurrentStorey.value())
        mCurrentStorey.set(nullptr);
    // The storey is still alive here, though no longer current, so listeners can use the pointer
    // during the call; it dangles once the erase below has run.
    mListeners.notify([storey](ArchitectureListener& listener) { listener.storeyDestroyed(storey); });
    // The vector holds unique_ptrs, so the owner is searched by address; a pointer that is not
    // among them erases nothing.
    auto owned = std::find_if(mStoreys.begin(), mStoreys.end(),
                              [storey](const std::unique_ptr<Storey>& candidate) { return candidate.get() == storey; });
    if (owned != mStoreys.end())
        mStoreys.erase(owned);
}

void Architecture::clearCurrentStorey()
{
    if (Storey* storey = mCurrentStorey.value())
        storey->clear();
}

math::AABB3 Architecture::currentStoreyAABB() const
{
    Storey* storey = currentStorey();
    return storey ? storey->aabb() : math::AABB3();
}

Environment* Architecture::createDefaultEnvironment()
{
    // A previous environment holds id 1: it goes first, so that deleting it
    // cannot release the id of its successor.
    destroyEnvironment();
    reserveId(kEnvironmentId);
    mEnvironment = std::make_unique<Environment>(this, kEnvironmentId);
    // Registered before the notification, so that a listener can already find the environment by
    // its id.
    registerIdentifier(mEnvironment.get());
    Environment* environment = mEnvironment.get();
    mListeners.notify([environment](ArchitectureListener& listener) { listener.environmentChanged(environment); });
    return environment;
}

void Architecture::destroyEnvironment()
{
    if (!mEnvironment)
        return;
    // Must come before the reset: unregistering reads the id from the object, and the registry
    // would otherwise keep a dangling pointer.
    unregisterIdentifier(mEnvironment.get());
    mEnvironment.reset();
}

bool Architecture::pushCommand(utilities::UndoCommand* command)
{
    if (!command)
        return false;
    // Ownership passes to this method on failure as well: the command is deleted here after its
    // kind is logged, so the caller must not touch it again when the answer is false.
    if (!mCurrentCommandGroup)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "No command group is open: a change of kind %d is not applied", command->kind());
        delete command;
        return false;
    }
    mCurrentCommandGroup->push(command);
    return true;
}
} // namespace arch
