#pragma once

#include "Architecture/ENodeAnchor.h"
#include "Architecture/EWallSide.h"
#include "Architecture/EWallType.h"
#include "Architecture/Structure.h"
#include "Math/Polygon.h"
#include "Math/Segment2.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

namespace arch
{
class NodeAnchorSide;
class Object;
class Room;
class WallListener;

// One wall chunk: a straight piece of wall between two control points, its
// start and its end, over one altitude band. The control points generate
// chunks from their slices and the storey owns them; a chunk is never saved.
// It stores its ends, the slice index at each end, its altitude, height and
// kind; everything else is computed from the node lists around it.
class Wall : public Structure
{
public:
    // One node anchor side along a side of the chunk, with its sort key: the
    // turn its list takes where it goes on past this end, larger for a turn
    // towards the requested side; -9999 when it goes on along no wall.
    struct NodeAnchorSideResult
    {
        NodeAnchorSide* nodeAnchorSide = nullptr;
        float angle = 0.0f;

        bool operator==(const NodeAnchorSideResult& other) const
        {
            return nodeAnchorSide == other.nodeAnchorSide && angle == other.angle;
        }
    };

    // The room on each long side of the chunk, or null.
    struct RoomByWallSide
    {
        Room* left = nullptr;
        Room* right = nullptr;

        bool operator==(const RoomByWallSide& other) const { return left == other.left && right == other.right; }
    };

    // Where the straight run of one face of the chunk ends, for dimension
    // lines: the chunk, its end and the face (left or right) of that chunk.
    struct CotationRunEnd
    {
        Wall* wall = nullptr;
        EControlPoint end = eControlPointStart;
        EWallSide side = eWallSideLeft;

        bool operator==(const CotationRunEnd& other) const
        {
            return wall == other.wall && end == other.end && side == other.side;
        }
    };

    // Which outline: 0 the wall, 1 the band under the room slabs above (only
    // neighbours by a room with a shown ceiling mitre it), 2 the band of the
    // slabs below.
    enum EOutlineKind : int
    {
        eOutlineWall = 0,
        eOutlineTopSlab = 1,
        eOutlineBottomSlab = 2,
    };

    // Only the storey builds chunks, while a control point regenerates them.
    Wall(ControlPoint* start, unsigned int startSlice, ControlPoint* end, unsigned int endSlice, float altitude,
         float height, EWallType type, Storey* storey, Id id);
    // Detaches the chunk from both control points first.
    ~Wall() override;

    Wall* asWall() override { return this; }
    const Wall* asWall() const override { return this; }
    // The outline from the chunk's altitude to its top; empty without one.
    math::AABB3 computeWorldAABB() const override;

    // "CP<start id>CP<end id>Alt<altitude in mm>", e.g. "CP7CP9Alt2999"; a
    // missing control point prints -1.
    std::string getDebugName() const override;
    // The same string, read without recording a dependency.
    std::string getDebugNameUnrecorded() const;

    // Re-attaches the chunk: leaves the old control points' wall lists, stores
    // the new ends, altitude and height (telling readers only of what
    // changed), then joins the new control points' lists. Null ends are
    // allowed while the chunk goes away.
    void setControlPointsWithoutCommand(ControlPoint* start, ControlPoint* end, float altitude, float height);

    // Registration stores nothing: no chunk listener is ever told.
    void addListener(WallListener* /*listener*/) {}
    void removeListener(WallListener* /*listener*/) {}

    ControlPoint* getControlPoint(int index) const { return mControlPoints.get()[index == 0 ? 0 : 1]; }
    // eControlPointStart for the start control point, eControlPointEnd for
    // any other, also one that is no end of the chunk.
    EControlPoint getControlPointIndex(const ControlPoint* controlPoint) const;
    unsigned int getControlPointSlice(int index) const { return mSlices.get()[index == 0 ? 0 : 1]; }
    // Appends the start, then the end, skipping a null one.
    void getControlPoints(std::vector<ControlPoint*>& out) const override;
    bool hasControlPoint(const ControlPoint* controlPoint) const;
    // The chunk joins exactly these two, in either order.
    bool hasControlPoint(const ControlPoint* a, const ControlPoint* b) const;
    // The ends and slice indexes match in either orientation. Reads the stored
    // values without recording: the regeneration calls it from its binding.
    bool hasControlPointsAndSlices(const ControlPoint* a, unsigned int sliceA, const ControlPoint* b,
                                   unsigned int sliceB) const;

    float getAltitude() const { return mAltitude.get(); }
    float getHeight() const override { return mHeight.get(); }
    EWallType getWallType() const { return mWallType.get(); }
    bool isSlab() const { return getWallType() == eWallTypeSlab; }
    bool isGable() const { return getWallType() == eWallTypeGable; }

    // Every chunk on the same two control points, whichever way it runs, this
    // one included, in the start control point's altitude order.
    const std::vector<Wall*>& getAllWallChunks() const { return mAllWallChunks.get(); }
    // The same, replacing the content of out.
    void getAllWallChunks(std::vector<Wall*>& out) const { out = getAllWallChunks(); }

    // A normal chunk is visible when one of its best node anchor sides is; a
    // slab or gable chunk always is.
    bool isVisible() const { return mVisible.get(); }
    bool isAnchorsVisible() const { return mAnchorsVisible.get(); }

    // Node anchor sides (WallNodeAnchorSides.cpp) -----------------------------

    // The node anchor sides along one side of the chunk at one end, the list
    // turning most towards that side first. Slab and gable chunks take the
    // lists of the nearest normal chunk of their stack.
    std::vector<NodeAnchorSideResult> computeNodeAnchorSides(EControlPoint end, EWallSide side);
    // The cached lists: end 0 the start, any other the end; eWallSideLeft the
    // left side, any other the right.
    const std::vector<NodeAnchorSideResult>& getNodeAnchorSides(EControlPoint end, EWallSide side) const;
    // The best side of the whole chunk for that side, always on a next anchor;
    // null when no list runs along the chunk.
    NodeAnchorSide* computeBestNextNodeAnchorSide(EWallSide side);
    // The best side for that side, on the anchor at the requested end.
    NodeAnchorSide* getNodeAnchorSide(EControlPoint end, EWallSide side) const;
    // Which of the node's anchor sides lies on that side of the chunk: the
    // namesake when the node's list runs along the chunk from its start to
    // its end, the other one otherwise.
    static ENodeAnchorSide isNodeAnchorSideOfWall(const Wall& wall, const Node& node, EWallSide side);

    // One side's thickness: the best side's at the start, 0.1 without one,
    // 0 for a slab whose anchors are hidden.
    float getThickness(EWallSide side) const;
    // Both sides; 0 for a slab or gable whose anchors are hidden.
    float getThickness() const;
    // Undoable: both sides to half the architecture's default thickness.
    void resetThickness();
    // Undoable: both sides to half the total.
    void setWallThickness(float total);
    // Undoable: both sides of every anchor listed for that side, at both
    // ends, to the thickness, and their nodes marked customized.
    void setWallThickness(EWallSide side, float thickness);
    // Undoable: the height of both sides of the next anchors of the structure
    // nodes and of the previous anchors of the previous-structure nodes.
    void setWallHeight(float height) override;

    // The stack (WallStack.cpp) ------------------------------------------------

    // The nearest chunk of the stack above (beyond 0.001) or below; with
    // slabs false slab chunks are passed over.
    Wall* getFirstAboveWall(bool slabs) const { return slabs ? mFirstAboveWallSlab.get() : mFirstAboveWallChunk.get(); }
    Wall* getFirstBelowWall(bool slabs) const { return slabs ? mFirstBelowWallSlab.get() : mFirstBelowWallChunk.get(); }
    // The highest (lowest) chunk of the stack, slabs counted only when asked;
    // the first of equal ones.
    Wall* getTopMostWallChunk(bool includeSlabs) const;
    Wall* getBottomMostWallChunk(bool includeSlabs) const;
    // A chunk that is not a slab whose top (bottom) is that of the stack's
    // non-slab chunks, within 0.001.
    bool isTopChunk() const;
    bool isBottomChunk() const;
    // A slab chunk whose top (bottom) is that of the whole stack.
    bool isTopSlabChunk() const;
    bool isBottomSlabChunk() const;
    // The slice at either end is a slab slice.
    bool hasSlabLevel() const;
    // The largest height the chunk may take (WallMaxHeight.cpp): up to the
    // bottom slab of a room above, up to a free list above whose wall crosses
    // the chunk, up to the top of its containing room at its level; 10 m when
    // nothing limits it.
    float getMaxHeight() const;

    // The axis in plan; a missing end takes the other's position, and with
    // both missing both points are (0, 0).
    math::Segment2<float> getSegment() const;

    // Nodes at that end whose next node sits at the other end and whose
    // segment band (list altitude up to the segment's top with slab and
    // gable) overlaps the chunk's band.
    void getStructureNodesAt(EControlPoint end, std::vector<Node*>& out) const;
    // The start's, then the end's.
    void getStructureNodes(std::vector<Node*>& out) const;
    // Nodes at that end whose previous node sits at the other end and whose
    // band (list altitude up to the previous anchor's height) overlaps.
    void getStructurePrevNodesAt(EControlPoint end, std::vector<Node*>& out) const;
    void getStructurePrevNodes(std::vector<Node*>& out) const;
    // The lists of the structure nodes, each once.
    void getNodeLists(std::vector<NodeList*>& out) const override;
    bool hasNodeList(const NodeList* nodeList) const;
    // A structure node belongs to the list, or its list is carried by it.
    bool hasAttachedNodeList(const NodeList* nodeList) const;

    // A slab chunk whose top meets the floor, or whose bottom meets the top,
    // of the room on that side of the nearest chunk above (else below).
    bool isSlabAlignedWithRoom(EWallSide side) const;

    // Outline (WallOutline.cpp) ------------------------------------------------
    //
    // Six points around the axis: 0 the start, 1 start-right, 2 end-right, 3
    // the end, 4 end-left, 5 start-left, counter-clockwise. Where chunks meet,
    // the corners are mitred against the neighbours; a free end is square.

    // Fills the ring with the square-ended outline of the given side widths,
    // each widened by the extension.
    void computeVirtualGeometry(float left, float right, float extension, math::Ring2<float>& ring) const;
    // The square-ended outline with the best sides' widths (0.1 without a
    // side; 0 for a slab whose anchors are hidden).
    const math::Ring2<float>& getVirtualGeometry() const { return mVirtualGeometry.get(); }
    // The same from getThickness, and 0.001 wide for a hidden chunk.
    const math::Ring2<float>& getVirtualGeometryWithInvisible() const { return mVirtualGeometryWithInvisible.get(); }
    // Fills the ring with the outline mitred against the first and last
    // visible neighbours at each end; with fallback, corners whose long
    // edges do not cross are found from the outlines' crossings.
    void computeOutline(float extension, int kind, math::Ring2<float>& ring, bool fallback) const;
    // The mitred outline as the polygon's outer ring, counter-clockwise; the
    // square-ended outline when mitring gives no area or a crossing ring.
    void computeGeometry(int kind, math::Polygon2& polygon) const;
    const math::Polygon2& getGeometry() const { return mGeometry.get(); }
    const math::Polygon2& getTopSlabGeometry() const { return mTopSlabGeometry.get(); }
    const math::Polygon2& getBottomSlabGeometry() const { return mBottomSlabGeometry.get(); }
    // From the shared control point, the half sum of the unit directions to
    // both chunks' other ends (not normalised); the left normal of this
    // chunk when they continue each other.
    math::Line2<float> getBisector(const Wall* other) const;
    // Outline points (i, i + 1) of the side.
    math::Segment2<float> getSideSegment(EWallSide side) const;
    // Point 4 or 2 at the end, 5 or 1 at the start (left or else right).
    math::Vector2<float> getCornerPoint(EControlPoint end, EWallSide side) const;
    // The axis clipped to the two cap chords: (start, end); (0, 0) twice
    // without an outline.
    math::Segment2<float> getLimitPoints() const;
    // The cap's three points lie on a line square to the long sides.
    bool hasSquareStart() const;
    bool hasSquareEnd() const;
    // The start's for the start caps, the end's for the end caps, true for
    // the long sides.
    bool hasSquareSide(EWallSide side) const;
    // Appends the plan strokes as point pairs: the square caps, then the two
    // long sides; nothing for a hidden chunk.
    void getVisibleStrokeSegments(std::vector<math::Vector2<float>>& points) const;
    // The 3D contours of a face: top and bottom append two each; a side face
    // replaces the output with one vertical band per line of its base: with
    // straight, the side segment (moved out by 0.001 for the lowest slab of
    // the stack); otherwise the side's cut lines.
    void computeWallFaceContour(unsigned face, bool straight,
                                std::vector<std::vector<math::Vector3<float>>>& contours) const;
    // Appends a band of the width along the side with its ends cut along the
    // corner bisectors: four points; nothing for a cap of a mitred end, an
    // edge of no length, or an end whose bisector runs along the edge.
    void computeWallFaceLine(EWallSide side, float width, std::vector<math::Vector2<float>>& points) const;
    // The outlines meet or one holds the other; true when either is empty.
    bool isIntersecting(const Wall* other) const;

    // Cut geometry (WallCutGeometry.cpp) ----------------------------------------

    // The six outline edges, one entry per side, each a single two-point
    // line; for the topmost slab of a stack, the long sides lose the parts
    // covered by the outlines of touching bottom slabs (a side flush with
    // such an outline's edge is dropped whole). Empty without an outline.
    const std::vector<math::MultiLineString2<float>>& getCutGeometry() const { return mCutGeometry.get(); }

    // Dimension runs (WallCotationRuns.cpp) ---------------------------------------

    // Where the straight run of that face end ends: on this chunk, or on a
    // chunk further along a chain of chunks that continue it within 2
    // degrees with no other wall meeting that face.
    CotationRunEnd computeCotationEnd(EWallSide side, EControlPoint end);
    // The cached run end: eWallSideLeft the left face, any other the right;
    // end 0 the start, any other the end.
    CotationRunEnd getCotationRunEnd(EWallSide side, EControlPoint end) const;

    // Neighbours and rooms (WallNeighbours.cpp) ---------------------------------

    // Appends the other chunks at the control point whose band overlaps this
    // one's: never the chunks stacked on the same pair.
    void computeConnectedWalls(const ControlPoint* controlPoint, std::vector<Wall*>& out) const;
    // The cached neighbours at the start when the control point is the
    // start, else at the end; replaces the content of out.
    void getConnectedWalls(const ControlPoint* controlPoint, std::vector<Wall*>& out) const;
    void getConnectedWalls(EControlPoint end, std::vector<Wall*>& out) const;
    // The neighbours at that end, the one meeting this chunk nearest on the
    // side first (equal angles in no particular order); replaces out.
    void getNextWalls(EControlPoint end, EWallSide side, std::vector<Wall*>& out) const;
    // Appends the visible chunks, in that order, that lead to the first
    // visible neighbour's far control point: the stack towards it.
    void getNextVisibleWalls(EControlPoint end, EWallSide side, std::vector<Wall*>& out) const;
    std::vector<Wall*> getNextVisibleWalls(EControlPoint end, EWallSide side) const;
    // This chunk's start when the other has it, else its end when the other
    // has it, else null.
    ControlPoint* getSharedControlPoint(const Wall* other) const;
    // The angle in (-pi, pi] from this chunk, leaving the shared control
    // point, to the other, leaving it too; counter-clockwise positive. The
    // chunks must share a control point.
    float getAngleTo(const Wall* other) const;
    // The same in [0, 2 pi).
    float getOrientedAngleTo(const Wall* other) const;

    // The rooms of the lists carrying the chunk, each once.
    const std::vector<Room*>& getRooms() const { return mRooms.get(); }
    void getRooms(std::vector<Room*>& out) const;
    // The room on that side: the rooms of the carrying lists by the way their
    // contours turn, then the containing room (shown ceiling) on a free side.
    Room* getRoomByWallSide(EWallSide side) const;
    // The same without the containing room.
    Room* getRoomByWallSideWithoutContaining(EWallSide side) const;
    // The room of the list that carries the first carrying list: the room
    // a free wall stands in; null when none.
    Room* getContainingRoom() const;
    // No carrying list has a room; a slab chunk is never free.
    bool isFree() const;
    bool hasTwoRooms() const { return getRooms().size() == 2; }
    // A carrying list is the room's.
    bool isWallOfRoom(const Room* room) const;
    // Sides by the rooms' floor shapes, tested at the midpoint of the
    // outline's left edge (WallRoomSides.cpp). The room on the left is the
    // first of the rooms containing that point, the room on any other side
    // the first one not containing it; null when none qualifies.
    Room* getRoomOnSide(EWallSide side) const;
    // The room on the other side: for the right the first containing room,
    // for any other side the first room not containing it.
    Room* getRoomOnOppositeSide(EWallSide side) const;
    // The left when the room contains the left face's midpoint, else the
    // right; getOppositeSide gives the other one.
    EWallSide getInteriorSide(const Room* room) const;
    EWallSide getOppositeSide(const Room* room) const;
    // With rooms: a room lies on the opposite side. Without: the chunk
    // stands in no room (a free wall outside every room faces the inside of
    // none and so counts as interior).
    bool isInterior(EWallSide side) const;
    // The chunk has a room or stands in one.
    bool hasRoom() const;

    // Openings (WallOpenings.cpp) -------------------------------------------------

    // The objects whose first record names one of the chunk's structure
    // nodes, in the nodes' order; the two lists hold the same objects.
    const std::vector<Object*>& getConstrainedObjects() const { return mConstrainedObjects.get(); }
    void getConstrainedObjects(std::vector<Object*>& out) const { out = getConstrainedObjects(); }
    const std::vector<Object*>& getPrimaryConstrainedObjects() const { return mPrimaryConstrainedObjects.get(); }
    void getPrimaryConstrainedObjects(std::vector<Object*>& out) const { out = getPrimaryConstrainedObjects(); }
    // The objects that cut openings into the chunk: those of every chunk on
    // the same pair of control points, then those of the walls continuing it
    // straight on at either end (the first next wall of each end and side,
    // when parallel within 0.001), each object once.
    const std::vector<Object*>& getBooleanObjects() const { return mBooleanObjects.get(); }
    void getBooleanObjects(std::vector<Object*>& out) const { out = getBooleanObjects(); }
    // The axes in plan are parallel or opposite: the absolute cosine between
    // them is at least 1 - tolerance. A chunk of no length is parallel to
    // nothing.
    bool isParallelTo(const Wall& other, float tolerance) const;

private:
    math::Ring2<float> virtualGeometryBinding();
    math::Ring2<float> virtualGeometryWithInvisibleBinding();
    math::Polygon2 geometryBinding();
    math::Polygon2 topSlabGeometryBinding();
    math::Polygon2 bottomSlabGeometryBinding();
    // The side widths of the square-ended outline.
    void virtualWidths(float& left, float& right) const;
    std::vector<Wall*> allWallChunksBinding();
    std::vector<Wall*> startConnectedWallsBinding();
    std::vector<Wall*> endConnectedWallsBinding();
    std::vector<Room*> roomsBinding();
    RoomByWallSide roomByWallSideBinding();
    RoomByWallSide roomByWallSideWithoutContainingBinding();
    std::vector<math::MultiLineString2<float>> cutGeometryBinding();
    CotationRunEnd leftStartCotationRunEnd() { return computeCotationEnd(eWallSideLeft, eControlPointStart); }
    CotationRunEnd leftEndCotationRunEnd() { return computeCotationEnd(eWallSideLeft, eControlPointEnd); }
    CotationRunEnd rightStartCotationRunEnd() { return computeCotationEnd(eWallSideRight, eControlPointStart); }
    CotationRunEnd rightEndCotationRunEnd() { return computeCotationEnd(eWallSideRight, eControlPointEnd); }
    // The property behind getCotationRunEnd.
    const utilities::PropertyDirty& cotationRunEndProperty(EWallSide side, EControlPoint end) const;
    bool anchorsVisibleBinding();
    bool visibleBinding();
    std::vector<NodeAnchorSideResult> startLeftNodeAnchorSidesBinding();
    std::vector<NodeAnchorSideResult> startRightNodeAnchorSidesBinding();
    std::vector<NodeAnchorSideResult> endLeftNodeAnchorSidesBinding();
    std::vector<NodeAnchorSideResult> endRightNodeAnchorSidesBinding();
    NodeAnchorSide* bestLeftNextNodeAnchorSideBinding();
    NodeAnchorSide* bestRightNextNodeAnchorSideBinding();
    Wall* firstAboveWallChunkBinding();
    Wall* firstBelowWallChunkBinding();
    Wall* firstAboveWallSlabBinding();
    Wall* firstBelowWallSlabBinding();
    // Whether the list property of that end and side is being evaluated now.
    bool isEvaluatingNodeAnchorSides(EControlPoint end, EWallSide side) const;
    // The nodes' anchor sides of a normal chunk at that end, in order.
    std::vector<NodeAnchorSideResult> computeOwnNodeAnchorSides(EControlPoint end, EWallSide side);
    // The anchor side, of node at the given end, that lies on that side.
    static ENodeAnchorSide sideAt(const Wall& wall, const Node& node, EControlPoint end, EWallSide side);
    // The nodes at that end whose neighbour through the anchor sits at the
    // other end and whose segment band overlaps the chunk's.
    void collectNodesTowards(EControlPoint end, ENodeAnchor anchor, std::vector<Node*>& out) const;
    // Calls visit(node) for each node that getStructureNodes gives, until
    // visit answers true; answers whether one did.
    template <typename Visit>
    bool anyStructureNode(Visit visit) const;
    std::string formatDebugName(const std::array<ControlPoint*, 2>& ends, float altitude) const;
    std::vector<Object*> constrainedObjectsBinding();
    std::vector<Object*> primaryConstrainedObjectsBinding();
    std::vector<Object*> booleanObjectsBinding();
    // Appends the objects whose first record names a structure node.
    void collectConstrainedObjects(std::vector<Object*>& out) const;

    utilities::BasicProperty<std::array<ControlPoint*, 2>, Wall, &Wall::emptySlot> mControlPoints;
    utilities::BasicProperty<std::array<unsigned int, 2>, Wall, &Wall::emptySlot> mSlices;
    utilities::BasicProperty<float, Wall, &Wall::emptySlot> mAltitude;
    utilities::BasicProperty<float, Wall, &Wall::emptySlot> mHeight;
    utilities::BasicProperty<EWallType, Wall, &Wall::emptySlot> mWallType;
    utilities::Property<std::vector<NodeAnchorSideResult>, Wall, &Wall::startLeftNodeAnchorSidesBinding,
                        &Wall::emptySlot>
        mStartLeftNodeAnchorSides;
    utilities::Property<std::vector<NodeAnchorSideResult>, Wall, &Wall::startRightNodeAnchorSidesBinding,
                        &Wall::emptySlot>
        mStartRightNodeAnchorSides;
    utilities::Property<std::vector<NodeAnchorSideResult>, Wall, &Wall::endLeftNodeAnchorSidesBinding,
                        &Wall::emptySlot>
        mEndLeftNodeAnchorSides;
    utilities::Property<std::vector<NodeAnchorSideResult>, Wall, &Wall::endRightNodeAnchorSidesBinding,
                        &Wall::emptySlot>
        mEndRightNodeAnchorSides;
    utilities::Property<NodeAnchorSide*, Wall, &Wall::bestLeftNextNodeAnchorSideBinding, &Wall::emptySlot>
        mBestLeftNextNodeAnchorSide;
    utilities::Property<NodeAnchorSide*, Wall, &Wall::bestRightNextNodeAnchorSideBinding, &Wall::emptySlot>
        mBestRightNextNodeAnchorSide;
    utilities::Property<math::Ring2<float>, Wall, &Wall::virtualGeometryBinding, &Wall::emptySlot> mVirtualGeometry;
    utilities::Property<math::Ring2<float>, Wall, &Wall::virtualGeometryWithInvisibleBinding, &Wall::emptySlot>
        mVirtualGeometryWithInvisible;
    utilities::Property<math::Polygon2, Wall, &Wall::geometryBinding, &Wall::emptySlot> mGeometry;
    utilities::Property<math::Polygon2, Wall, &Wall::topSlabGeometryBinding, &Wall::emptySlot> mTopSlabGeometry;
    utilities::Property<math::Polygon2, Wall, &Wall::bottomSlabGeometryBinding, &Wall::emptySlot> mBottomSlabGeometry;
    utilities::Property<std::vector<Room*>, Wall, &Wall::roomsBinding, &Wall::emptySlot> mRooms;
    utilities::Property<RoomByWallSide, Wall, &Wall::roomByWallSideBinding, &Wall::emptySlot> mRoomByWallSide;
    utilities::Property<RoomByWallSide, Wall, &Wall::roomByWallSideWithoutContainingBinding, &Wall::emptySlot>
        mRoomByWallSideWithoutContaining;
    utilities::Property<bool, Wall, &Wall::visibleBinding, &Wall::emptySlot> mVisible;
    utilities::Property<bool, Wall, &Wall::anchorsVisibleBinding, &Wall::emptySlot> mAnchorsVisible;
    utilities::Property<std::vector<Wall*>, Wall, &Wall::allWallChunksBinding, &Wall::emptySlot> mAllWallChunks;
    utilities::Property<Wall*, Wall, &Wall::firstAboveWallChunkBinding, &Wall::emptySlot> mFirstAboveWallChunk;
    utilities::Property<Wall*, Wall, &Wall::firstBelowWallChunkBinding, &Wall::emptySlot> mFirstBelowWallChunk;
    utilities::Property<Wall*, Wall, &Wall::firstAboveWallSlabBinding, &Wall::emptySlot> mFirstAboveWallSlab;
    utilities::Property<Wall*, Wall, &Wall::firstBelowWallSlabBinding, &Wall::emptySlot> mFirstBelowWallSlab;
    utilities::Property<std::vector<Wall*>, Wall, &Wall::startConnectedWallsBinding, &Wall::emptySlot>
        mStartConnectedWalls;
    utilities::Property<std::vector<Wall*>, Wall, &Wall::endConnectedWallsBinding, &Wall::emptySlot>
        mEndConnectedWalls;
    utilities::Property<std::vector<math::MultiLineString2<float>>, Wall, &Wall::cutGeometryBinding, &Wall::emptySlot>
        mCutGeometry;
    utilities::Property<CotationRunEnd, Wall, &Wall::leftStartCotationRunEnd, &Wall::emptySlot>
        mLeftStartCotationRunEnd;
    utilities::Property<CotationRunEnd, Wall, &Wall::leftEndCotationRunEnd, &Wall::emptySlot> mLeftEndCotationRunEnd;
    utilities::Property<CotationRunEnd, Wall, &Wall::rightStartCotationRunEnd, &Wall::emptySlot>
        mRightStartCotationRunEnd;
    utilities::Property<CotationRunEnd, Wall, &Wall::rightEndCotationRunEnd, &Wall::emptySlot> mRightEndCotationRunEnd;
    utilities::Property<std::vector<Object*>, Wall, &Wall::constrainedObjectsBinding, &Wall::emptySlot>
        mConstrainedObjects;
    utilities::Property<std::vector<Object*>, Wall, &Wall::primaryConstrainedObjectsBinding, &Wall::emptySlot>
        mPrimaryConstrainedObjects;
    utilities::Property<std::vector<Object*>, Wall, &Wall::booleanObjectsBinding, &Wall::emptySlot> mBooleanObjects;
};

// "[x0,y0;x1,y1]": the positions of the start and end control points.
std::ostream& operator<<(std::ostream& stream, const Wall& wall);
} // namespace arch
