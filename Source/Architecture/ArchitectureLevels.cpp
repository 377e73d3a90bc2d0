// The levels of the building, derived from the current storey's node lists.
#include "Architecture/Architecture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace arch
{
namespace
{
const char* const GROUND_NAME = "STOREY_GROUND_FLOOR";
const char* const FLOOR_NAME = "STOREY_FLOOR";

// Two altitudes within a millimetre, bounds included, are one level.
bool sameLevel(float a, float b)
{
    return a <= b + 0.001f && a >= b - 0.001f;
}

// The first level of the list within a millimetre of the altitude, appended
// when there is none.
Architecture::StoreyDesc& levelAt(std::vector<std::unique_ptr<Architecture::StoreyDesc>>& levels, float altitude)
{
    for (auto& level : levels)
        if (sameLevel(level->mAltitude, altitude))
            return *level;
    levels.push_back(std::make_unique<Architecture::StoreyDesc>(altitude, std::string(), 0));
    return *levels.back();
}

void append(utilities::BasicVectorProperty<std::vector<NodeList*>, Architecture::StoreyDesc,
                                           &Architecture::StoreyDesc::emptySlot>& lists,
            NodeList* list)
{
    lists.modify([list](std::vector<NodeList*>& values) { values.push_back(list); });
}
} // namespace

std::vector<Architecture::StoreyDesc*> Architecture::storeyDescsBinding()
{
    std::vector<StoreyDesc*> previous;
    if (!mStoreyDescs.isNeverEvaluated())
        previous = mStoreyDescs.cachedValue();

    std::vector<std::unique_ptr<StoreyDesc>> levels;
    levels.push_back(std::make_unique<StoreyDesc>(0.0f, GROUND_NAME, 2));
    if (Storey* storey = mCurrentStorey.get())
        for (NodeList* list : storey->nodeLists())
        {
            const float altitude = list->altitude();
            StoreyDesc& at = levelAt(levels, altitude);
            append(at.mAllNodeLists, list);
            append(at.mNodeListsAt, list);
            const Room* room = list->room();
            if (room && room->isCeilingVisible())
            {
                const float top = (room->getHeight() + altitude) + room->topSlabThickness();
                StoreyDesc& below = levelAt(levels, top);
                append(below.mAllNodeLists, list);
                append(below.mNodeListsBelow, list);
            }
        }
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& a, const auto& b) { return a->mAltitude < b->mAltitude; });

    std::vector<StoreyDesc*> result;
    result.reserve(levels.size());
    for (const auto& level : levels)
    {
        auto kept = std::find_if(previous.begin(), previous.end(), [&level](const StoreyDesc* desc) {
            return sameLevel(desc->mAltitude, level->mAltitude);
        });
        if (kept == previous.end())
        {
            result.push_back(new StoreyDesc(*level));
            continue;
        }
        StoreyDesc* desc = *kept;
        previous.erase(kept);
        // Only a list that changed tells its readers.
        desc->mAllNodeLists.set(level->mAllNodeLists.value());
        desc->mNodeListsAt.set(level->mNodeListsAt.value());
        desc->mNodeListsBelow.set(level->mNodeListsBelow.value());
        result.push_back(desc);
    }
    for (StoreyDesc* gone : previous)
        delete gone;

    const bool metric = mInMeters.get();
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i]->mStatus == 1)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "%s %d", FLOOR_NAME, static_cast<int>(metric ? i : i + 1));
            result[i]->mName = name;
        }
    return result;
}

void Architecture::replaceStoreyDescs(const std::vector<StoreyDesc*>& descs)
{
    mStoreyDescs.assign(descs);
    mStoreyDescs.setDirty();
}

void Architecture::setStoreyDescStatus(int index, int status)
{
    const std::vector<StoreyDesc*> descs = storeyDescs();
    if (index < 0 || index >= static_cast<int>(descs.size()))
        return;
    descs[index]->mStatus = status;
    if (status == 0)
        descs[index]->mName.clear();
    replaceStoreyDescs(descs);
}

void Architecture::deleteStorey(int index)
{
    const std::vector<StoreyDesc*> descs = storeyDescs();
    if (index < 0 || index >= static_cast<int>(descs.size()))
        return;
    const float altitude = descs[index]->mAltitude;
    if (index != 0)
    {
        descs[index]->mStatus = 0;
        descs[index]->mName.clear();
        replaceStoreyDescs(descs);
    }
    Storey* storey = mCurrentStorey.value();
    if (!storey)
        return;
    // By id: destroying a list also destroys the lists it carries.
    std::vector<Id> doomed;
    for (NodeList* list : storey->nodeLists())
        if (sameLevel(list->altitude(), altitude))
            doomed.push_back(list->getId());
    // The level's objects go first, by command, while what holds them is
    // still there: left to the lists' destruction they would only be cut
    // off their walls and rooms, and stay in the project where nothing
    // holds them, a redo leaving them where the undo put them back.
    for (Id id : levelObjects(*storey, doomed, altitude))
        if (Object* object = storey->object(id))
            storey->destroyObject(object);
    for (Id id : doomed)
        if (NodeList* list = storey->nodeList(id))
            storey->destroyNodeList(list);
    // What only leant on the level (a record besides its first on one of
    // its walls) is hung again on what is left, as after any deletion.
    storey->reattachDetachedObjects();
}

std::vector<Id> Architecture::levelObjects(const Storey& storey, const std::vector<Id>& lists, float altitude) const
{
    // The elements that go with the level: the lists' nodes and rooms, then
    // the objects held by any of them, until none is added.
    std::set<const Element*> going;
    for (Id id : lists)
        if (const NodeList* list = storey.nodeList(id))
        {
            std::vector<Node*> nodes;
            list->nodes(nodes);
            going.insert(nodes.begin(), nodes.end());
            if (const Room* room = list->room())
                going.insert(room);
        }
    std::vector<Id> found;
    for (bool added = true; added;)
    {
        added = false;
        for (const Object* object : storey.objects())
        {
            if (going.count(object))
                continue;
            const ObjectConstraint2* primary = object->getPrimaryConstraint2();
            const Element* holder = primary ? primary->element : nullptr;
            // Held by nothing: the level it stands on, as the plan shows it.
            const float standing = std::max(object->computeWorldAABB().minimum.z, object->transform().position.z);
            const bool onTheLevel = holder ? going.count(holder) > 0
                                           : sameLevel(nearestStoreyAltitude(standing), altitude);
            if (!onTheLevel)
                continue;
            going.insert(object);
            found.push_back(object->getId());
            added = true;
        }
    }
    return found;
}

Architecture::StoreyDesc* Architecture::storeyDescAtAltitude(float altitude) const
{
    const std::vector<StoreyDesc*>& descs = storeyDescs();
    StoreyDesc* found = descs.front();
    for (size_t i = 1; i < descs.size(); ++i)
        if (descs[i]->mAltitude < altitude + 0.001f)
            found = descs[i];
    return found;
}

float Architecture::nearestStoreyAltitude(float altitude) const
{
    return storeyDescAtAltitude(altitude)->mAltitude;
}

Architecture::StoreyDesc* Architecture::storeyDescAbove(float altitude) const
{
    const std::vector<StoreyDesc*>& descs = storeyDescs();
    for (size_t i = 1; i < descs.size(); ++i)
        if (descs[i]->mAltitude > altitude)
            return descs[i];
    return descs.front();
}

float Architecture::storeyAltitudeAbove(float altitude) const
{
    return storeyDescAbove(altitude)->mAltitude;
}
} // namespace arch
