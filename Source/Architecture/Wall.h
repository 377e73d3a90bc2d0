#pragma once

#include "Architecture/ENodeAnchor.h"
#include "Architecture/EWallSide.h"
#include "Architecture/EWallType.h"
#include "Architecture/Structure.h"
#include "Math/Segment2.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

namespace arch
{
class WallListener;

// One wall chunk: a straight piece of wall between two control points, its
// start and its end, over one altitude band. The control points generate
// chunks from their slices and the storey owns them; a chunk is never saved.
// It stores its ends, the slice index at each end, its altitude, height and
// kind; everything else is computed from the node lists around it.
class Wall : public Structure
{
public:
    // Only the storey builds chunks, while a control point regenerates them.
    Wall(ControlPoint* start, unsigned int startSlice, ControlPoint* end, unsigned int endSlice, float altitude,
         float height, EWallType type, Storey* storey, Id id);
    // Detaches the chunk from both control points first.
    ~Wall() override;

    Wall* asWall() override { return this; }
    const Wall* asWall() const override { return this; }
    // The chunk's outline is not computed here: the empty box.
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

private:
    std::vector<Wall*> allWallChunksBinding();
    // The nodes at that end whose neighbour through the anchor sits at the
    // other end and whose segment band overlaps the chunk's.
    void collectNodesTowards(EControlPoint end, ENodeAnchor anchor, std::vector<Node*>& out) const;
    // Calls visit(node) for each node that getStructureNodes gives, until
    // visit answers true; answers whether one did.
    template <typename Visit>
    bool anyStructureNode(Visit visit) const;
    std::string formatDebugName(const std::array<ControlPoint*, 2>& ends, float altitude) const;

    utilities::BasicProperty<std::array<ControlPoint*, 2>, Wall, &Wall::emptySlot> mControlPoints;
    utilities::BasicProperty<std::array<unsigned int, 2>, Wall, &Wall::emptySlot> mSlices;
    utilities::BasicProperty<float, Wall, &Wall::emptySlot> mAltitude;
    utilities::BasicProperty<float, Wall, &Wall::emptySlot> mHeight;
    utilities::BasicProperty<EWallType, Wall, &Wall::emptySlot> mWallType;
    utilities::Property<std::vector<Wall*>, Wall, &Wall::allWallChunksBinding, &Wall::emptySlot> mAllWallChunks;
};

// "[x0,y0;x1,y1]": the positions of the start and end control points.
std::ostream& operator<<(std::ostream& stream, const Wall& wall);
} // namespace arch
