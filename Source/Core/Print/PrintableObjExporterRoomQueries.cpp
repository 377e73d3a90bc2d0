// The print exporter's room sets as the dialog and the scene read them: the
// printed entities, the room list's rows, exclusion and inclusion, and the
// choice of set and scale.

#include "Core/Print/PrintableObjExporter.h"

#include "Architecture/EConstraintType.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Print/FabZatWrapper.h"

#include <algorithm>

namespace engine3D
{
namespace
{
using PrintObject = PrintableObjExporter::PrintObject;
using PrintRoom = PrintableObjExporter::PrintRoom;
using PrintWall = PrintableObjExporter::PrintWall;
using RoomSet = PrintableObjExporter::RoomSet;

// Compares entity pointers, so a null entity would match an entry that has none; isPrintedIn turns
// null away before it calls this.
template <typename Print, typename Entity>
bool lists(const std::vector<Print>& prints, const Entity* entity)
{
    return std::any_of(prints.begin(), prints.end(), [entity](const Print& print) { return print.mEntity == entity; });
}

// Moves the entry of the entity from one list to another of the same room or
// of another one; false when the first list has none.
template <typename Print, typename Entity>
bool moveEntry(std::vector<Print>& from, std::vector<Print>& to, const Entity* entity)
{
    const auto found =
        std::find_if(from.begin(), from.end(), [entity](const Print& print) { return print.mEntity == entity; });
    if (found == from.end())
        return false;
    // Copied before the erase, while `found` still points at the entry. The two lists must be
    // different vectors: a push_back into the searched one could move its storage and leave
    // `found` dangling.
    to.push_back(*found);
    from.erase(found);
    return true;
}

// The room of the node list the object is constrained on, or null.
const arch::Room* constraintRoom(const PrintObject& object)
{
    // Null comes back for an object without a model, for one constrained on no node list, and for
    // one whose list belongs to no room.
    const arch::NodeList* list = object.mObject ? object.mObject->constraint().nodeList : nullptr;
    return list ? list->room() : nullptr;
}

// Wall-attached and wall-collision objects do not count as hung; toggleRoomInSet sorts those by
// the room they are constrained on.
bool isHungOnWall(const PrintObject& object)
{
    return object.mObject && object.mObject->constraintType() == arch::ConstraintTypeWall;
}

// The pointer leads into mRooms and holds until a room is added or removed. toggleRoomInSet passes
// mParentRoom straight in and takes a null result to mean there is no parent to update.
PrintRoom* findRoom(RoomSet& set, const core::RoomEntity* entity)
{
    for (PrintRoom& room : set.mRooms)
        if (room.mEntity == entity)
            return &room;
    return nullptr;
}

// mChanges holds the rooms toggled an odd number of times since an arriving price last cleared it:
// excluding room 2 inserts 2, including it again erases 2. The index comes from the room's
// address, so `room` must be an element of set.mRooms and not a copy.
void toggleChange(RoomSet& set, const PrintRoom& room)
{
    const int index = static_cast<int>(&room - set.mRooms.data());
    if (!set.mChanges.erase(index))
        set.mChanges.insert(index);
}

const arch::Room* modelOf(const PrintRoom& room)
{
    return room.mEntity ? room.mEntity->room() : nullptr;
}
} // namespace

// Scale 0 is the small one and any other value counts as the large one. The flags come from
// updateRoomSetFit and excluding a room leaves them alone, so the list's rows stay put while rooms
// are toggled.
bool PrintableObjExporter::isPrintableAtScale(const RoomSet& set) const
{
    return mPrintScale == 0 ? set.mPrintableSmall : set.mPrintableLarge;
}

// With all sets chosen, the sets printable at the scale are in; otherwise the current set alone
// is, without a look at whether it is printable. setIndex must be valid for mRoomSets, as it is in
// the loops that call this.
bool PrintableObjExporter::isInSelection(int setIndex) const
{
    if (mAllRoomSets)
        return isPrintableAtScale(mRoomSets[size_t(setIndex)]);
    return setIndex == mCurrentRoomSet;
}

// `list` points to the member to search, mObjects or mWalls. Those hold what a room prints itself,
// so an entity in a shared list counts through the room that owns it. The lists of an excluded
// room are passed over.
template <typename Entity, typename Member>
bool PrintableObjExporter::isPrintedIn(const Entity* entity, Member list, bool selectionOnly) const
{
    // The value is dropped: this is the change counter that printedSetsChanged raises, and the
    // answer itself comes from mRoomSets.
    mIncludedRoomCount.get();
    if (!entity)
        return false;
    for (size_t index = 0; index < mRoomSets.size(); ++index)
    {
        const RoomSet& set = mRoomSets[index];
        if (selectionOnly ? !isInSelection(int(index)) : !isPrintableAtScale(set))
            continue;
        for (const PrintRoom& room : set.mRooms)
            if (!room.mExcluded && lists(room.*list, entity))
                return true;
    }
    return false;
}

// The first entry with this entity decides, which is enough because computeRoomSets puts a room in
// one set only. A null room gives false.
bool PrintableObjExporter::isRoomInPrintSelection(const core::RoomEntity* room) const
{
    mIncludedRoomCount.get();
    for (size_t index = 0; index < mRoomSets.size(); ++index)
        if (isInSelection(int(index)))
            for (const PrintRoom& print : mRoomSets[index].mRooms)
                if (print.mEntity == room && room)
                    return !print.mExcluded;
    return false;
}

// Walks the sets like isRoomInPrintSelection, but takes in every set printable at the scale, so
// the answer does not depend on which set is chosen.
bool PrintableObjExporter::isRoomPrinted(const core::RoomEntity* room) const
{
    mIncludedRoomCount.get();
    for (const RoomSet& set : mRoomSets)
        if (isPrintableAtScale(set))
            for (const PrintRoom& print : set.mRooms)
                if (print.mEntity == room && room)
                    return !print.mExcluded;
    return false;
}

bool PrintableObjExporter::isObjectPrinted(const core::ObjectEntity* object) const
{
    return isPrintedIn(object, &PrintRoom::mObjects, true);
}

bool PrintableObjExporter::isWallPrinted(const core::WallEntity* wall) const
{
    return isPrintedIn(wall, &PrintRoom::mWalls, true);
}

// Switching to another set does not change this answer; excluding the room that owns the wall can.
bool PrintableObjExporter::isWallInRoomSets(const core::WallEntity* wall) const
{
    return isPrintedIn(wall, &PrintRoom::mWalls, false);
}

math::Vector2<float> PrintableObjExporter::getCurrentRoomSetCenter() const
{
    mIncludedRoomCount.get();
    if (mAllRoomSets)
        return mAllRoomSetsCenter;
    // A negative index turns into a huge size_t, so this one comparison rejects it along with an
    // index past the end.
    return size_t(mCurrentRoomSet) < mRoomSets.size() ? mRoomSets[size_t(mCurrentRoomSet)].mCenter
                                                      : math::Vector2<float>(0.0f, 0.0f);
}

// A single set's size follows exclusions through updateIncludedBounds. The size of all sets still
// covers excluded rooms, because updateAllRoomSetsBounds measures with computeRoomSetBounds.
math::Vector2<float> PrintableObjExporter::getCurrentRoomSetSize() const
{
    mIncludedRoomCount.get();
    if (mAllRoomSets)
        return mAllRoomSetsSize;
    return size_t(mCurrentRoomSet) < mRoomSets.size() ? mRoomSets[size_t(mCurrentRoomSet)].mSize
                                                      : math::Vector2<float>(0.0f, 0.0f);
}

// Counts in mCurrentRoomSet alone, also while all sets are chosen; countIncludedAtScale is the
// count across sets.
int PrintableObjExporter::countIncludedRooms() const
{
    mIncludedRoomCount.get();
    if (size_t(mCurrentRoomSet) >= mRoomSets.size())
        return 0;
    const std::vector<PrintRoom>& rooms = mRoomSets[size_t(mCurrentRoomSet)].mRooms;
    return int(std::count_if(rooms.begin(), rooms.end(), [](const PrintRoom& room) { return !room.mExcluded; }));
}

float PrintableObjExporter::getMaxRoomSetSize() const
{
    float height = 0.0f;
    for (const RoomSet& set : mRoomSets)
        height = std::max(height, computeRoomSetHeight(set));
    // computeRoomHeight has already added kHeightMargin once, so doubling would double the margin
    // too. Taking one off leaves it single: walls of 2.5 give 2 * (2.5 + margin) - margin, which
    // is 5.0 plus one margin.
    return mPrintScale == 0 ? height : 2.0f * height - kHeightMargin;
}

// Excluded rooms keep their rows in the list and are counted here.
int PrintableObjExporter::countRoomsAtScale() const
{
    int rows = 0;
    for (const RoomSet& set : mRoomSets)
        if (isPrintableAtScale(set))
            rows += int(set.mRooms.size());
    return rows;
}

int PrintableObjExporter::countRoomSetsAtScale() const
{
    return int(getRoomSetIndicesAtScale().size());
}

// Ascending indices into mRoomSets. Rows are numbered through the sets in this order, so rowToRoom
// and getRoomSetNumber must walk this same list to agree.
std::vector<int> PrintableObjExporter::getRoomSetIndicesAtScale() const
{
    std::vector<int> indices;
    for (size_t index = 0; index < mRoomSets.size(); ++index)
        if (isPrintableAtScale(mRoomSets[index]))
            indices.push_back(int(index));
    return indices;
}

// Turns a list row into a set index and, through the same `row`, a room index inside that set.
// With printable sets of 3 and 2 rooms, row 4 becomes 4 - 3 = 1, the second room of the second
// set. `set` stays -1 when nothing is printable. Expects a row below countRoomsAtScale().
void PrintableObjExporter::rowToRoom(int& row, int& set) const
{
    set = -1;
    for (int index : getRoomSetIndicesAtScale())
    {
        set = index;
        const int rooms = int(mRoomSets[size_t(index)].mRooms.size());
        if (row < rooms)
            return;
        row -= rooms;
    }
}

// The two index pointers are optional and are left untouched when null is returned. The room
// pointer leads into mRoomSets, so computeRoomSets invalidates it.
const PrintRoom* PrintableObjExporter::roomAtRow(int row, int* setIndex, int* roomIndex) const
{
    int set = -1;
    rowToRoom(row, set);
    if (set < 0 || row < 0 || size_t(row) >= mRoomSets[size_t(set)].mRooms.size())
        return nullptr;
    if (setIndex)
        *setIndex = set;
    if (roomIndex)
        *roomIndex = row;
    return &mRoomSets[size_t(set)].mRooms[size_t(row)];
}

core::RoomEntity* PrintableObjExporter::getRoom(int row) const
{
    const PrintRoom* room = roomAtRow(row);
    return room ? room->mEntity : nullptr;
}

std::string PrintableObjExporter::getRoomName(int row) const
{
    const PrintRoom* room = roomAtRow(row);
    return room ? room->mName : std::string();
}

bool PrintableObjExporter::isRoomExcluded(int row) const
{
    const PrintRoom* room = roomAtRow(row);
    return room && room->mExcluded;
}

bool PrintableObjExporter::isFirstInSet(int row) const
{
    int index = -1;
    // roomAtRow has to stand left of the && because it fills `index` for the comparison.
    return roomAtRow(row, nullptr, &index) && index == 0;
}

bool PrintableObjExporter::isLastRoomOfSet(int row) const
{
    int set = -1;
    int index = -1;
    return roomAtRow(row, &set, &index) && size_t(index) + 1 == mRoomSets[size_t(set)].mRooms.size();
}

// Any row of the set will do; the answer covers all its rooms.
bool PrintableObjExporter::isRoomSetExcluded(int row) const
{
    int set = -1;
    if (!roomAtRow(row, &set))
        return false;
    const std::vector<PrintRoom>& rooms = mRoomSets[size_t(set)].mRooms;
    return std::all_of(rooms.begin(), rooms.end(), [](const PrintRoom& room) { return room.mExcluded; });
}

bool PrintableObjExporter::isRoomTogglable(int row) const
{
    const PrintRoom* room = roomAtRow(row);
    return room && room->mTogglable;
}

// Counts from 1 over the printable sets, so it is not an index into mRoomSets: if sets 0 and 3 are
// printable with 3 and 2 rooms, row 4 gives 2. Without printable sets it is 0.
int PrintableObjExporter::getRoomSetNumber(int row) const
{
    int number = 0;
    for (int index : getRoomSetIndicesAtScale())
    {
        ++number;
        const int rooms = int(mRoomSets[size_t(index)].mRooms.size());
        if (row < rooms)
            return number;
        row -= rooms;
    }
    return number;
}

// No set has the index -1, so passing -1 leaves none out.
int PrintableObjExporter::countIncludedAtScale(int exceptSet) const
{
    int count = 0;
    for (int index : getRoomSetIndicesAtScale())
        if (index != exceptSet)
            for (const PrintRoom& room : mRoomSets[size_t(index)].mRooms)
                count += room.mExcluded ? 0 : 1;
    return count;
}

// Only the change matters, not the number, which is no count of rooms. Callers raise it last, once
// sets, bounds and selection are in their new state.
void PrintableObjExporter::printedSetsChanged()
{
    mIncludedRoomCount.set(mIncludedRoomCount.value() + 1);
}

bool PrintableObjExporter::excludeRoom(int row)
{
    int set = -1;
    const PrintRoom* room = roomAtRow(row, &set);
    if (!room)
        return false;
    const int included = countIncludedAtScale(-1);
    // Excluding an excluded room again changes nothing; it succeeds while
    // something else is printed.
    if (room->mExcluded)
        return included > 0;
    // The count includes this room, so 1 means it is the last one printed and has to stay.
    if (included <= 1)
        return false;
    // Refused for a room that cannot be toggled now: a child whose parent is printed, for example.
    if (!excludeRoomInSet(mRoomSets[size_t(set)], room->mEntity))
        return false;
    printedSetsChanged();
    return true;
}

// Goes ahead only while another printable set still has an included room, so the print cannot end
// up empty. `row` may be any row of the set.
bool PrintableObjExporter::excludeRoomSet(int row)
{
    int set = -1;
    if (!roomAtRow(row, &set) || countIncludedAtScale(set) == 0)
        return false;
    RoomSet& rooms = mRoomSets[size_t(set)];
    // In the loop the call stands left of the ||, so the remaining rooms are still tried once
    // `changed` is true.
    bool changed = false;
    // Index by index: a parent excluded first lets its children go too.
    for (size_t index = 0; index < rooms.mRooms.size(); ++index)
        changed = excludeRoomInSet(rooms, rooms.mRooms[index].mEntity) || changed;
    if (changed)
        printedSetsChanged();
    // True as well when nothing changed, as when the rooms were out already.
    return true;
}

void PrintableObjExporter::includeRoom(int row)
{
    int set = -1;
    const PrintRoom* room = roomAtRow(row, &set);
    // Adding a room cannot empty the print, so unlike excludeRoom this needs no count first.
    if (room && includeRoomInSet(mRoomSets[size_t(set)], room->mEntity))
        printedSetsChanged();
}

void PrintableObjExporter::includeRoomSet(int row)
{
    int set = -1;
    if (!roomAtRow(row, &set))
        return;
    RoomSet& rooms = mRoomSets[size_t(set)];
    bool changed = false;
    // Children before their parents, so that each is still togglable when
    // its turn comes.
    for (size_t index = rooms.mRooms.size(); index-- > 0;)
        changed = includeRoomInSet(rooms, rooms.mRooms[index].mEntity) || changed;
    if (changed)
        printedSetsChanged();
}

bool PrintableObjExporter::excludeRoomInSet(RoomSet& set, const core::RoomEntity* entity)
{
    return toggleRoomInSet(set, entity, true);
}

bool PrintableObjExporter::includeRoomInSet(RoomSet& set, const core::RoomEntity* entity)
{
    return toggleRoomInSet(set, entity, false);
}

namespace
{
// Hands the room's entries of `from` that pass `pass` over: the first other
// room accepted by `others` that lists the entity in `to` takes it into its
// `from`, and the room's entry moves to its own `to`.
template <typename Print, typename Pass, typename Others>
void handOver(RoomSet& set, PrintRoom& room, std::vector<Print> PrintRoom::*from, std::vector<Print> PrintRoom::*to,
              Others others, Pass pass)
{
    // Loops over a copy, since moveEntry erases from the room's own list on the way. With a wall
    // owned by A and shared by B, excluding A leaves it in B's mWalls and A's mSharedWalls. An
    // entry that no other room takes stays where it is.
    for (const Print& print : std::vector<Print>(room.*from))
    {
        if (!pass(print))
            continue;
        // moveEntry comes last in the condition because it already makes the move when it
        // succeeds. The break then keeps a second room from taking the same entity, which would
        // print it twice.
        for (PrintRoom& other : set.mRooms)
            if (&other != &room && others(other) && moveEntry(other.*to, other.*from, print.mEntity))
            {
                moveEntry(room.*from, room.*to, print.mEntity);
                break;
            }
    }
}
} // namespace

bool PrintableObjExporter::toggleRoomInSet(RoomSet& set, const core::RoomEntity* entity, bool exclude)
{
    PrintRoom* room = findRoom(set, entity);
    if (!room || !room->mTogglable || room->mExcluded == exclude)
        return false;
    // Set before the rest: the parent check below reads this room's flag among its siblings', and
    // updateIncludedBounds leaves out the rooms that carry it.
    room->mExcluded = exclude;
    toggleChange(set, *room);
    if (room->mHasChildRoom)
    {
        // Children may go on their own while their parent is out.
        for (PrintRoom& child : set.mRooms)
            if (child.mParentRoom == room->mEntity)
                child.mTogglable = exclude;
    }
    else if (PrintRoom* parent = findRoom(set, room->mParentRoom))
    {
        // A parent stays out while one of its children is out.
        const core::RoomEntity* parentEntity = room->mParentRoom;
        parent->mTogglable = std::none_of(set.mRooms.begin(), set.mRooms.end(), [parentEntity](const PrintRoom& other) {
            return other.mParentRoom == parentEntity && other.mExcluded;
        });
    }

    const arch::Room* model = modelOf(*room);
    // An object stands with its room: one on this room's floor is printed
    // by this room alone, unless it hangs on a wall.
    const auto onThisFloor = [model](const PrintObject& object) {
        return constraintRoom(object) == model && !isHungOnWall(object);
    };
    // Takes in wall-hung objects too, even those constrained on this room, so a neighbour sharing
    // the wall can go on printing them.
    const auto elsewhere = [&onThisFloor](const PrintObject& object) { return !onThisFloor(object); };
    const auto anyWall = [](const PrintWall&) { return true; };
    const auto anyRoom = [](const PrintRoom&) { return true; };
    const auto included = [](const PrintRoom& other) { return !other.mExcluded; };
    const auto excluded = [](const PrintRoom& other) { return other.mExcluded; };
    if (exclude)
    {
        // What the room printed goes to the first included room sharing it.
        handOver(set, *room, &PrintRoom::mWalls, &PrintRoom::mSharedWalls, included, anyWall);
        // Walls go first, then the objects that do not stand on this floor; included rooms already
        // sharing them become their owners.
        handOver(set, *room, &PrintRoom::mObjects, &PrintRoom::mSharedObjects, included, elsewhere);
        // The opposite direction: what stands on this floor but was printed by an included
        // neighbour comes back to this room, and so leaves the print with it.
        handOver(set, *room, &PrintRoom::mSharedObjects, &PrintRoom::mObjects, included, onThisFloor);
    }
    else
    {
        // The room prints its walls again, whoever took them over, so that
        // an exclusion undone leaves the walls where they were.
        handOver(set, *room, &PrintRoom::mSharedWalls, &PrintRoom::mWalls, anyRoom, anyWall);
        // Objects standing in another room go back to an excluded room that shares them, and are
        // then no longer printed.
        handOver(set, *room, &PrintRoom::mObjects, &PrintRoom::mSharedObjects, excluded,
                 [model](const PrintObject& object) { return constraintRoom(object) != model && !isHungOnWall(object); });
        // Objects on this floor or hung on a wall are taken back from excluded rooms, where they
        // would stay unprinted.
        handOver(set, *room, &PrintRoom::mSharedObjects, &PrintRoom::mObjects, excluded,
                 [model](const PrintObject& object) { return constraintRoom(object) == model || isHungOnWall(object); });
    }
    // Renews the set's size and centre only. The fit flags keep their values, and with them the
    // numbering of the rows.
    updateIncludedBounds(set);
    return true;
}

// Takes an index into mRoomSets, not a number from getRoomSetNumber. -1 asks for all printable
// sets together: with several it chooses them all, with one it falls through to that set, and with
// none it changes nothing.
void PrintableObjExporter::setCurrentRoomSet(int index)
{
    if (index == -1)
    {
        const std::vector<int> printable = getRoomSetIndicesAtScale();
        if (printable.empty())
            return;
        if (printable.size() > 1)
        {
            // mCurrentRoomSet keeps its old value while all sets are chosen.
            mAllRoomSets = true;
            if (core::CameraManager* cameras = core::CameraManager::instance())
                cameras->setPerspectiveCameraState(core::TransitionPrint3DPreviewToPrint3DPreview);
            framePreviewCamera();
            printedSetsChanged();
            return;
        }
        index = printable.front();
    }
    // The second test lets a return from all sets to the set chosen before them go through, as the
    // index alone would look unchanged.
    if (index == mCurrentRoomSet && !mAllRoomSets)
        return;
    mAllRoomSets = false;
    mCurrentRoomSet = index;
    if (core::CameraManager* cameras = core::CameraManager::instance())
        cameras->setPerspectiveCameraState(core::TransitionPrint3DPreviewToPrint3DPreview);
    framePreviewCamera();
    // The printed sets and the print area answer for another set now.
    printedSetsChanged();
}

// The scale has to be stored first, because updateAllRoomSetsBounds picks its sets through
// isPrintableAtScale. The wrapper holds its own copy, which must be kept equal.
void PrintableObjExporter::setPrintScale(int scale)
{
    mPrintScale = scale;
    mFabZatWrapper->mPrintScale = scale;
    updateAllRoomSetsBounds();
    // What is printable, and the print area, follow the scale.
    printedSetsChanged();
}
} // namespace engine3D
