#pragma once

#include "Architecture/EConstraintType.h"
#include "Architecture/EObjectSide.h"
#include "Architecture/Element.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Math/AABB3.h"
#include "Math/Plane.h"
#include "Math/Polygon.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/Property.h"

#include <map>
#include <string>
#include <vector>

namespace arch
{
class ObjectListener;
struct ShallowObjectConstraint;
struct ShallowObjectConstraint2;

// A catalogue object placed in the building: its model's box in its own
// coordinates, its attachment rule, its world transform and the records that
// attach it to walls, rooms, other objects or the ground. Its constraint type
// decides which of its axes faces the surface it attaches to and how it is
// turned onto that surface; the placement solver asks these rules.
class Object : public Element
{
public:
    using MetaData = std::map<std::string, std::string>;

    // Built by the storey; registers itself with it, which tells the
    // listeners objectCreated.
    Object(const math::Transform3& transform, const math::AABB3& localBox, int constraintType, Storey* storey, Id id,
           const std::string& typeName);
    ~Object() override;

    Object* asObject() override { return this; }
    const Object* asObject() const override { return this; }
    // The local box placed by the transform.
    math::AABB3 computeWorldAABB() const override;

    const std::string& typeName() const { return mTypeName; }
    const math::AABB3& localBox() const { return mLocalBox; }
    EConstraintType constraintType() const { return mConstraintType; }

    // The world transform, rebuilt from the first record when its inputs
    // changed.
    const math::Transform3& transform() const { return mTransform.get(); }
    // The transform the object's operations start from: the one it holds
    // now, so a reading never sees a transform that was never set.
    const math::Transform3& localTransform() const { return transform(); }
    const ObjectConstraint& constraint() const { return mConstraint.get(); }
    const std::vector<ObjectConstraint2>& constraints2() const { return mConstraints2.get(); }
    const MetaData& metaData() const { return mMetaData.get(); }
    // The objects whose legacy record names this one.
    const std::vector<Object*>& getChildObjects() const { return mLinkedObjects.get(); }

    // The first record, null without any.
    const ObjectConstraint2* getPrimaryConstraint2() const;
    // The first record's element as an object, or as a room; null otherwise.
    Object* getParentObject() const;
    Room* getPrimaryRoom() const;
    // The first element of the records, in order, that is a room.
    Room* getRoom() const;

    void addLinkedObject(Object* object) { mLinkedObjects.appendIfAbsent(object); }
    void removeLinkedObject(Object* object) { mLinkedObjects.erase(object); }

    // Direct setters (the undo commands call them). The legacy record: the
    // old supports forget the object, the record is stored when it differs,
    // the new supports learn of the object.
    void setConstraintWithoutCommand(const ObjectConstraint& constraint);
    void setConstraintFromShallow(const ShallowObjectConstraint& constraint);
    // The records in use: the old elements forget the object, the list is
    // stored when it differs, the new elements learn of the object.
    void setConstraints2WithoutCommand(const std::vector<ObjectConstraint2>& constraints);
    void setConstraints2FromShallow(const std::vector<ShallowObjectConstraint2>& constraints);
    void setMetaDataWithoutCommand(const MetaData& metaData);
    // Stores the transform when it differs; the listeners hear of it.
    void setTransformValue(const math::Transform3& transform);

    void addListener(ObjectListener* listener);
    void removeListener(ObjectListener* listener);

    // The binding of the world transform: the first record's surface and
    // relative transform (a chimney or dormer keeping only its yaw), the
    // placement solver against the records' surfaces (not for a roof), then
    // the site bounds. A record whose surface vanished, or a coordinate that
    // is not a number, keeps the previous transform.
    math::Transform3 transformBinding();

    // Minimum z, maximum z and height of the local box under the transform
    // (the current one without argument).
    float getWorldBottom(const math::Transform3& t) const;
    float getWorldTop(const math::Transform3& t) const;
    float getWorldHeight(const math::Transform3& t) const;
    float getWorldBottom() const { return getWorldBottom(transform()); }
    float getWorldTop() const { return getWorldTop(transform()); }
    float getWorldHeight() const { return getWorldHeight(transform()); }
    // The origin clamped into the local box; for an object on a wall segment
    // that is not a Wall object, the middle of the box's back face.
    math::Vector3<float> getLocalPivot() const;
    // The box that placement and collisions use, in object coordinates,
    // adjusted to the attachment rule; see ObjectCollisionBox.cpp.
    math::AABB3 getCollisionBox(bool forPlacement, bool onCeiling, bool onNode, const math::Transform3& t,
                                const math::Plane* supportPlane) const;
    // Its type adjustments and floor clamp only.
    math::AABB3 getBaseCollisionBox(bool onCeiling) const;

    // Whether the transform is being evaluated right now: the storey's index
    // must not evaluate the object's box then.
    bool isTransformBeingEvaluated() const { return mTransform.isUpdating(); }

    // The local axis that must face a surface whose normal, as seen from the
    // object, is normal: -Z under a ceiling and +Y elsewhere for wall
    // objects, -Z for ceiling, hole, chimney and dormer objects, and for the
    // other types the axis closest to the normal in the object's frame.
    static EObjectSide getAttachmentAxis(const math::Vector3<float>& normal, const math::Quaternion& rotation,
                                         EConstraintType type);
    // The first of the codes whose unit vector makes the strictly smallest
    // angle with the direction; eObjectSideInvalid for an empty list or a
    // direction that makes no angle (NaN).
    static EObjectSide closestAxisDirection(const math::Vector3<float>& direction,
                                            const std::vector<EObjectSide>& codes);
    // The rotation that turns the axis against the surface. A hole or dormer
    // under a ceiling keeps only the yaw of rotation; an axis of -Z keeps
    // rotation as it is; otherwise the object is first turned about +Z so
    // that its +Y points along the normal's horizontal part, then tilted so
    // that the axis lies along the normal. The box is not read.
    static math::Quaternion computeAttachmentRotation(const math::Vector3<float>& normal,
                                                      const math::Quaternion& rotation, const math::AABB3& localBox,
                                                      EObjectSide axis, EConstraintType type);

    // Roof pans (ObjectRoofPans.cpp) -------------------------------------------

    // The planes and the outlines seen from above of the roof pan cut volumes
    // of the object's model, in the model's coordinates and order; entry i of
    // both lists is the same pan. Each outline's outer rings are grown by
    // 0.1 m. Empty for a model without roof pans.
    const std::vector<math::Plane>& roofPanPlanes() const { return mRoofPanPlanes.get(); }
    const std::vector<math::MultiPolygon2>& roofPanOutlines() const { return mRoofPanOutlines.get(); }
    // The point of the model moved up or down so that, once the world
    // transform places it, it stands as high above the pan under it as it
    // stood above that pan in the unscaled model: the nearest pan more than
    // 0.01 below it, or the ground plane z = 0 when no pan lies under it in
    // plan. Unchanged when pans lie under it but none qualifies, when the
    // pan is or becomes vertical, or when the transform flattens z.
    math::Vector3<float> keepHeightAboveRoofPans(const math::Vector3<float>& point) const;

protected:
    void onAABBChanged() override;
    void onAABBDirtyChanged() override;

private:
    // Tells each listener the new transform.
    void onTransformChanged();
    // Removes the object from, or adds it to, the records' supports.
    void leaveSupports(const ObjectConstraint& constraint);
    void joinSupports(const ObjectConstraint& constraint);

    // Clamps the transform into the site; false, with an ERROR, when a
    // coordinate is not a number.
    bool clampToSite(math::Transform3& t) const;
    // False, with an ERROR, when a coordinate is not a number.
    bool hasNumericPosition(const math::Transform3& t) const;

    utilities::Property<math::Transform3, Object, &Object::transformBinding, &Object::onTransformChanged> mTransform;
    math::AABB3 mLocalBox;
    EConstraintType mConstraintType;
    utilities::BasicProperty<ObjectConstraint, Object, &Object::emptySlot> mConstraint;
    utilities::BasicVectorProperty<std::vector<Object*>, Object, &Object::emptySlot> mLinkedObjects;
    std::string mTypeName;
    utilities::BasicProperty<MetaData, Object, &Object::emptySlot> mMetaData;
    utilities::BasicVectorProperty<std::vector<ObjectConstraint2>, Object, &Object::emptySlot> mConstraints2;
    std::vector<ObjectListener*> mListeners;

    std::vector<math::Plane> roofPanPlanesLocalBinding();
    std::vector<math::MultiPolygon2> roofPanPlanesMultiPoly2DLocalBiggerBinding();
    utilities::Property<std::vector<math::Plane>, Object, &Object::roofPanPlanesLocalBinding, &Object::emptySlot>
        mRoofPanPlanes{this};
    utilities::Property<std::vector<math::MultiPolygon2>, Object, &Object::roofPanPlanesMultiPoly2DLocalBiggerBinding,
                        &Object::emptySlot>
        mRoofPanOutlines{this};
};
} // namespace arch
