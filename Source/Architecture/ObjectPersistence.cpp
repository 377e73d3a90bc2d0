#include "Architecture/Object.h"

#include "Architecture/Architecture.h"
#include "Architecture/ENodeAnchor.h"
#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/ObjectTransformMessage.h"
#include "Architecture/Room.h"
#include "Architecture/SamePlace.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Architecture/SiteBounds.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Math/Constants.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <set>

namespace arch
{
namespace
{
const char* const MATERIAL_SUFFIX = ".material";

// A stored reference: the older bare number when present, else the id
// message; absent, or 0, which no element carries, it names nothing.
Id storedId(bool hasNumber, uint32_t number, bool hasMessage, const proto::arch::Id& message)
{
    Id id = Id::INVALID;
    if (hasNumber)
        id = Id(number);
    else if (hasMessage)
        id.load(message);
    return id.value() == 0 ? Id::INVALID : id;
}

// A side beyond the six faces reads as no side.
EObjectSide storedSide(bool has, uint32_t value, EObjectSide absent)
{
    if (!has)
        return absent;
    return value < eObjectSideInvalid ? static_cast<EObjectSide>(value) : eObjectSideInvalid;
}

// The legacy record as stored; an absent altitude is not a number.
ShallowObjectConstraint readLegacyRecord(const proto::arch::ObjectConstraint& m)
{
    ShallowObjectConstraint s;
    s.nodeListId = storedId(m.has_deprecated_nodelist_id(), m.deprecated_nodelist_id(), m.has_nodelist_id(),
                            m.nodelist_id());
    s.prevNodeId = storedId(m.has_deprecated_prev_node_id(), m.deprecated_prev_node_id(), m.has_prev_node_id(),
                            m.prev_node_id());
    s.positionFromCenter = math::Vector2<float>(m.position_from_center().x(), m.position_from_center().y());
    s.nodeAnchorSide = static_cast<int>(m.node_anchor_side());
    s.thisSide = storedSide(m.has_this_side(), m.this_side(), eObjectSideBack);
    s.objectId = storedId(false, 0, m.has_object_id(), m.object_id());
    s.objectSide = storedSide(m.has_object_side(), m.object_side(), eObjectSideInvalid);
    s.auxValue = 0.0f;
    s.secondaryNodeListId = storedId(false, 0, m.has_secondary_nodelist_id(), m.secondary_nodelist_id());
    s.secondaryPrevNodeId = storedId(false, 0, m.has_secondary_prev_node_id(), m.secondary_prev_node_id());
    s.secondaryNodeAnchorSide = static_cast<int>(m.secondary_node_anchor_side());
    s.secondaryThisSide = storedSide(m.has_secondary_this_side(), m.secondary_this_side(), eObjectSideBack);
    s.secondaryObjectId = storedId(false, 0, m.has_secondary_object_id(), m.secondary_object_id());
    s.secondaryObjectSide =
        storedSide(m.has_secondary_object_side(), m.secondary_object_side(), eObjectSideInvalid);
    s.altitude = m.has_altitude() ? m.altitude() : std::numeric_limits<float>::quiet_NaN();
    s.isOverTopSlab = m.is_over_top_slab();
    s.valid = true;
    return s;
}

// The wall-side surface of a node named by an anchor side: its centre
// plane for wall objects, its face for the others.
std::string nodeSurfaceId(int anchorSide, EConstraintType type)
{
    const std::string side = NODE_ANCHOR_SIDE_NAMES[anchorSide == eNodeAnchorSideRight ? 1 : 0];
    return side + (type == ConstraintTypeWall ? "_center" : "_side");
}

std::string floorSurfaceId(bool overTopSlab, EConstraintType type)
{
    if (overTopSlab)
        return "topSlabTop";
    return type == ConstraintTypeRoomCeiling ? "ceiling" : "floor";
}

// Whether target is the object or is reached from it through the objects
// its records name, record after record.
bool reaches(const Object* from, const Object* target)
{
    std::set<const Object*> visited;
    std::vector<const Object*> pending{from};
    while (!pending.empty())
    {
        const Object* current = pending.back();
        pending.pop_back();
        if (current == target)
            return true;
        if (!visited.insert(current).second)
            continue;
        for (const ObjectConstraint2& record : current->constraints2())
            if (const Object* next = record.element ? record.element->asObject() : nullptr)
                pending.push_back(next);
    }
    return false;
}
} // namespace

void Object::save(proto::arch::Object& message) const
{
    Element::save(*message.mutable_super());
    // As held: saving must not run the binding.
    mTransform.cachedValue().toMessage(*message.mutable_transform());
    message.set_constraint_type_deprecated(static_cast<uint32_t>(mConstraintType));
    message.set_type_name(mTypeName);
    assert(FiniteNumbersRepair::usableTransform(mTransform.cachedValue()) &&
           "an object's transform lies outside the model's range");
    for (const ObjectConstraint2& record : mConstraints2.value())
    {
        assert(FiniteNumbersRepair::usableTransform(record.transform) &&
               "an object's record lies outside the model's range");
        proto::arch::ObjectConstraint2& entry = *message.add_constraints2();
        (record.element ? record.element->getId() : Id::INVALID).save(*entry.mutable_element_id());
        entry.set_surface_id(record.surfaceId);
        record.transform.toMessage(*entry.mutable_transform());
    }
    proto::arch::MetaData& metaData = *message.mutable_meta_data();
    for (const auto& entry : mMetaData.value())
    {
        proto::arch::MetaDataKeyValue& value = *metaData.add_custom_data();
        value.set_key(entry.first + MATERIAL_SUFFIX);
        value.set_value_string(entry.second);
    }
}

void Object::load(const proto::arch::Object& message)
{
    // The storey built the object under its id, which the entry may not
    // carry in the same form.
    proto::arch::Element element = message.super();
    element.mutable_super()->clear_deprecated_id();
    mId.save(*element.mutable_super()->mutable_id());
    Element::load(element);

    math::Transform3 t = ObjectTransformMessage::read(message);
    const int32_t version = mStorey && mStorey->architecture() ? mStorey->architecture()->loadedVersion() : 0;
    if (version < 4)
    {
        // The oldest projects faced objects a quarter turn away.
        const math::Transform3& held = mTransform.cachedValue();
        const float half = math::Constants<float>::PI / 4.0f;
        t.position = held.position;
        t.scale = held.scale;
        t.rotation = held.rotation * math::Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half));
    }

    const math::Vector3<float> before = t.position;
    t.position.x = std::min(std::max(t.position.x, -SITE_HALF_WIDTH), SITE_HALF_WIDTH);
    t.position.y = std::min(std::max(t.position.y, -SITE_HALF_WIDTH), SITE_HALF_WIDTH);
    t.position.z = std::min(std::max(t.position.z, 0.0f), SITE_HEIGHT);
    if (t.position != before)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Object %d (%s): position (%f, %f, %f) outside the site, clamped to (%f, %f, %f)",
                       static_cast<int>(mId.value()), mTypeName.c_str(), before.x, before.y, before.z,
                       t.position.x, t.position.y, t.position.z);

    // Stored as read, even when equal; the binding refines it at the next
    // read. The change slot tells the listeners.
    mTransform.assign(t);
    mTransform.setDirty();

    MetaData materials;
    for (const proto::arch::MetaDataKeyValue& entry : message.meta_data().custom_data())
        if (entry.key().find(MATERIAL_SUFFIX) != std::string::npos)
            materials[utilities::replaceAll(entry.key(), MATERIAL_SUFFIX, "")] = entry.value_string();
    setMetaDataWithoutCommand(materials);

    mType = eElementTypeObject;
    mTypeMask |= 1u << eElementTypeObject;
}

void Object::loadConstraint(const proto::arch::Object& message)
{
    if (!mStorey || !mStorey->architecture())
        return;
    const int32_t version = mStorey->architecture()->loadedVersion();
    const math::Transform3 world = mTransform.cachedValue();

    if (version >= 8)
    {
        std::vector<ShallowObjectConstraint2> records;
        for (const proto::arch::ObjectConstraint2& entry : message.constraints2())
        {
            ShallowObjectConstraint2 record;
            record.elementId.load(entry.element_id());
            record.surfaceId = entry.surface_id();
            record.transform.fromMessage(entry.transform());
            // Gable surfaces used to be measured from the room's top.
            if (version < 9 && record.surfaceId.find("_gable") != std::string::npos)
            {
                const Node* node = mStorey->node(record.elementId);
                const Room* room = node && node->nodeList() ? node->nodeList()->room() : nullptr;
                if (room)
                    record.transform.position.z -= room->getHeight() + room->topSlabThickness();
            }
            // Objects attached to each other in a ring would place each other
            // without end: the entry that closes the ring goes.
            const Object* other = mStorey->object(record.elementId);
            if (other && reaches(other, this))
            {
                utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                               "Object %d (%s): its attachment to object %d closes a cycle and is dropped",
                               static_cast<int>(mId.value()), mTypeName.c_str(),
                               static_cast<int>(other->getId().value()));
                continue;
            }
            records.push_back(std::move(record));
        }
        setConstraints2FromShallow(records);
        // The binding's solver may land a rounding away from the place the
        // file holds: that place is kept then, so that opening and saving
        // again gives back the same bytes. An object on several surfaces
        // keeps it in any case: the solver brings it against all of them
        // from the first record, and where they cannot all be met at once
        // (walls that overlap or cross) the place it finds in the reopened
        // project may not be the one the saving session held; reopening
        // must not move it.
        const math::Transform3 evaluated = mTransform.get();
        const std::vector<ObjectConstraint2>& placed = mConstraints2.value();
        const bool onSeveralSurfaces =
            placed.size() > 1 && std::all_of(placed.begin(), placed.end(), [this](const ObjectConstraint2& record) {
                return !record.getSurface(mLocalBox).id.empty();
            });
        if (evaluated != world && (onSeveralSurfaces || samePlace(evaluated, world)))
            mTransform.assign(world);
        return;
    }

    // Older projects: the legacy record becomes a primary record and maybe
    // a secondary one, each placing the object where it stands.
    ShallowObjectConstraint s = readLegacyRecord(message.constraint());
    if (std::isnan(s.altitude))
        s.altitude = world.position.z;
    if (mConstraintType != ConstraintTypeWall && mConstraintType != ConstraintTypeWallAttached &&
        std::fabs(s.altitude - 0.02f) <= 0.001f)
        s.altitude = 0.0f;

    auto placed = [this, &world](Element* element, const std::string& surfaceId) {
        ObjectConstraint2 record(element, surfaceId, math::Transform3());
        record.setWorldTransform(mLocalBox, world);
        return record;
    };

    ObjectConstraint2 primary;
    const NodeList* primaryList = s.nodeListId.isValid() ? mStorey->nodeList(s.nodeListId) : nullptr;
    if (s.prevNodeId.isValid())
    {
        primary = placed(mStorey->element(s.prevNodeId), nodeSurfaceId(s.nodeAnchorSide, mConstraintType));
        primary.transform.position.z = s.altitude;
    }
    else if (primaryList)
    {
        primary = placed(primaryList->room(), floorSurfaceId(s.isOverTopSlab, mConstraintType));
    }
    else if (s.nodeListId.isValid())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Object %d (%s): its node list %u does not exist, it is placed on the ground",
                       static_cast<int>(mId.value()), mTypeName.c_str(), s.nodeListId.value());
        primary = placed(nullptr, "Ground");
    }
    else if (s.objectId.isValid())
    {
        primary = placed(mStorey->element(s.objectId), objectSideName(s.objectSide));
    }
    else
    {
        primary = placed(nullptr, "Ground");
    }

    std::vector<ObjectConstraint2> records{primary};
    ObjectConstraint2 secondary;
    if (s.secondaryPrevNodeId.isValid())
    {
        secondary = placed(mStorey->element(s.secondaryPrevNodeId),
                           nodeSurfaceId(s.secondaryNodeAnchorSide, mConstraintType));
    }
    else if (s.secondaryNodeListId.isValid())
    {
        // A node list offers no surface: the record goes on its room, as the
        // primary one does.
        const NodeList* list = mStorey->nodeList(s.secondaryNodeListId);
        secondary = placed(list ? list->room() : nullptr, floorSurfaceId(false, mConstraintType));
    }
    else if (s.secondaryObjectId.isValid())
    {
        secondary = placed(mStorey->element(s.secondaryObjectId), objectSideName(s.secondaryObjectSide));
    }
    if (secondary.element)
        records.push_back(secondary);
    setConstraints2WithoutCommand(records);
}
} // namespace arch
