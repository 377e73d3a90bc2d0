/*
 * Keeps a placed object's world transform in step with the records that attach it, and holds the
 * rules for turning an object onto a surface. A new transform or a changed record makes the
 * transform stale; the next read runs transformBinding, which places the object from its first
 * record, refines that against the surfaces of the records, then applies the altitude band and the
 * site bounds. Two kinds of attachment live side by side, a legacy record and a list of records,
 * and the transform follows the list alone. The setters for both keep the back references held by
 * the supports in step, so they must be the way to store a record.
 */
#include "Architecture/Object.h"

#include "Architecture/NodeList.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/ObjectListener.h"
#include "Architecture/SiteBounds.h"
#include "Architecture/Room.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Architecture/Storey.h"
#include "Math/AABB3.h"
#include "Math/Constants.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace arch
{
namespace
{
// The order matters: closestAxisDirection keeps the earlier side on a tie.
const std::vector<EObjectSide> ALL_SIDES = {eObjectSideLeft,  eObjectSideRight,  eObjectSideFront,
                                            eObjectSideBack,  eObjectSideBottom, eObjectSideTop};

// The tolerance lets a ceiling normal that carries a little rounding still count as facing down.
bool facesDown(const math::Vector3<float>& normal)
{
    return normal.equals(math::Vector3<float>(0.0f, 0.0f, -1.0f), 0.001f);
}

// The rotation about +Z that the rotation makes.
math::Quaternion yawOf(const math::Quaternion& r)
{
    // This is the plan heading of the rotated +X axis, so tilt and roll drop out. For a quarter
    // turn about +Z, w and z are both about 0.7071: atan2(1, 0) gives 90 degrees. The formula
    // expects a unit quaternion.
    const float angle = std::atan2(2.0f * (r.x * r.y + r.w * r.z), 1.0f - 2.0f * (r.y * r.y + r.z * r.z));
    // A quaternion holds half the angle, and w comes first in this constructor.
    return math::Quaternion(std::cos(angle / 2.0f), 0.0f, 0.0f, std::sin(angle / 2.0f));
}
} // namespace

const char* constraintTypeName(EConstraintType type)
{
    // The names stand in the order of the enum's values, so a new type needs its name at the same
    // position. The index is checked because the constructor casts its type from a plain int.
    static const char* const NAMES[] = {"WallCollision", "WallSideOriented", "Wall",         "RoomCeiling",
                                        "Carpet",        "Roof",             "WallAttached", "Hole",
                                        "FlyingAllowed", "Chimney",          "Dormer"};
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(sizeof(NAMES) / sizeof(NAMES[0])) ? NAMES[index] : "";
}

const char* objectSideName(EObjectSide side)
{
    // Same rule here: the names follow the enum's order, and eObjectSideInvalid must stay after
    // the last named side.
    static const char* const NAMES[] = {"Left", "Right", "Front", "Back", "Bottom", "Top"};
    return side < eObjectSideInvalid ? NAMES[side] : "Invalid";
}

EObjectSide Object::getAttachmentAxis(const math::Vector3<float>& normal, const math::Quaternion& rotation,
                                      EConstraintType type)
{
    switch (type)
    {
    case ConstraintTypeWall:
    case ConstraintTypeWallAttached:
        // The current rotation plays no part for wall types, so a wall object turns its back to
        // the wall however it was turned before.
        return facesDown(normal) ? eObjectSideBottom : eObjectSideBack;
    case ConstraintTypeRoomCeiling:
    case ConstraintTypeHole:
    case eConstraintTypeChimney:
    case eConstraintTypeDormer:
        return eObjectSideBottom;
    default:
        // The inverse rotation brings the world normal into the object's frame. For an object
        // yawed by 90 degrees, a normal along world +X becomes local -Y.
        return closestAxisDirection(rotation.inverse().rotate(normal), ALL_SIDES);
    }
}

EObjectSide Object::closestAxisDirection(const math::Vector3<float>& direction, const std::vector<EObjectSide>& codes)
{
    // Only a length that is known to be short zeroes the direction: a NaN
    // length leaves it NaN, and a NaN direction is closest to no axis.
    const float length = direction.length();
    // A zeroed direction makes a right angle with each axis, so the first code in the list wins.
    const math::Vector3<float> unit =
        length <= math::LENGTH_THRESHOLD ? math::Vector3<float>::ZERO : direction * (1.0f / length);
    float bestAngle = FLT_MAX;
    EObjectSide best = eObjectSideInvalid;
    for (EObjectSide code : codes)
    {
        // Rounding can push the cosine of two unit vectors slightly past 1, where acos gives NaN;
        // without the clamp a perfectly aligned axis would then lose.
        float cosine = unit.dot(math::AABB3::axisNormal(code));
        // Clamped by comparisons so that a NaN stays NaN and wins nothing.
        if (cosine < -1.0f)
            cosine = -1.0f;
        if (cosine > 1.0f)
            cosine = 1.0f;
        const float angle = std::acos(cosine);
        // Strictly smaller, so the first of equal angles stays: with ALL_SIDES, a direction
        // halfway between Right and Back gives Right.
        if (angle < bestAngle)
        {
            bestAngle = angle;
            best = code;
        }
    }
    return best;
}

math::Quaternion Object::computeAttachmentRotation(const math::Vector3<float>& normal,
                                                   const math::Quaternion& rotation, const math::AABB3&,
                                                   EObjectSide axis, EConstraintType type)
{
    // This has to come before the test on the axis: getAttachmentAxis gives these types
    // eObjectSideBottom too, and they would then keep their tilt.
    if ((type == ConstraintTypeHole || type == eConstraintTypeDormer) && facesDown(normal))
        return yawOf(rotation);
    if (axis == eObjectSideBottom)
        return rotation;

    // Yaw: +Y turned towards the horizontal part of the normal.
    const math::Vector2<float> horizontal = normal.xy().normalized(math::LENGTH_THRESHOLD);
    // As the horizontal part has unit length, its y is the cosine of its angle to +Y. The two
    // cut-offs give exact results at 0 and 180 degrees and keep acos within its domain.
    const float cosine = horizontal.y;
    float yawAngle = cosine >= 0.9999999f ? 0.0f : cosine <= -0.9999999f ? math::Constants<float>::PI : std::acos(cosine);
    // acos only gives 0 to 180 degrees, and a positive yaw turns +Y towards -X. A normal along +X
    // gives 90 degrees, which must become -90 for +Y to reach +X.
    if (horizontal.x > 0.0f)
        yawAngle = -yawAngle;
    const math::Quaternion yaw = math::Quaternion::fromAxisAngle(math::Vector3<float>::UNIT_Z, yawAngle);

    // Tilt: the yawed axis turned onto the normal.
    const math::Vector3<float> turnedAxis = yaw.rotate(math::AABB3::axisNormal(axis));
    // The cross product vanishes when the yawed axis is parallel or opposite to the normal; it
    // then gives no axis to tilt about, and the yaw alone is the answer. That is the usual case of
    // a wall object's back against an upright wall.
    const math::Vector3<float> pivot = turnedAxis.cross(normal);
    if (pivot.equals(math::Vector3<float>::ZERO, 0.001f))
        return yaw;
    math::Vector3<float> pivotAxis = pivot;
    pivotAxis.normalize(math::LENGTH_THRESHOLD);
    // The right factor acts first, so the object is yawed and then tilted. For the axis +Y and the
    // normal (0, 0.6, 0.8) the yaw is 0, the pivot is +X and the tilt is about 53 degrees.
    return math::Quaternion::fromAxisAngle(pivotAxis, turnedAxis.angle(normal)) * yaw;
}

Object::Object(const math::Transform3& transform, const math::AABB3& localBox, int constraintType, Storey* storey,
               Id id, const std::string& typeName)
    : Element(storey, id), mTransform(this), mLocalBox(localBox),
      mConstraintType(static_cast<EConstraintType>(constraintType)), mConstraint(this), mLinkedObjects(this),
      mTypeName(typeName), mMetaData(this), mConstraints2(this), mVisible(this), mAllowedAltitudeRanges(this)
{
    setTransformValue(transform);
    setMetaDataWithoutCommand(MetaData());
    mType = eElementTypeObject;
    mTypeMask |= 1u << eElementTypeObject;
    // Registering comes last because it announces the object to listeners, which then find its
    // transform, metadata and type already set.
    if (storey)
        storey->registerObject(this);
}

Object::~Object() = default;

math::AABB3 Object::computeWorldAABB() const
{
    // Worked on as a copy, since the transform changes the box in place and the local box must
    // stay in model coordinates.
    math::AABB3 box = mLocalBox;
    box.transform(transform());
    return box;
}

const ObjectConstraint2* Object::getPrimaryConstraint2() const
{
    // The pointer leads into the stored list, so it must not be kept across a change of the
    // records.
    const std::vector<ObjectConstraint2>& records = constraints2();
    return records.empty() ? nullptr : &records.front();
}

Object* Object::getParentObject() const
{
    const ObjectConstraint2* primary = getPrimaryConstraint2();
    return primary && primary->element ? primary->element->asObject() : nullptr;
}

Room* Object::getPrimaryRoom() const
{
    const ObjectConstraint2* primary = getPrimaryConstraint2();
    return primary && primary->element ? primary->element->asRoom() : nullptr;
}

Room* Object::getRoom() const
{
    for (const ObjectConstraint2& record : constraints2())
        if (record.element && record.element->asRoom())
            return record.element->asRoom();
    return nullptr;
}

void Object::leaveSupports(const ObjectConstraint& c)
{
    // Either slot may be empty, so both are tested before use, here and in joinSupports.
    for (NodeList* list : {c.nodeList, c.secondaryNodeList})
        if (list)
            list->removeObject(this);
    for (Object* other : {c.object, c.secondaryObject})
        if (other)
        {
            other->removeLinkedObject(this);
            removeLinkedObject(other);
        }
}

void Object::joinSupports(const ObjectConstraint& c)
{
    for (NodeList* list : {c.nodeList, c.secondaryNodeList})
        if (list)
            list->addObject(this);
    // The support keeps the link: this object then appears among the other's getChildObjects.
    for (Object* other : {c.object, c.secondaryObject})
        if (other)
            other->addLinkedObject(this);
}

void Object::setConstraintWithoutCommand(const ObjectConstraint& constraint)
{
    // The old record must be left before set replaces it, as it is the only source of the supports
    // to notify. An equal record still leaves and rejoins its supports.
    leaveSupports(mConstraint.value());
    mConstraint.set(constraint);
    joinSupports(mConstraint.value());
}

void Object::setConstraintFromShallow(const ShallowObjectConstraint& constraint)
{
    setConstraintWithoutCommand(ObjectConstraint(constraint, mStorey));
}

void Object::setConstraints2WithoutCommand(const std::vector<ObjectConstraint2>& constraints)
{
    // Same order as for the legacy record: the old elements are told while the old list is still
    // stored. An element named by two records is told twice, both on leaving and on joining.
    for (const ObjectConstraint2& record : mConstraints2.value())
        if (record.element)
            record.element->removeObject(this);
    mConstraints2.set(constraints);
    for (const ObjectConstraint2& record : mConstraints2.value())
        if (record.element)
            record.element->addObject(this);
}

void Object::setConstraints2FromShallow(const std::vector<ShallowObjectConstraint2>& constraints)
{
    // The full list is built first, so the elements are notified in one pass rather than record by
    // record.
    std::vector<ObjectConstraint2> records;
    records.reserve(constraints.size());
    for (const ShallowObjectConstraint2& record : constraints)
        records.emplace_back(record, mStorey);
    setConstraints2WithoutCommand(records);
}

void Object::setMetaDataWithoutCommand(const MetaData& metaData)
{
    mMetaData.set(metaData);
}

void Object::setTransformValue(const math::Transform3& transform)
{
    // Compares with the cached value, so storing a transform never triggers an evaluation. Before
    // the first assignment there is nothing to compare with.
    if (!mTransform.isNeverEvaluated() && mTransform.cachedValue() == transform)
        return;
    // A position that is not a number would become the binding's fallback.
    if (!hasNumericPosition(transform))
        return;
    // The assigned value becomes the binding's previous transform. Without records it is the start
    // of the placement; with records the first one overrides it, and it serves as the fallback and
    // as the solver's starting point.
    mTransform.assign(transform);
    // The binding refines the value at the next read.
    mTransform.setDirty();
}

math::Transform3 Object::transformBinding()
{
    // Read from the cache because transform() would ask for the very value being computed here.
    const math::Transform3 previous = mTransform.cachedValue();
    math::Transform3 t = previous;
    ConstraintSurface support;
    std::vector<ConstraintSurface> surfaces;
    const std::vector<ObjectConstraint2>& records = constraints2();
    for (size_t i = 0; i < records.size(); ++i)
    {
        ConstraintSurface surface = records[i].getSurface(mLocalBox);
        // The surface is gone: the object stays where it was.
        if (surface.id.empty())
            return previous;
        if (i == 0)
        {
            // Only the first record sets the transform; the later ones merely contribute their
            // surfaces to the solver.
            t = records[i].computeWorldTransform(mLocalBox);
            // Copied before the surface is moved into the list below.
            support = surface;
            if (mConstraintType == eConstraintTypeChimney || mConstraintType == eConstraintTypeDormer)
                t.rotation = yawOf(t.rotation);
        }
        surfaces.push_back(std::move(surface));
    }
    // A door or window stands in the wall of its first record, where that
    // record puts it. Its other records name the walls it also reaches; were
    // their faces solved for, a wall that moved away or crosses its own
    // would pull it along or out of its own wall, and the place would
    // depend on where it stood before rather than on its records.
    if (mConstraintType != ConstraintTypeRoof && mConstraintType != ConstraintTypeWall)
    {
        // The free box depends on the transform being tried and on the plane of the surface, so
        // the solver gets a function rather than a fixed box.
        const Storey::ObjectBoxFunction whenFree = [this](const ConstraintSurface& surface,
                                                          const math::Transform3& at) {
            return getCollisionBox(true, surface.id == "ceiling", false, at, &surface.plane);
        };
        // Once attached, only the difference between a ceiling and other surfaces counts; the
        // transform is ignored.
        const Storey::ObjectBoxFunction whenAttached = [this](const ConstraintSurface& surface,
                                                              const math::Transform3&) {
            return getBaseCollisionBox(surface.id == "ceiling");
        };
        std::vector<ConstraintSurface> attached;
        t = Storey::placeObjectOnSurfaces(whenFree, whenAttached, &previous, &t, support, {}, 9999999.0f, false,
                                          false, true, mConstraintType, false, false, surfaces, attached);
    }
    // The altitude band comes before the site clamp, so the site bounds have the last word.
    keepInAllowedAltitudeRange(t);
    if (!clampToSite(t))
        return previous;
    return t;
}

bool Object::hasNumericPosition(const math::Transform3& t) const
{
    const math::Vector3<float>& p = t.position;
    // Only NaN is refused. An infinite coordinate passes, and clampToSite brings it to the nearest
    // bound.
    if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__,
                   "Object %d (%s): position (%f, %f, %f) is not a number, the previous transform is kept",
                   static_cast<int>(mId.value()), mTypeName.c_str(), p.x, p.y, p.z);
    return false;
}

bool Object::clampToSite(math::Transform3& t) const
{
    // Must precede the clamp: each comparison with NaN is false, so std::max and std::min would
    // hand it through unchanged.
    if (!hasNumericPosition(t))
        return false;
    math::Vector3<float>& p = t.position;
    const auto clamp = [this](float& value, float low, float high, const char* axis) {
        const float before = value;
        value = std::min(std::max(value, low), high);
        if (value != before)
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Object %d (%s): %s %f clamped to %f",
                           static_cast<int>(mId.value()), mTypeName.c_str(), axis, before, value);
    };
    clamp(p.x, -SITE_HALF_WIDTH, SITE_HALF_WIDTH, "x");
    clamp(p.y, -SITE_HALF_WIDTH, SITE_HALF_WIDTH, "y");
    clamp(p.z, 0.0f, SITE_HEIGHT, "z");
    // An object sunk below the ground stands on it; a hole may reach 2 mm
    // lower, as it cuts into what it stands in.
    float top = getWorldTop(t);
    // A hole with its top at -0.0005 counts as 0.0015 and keeps its height, while another object
    // with that top is set to z 0.
    if (mConstraintType == ConstraintTypeHole)
        top += 0.002f;
    // The test on z avoids a log entry at each evaluation for an object already at 0.
    if (top < 0.001f && p.z != 0.0f)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Object %d (%s): top %f below the ground, z %f set to 0",
                       static_cast<int>(mId.value()), mTypeName.c_str(), top, p.z);
        p.z = 0.0f;
    }
    return true;
}

float Object::getWorldBottom(const math::Transform3& t) const
{
    math::AABB3 box = mLocalBox;
    box.transform(t);
    return box.minimum.z;
}

float Object::getWorldTop(const math::Transform3& t) const
{
    math::AABB3 box = mLocalBox;
    box.transform(t);
    return box.maximum.z;
}

float Object::getWorldHeight(const math::Transform3& t) const
{
    // Measured on the turned box, so tilt counts: a box 2 long and 1 high, stood on its end, is 2
    // high.
    return std::fabs(getWorldTop(t) - getWorldBottom(t));
}

void Object::onTransformChanged()
{
    const math::Transform3& value = mTransform.cachedValue();
    // A copy: a listener may remove itself while it is told.
    const std::vector<ObjectListener*> listeners = mListeners;
    // A listener added during the round first hears of the next change. One removed by another
    // listener is still called in this round, so it must stay alive until the round ends.
    for (ObjectListener* listener : listeners)
        listener->objectChanged(this, value);
}

void Object::addListener(ObjectListener* listener)
{
    // A listener is held once however often it is added, so a single removal is enough.
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void Object::removeListener(ObjectListener* listener)
{
    // Removing a listener that was never added changes nothing.
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void Object::onAABBChanged()
{
    // An object can be built without a storey; the base class is still told then.
    if (mStorey)
        mStorey->onObjectAABBChanged(this);
    Element::onAABBChanged();
}

void Object::onAABBDirtyChanged()
{
    // This only reports that the box is out of date. It may come while the transform is being
    // computed, which is what isTransformBeingEvaluated lets the storey check before it reads the
    // box.
    if (mStorey)
        mStorey->onObjectAABBDirty(this);
}
} // namespace arch
