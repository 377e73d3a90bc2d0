// The room-set analysis of the print exporter: the room sets of the current
// storey, their bounds and their fit in the printer's volume.

#include "Core/Print/PrintableObjExporter.h"

#include "Architecture/EConstraintType.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"

#include <algorithm>
#include <cmath>

namespace engine3D
{
namespace
{
using V2 = math::Vector2<float>;

// The print scale's factor from world units to printed units.
float printFactor(int scale)
{
    // heightFits has the same two factors written out, so a change here must be made there too.
    return scale == 0 ? 10.0f : 20.0f;
}

// Grows the box in place. The corners must start on a point that belongs to the box; starting at
// the origin would stretch it to there.
void extend(V2& min, V2& max, const V2& point)
{
    min.x = std::min(min.x, point.x);
    min.y = std::min(min.y, point.y);
    max.x = std::max(max.x, point.x);
    max.y = std::max(max.y, point.y);
}

// Points at the scene node's own transform, so it is usable only as long as that node lives. Null
// without an entity or a node; computeRoomHeight skips objects that have none.
const math::Transform3* worldTransformOf(const core::Entity* entity)
{
    const SceneNode* node = entity ? entity->sceneNode.value() : nullptr;
    return node ? &node->worldTransform.get() : nullptr;
}

// Null as soon as the application, its site manager or the site is absent; computeRoomSets then
// ends with no sets.
core::ArchitectureSite* currentSite()
{
    const core::Application* application = core::Application::instance();
    core::IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    return sites ? sites->architectureSite() : nullptr;
}

// Accepts a null entity, so computeRoomSets can pass on elements that are not rooms.
arch::NodeList* contourOf(const core::RoomEntity* entity)
{
    const arch::Room* room = entity ? entity->room() : nullptr;
    return room ? room->contour() : nullptr;
}

// Objects of a seed room's walls: those hung on the wall, and the
// wall-attached ones clear of the floor.
bool passesSeedFilter(const PrintableObjExporter::PrintObject& object)
{
    if (!object.mEntity)
        return false;
    const arch::EConstraintType type = object.mObject->constraintType();
    const float bottom = object.mBottom + object.mObjectTransform->position.z;
    // The floor limit applies to wall-attached objects only: one at 0.03 is left out and one at
    // 0.05 is taken, while an object hung on the wall passes at either height.
    return (bottom > 0.04f && type == arch::ConstraintTypeWallAttached) || type == arch::ConstraintTypeWall;
}

// Objects of the walls of a room reached through a wall: wall-collision
// objects clear of the floor too.
bool passesWiderFilter(const PrintableObjExporter::PrintObject& object)
{
    // An object without an entity is left out; the claims are kept by entity.
    if (!object.mEntity)
        return false;
    const arch::EConstraintType type = object.mObject->constraintType();
    const float bottom = object.mBottom + object.mObjectTransform->position.z;
    return (bottom > 0.04f && (type == arch::ConstraintTypeWallCollision || type == arch::ConstraintTypeWallAttached)) ||
           type == arch::ConstraintTypeWall;
}

// The analysis of one storey: the candidates, and the claims of the set
// being grown.
class RoomSetBuilder
{
public:
    using PrintObject = PrintableObjExporter::PrintObject;
    using PrintRoom = PrintableObjExporter::PrintRoom;
    using PrintWall = PrintableObjExporter::PrintWall;
    using RoomSet = PrintableObjExporter::RoomSet;

    // Keeps a reference, so the site must outlive the builder.
    explicit RoomSetBuilder(core::ArchitectureSite& site) : mSite(site) {}

    // Filled by computeRoomSets before the first buildSet. A room leaves the list when it joins a
    // set, which keeps it out of later sets; buildSet also reorders the list.
    std::vector<core::RoomEntity*> candidates;

    // Starts from the model, so mEntity may be null when the site knows no entity for it; callers
    // test that before using the entry.
    PrintObject makeObject(arch::Object* object) const
    {
        PrintObject print;
        print.mObject = object;
        print.mEntity = mSite.getObjectEntity(object);
        print.mObjectTransform = &object->transform();
        print.mTransform = worldTransformOf(print.mEntity);
        print.mBottom = object->getWorldBottom();
        return print;
    }
    // Starts from the entity, so here it is the model that may be absent, and the fields read from
    // it then stay null or zero.
    static PrintObject makeObject(core::ObjectEntity* entity)
    {
        PrintObject print;
        print.mEntity = entity;
        print.mObject = entity->getObject();
        print.mObjectTransform = print.mObject ? &print.mObject->transform() : nullptr;
        print.mTransform = worldTransformOf(entity);
        print.mBottom = print.mObject ? print.mObject->getWorldBottom() : 0.0f;
        return print;
    }
    // mEntity is null for a wall the site has no entity for; walk skips such walls.
    PrintWall makeWall(arch::Wall* wall) const
    {
        PrintWall print;
        print.mWall = wall;
        print.mEntity = mSite.getWallEntity(wall);
        print.mTransform = worldTransformOf(print.mEntity);
        return print;
    }
    static PrintWall makeWall(core::WallEntity* entity)
    {
        PrintWall print;
        print.mEntity = entity;
        print.mWall = entity->wall();
        print.mTransform = worldTransformOf(entity);
        return print;
    }

    // A room with its name, transform, contour walls and constrained
    // objects; objects without a model are left out.
    static PrintRoom makeRoom(core::RoomEntity* entity)
    {
        // Nothing is checked against the set's claims here. The lists hold whatever the entity
        // reports, and walk and claim later divide them into owned and shared.
        PrintRoom room(entity);
        room.mName = entity->roomName();
        room.mTransform = worldTransformOf(entity);
        std::vector<core::WallEntity*> walls;
        entity->wallEntities(walls);
        for (core::WallEntity* wall : walls)
            if (wall && wall->wall())
                room.mWalls.push_back(makeWall(wall));
        std::vector<core::ObjectEntity*> objects;
        entity->objectEntities(objects);
        for (core::ObjectEntity* object : objects)
            if (object && object->getObject())
                room.mObjects.push_back(makeObject(object));
        return room;
    }

    // Sum of the contour walls that have this room on one side and none on
    // the other.
    static float exteriorWallLength(const core::RoomEntity* entity)
    {
        // Needs an entity with a model; the candidates have one, since their contour was found
        // through it.
        const arch::Room* room = entity->room();
        std::vector<arch::Wall*> walls;
        room->getWalls(walls, false);
        float length = 0.0f;
        for (const arch::Wall* wall : walls)
        {
            const arch::Room* left = wall->getRoomByWallSideWithoutContaining(arch::eWallSideLeft);
            const arch::Room* right = wall->getRoomByWallSideWithoutContaining(arch::eWallSideRight);
            // A wall of length 4 with this room on one side and nothing on the other adds 4; one
            // with a second room behind it adds nothing.
            if ((left == room && !right) || (right == room && !left))
            {
                const math::Segment2<float> segment = wall->getSegment();
                length += segment.start.distance(segment.end);
            }
        }
        return length;
    }

    bool isCandidate(const core::RoomEntity* entity) const
    {
        return std::find(candidates.begin(), candidates.end(), entity) != candidates.end();
    }
    // The entity must be in the list, as erasing at end() is undefined. walk asks isCandidate
    // before it gets here.
    void removeCandidate(const core::RoomEntity* entity)
    {
        candidates.erase(std::find(candidates.begin(), candidates.end(), entity));
    }

    // Grows one set from the candidate with the longest exterior walls.
    RoomSet buildSet(float& progress, float step, PrintableObjExporter& exporter)
    {
        // Claims count within one set, so they are emptied before the next one grows. `candidates`
        // must not be empty when this is called.
        mVisited.clear();
        mWalls.clear();
        mObjects.clear();
        RoomSet set;
        std::vector<std::pair<float, core::RoomEntity*>> sorted;
        for (core::RoomEntity* candidate : candidates)
            sorted.emplace_back(exteriorWallLength(candidate), candidate);
        // Ascending, so the longest lands at the back, where it is cheap to remove: lengths 12, 3
        // and 8 become 3, 8, 12 and the room with 12 is the seed. The stable sort keeps equal
        // rooms in their order, so the last of them wins.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t index = 0; index < sorted.size(); ++index)
            candidates[index] = sorted[index].second;

        core::RoomEntity* seed = candidates.back();
        candidates.pop_back();
        mVisited.insert(seed);
        progress += step;
        emit exporter.onProgress(progress);

        // The seed prints its contour walls and, before its own objects,
        // the objects hung on them.
        PrintRoom seedRoom = makeRoom(seed);
        std::vector<PrintObject> hung;
        for (const PrintWall& wall : seedRoom.mWalls)
        {
            mWalls.insert(wall.mEntity);
            for (arch::Object* object : wall.mWall->getPrimaryConstrainedObjects())
            {
                const PrintObject print = makeObject(object);
                if (passesSeedFilter(print))
                    hung.push_back(print);
            }
        }
        // In front, so that claim meets them first. If the room's own list names the same object
        // again, the first entry stays owned and the second goes to mSharedObjects.
        seedRoom.mObjects.insert(seedRoom.mObjects.begin(), hung.begin(), hung.end());
        set.mRooms.push_back(std::move(seedRoom));

        // walk appends the rooms it reaches, so the size is read again on each turn and the set
        // grows until no room reaches a new one. Indices are used because a growing vector moves
        // its rooms.
        for (size_t k = 0; k < set.mRooms.size(); ++k)
        {
            walk(set, k, progress, step);
            emit exporter.onProgress(progress);
            // Taken only after walk, which may have moved the rooms. The claim also has to wait
            // for it, since walk still adds wall objects to this room; earlier rooms thereby get
            // shared objects first.
            PrintRoom& room = set.mRooms[k];
            claim(room.mObjects, room.mSharedObjects, mObjects);
        }
        // Keeps mChanges from being empty until a price for the set arrives and onPriceRetrieved
        // clears it.
        set.mChanges.insert(PrintableObjExporter::kNeverPriced);
        return set;
    }

private:
    // Keeps in `owned` the entries whose entity is new to `claimed`; the
    // others move to `shared`.
    template <typename Print, typename Entity>
    static void claim(std::vector<Print>& owned, std::vector<Print>& shared, std::set<Entity*>& claimed)
    {
        // With b already claimed, owned entries a, b, a leave a in `owned` and send b and the
        // second a to `shared`, in that order.
        std::vector<Print> kept;
        for (Print& print : owned)
        {
            if (claimed.insert(print.mEntity).second)
                kept.push_back(print);
            else
                shared.push_back(print);
        }
        owned = std::move(kept);
    }

    // Appends the room reached from room k; its walls already claimed
    // become shared.
    PrintRoom& addRoom(RoomSet& set, core::RoomEntity* entity, float& progress, float step)
    {
        // The room is returned with its walls still unsorted; both callers in walk divide them
        // right after. The reference, like any other into set.mRooms, is good only until the next
        // addRoom.
        mVisited.insert(entity);
        set.mRooms.push_back(makeRoom(entity));
        removeCandidate(entity);
        progress += step;
        return set.mRooms.back();
    }

    // Works in two passes: first the rooms and loose walls tied to this room's contour, then the
    // rooms on the other side of its walls. Each room reached is appended to the set and gets its
    // own walk later.
    void walk(RoomSet& set, size_t k, float& progress, float step)
    {
        std::vector<arch::Room*> neighbours;
        // Positions in `neighbours`, not in set.mRooms.
        std::set<size_t> children;
        arch::NodeList* contour = contourOf(set.mRooms[k].mEntity);
        // A room whose contour went away is printed as it is, reaching no
        // neighbour.
        if (!contour)
            return;
        // The contour may itself be constrained on another room's node list; that room is then a
        // neighbour, but is not entered as a child.
        const arch::NodeList* carrier = contour->constraint().nodeList;
        if (carrier && carrier->room())
            neighbours.push_back(carrier->room());
        for (arch::NodeList* list : contour->constrainedNodeLists())
        {
            // A constrained list with a room of its own is a room inside this one. A list without
            // a room holds loose walls, which are printed with this room.
            if (list->room())
            {
                children.insert(neighbours.size());
                neighbours.push_back(list->room());
                set.mRooms[k].mHasChildRoom = true;
                continue;
            }
            std::vector<arch::Wall*> walls;
            list->collectWalls(walls, false);
            for (arch::Wall* wall : walls)
            {
                const PrintWall print = makeWall(wall);
                // Without an entity the wall could not be claimed; a null would be claimed once
                // and stand for every such wall.
                if (!print.mEntity)
                    continue;
                std::vector<PrintObject> objects;
                for (arch::Object* object : wall->getPrimaryConstrainedObjects())
                    if (mSite.getObjectEntity(object))
                        objects.push_back(makeObject(object));
                PrintRoom& room = set.mRooms[k];
                // The first room to claim a wall owns it; a later one lists it as shared.
                const bool isNew = mWalls.insert(print.mEntity).second;
                (isNew ? room.mWalls : room.mSharedWalls).push_back(print);
                // The objects go the way of their wall, so they are not printed by a room that
                // merely shares it.
                std::vector<PrintObject>& target = isNew ? room.mObjects : room.mSharedObjects;
                target.insert(target.end(), objects.begin(), objects.end());
            }
        }

        // The entity pointer is kept rather than a reference to the room, which addRoom below may
        // move.
        core::RoomEntity* parent = set.mRooms[k].mEntity;
        for (size_t index = 0; index < neighbours.size(); ++index)
        {
            core::RoomEntity* entity = mSite.getRoomEntity(neighbours[index]);
            // Passes over rooms already in this set, rooms taken by an earlier set, and those that
            // were no candidates because they are raised or lack a contour.
            if (!entity || mVisited.count(entity) || !isCandidate(entity))
                continue;
            PrintRoom& room = addRoom(set, entity, progress, step);
            if (children.count(index))
            {
                // A room inside another one is printed with it: it may be
                // left out only once its parent is.
                room.mParentRoom = parent;
                // Turns true when the parent is excluded, see toggleRoomInSet.
                room.mTogglable = false;
            }
            // Only the walls are divided here; the room's objects wait for claim, when its own
            // turn comes in buildSet.
            std::vector<PrintWall> kept;
            for (const PrintWall& wall : room.mWalls)
                (mWalls.insert(wall.mEntity).second ? kept : room.mSharedWalls).push_back(wall);
            room.mWalls = std::move(kept);
        }

        // Indexed afresh on each turn, because addRoom may have moved room k along with its wall
        // list.
        for (size_t w = 0; w < set.mRooms[k].mWalls.size(); ++w)
        {
            const arch::Wall* wall = set.mRooms[k].mWalls[w].mWall;
            // Copied: adding rooms below moves the set's rooms.
            const std::vector<arch::Room*> rooms = wall->getRooms();
            for (const arch::Room* adjacent : rooms)
            {
                core::RoomEntity* entity = mSite.getRoomEntity(adjacent);
                if (!entity || mVisited.count(entity) || !isCandidate(entity))
                    continue;
                PrintRoom& room = addRoom(set, entity, progress, step);
                std::vector<PrintWall> kept;
                for (const PrintWall& print : room.mWalls)
                {
                    const std::vector<arch::Object*>& objects = print.mWall->getPrimaryConstrainedObjects();
                    // A wall new to the set belongs to the new room and brings the objects on it
                    // that pass the wider filter.
                    if (mWalls.insert(print.mEntity).second)
                    {
                        kept.push_back(print);
                        for (arch::Object* object : objects)
                        {
                            const PrintObject candidate = makeObject(object);
                            if (passesWiderFilter(candidate))
                                room.mObjects.push_back(candidate);
                        }
                        continue;
                    }
                    // The wall has an owner already, so it is shared, and so are its objects. If
                    // room A reaches B through a wall with a picture on it, B lists wall and
                    // picture as shared, while a table on B's floor stays in mObjects.
                    room.mSharedWalls.push_back(print);
                    std::vector<PrintObject> stay;
                    for (const PrintObject& object : room.mObjects)
                    {
                        // Both must hold: the object is on this very wall and passes the wider
                        // filter. Anything else stays with the room until claim.
                        const bool onWall = std::find(objects.begin(), objects.end(), object.mObject) != objects.end();
                        (onWall && passesWiderFilter(object) ? room.mSharedObjects : stay).push_back(object);
                    }
                    room.mObjects = std::move(stay);
                }
                room.mWalls = std::move(kept);
            }
        }
    }

    core::ArchitectureSite& mSite;
    // The rooms of the set being grown; like the two claims below it is emptied by buildSet.
    std::set<const core::RoomEntity*> mVisited;
    // Walls owned by a room of the set. An insert that finds the wall here means it is to be
    // shared.
    std::set<core::WallEntity*> mWalls;
    // Objects owned by a room of the set. Filled by claim alone, one room at a time in the order
    // of mRooms.
    std::set<core::ObjectEntity*> mObjects;
};
} // namespace

bool PrintableObjExporter::footprintFits(float x, float y, int scale)
{
    // Tried in both orientations, so a footprint may lie turned by a quarter. 3 by 5 at the large
    // scale becomes 60 by 100 and fits if either side goes along the printer's length. Equal to
    // the limit is already too large.
    const float k = printFactor(scale);
    x *= k;
    y *= k;
    return (x < kPrinterLength && y < kPrinterWidth) || (x < kPrinterWidth && y < kPrinterLength);
}

bool PrintableObjExporter::heightFits(float height, int scale)
{
    // At the large scale the margin under the room is printed at the small
    // scale's thickness.
    return scale == 0 ? height * 10.0f < kPrinterHeight : (height - 0.1f) * 20.0f < kPrinterHeight;
}

void PrintableObjExporter::computeRoomSets(float progressFrom, float progressTo)
{
    // Emptied before anything can fail, so a missing site, storey or candidate leaves no sets of
    // an earlier analysis.
    mRoomSets.clear();
    mRoomCount = 0;
    core::ArchitectureSite* site = currentSite();
    core::StoreyNode* storey = site ? site->currentStoreyNode() : nullptr;
    if (!storey)
        return;
    // Walls are regenerated and their entities made lazily, at the next
    // frame: a wall drawn since the last one would otherwise have no entity
    // to claim.
    if (arch::Storey* model = storey->storey())
        model->walls();
    // Has to come before the sets are built: makeWall looks the entities up, and walls without one
    // are left out.
    storey->updateWallEntities();
    RoomSetBuilder builder(*site);
    for (core::ElementEntity* element : storey->entities())
    {
        core::RoomEntity* entity = element ? element->asRoomEntity() : nullptr;
        const arch::NodeList* contour = contourOf(entity);
        // A room without contour has nothing to print; a raised one is not
        // on this storey's floor.
        if (contour && contour->altitude() <= 0.0f)
            builder.candidates.push_back(entity);
    }
    if (builder.candidates.empty())
        return;
    // One step per room, since a room joins exactly one set: from 0.2 to 0.6 with 4 candidates a
    // step is 0.1 and the last room ends at 0.6. The check above keeps the divisor from being
    // zero.
    const float step = (progressTo - progressFrom) / static_cast<float>(builder.candidates.size());
    float progress = progressFrom;
    // Ends because each buildSet takes at least its seed off the list. The sets have no bounds or
    // fit yet; updateRoomSetFit computes those.
    while (!builder.candidates.empty())
    {
        mRoomSets.push_back(builder.buildSet(progress, step, *this));
        mRoomCount += static_cast<int>(mRoomSets.back().mRooms.size());
    }
}

// Widens min and max by the room, so the caller must have set them to a point of the set. With
// updateFit the room's own fit flags are renewed as well; without it they are left alone.
void PrintableObjExporter::computeRoomBounds(PrintRoom& room, math::Vector2<float>& min, math::Vector2<float>& max,
                                             bool updateFit)
{
    const arch::Room* model = room.mEntity ? room.mEntity->room() : nullptr;
    const arch::NodeList* contour = model ? model->contour() : nullptr;
    // Starts on the room itself rather than the origin; without a contour or objects the room
    // counts as this one point.
    V2 rmin = model ? model->getContourCentroid() : V2(0.0f, 0.0f);
    V2 rmax = rmin;
    if (contour)
        for (const V2& point : contour->unorderedPolygon())
            extend(rmin, rmax, point);
    // Owned objects only, so the bounds shift when toggling hands an object to another room.
    for (const PrintObject& object : room.mObjects)
    {
        if (!object.mObject)
            continue;
        math::AABB3 box = object.mObject->localBox();
        if (box.isEmpty())
            continue;
        // Works on a local copy, which is brought from the object's space into the storey's before
        // its corners are used.
        box.transform(object.mObject->transform());
        extend(rmin, rmax, V2(box.minimum.x, box.minimum.y));
        extend(rmin, rmax, V2(box.maximum.x, box.maximum.y));
    }
    if (updateFit)
    {
        const float dx = std::fabs(rmax.x - rmin.x);
        const float dy = std::fabs(rmax.y - rmin.y);
        // The large scale is considered only if the small one fits, and the height is computed
        // only once the footprint has passed.
        if (footprintFits(dx, dy, 0))
        {
            const float height = computeRoomHeight(room);
            room.mFitsSmall = heightFits(height, 0);
            room.mFitsLarge = room.mFitsSmall && footprintFits(dx, dy, 1) && heightFits(height, 1);
        }
        else
        {
            room.mFitsSmall = false;
            room.mFitsLarge = false;
        }
    }
    extend(min, max, rmin);
    extend(min, max, rmax);
}

// The highest owned wall or object top plus one margin; a room with neither still gets the margin.
// Callers scale the result, so it is in world units.
float PrintableObjExporter::computeRoomHeight(const PrintRoom& room) const
{
    float height = 0.0f;
    for (const PrintWall& wall : room.mWalls)
        if (wall.mWall)
            height = std::max(height, wall.mWall->getHeight());
    for (const PrintObject& object : room.mObjects)
    {
        if (!object.mObject || !object.mObjectTransform || !object.mTransform)
            continue;
        // A local top of 0.8 scaled by 1.5 and placed at 1.0 reaches 1.2 + 1.0 = 2.2. The scale
        // comes from the model's transform, the position from the scene node's.
        const float top = object.mObject->localBox().maximum.z * object.mObjectTransform->scale.z;
        height = std::max(height, top + object.mTransform->position.z);
    }
    return height + kHeightMargin;
}

void PrintableObjExporter::computeRoomSetBounds(RoomSet& set, math::Vector2<float>& min, math::Vector2<float>& max)
{
    // min and max keep whatever the caller put in them.
    if (set.mRooms.empty())
        return;
    const arch::Room* first = set.mRooms.front().mEntity->room();
    min = max = first ? first->getContourCentroid() : V2(0.0f, 0.0f);
    // Covers excluded rooms too and renews the fit of each room; updateIncludedBounds is the
    // variant that leaves them out.
    for (PrintRoom& room : set.mRooms)
        computeRoomBounds(room, min, max, true);
}

void PrintableObjExporter::updateRoomSetFit(RoomSet& set)
{
    V2 min(0.0f, 0.0f);
    V2 max(0.0f, 0.0f);
    computeRoomSetBounds(set, min, max);
    set.mSize = max - min;
    // Half the size back from max: from 2 to 8 the size is 6 and the centre 5.
    set.mCenter = max - set.mSize * 0.5f;
    const float dx = std::fabs(max.x - min.x);
    const float dy = std::fabs(max.y - min.y);
    // Cleared first, so that either early return below leaves the set unprintable at both scales.
    set.mFitsSmall = set.mFitsLarge = set.mPrintableSmall = set.mPrintableLarge = false;
    if (!footprintFits(dx, dy, 0))
        return;
    // Excluded rooms do not add to the height, though the footprint above includes them.
    float height = 0.0f;
    for (const PrintRoom& room : set.mRooms)
        if (!room.mExcluded)
            height = std::max(height, computeRoomHeight(room));
    if (!heightFits(height, 0))
        return;
    set.mFitsSmall = set.mPrintableSmall = true;
    // Reached only when the small scale fits, so a set printable large is printable small too.
    set.mFitsLarge = set.mPrintableLarge = footprintFits(dx, dy, 1) && heightFits(height, 1);
}

void PrintableObjExporter::updateIncludedBounds(RoomSet& set)
{
    const auto first =
        std::find_if(set.mRooms.begin(), set.mRooms.end(), [](const PrintRoom& room) { return !room.mExcluded; });
    if (first == set.mRooms.end())
    {
        // With every room out there is nothing to measure, and zeros replace the bounds of the
        // last included room.
        set.mSize = set.mCenter = V2(0.0f, 0.0f);
        return;
    }
    // Seeded from the first included room, so that an excluded one at the front cannot stretch the
    // box.
    const arch::Room* model = first->mEntity->room();
    V2 min = model ? model->getContourCentroid() : V2(0.0f, 0.0f);
    V2 max = min;
    for (PrintRoom& room : set.mRooms)
        if (!room.mExcluded)
            computeRoomBounds(room, min, max, false);
    set.mSize = max - min;
    set.mCenter = max - set.mSize * 0.5f;
}

float PrintableObjExporter::computeRoomSetHeight(const RoomSet& set) const
{
    // Zero drops the set out of the maximum in getMaxRoomSetSize.
    if (!isPrintableAtScale(set) || !(mPrintScale == 0 ? set.mFitsSmall : set.mFitsLarge))
        return 0.0f;
    float height = 0.0f;
    for (const PrintRoom& room : set.mRooms)
        if (!room.mExcluded)
            height = std::max(height, computeRoomHeight(room));
    return height;
}

void PrintableObjExporter::updateAllRoomSetsBounds()
{
    bool started = false;
    V2 min(0.0f, 0.0f);
    V2 max(0.0f, 0.0f);
    for (RoomSet& set : mRoomSets)
    {
        // Empty sets must be skipped because computeRoomSetBounds would leave setMin and setMax
        // unset.
        if (!isPrintableAtScale(set) || set.mRooms.empty())
            continue;
        V2 setMin;
        V2 setMax;
        computeRoomSetBounds(set, setMin, setMax);
        // The first set replaces the zeros instead of extending them. Sets from 5 to 9 and 12 to
        // 15 then span 5 to 15, with size 10 and centre 10; begun at zero the span would be 0 to
        // 15.
        if (!started)
        {
            min = setMin;
            max = setMax;
            started = true;
        }
        extend(min, max, setMin);
        extend(min, max, setMax);
    }
    // Without a printable set both corners are still zero, and so are size and centre.
    mAllRoomSetsSize = max - min;
    mAllRoomSetsCenter = max - mAllRoomSetsSize * 0.5f;
}
} // namespace engine3D
