#pragma once

#include "Architecture/FindCollidingObjectsQuery.h"
#include "Architecture/Structure.h"
#include "Math/Polygon.h"
#include "Math/Polygon3.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <string>
#include <vector>

namespace proto
{
namespace arch
{
class Room;
}
} // namespace proto

namespace arch
{
class NodeList;
class Object;
class Wall;
struct ConstraintSurface;

// A room of the storey, resting on a closed node list (its contour). It
// keeps what the user edits on a room (seven material names, a name, the
// ceiling-visible and terrain flags) and three slab thicknesses; its height
// follows from the contour's wall sides.
class Room : public Structure
{
public:
    // A new room on its contour, which names this room from now on.
    Room(NodeList* contour, Storey* storey, Id id);
    // A room to be filled by load: no id and no contour until then.
    explicit Room(Storey* storey);
    // The contour names no room any more.
    ~Room() override;

    Room* asRoom() override { return this; }
    const Room* asRoom() const override { return this; }
    // Around the outlines of the contour's chunks, slab chunks included, from
    // each chunk's foot to its top; the empty box without chunks
    // (RoomGeometry.cpp).
    math::AABB3 computeWorldAABB() const override;

    // The lowest height among the four sides of every contour node; the
    // largest float without nodes.
    float getHeight() const override { return mHeight.get(); }
    void getControlPoints(std::vector<ControlPoint*>& out) const override;
    void getNodeLists(std::vector<NodeList*>& out) const override;
    NodeList* contour() const { return mContour; }

    // The list names this room (its dependents are told of a change).
    void adoptNodeList(NodeList* list);
    // The list, being deleted, names no room any more; a contour that goes
    // leaves the room without one.
    void releaseNodeList(NodeList* list);

    const std::string& floorMaterial() const { return mFloorMaterial.get(); }
    const std::string& ceilingMaterial() const { return mCeilingMaterial.get(); }
    const std::string& sideMaterial() const { return mSideMaterial.get(); }
    const std::string& topSlabTopMaterial() const { return mTopSlabTopMaterial.get(); }
    const std::string& bottomSlabBottomMaterial() const { return mBottomSlabBottomMaterial.get(); }
    const std::string& topSlabOpeningsMaterial() const { return mTopSlabOpeningsMaterial.get(); }
    const std::string& bottomSlabOpeningsMaterial() const { return mBottomSlabOpeningsMaterial.get(); }
    const std::string& name() const { return mName.get(); }
    bool isCeilingVisible() const { return mCeilingVisible.get(); }
    bool isTerrain() const { return mTerrain.get(); }
    float floorThickness() const { return mFloorThickness.get(); }
    float topSlabThickness() const { return mTopSlabThickness.get(); }
    float bottomSlabThickness() const { return mBottomSlabThickness.get(); }

    // Undoable: one command each; with skipIfEqual an unchanged value adds
    // none, without it a command is pushed whatever the value.
    void setFloorMaterial(const std::string& value, bool skipIfEqual);
    void setCeilingMaterial(const std::string& value, bool skipIfEqual);
    void setSideMaterial(const std::string& value, bool skipIfEqual);
    void setTopSlabTopMaterial(const std::string& value, bool skipIfEqual);
    void setBottomSlabBottomMaterial(const std::string& value, bool skipIfEqual);
    void setTopSlabOpeningsMaterial(const std::string& value, bool skipIfEqual);
    void setBottomSlabOpeningsMaterial(const std::string& value, bool skipIfEqual);
    void setName(const std::string& value, bool skipIfEqual);
    // Showing the ceiling of a terrain also makes it an ordinary room (a
    // second command).
    void setIsCeilingVisible(bool visible, bool skipIfEqual);
    // Making the room a terrain also hides its ceiling (a second command):
    // a terrain never shows a ceiling.
    void setIsTerrain(bool terrain, bool skipIfEqual);
    // Six commands, always: floor, ceiling and side materials and the name
    // emptied, the ceiling hidden, the terrain flag cleared.
    void resetProperties();

    void setFloorMaterialWithoutCommand(const std::string& value) { mFloorMaterial.set(value); }
    void setCeilingMaterialWithoutCommand(const std::string& value) { mCeilingMaterial.set(value); }
    void setSideMaterialWithoutCommand(const std::string& value) { mSideMaterial.set(value); }
    void setTopSlabTopMaterialWithoutCommand(const std::string& value) { mTopSlabTopMaterial.set(value); }
    void setBottomSlabBottomMaterialWithoutCommand(const std::string& value) { mBottomSlabBottomMaterial.set(value); }
    void setTopSlabOpeningsMaterialWithoutCommand(const std::string& value) { mTopSlabOpeningsMaterial.set(value); }
    void setBottomSlabOpeningsMaterialWithoutCommand(const std::string& value)
    {
        mBottomSlabOpeningsMaterial.set(value);
    }
    void setNameWithoutCommand(const std::string& value) { mName.set(value); }
    void setIsCeilingVisibleWithoutCommand(bool visible) { mCeilingVisible.set(visible); }
    void setIsTerrainWithoutCommand(bool terrain) { mTerrain.set(terrain); }
    // Floor, ceiling and side materials and name empty, ceiling shown, no
    // terrain.
    void resetPropertiesWithoutCommand();

    // The largest twice-left thickness of the contour's next anchors; 0
    // without nodes.
    float getThickness() const;
    // Undoable: both anchors of every contour node.
    void setThickness(float thickness);
    // Undoable: the four sides of every contour node; a side already at the
    // height adds no command.
    void setWallHeight(float height) override;

    // Shape and measures (RoomGeometry.cpp) ------------------------------------

    // The floor shape: the contour's polygon with the closed lists it carries
    // at its altitude (within 0.001) cut out one at a time. Empty when the
    // contour has no node; a carried list without area is logged and left
    // in.
    const math::MultiPolygon2& getGeometry() const { return mGeometry.get(); }
    // The floor inside the walls (the contour's floorPolygon) with the same
    // cuts as the floor shape.
    const math::MultiPolygon2& getFillGeometry() const { return mFillGeometry.get(); }
    // The contour's ceilingPolygon less the outdoor shapes of the enclosed
    // rooms whose top slab reaches this room's ceiling.
    const math::MultiPolygon2& getCeilingGeometry() const { return mCeilingGeometry.get(); }
    // The footprint with the walls (the contour's externalPolygon) less the
    // fill shapes of the enclosed rooms, whatever their altitude.
    const math::MultiPolygon2& getOutdoorGeometry() const { return mOutdoorGeometry.get(); }
    // The outlines of the slabs above and below, without holes.
    const math::Polygon2& getTopSlabGeometry() const { return mTopSlabGeometry.get(); }
    const math::Polygon2& getBottomSlabGeometry() const { return mBottomSlabGeometry.get(); }
    // The areas of the fill and outdoor shapes, summed in double.
    float getIndoorAreaSize() const { return mIndoorAreaSize.get(); }
    float getOutdoorAreaSize() const { return mOutdoorAreaSize.get(); }
    // The area centroid of the floor shape, holes subtracting; (0, 0) for an
    // empty shape, its first point for one without area.
    math::Vector2<float> getGravityCenter() const;
    // Inside a polygon of the floor shape and outside its holes, by the
    // even-odd rule without tolerance on the borders.
    bool containsPoint(const math::Vector2<float>& point) const;
    // The same test against any shape.
    static bool shapeContains(const math::MultiPolygon2& shape, const math::Vector2<float>& point);
    // The centroid of the contour's polygon (computeContourCentroid).
    math::Vector2<float> getContourCentroid() const;
    // The area centroid of the ring, summed in double; the mean of its points
    // when its area is below 0.001; (0, 0) without points.
    static math::Vector2<float> computeContourCentroid(const math::Ring2<float>& ring);
    // Assigns the contour's polygon.
    void getContour(math::Ring2<float>& contour) const;

    // Object lists (RoomObjectLists.cpp), each appended to out in order:
    // the objects whose legacy record lies on the contour; of those, the
    // ones held by the room itself (the record names the contour and no
    // wall segment); and the storey's objects whose plan position lies
    // inside the contour's polygon (even-odd; nothing for fewer than two
    // points).
    void getConstrainedObjects(std::vector<Object*>& out) const;
    void getRoomAttachedObjects(std::vector<Object*>& out) const;
    void getObjectsInside(std::vector<Object*>& out) const;

    // The contour's walls (NodeList::collectWalls).
    void getWalls(std::vector<Wall*>& out, bool withSlabs) const;
    // A chunk between a contour node's control point and the next one's.
    bool hasWall(const Wall* wall) const;

    // Surfaces and the levels above (RoomLevels.cpp) ---------------------------

    // The top of the top slab: contour altitude + height + top slab thickness.
    float getTopSlabTopAltitude() const;
    // Horizontal, facing up, the floor shape lifted to the contour's altitude
    // ("floor"), to the ceiling ("ceiling") and to the top of the top slab
    // ("topSlabTop"), centred on the contour centroid. A room whose contour
    // has no node offers none: a fresh surface without id.
    ConstraintSurface getFloorConstraintSurface() const;
    ConstraintSurface getCeilingConstraintSurface() const;
    ConstraintSurface getTopSlabTopConstraintSurface() const;
    // The three, in that order.
    void getConstraintSurfaces(std::vector<ConstraintSurface>& out) const override;
    // The one whose id is exactly the name.
    void getConstraintSurfacesNamed(const std::string& name, std::vector<ConstraintSurface>& out) const override;

    // Appends the lists other than the contour standing on the top slab (their
    // altitude within (top - 0.001, top + window + 0.001)) over the contour:
    // a room sharing area with it, another list with a segment reaching into it.
    void getInnerNodeLists(std::vector<NodeList*>& lists, float window) const;
    // Puts in front of lists what stands on this room, then, after it, what
    // stands on those rooms, recursively; a room is followed once.
    void getNestedRooms(std::vector<NodeList*>& lists, float window) const;
    // Replaces out with the lists on this room that no room among them
    // carries in turn.
    void getNodeListsAbove(std::vector<NodeList*>& out, float rise) const;
    // Undoable, in the caller's group: gives the walls the new height and
    // moves what stands on the room with them, a lowered level resting on
    // another room's slab top when it meets one.
    void setWallHeightWithLevelsAbove(float newHeight);
    // Undoable: moves the room, keeping its height, and what stands on it.
    // The excluded lists are the contours of rooms already being moved: none
    // of them is moved again or rested on.
    void setAltitudeWithLevelsAbove(float newAltitude, const std::vector<NodeList*>& exclude);

    uint32_t getVertexCount() const;
    bool hasControlPoint(const ControlPoint* controlPoint) const;

    // Roofs over the room (RoomCollidingObjects.cpp) -------------------------

    // Sets up the query of the roofs over the room: the contour's polygon
    // between the bottom and the top of the room's box, roof objects only.
    // Both constructors call it last.
    void initCollidingObjectsQuery();
    // The roof objects whose boxes meet the room's vertical span and, in
    // plan, its contour polygon (touching counts).
    const std::vector<Object*>& getCollidingObjects() const;

    // The top face of the top slab (RoomClippedTopSlab.cpp) ------------------

    // The floor shape as triangles at the top of the top slab, each clockwise
    // seen from above, less what lies inside the roof cut volumes of the
    // roofs over the room. Empty, with an ERROR, when the shape cannot be
    // triangulated.
    const math::MultiPolygon<math::Polygon3>& getClippedTopSlabTop() const { return mClippedTopSlabTop.get(); }

    // Areas without cut volumes (RoomNetAreas.cpp) ---------------------------

    // The fill shape's area less the union of the footprints of the floor
    // (respectively ceiling) cut volumes of the contour's objects.
    float getIndoorAreaExcludingBooleansSize() const { return mIndoorAreaExcludingBooleansSize.get(); }
    float getIndoorCeilingAreaExcludingBooleansSize() const { return mIndoorCeilingAreaExcludingBooleansSize.get(); }
    // The signed areas of the rings (holes negative), summed in double.
    static double multiPolygonArea(const math::MultiPolygon2& shape);

    void save(proto::arch::Room& message) const;
    // False, with an ERROR and the room unchanged past its element part,
    // when the message names no node list of the storey as contour.
    bool load(const proto::arch::Room& message);

private:
    float heightBinding();
    math::MultiPolygon2 geometryBinding();
    math::MultiPolygon2 fillGeometryBinding();
    math::MultiPolygon2 ceilingGeometryBinding();
    math::MultiPolygon2 outdoorGeometryBinding();
    math::Polygon2 topSlabGeometryBinding();
    math::Polygon2 bottomSlabGeometryBinding();
    float indoorAreaSizeBinding();
    float outdoorAreaSizeBinding();
    math::MultiPolygon<math::Polygon3> clippedTopSlabTopBinding();
    float indoorAreaExcludingBooleansSizeBinding();
    float indoorCeilingAreaExcludingBooleansSizeBinding();
    // The fill shape's area less the footprints of the contour's objects'
    // cut volumes of that type.
    float fillAreaExcludingCutVolumes(int type) const;
    // One polygon on that ring of the contour, without holes; empty without
    // a contour node.
    math::MultiPolygon2 contourShape(const math::Ring2<float>& (NodeList::*ring)() const) const;
    // The same with the closed lists the contour carries at its altitude
    // (within 0.001) cut out, each by its ring named by enclosed (its axis
    // outline when that ring is empty).
    math::MultiPolygon2 cutEnclosedLists(const math::Ring2<float>& (NodeList::*outer)() const,
                                         const math::Ring2<float>& (NodeList::*enclosed)() const) const;
    // Every shape is read again (the contour changed).
    void setShapesDirty();
    void pushText(void (Room::*setter)(const std::string&), const std::string& current, const std::string& value,
                  bool skipIfEqual);
    void pushFlag(void (Room::*setter)(bool), bool current, bool value);
    // Calls visit(node) along the contour.
    template <typename Visit>
    void forEachNode(Visit visit) const;

    utilities::Property<float, Room, &Room::heightBinding, &Room::emptySlot> mHeight;
    NodeList* mContour = nullptr;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mFloorMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mCeilingMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mSideMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mTopSlabTopMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mBottomSlabBottomMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mTopSlabOpeningsMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mBottomSlabOpeningsMaterial;
    utilities::BasicProperty<std::string, Room, &Room::emptySlot> mName;
    utilities::BasicProperty<bool, Room, &Room::emptySlot> mCeilingVisible;
    utilities::BasicProperty<bool, Room, &Room::emptySlot> mTerrain;
    utilities::BasicProperty<float, Room, &Room::emptySlot> mFloorThickness;
    utilities::BasicProperty<float, Room, &Room::emptySlot> mTopSlabThickness;
    utilities::BasicProperty<float, Room, &Room::emptySlot> mBottomSlabThickness;
    utilities::Property<math::MultiPolygon2, Room, &Room::geometryBinding, &Room::emptySlot> mGeometry;
    utilities::Property<math::MultiPolygon2, Room, &Room::fillGeometryBinding, &Room::emptySlot> mFillGeometry;
    utilities::Property<math::MultiPolygon2, Room, &Room::ceilingGeometryBinding, &Room::emptySlot> mCeilingGeometry;
    utilities::Property<math::MultiPolygon2, Room, &Room::outdoorGeometryBinding, &Room::emptySlot> mOutdoorGeometry;
    utilities::Property<math::Polygon2, Room, &Room::topSlabGeometryBinding, &Room::emptySlot> mTopSlabGeometry;
    utilities::Property<math::Polygon2, Room, &Room::bottomSlabGeometryBinding, &Room::emptySlot>
        mBottomSlabGeometry;
    utilities::Property<float, Room, &Room::indoorAreaSizeBinding, &Room::emptySlot> mIndoorAreaSize;
    utilities::Property<float, Room, &Room::outdoorAreaSizeBinding, &Room::emptySlot> mOutdoorAreaSize;
    FindCollidingObjectsQuery<math::Ring2<float>> mCollidingObjectsQuery;
    utilities::Property<math::MultiPolygon<math::Polygon3>, Room, &Room::clippedTopSlabTopBinding, &Room::emptySlot>
        mClippedTopSlabTop{this};
    utilities::Property<float, Room, &Room::indoorAreaExcludingBooleansSizeBinding, &Room::emptySlot>
        mIndoorAreaExcludingBooleansSize{this};
    utilities::Property<float, Room, &Room::indoorCeilingAreaExcludingBooleansSizeBinding, &Room::emptySlot>
        mIndoorCeilingAreaExcludingBooleansSize{this};
};
} // namespace arch
