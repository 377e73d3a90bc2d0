/*
 * Holds what a user edits on a room and ties the room to its contour, the node list whose nodes
 * carry the wall sides. Setters of materials, name and flags push commands that run the
 * WithoutCommand setters, which construction and loading call directly. Height and thickness are
 * not stored here but read from, or written to, the contour's nodes through forEachNode, which
 * visits nothing when there is no contour. Room and contour point at each other: the constructor
 * and load set the list's pointer back, the destructor and releaseNodeList clear it.
 */
#include "Architecture/Room.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cfloat>

namespace arch
{
namespace
{
// Serves both new rooms and loaded messages that lack a slab thickness, so the two agree.
const float DEFAULT_SLAB_THICKNESS = 0.25f;

// The text members in the order a saved room lists them.
struct TextKey
{
    const char* key;
    const std::string& (Room::*get)() const;
    void (Room::*set)(const std::string&);
};
// Save and load both walk this table, so an entry added here is written and read back without
// further code. Changing a key makes load skip the texts saved under the old one. The name is
// handled apart, because save writes it after the flags.
const TextKey TEXT_KEYS[] = {
    {"floor.material", &Room::floorMaterial, &Room::setFloorMaterialWithoutCommand},
    {"ceiling.material", &Room::ceilingMaterial, &Room::setCeilingMaterialWithoutCommand},
    {"topslabtop.material", &Room::topSlabTopMaterial, &Room::setTopSlabTopMaterialWithoutCommand},
    {"bottomslabbottom.material", &Room::bottomSlabBottomMaterial, &Room::setBottomSlabBottomMaterialWithoutCommand},
    {"topslabopenings.material", &Room::topSlabOpeningsMaterial, &Room::setTopSlabOpeningsMaterialWithoutCommand},
    {"bottomslabopenings.material", &Room::bottomSlabOpeningsMaterial,
     &Room::setBottomSlabOpeningsMaterialWithoutCommand},
    {"side.material", &Room::sideMaterial, &Room::setSideMaterialWithoutCommand},
};
const char* const CEILING_VISIBLE_KEY = "ceiling.visible";
const char* const TERRAIN_KEY = "isTerrain";
const char* const NAME_KEY = "name";
} // namespace

Room::Room(NodeList* contour, Storey* storey, Id id)
    : Structure(storey, id), mHeight(this), mContour(contour), mFloorMaterial(this), mCeilingMaterial(this),
      mSideMaterial(this), mTopSlabTopMaterial(this), mBottomSlabBottomMaterial(this),
      mTopSlabOpeningsMaterial(this), mBottomSlabOpeningsMaterial(this), mName(this), mCeilingVisible(this, true),
      mTerrain(this, false), mFloorThickness(this, 0.0f), mTopSlabThickness(this, DEFAULT_SLAB_THICKNESS),
      mBottomSlabThickness(this, DEFAULT_SLAB_THICKNESS), mGeometry(this), mFillGeometry(this),
      mCeilingGeometry(this), mOutdoorGeometry(this), mTopSlabGeometry(this), mBottomSlabGeometry(this),
      mIndoorAreaSize(this), mOutdoorAreaSize(this)
{
    mType = eElementTypeRoom;
    mTypeMask |= 1u << eElementTypeRoom;
    // The contour is null when the room is still to be filled by load, which then sets the pointer
    // back itself.
    if (mContour)
        mContour->setRoomWithoutCommand(this);
    resetPropertiesWithoutCommand();
    initCollidingObjectsQuery();
}

Room::Room(Storey* storey) : Room(nullptr, storey, Id::INVALID)
{
}

Room::~Room()
{
    // A contour that names another room by now keeps that room.
    if (mContour && mContour->room() == this)
        mContour->setRoomWithoutCommand(nullptr);
    // The lists this room adopted would otherwise keep pointing at it.
    if (mStorey)
        for (NodeList* list : mStorey->nodeLists())
            if (list && list->room() == this)
                list->setRoomWithoutCommand(nullptr);
}

// Collects the nodes before the first visit, so the walk does not follow links while visit edits
// them. As the template is defined here, other source files cannot instantiate it.
template <typename Visit>
void Room::forEachNode(Visit visit) const
{
    if (!mContour)
        return;
    std::vector<Node*> nodes;
    mContour->nodes(nodes);
    for (Node* node : nodes)
        visit(*node);
}

// Computes the value behind getHeight. One low side is enough to lower the whole room: with sides
// at 2.5, 2.5, 2.5 and 2.2 the height is 2.2.
float Room::heightBinding()
{
    float height = FLT_MAX;
    forEachNode([&height](const Node& node) {
        for (ENodeAnchor anchor : {eNodeAnchorPrev, eNodeAnchorNext})
            for (ENodeAnchorSide side : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
                height = std::min(height, node.anchorSide(anchor, side)->height());
    });
    return height;
}

void Room::getControlPoints(std::vector<ControlPoint*>& out) const
{
    if (mContour)
        mContour->collectControlPoints(out);
}

void Room::getNodeLists(std::vector<NodeList*>& out) const
{
    if (mContour)
        out.push_back(mContour);
}

// Leaves mContour alone: a list can name this room without being its contour, which is why the
// destructor also goes through the storey's lists.
void Room::adoptNodeList(NodeList* list)
{
    if (list)
        list->setRoomWithoutCommand(this);
}

void Room::releaseNodeList(NodeList* list)
{
    if (!list)
        return;
    // Unlike the destructor, this does not ask which room the list names, because the list itself
    // is going away.
    if (list->room())
        list->setRoomWithoutCommand(nullptr);
    // The room must not reach through a contour that is being deleted.
    if (list == mContour)
    {
        mContour = nullptr;
        setShapesDirty();
    }
}

// The setter must be a WithoutCommand one, or running the command would push another command. The
// current text is what undo goes back to, so it has to be read before the change.
void Room::pushText(void (Room::*setter)(const std::string&), const std::string& current, const std::string& value,
                    bool skipIfEqual)
{
    if (skipIfEqual && current == value)
        return;
    Architecture* owner = architecture();
    owner->pushCommand(new SetPropertyCommand<Room, const std::string&>(mId, setter, current, value, owner));
}

// Makes no comparison of its own: callers that want to skip an unchanged flag test it first, and
// resetProperties counts on a command either way.
void Room::pushFlag(void (Room::*setter)(bool), bool current, bool value)
{
    Architecture* owner = architecture();
    owner->pushCommand(new SetPropertyCommand<Room, bool>(mId, setter, current, value, owner));
}

// This and the text setters below differ only in the member they name. The setter and the getter
// passed on must belong to the same member, otherwise undo would write one text into another.
void Room::setFloorMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setFloorMaterialWithoutCommand, floorMaterial(), value, skipIfEqual);
}

void Room::setCeilingMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setCeilingMaterialWithoutCommand, ceilingMaterial(), value, skipIfEqual);
}

void Room::setSideMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setSideMaterialWithoutCommand, sideMaterial(), value, skipIfEqual);
}

void Room::setTopSlabTopMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setTopSlabTopMaterialWithoutCommand, topSlabTopMaterial(), value, skipIfEqual);
}

void Room::setBottomSlabBottomMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setBottomSlabBottomMaterialWithoutCommand, bottomSlabBottomMaterial(), value, skipIfEqual);
}

void Room::setTopSlabOpeningsMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setTopSlabOpeningsMaterialWithoutCommand, topSlabOpeningsMaterial(), value, skipIfEqual);
}

void Room::setBottomSlabOpeningsMaterial(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setBottomSlabOpeningsMaterialWithoutCommand, bottomSlabOpeningsMaterial(), value, skipIfEqual);
}

void Room::setName(const std::string& value, bool skipIfEqual)
{
    pushText(&Room::setNameWithoutCommand, name(), value, skipIfEqual);
}

void Room::setIsCeilingVisible(bool visible, bool skipIfEqual)
{
    const bool current = isCeilingVisible();
    if (!(skipIfEqual && current == visible))
        pushFlag(&Room::setIsCeilingVisibleWithoutCommand, current, visible);
    // Tested even when the first command was skipped, so asking for a ceiling that is already
    // shown still clears the terrain flag. On a terrain with a hidden ceiling, showing it pushes
    // two commands; on an ordinary room with a hidden ceiling, one.
    if (visible && isTerrain())
        pushFlag(&Room::setIsTerrainWithoutCommand, true, false);
}

void Room::setIsTerrain(bool terrain, bool skipIfEqual)
{
    const bool current = isTerrain();
    if (!(skipIfEqual && current == terrain))
        pushFlag(&Room::setIsTerrainWithoutCommand, current, terrain);
    // The counterpart of the rule in setIsCeilingVisible. It works one way only: clearing the
    // terrain flag does not show the ceiling again.
    if (terrain && isCeilingVisible())
        pushFlag(&Room::setIsCeilingVisibleWithoutCommand, true, false);
}

void Room::resetProperties()
{
    setFloorMaterial(std::string(), false);
    setCeilingMaterial(std::string(), false);
    setSideMaterial(std::string(), false);
    setName(std::string(), false);
    pushFlag(&Room::setIsCeilingVisibleWithoutCommand, isCeilingVisible(), false);
    pushFlag(&Room::setIsTerrainWithoutCommand, isTerrain(), false);
}

// Gives a new room its starting state, called from the constructor. It shows the ceiling where
// resetProperties hides it, so the two cannot stand in for each other.
void Room::resetPropertiesWithoutCommand()
{
    setFloorMaterialWithoutCommand(std::string());
    setCeilingMaterialWithoutCommand(std::string());
    setSideMaterialWithoutCommand(std::string());
    setNameWithoutCommand(std::string());
    setIsCeilingVisibleWithoutCommand(true);
    setIsTerrainWithoutCommand(false);
}

float Room::getThickness() const
{
    float thickness = 0.0f;
    forEachNode([&thickness](const Node& node) {
        thickness = std::max(thickness, 2.0f * node.anchorSide(eNodeAnchorNext, eNodeAnchorSideLeft)->thickness());
    });
    return thickness;
}

// Pushes no command itself; the undo steps come from the anchors' setters. Both anchors of a node
// are set, so the walls on either side of it change together.
void Room::setThickness(float thickness)
{
    forEachNode([thickness](Node& node) {
        node.anchor(eNodeAnchorPrev)->setThickness(thickness);
        node.anchor(eNodeAnchorNext)->setThickness(thickness);
    });
}

// Writes the same four sides per node that heightBinding takes the minimum of, so that no side
// left at a lower height holds the room's height down.
void Room::setWallHeight(float height)
{
    forEachNode([height](Node& node) {
        for (ENodeAnchor anchor : {eNodeAnchorPrev, eNodeAnchorNext})
            for (ENodeAnchorSide side : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
                node.anchorSide(anchor, side)->setHeight(height);
    });
}

uint32_t Room::getVertexCount() const
{
    return mContour ? mContour->nodeCount() : 0u;
}

bool Room::hasControlPoint(const ControlPoint* controlPoint) const
{
    bool found = false;
    forEachNode([&](const Node& node) { found = found || node.controlPoint() == controlPoint; });
    return found;
}

void Room::save(proto::arch::Room& message) const
{
    Structure::save(*message.mutable_super());
    message.set_floor_thickness(floorThickness());
    message.set_top_slab_thickness(topSlabThickness());
    message.set_bottom_slab_thickness(bottomSlabThickness());
    // Only the id is stored, and load looks it up in the storey, so the node lists must be in
    // place before the rooms are loaded. A room saved without a contour is refused by load.
    if (mContour)
        mContour->getId().save(*message.mutable_contour_id());
    proto::arch::MetaData& metaData = *message.mutable_meta_data();
    for (const TextKey& text : TEXT_KEYS)
    {
        proto::arch::MetaDataKeyValue& entry = *metaData.add_custom_data();
        entry.set_key(text.key);
        entry.set_value_string((this->*text.get)());
    }
    // Flags are stored as 1 or 0; load takes any value other than 0 as set.
    for (const auto& flag : {std::make_pair(CEILING_VISIBLE_KEY, isCeilingVisible()),
                             std::make_pair(TERRAIN_KEY, isTerrain())})
    {
        proto::arch::MetaDataKeyValue& entry = *metaData.add_custom_data();
        entry.set_key(flag.first);
        entry.set_value_int(flag.second ? 1 : 0);
    }
    proto::arch::MetaDataKeyValue& nameEntry = *metaData.add_custom_data();
    nameEntry.set_key(NAME_KEY);
    nameEntry.set_value_string(name());
}

bool Room::load(const proto::arch::Room& message)
{
    Structure::load(message.super());
    Id contourId;
    // The old field wins where a message has both; save writes only the new one.
    if (message.has_deprecated_contour_id())
        contourId = Id(message.deprecated_contour_id());
    else if (message.has_contour_id())
        contourId.load(message.contour_id());
    NodeList* contour = mStorey && contourId != Id::INVALID ? mStorey->nodeList(contourId) : nullptr;
    if (!contour)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Room %u: no node list has the contour id %u, refused",
                       mId.value(), contourId.value());
        return false;
    }
    mContour = contour;
    // Shapes read through the contour pointer, which no property watches.
    mHeight.setDirty();
    setShapesDirty();
    // Entries may come in any order. An unknown key is ignored, a repeated key ends with its last
    // value, and a key that is absent leaves the property as it was.
    for (const proto::arch::MetaDataKeyValue& entry : message.meta_data().custom_data())
    {
        const std::string& key = entry.key();
        for (const TextKey& text : TEXT_KEYS)
            if (key == text.key)
                (this->*text.set)(entry.value_string());
        if (key == NAME_KEY)
            setNameWithoutCommand(entry.value_string());
        else if (key == CEILING_VISIBLE_KEY)
            setIsCeilingVisibleWithoutCommand(entry.value_int() != 0);
        else if (key == TERRAIN_KEY)
            setIsTerrainWithoutCommand(entry.value_int() != 0);
    }
    const Architecture* owner = architecture();
    // The floor thickness depends on the project's version: below 5, or without an architecture,
    // it is 0 whatever the message holds. The slab thicknesses depend on whether their field is
    // present, so a stored 0 stays 0 and only a missing field gives 0.25.
    mFloorThickness.set(owner && owner->loadedVersion() >= 5 ? message.floor_thickness() : 0.0f);
    mTopSlabThickness.set(message.has_top_slab_thickness() ? message.top_slab_thickness() : DEFAULT_SLAB_THICKNESS);
    mBottomSlabThickness.set(message.has_bottom_slab_thickness() ? message.bottom_slab_thickness()
                                                                 : DEFAULT_SLAB_THICKNESS);
    // The loop above sets each flag on its own, without the rule the undoable setters keep, so a
    // message can leave both set. The terrain flag wins here.
    if (isTerrain() && isCeilingVisible())
        setIsCeilingVisibleWithoutCommand(false);
    // Done only once the contour is accepted and the properties are read, so a refused room never
    // becomes the one its list names.
    mContour->setRoomWithoutCommand(this);
    mHeight.setDirty();
    return true;
}
} // namespace arch
