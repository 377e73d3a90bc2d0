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

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace proto
{
namespace arch
{
class Object;
}
} // namespace proto

namespace arch
{
class ObjectListener;
class Wall;
struct CutVolume;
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
    // The local box's height and its minimum z.
    float getLocalHeight() const { return mLocalBox.maximum.z - mLocalBox.minimum.z; }
    float getLocalBottom() const { return mLocalBox.minimum.z; }
    // The origin clamped into the local box; for an object on a wall segment
    // that is not a Wall object, the middle of the box's back face.
    math::Vector3<float> getLocalPivot() const;
    // The box that placement and collisions use, in object coordinates,
    // adjusted to the attachment rule; see ObjectCollisionBox.cpp.
    math::AABB3 getCollisionBox(bool forPlacement, bool onCeiling, bool onNode, const math::Transform3& t,
                                const math::Plane* supportPlane) const;
    // Its type adjustments and floor clamp only.
    math::AABB3 getBaseCollisionBox(bool onCeiling) const;
    // The box placement uses once the object touches a surface: none for a
    // chimney or dormer, else the base box, inset like the collision box for
    // a roof on a node.
    math::AABB3 getAttachedPlacementBox(bool onCeiling, bool onNode, const math::Transform3& t) const;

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

    // Allowed altitudes (ObjectAltitudeRanges.cpp) ------------------------------

    // The altitude bands the records allow, sorted and merged: along the
    // wall chunks of a node's segment (the bottom slab never, slabs not for
    // Wall objects nor where they line up with the room on the record's
    // side), from a room's surface up to its ceiling (10 m over its top
    // slab), over a carrying object, and otherwise 0 to 10 m, or for a roof
    // its own height around it, narrowed by the roofs standing at its z.
    const std::vector<std::pair<float, float>>& allowedAltitudeRanges() const { return mAllowedAltitudeRanges.get(); }
    std::vector<std::pair<float, float>> allowedAltitudeRangesBinding();
    std::vector<std::pair<float, float>> allowedAltitudeRangesFromConstraints2(
        const std::vector<ObjectConstraint2>& records) const;
    // The band that holds the object for these records: the last one that
    // meets the first record's surface; without records the span of all
    // bands; the no-limit range when nothing applies.
    std::pair<float, float> getAllowedAltitudeRangeFor(const std::vector<ObjectConstraint2>& records) const;
    std::pair<float, float> getAllowedAltitudeRange() const { return getAllowedAltitudeRangeFor(constraints2()); }
    // The bands the legacy record allows (ObjectLegacyAltitudeRanges.cpp):
    // along the chunks of its wall segment, on the side it names; on a
    // room's floor up to its ceiling (none above a hidden ceiling, the top
    // of the top slab over it); then as for the records.
    const std::vector<std::pair<float, float>>& allowedAltitudeRanges2() const { return mAllowedAltitudeRanges2.get(); }
    std::vector<std::pair<float, float>> allowedAltitudeRangesBinding2();
    std::vector<std::pair<float, float>> allowedAltitudeRangesFromConstraint(const ObjectConstraint& record) const;
    // The altitude the legacy record stands on: the floor of its first band
    // on a wall segment (-FLT_MAX without one), the top of the room's top
    // slab over it, its node list's altitude, or 0 for a free record.
    float getConstraintBaseAltitude() const;

    // Visibility (ObjectVisibility.cpp) ------------------------------------------

    // Hidden when the wall chunk a wall object stands against is hidden, or
    // when the first room a ceiling object names hides its ceiling.
    bool isVisible() const { return mVisible.get(); }
    bool visibleBinding();
    // The first chunk, not a slab, on the segment of the first record's node
    // whose band overlaps the object's box by more than nothing; null when
    // the first record names no node or no chunk qualifies.
    Wall* getAttachedWall() const;

    // The legacy record from a world transform (ObjectWallAttachment.cpp) --

    // Decides whether a candidate record may be taken.
    using ConstraintFilter = std::function<bool(const ObjectConstraint&)>;
    // Computes the record for the current world transform and stores it
    // through setConstraint when it differs from the stored one.
    void updateConstraintFromTransform(bool searchWalls, bool includeHiddenWalls);
    // The record for the transform by the constraint type: chimneys and
    // dormers get the empty record; wall-side types the nearest wall or
    // object side (Wall objects always, the others with searchWalls); then
    // the room under the object; otherwise a free record.
    ObjectConstraint computeConstraintFromTransform(bool searchWalls, bool includeHiddenWalls,
                                                    const math::Transform3& t) const;
    ObjectConstraint computeConstraintForTransform(bool searchWalls, bool includeHiddenWalls, const math::Transform3& t,
                                                   const ConstraintFilter& filter) const;
    // The room whose floor holds the position (or whose top slab the object
    // stands over) as a record on its contour; a free record without one,
    // the empty record for a roof.
    ObjectConstraint computeConstraintFromPosition(const math::Transform3& t, const ConstraintFilter& filter) const;
    // The nearest wall or object side with, for every type but Wall, a second
    // support found from the object moved onto the first; a second wall whose
    // re-check finds another first wall empties the record.
    ObjectConstraint computeWallConstraint(const math::Transform3& t, bool includeHiddenWalls,
                                           const ConstraintFilter& filter) const;
    // The nearest wall side (or, for the types that may lean on objects, side
    // of another visible object) that the object's footprint meets; the walls of the
    // skipped node's segment and the skipped object are left out. A record
    // without support when nothing qualifies.
    ObjectConstraint findNearestWallOrObjectSide(const math::Transform3& t, bool includeHiddenWalls,
                                                 const Node* skipNode, const Object* skipObject, EObjectSide pairing,
                                                 const ConstraintFilter& filter) const;
    // Position and altitude only; for a roof the empty record marked invalid.
    ObjectConstraint computeFreeConstraint(const math::Transform3& t, const ConstraintFilter& filter) const;
    // Moves the transform onto the record's supports, the first then the
    // second; a second wall without chunk at the object's height logs an
    // ERROR and leaves the transform as it was.
    void applyConstraintToTransform(const ObjectConstraint& constraint, math::Transform3& t) const;
    // The object that carried this one goes (ObjectDetach.cpp): a record on
    // it becomes the one the current transform gives without searching walls
    // (a Wall object's wall, else the room under it or a free record); a
    // record leaning on it second loses that second support. Stored through
    // setConstraint, or directly by the WithoutCommand form.
    void detachFromObject(Object* object);
    void detachFromObjectWithoutCommand(Object* object);

    // Persistence (ObjectPersistence.cpp) -------------------------------------

    // Writes the element part, the world transform as it is held, the rule,
    // the type name, the records in use and the materials; never the legacy
    // record.
    void save(proto::arch::Object& message) const;
    // Reads the identity (under the object's own id), the world transform
    // (cleaned of NaN, turned for the oldest projects, clamped into the
    // site) and the materials.
    void load(const proto::arch::Object& message);
    // Builds the records in use once every element of the storey exists:
    // from the saved records, or from the legacy record of older projects.
    // An entry that would close a cycle of objects attached to each other
    // is dropped.
    void loadConstraint(const proto::arch::Object& message);

    // Undoable setters (ObjectCommands.cpp) -----------------------------------
    //
    // Each pushes one command on the architecture's open group, which applies
    // it; nothing happens without an open group (ERROR).

    // Nothing when the record equals the current one.
    void setConstraint(const ObjectConstraint& constraint);
    void setConstraint(const ShallowObjectConstraint& constraint);
    // Nothing when the list equals the current one record by record.
    void setConstraints2(const std::vector<ObjectConstraint2>& constraints);
    void setConstraints2(const std::vector<ShallowObjectConstraint2>& constraints);
    // Nothing when skipIfEqual and the map equals the current one.
    void setMetaData(const MetaData& metaData, bool skipIfEqual);
    void clearMetaData();
    // Keeps the sub-object names and empties their materials.
    void clearStoredMaterials();
    // Moves the object; undo puts it back at the world transform it had.
    void setTransform(const math::Transform3& transform);
    // With records, re-expresses each so that it places the object at the
    // transform and sets them by command; without, setTransform.
    void setTransformWithConstraints(const math::Transform3& transform);

    // Surfaces (ObjectBoxFaceSurfaces.cpp) ------------------------------------

    // Appends the object's surfaces: none for wall, ceiling, carpet and hole
    // objects; for the other types the 18 box-face surfaces, face by face
    // (Left, Right, Front, Back, Bottom, Top), each as _sideOut, _sideIn,
    // _centerOut; a roof then adds its cut volume surfaces.
    void getConstraintSurfaces(std::vector<ConstraintSurface>& out) const override;
    // Appends one face of the local box, in world coordinates: the face
    // itself facing out ("_sideOut"), the face facing in ("_sideIn"), or,
    // with center, the face moved through the object's origin ("_centerOut").
    // A mirrored object keeps outward normals.
    void appendBoxFaceSurface(EObjectSide side, bool center, bool inward, std::vector<ConstraintSurface>& out) const;

    // Cut volume surfaces (ObjectCutVolumeSurfaces.cpp) ------------------------

    // The cut volumes of the object's catalogue model, in the model's order;
    // none for an object outside an architecture.
    std::vector<CutVolume> modelCutVolumes() const;
    // Appends one surface per cut volume of the model that has points, named
    // "Boolean_" and the volume's name, in world coordinates: its faces and
    // its plane kept above the roof pans, then placed by the world transform.
    void appendCutVolumeSurfaces(std::vector<ConstraintSurface>& out) const;

    // Placement (ObjectPlacementValidity.cpp) ---------------------------------

    // Whether the first record is a place the object may be left at: no
    // record, the viewed storey's plane or a ground place outside the site is
    // never valid; then wall objects need a node, ceiling objects a ceiling,
    // roofs a top slab or the ground, and holes anything but the ground.
    bool isPlacementValid(const std::vector<ObjectConstraint2>& constraints) const;
    // Places the object, from previous towards proposed, against the
    // surfaces its type may use (the storey's candidates, itself excluded)
    // and answers, in result and records, the placed transform and one record
    // per surface touched, each giving that transform back. A roof keeps
    // only the records on rooms or the ground. forPlacement is the first box
    // function's placement flag; orientToWalls the solver's.
    void computeConstraints2ForTransform(math::Transform3& result, const math::Transform3& previous,
                                         const math::Transform3& proposed, const ConstraintSurface& preferred,
                                         const std::vector<Element*>& ignored, float searchDistance,
                                         bool oneSidedWhenFree, bool oneSidedWhenAttached, bool requireOverlap,
                                         bool facingWallsOnly, const math::Vector3<float>& point, bool visibleOnly,
                                         bool forPlacement, bool orientToWalls,
                                         std::vector<ConstraintSurface>& contacts,
                                         std::vector<ObjectConstraint2>& records);

    // The plan footprint of the local box: its x and y extent turned by the
    // transform's yaw, scaled and moved in plan, counter-clockwise; empty for
    // an empty box (ObjectPlanFootprint.cpp).
    math::Ring2<float> planFootprint() const;

    // Support (ObjectSupportSurface.cpp) --------------------------------------

    // Answers the surface of the first record as it is now (the empty surface
    // without records), then drops the records on the ignored elements. While
    // one such computation runs on this thread, a nested one only answers
    // and changes nothing, so an object is never detached twice.
    ConstraintSurface computeSupportSurface(const std::vector<Element*>& ignored);
    ConstraintSurface computeSupportSurface(Element* ignored);

    // Re-attaching (ObjectReattach.cpp) ---------------------------------------

    // Replaces the records, by command, with those that hold the object
    // where it stands now against the surfaces within 0.001 of it, the
    // surface preferred; neither the ignored elements nor the objects
    // carried by this one are candidates. The world transform follows from
    // the new records (none when nothing is that near: it stays in place).
    void reattach(const ConstraintSurface& surface, const std::vector<Element*>& ignored);
    // Drops the records on the ignored elements and re-attaches from the
    // surface the object stood on (a null element ignores nothing).
    void reattachIgnoring(Element* ignored);
    void reattachIgnoring(const std::vector<Element*>& ignored);
    // Re-attaches from the given surface (a null element ignores nothing).
    void reattachToSurface(const ConstraintSurface& surface, Element* ignored);
    void reattachToSurface(const ConstraintSurface& surface, const std::vector<Element*>& ignored);
    // reattachIgnoring, stored without commands: for the destruction without
    // command, which undo, redo and the storey's clear run.
    void reattachIgnoringWithoutCommand(Element* ignored);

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
    // The support computation and the re-attachment, storing the records
    // by command or without (ObjectSupportSurface.cpp, ObjectReattach.cpp).
    ConstraintSurface dropRecordsOn(const std::vector<Element*>& ignored, bool withCommand);
    void reattach(const ConstraintSurface& surface, const std::vector<Element*>& ignored, bool withCommand);
    // Removes the object from, or adds it to, the records' supports.
    void leaveSupports(const ObjectConstraint& constraint);
    void joinSupports(const ObjectConstraint& constraint);

    // Clamps the transform into the site; false, with an ERROR, when a
    // coordinate is not a number.
    bool clampToSite(math::Transform3& t) const;
    // False, with an ERROR, when a coordinate is not a number.
    bool hasNumericPosition(const math::Transform3& t) const;
    // A Wall object, or a WallAttached one not on a top slab, that hangs on
    // no object is moved down until its box top meets the top of its
    // allowed band, then up until its bottom meets the band's floor.
    void keepInAllowedAltitudeRange(math::Transform3& t) const;

    // Moves the plan position onto the node's segment at the offset from its
    // middle and, but for a Wall object, off the axis to the anchor side; the
    // rotation keeps its yaw. False when no chunk of the segment stands at
    // the object's height (the position is moved all the same).
    bool placeOnWall(const Node& prevNode, int anchorSide, float offset, float scratch, math::Transform3& t) const;
    // The vertical move that keeps the object, at height z, within the band
    // of the record's wall segment that holds most of it; 0 without bands.
    float shiftIntoWallBand(const ObjectConstraint& c, const math::Transform3& t, float z) const;

    utilities::Property<math::Transform3, Object, &Object::transformBinding, &Object::onTransformChanged> mTransform;
    math::AABB3 mLocalBox;
    EConstraintType mConstraintType;
    utilities::BasicProperty<ObjectConstraint, Object, &Object::emptySlot> mConstraint;
    utilities::BasicVectorProperty<std::vector<Object*>, Object, &Object::emptySlot> mLinkedObjects;
    std::string mTypeName;
    utilities::BasicProperty<MetaData, Object, &Object::emptySlot> mMetaData;
    utilities::BasicVectorProperty<std::vector<ObjectConstraint2>, Object, &Object::emptySlot> mConstraints2;
    std::vector<ObjectListener*> mListeners;
    utilities::Property<bool, Object, &Object::visibleBinding, &Object::emptySlot> mVisible;
    utilities::Property<std::vector<std::pair<float, float>>, Object, &Object::allowedAltitudeRangesBinding,
                        &Object::emptySlot>
        mAllowedAltitudeRanges;
    utilities::Property<std::vector<std::pair<float, float>>, Object, &Object::allowedAltitudeRangesBinding2,
                        &Object::emptySlot>
        mAllowedAltitudeRanges2{this};

    std::vector<math::Plane> roofPanPlanesLocalBinding();
    std::vector<math::MultiPolygon2> roofPanPlanesMultiPoly2DLocalBiggerBinding();
    utilities::Property<std::vector<math::Plane>, Object, &Object::roofPanPlanesLocalBinding, &Object::emptySlot>
        mRoofPanPlanes{this};
    utilities::Property<std::vector<math::MultiPolygon2>, Object, &Object::roofPanPlanesMultiPoly2DLocalBiggerBinding,
                        &Object::emptySlot>
        mRoofPanOutlines{this};
};
} // namespace arch
