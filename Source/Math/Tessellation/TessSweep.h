#pragma once

namespace math
{
class Tessellator;
struct TessDictNode;
struct TessHalfEdge;
struct TessVertex;

// A region between two neighbouring edges crossing the sweep line; it is
// identified by its upper edge, which points from right to left.
struct TessActiveRegion
{
    TessHalfEdge* eUp;
    TessDictNode* nodeUp;
    int windingNumber;
    bool inside;
    // One of the two horizontal edges bounding the dictionary above and below.
    bool sentinel;
    // The upper or lower edge changed: the region is checked again for
    // crossings and for the order of its edges' end points.
    bool dirty;
    // eUp is a temporary edge added to a vertex without right-going edges;
    // it is replaced once the real neighbour on the boundary is known.
    bool fixUpperEdge;
};

// The sweep over the tessellator's mesh: splits edges at their crossings,
// merges coincident vertices and edges, gives every face its winding number
// and "inside" flag, and cuts the inside into faces monotone in s. Works on
// the tessellator's fields; an allocation failure leaves through the
// tessellator's jump context, so this object must stay trivially destructible.
class TessSweep
{
public:
    explicit TessSweep(Tessellator& tess) : mTess(tess) {}

    void computeInterior();

private:
    static bool edgeLeqFrame(void* frame, const TessActiveRegion* reg1, const TessActiveRegion* reg2);
    bool edgeLeq(const TessActiveRegion* reg1, const TessActiveRegion* reg2) const;
    bool isWindingInside(int n) const;

    void removeDegenerateEdges();
    void initEventQueue();
    void initEdgeDict();
    void addSentinel(float smin, float smax, float t);
    void doneEdgeDict();
    void removeDegenerateFaces();

    void sweepEvent(TessVertex* vEvent);
    void connectLeftVertex(TessVertex* vEvent);
    void connectLeftDegenerate(TessActiveRegion* regUp, TessVertex* vEvent);
    void connectRightVertex(TessActiveRegion* regUp, TessHalfEdge* eBottomLeft);
    void addRightEdges(TessActiveRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast, TessHalfEdge* eTopLeft,
                       bool cleanUp);
    TessHalfEdge* finishLeftRegions(TessActiveRegion* regFirst, TessActiveRegion* regLast);
    void walkDirtyRegions(TessActiveRegion* regUp);
    bool checkForRightSplice(TessActiveRegion* regUp);
    bool checkForLeftSplice(TessActiveRegion* regUp);
    bool checkForIntersect(TessActiveRegion* regUp);

    TessActiveRegion* insertRegion(TessDictNode* node, TessHalfEdge* eUp, bool sentinel);
    TessActiveRegion* addRegionBelow(TessActiveRegion* regAbove, TessHalfEdge* eNewUp);
    void deleteRegion(TessActiveRegion* reg);
    void fixUpperEdge(TessActiveRegion* reg, TessHalfEdge* newEdge);
    void finishRegion(TessActiveRegion* reg);
    void computeWinding(TessActiveRegion* reg);
    TessActiveRegion* topLeftRegion(TessActiveRegion* reg);
    TessActiveRegion* topRightRegion(TessActiveRegion* reg);

    // Mesh operations that leave through the jump context when they fail.
    void splice(TessHalfEdge* eOrg, TessHalfEdge* eDst);
    void deleteEdge(TessHalfEdge* e);
    TessHalfEdge* splitEdge(TessHalfEdge* e);
    TessHalfEdge* connect(TessHalfEdge* eOrg, TessHalfEdge* eDst);
    void moveToEvent(TessVertex* v) const;

    Tessellator& mTess;
};
} // namespace math
