#pragma once

namespace math
{
class BucketAllocator;
struct TessAllocator;
struct TessActiveRegion;
struct TessHalfEdge;

// Vertex of the half-edge mesh.
struct TessVertex
{
    TessVertex* next;      // circular vertex list
    TessVertex* prev;
    TessHalfEdge* anEdge;  // one half-edge leaving this vertex
    float coords[3];
    float s;               // projection onto the sweep plane
    float t;
    int pqHandle;          // position in the event queue
    int n;                 // output number
    int idx;               // input index, -1 for a vertex made at a crossing
};

// Face of the half-edge mesh: one loop of half-edges.
struct TessFace
{
    TessFace* next;        // circular face list
    TessFace* prev;
    TessHalfEdge* anEdge;  // one half-edge with this face on its left
    TessFace* trail;
    int n;                 // output number
    char marked;
    char inside;           // the face belongs to the covered region
};

// One direction of an edge. The two halves of an edge are allocated together.
struct TessHalfEdge
{
    TessHalfEdge* next;    // edge list: e->next is the next pair, e->sym->next the previous one
    TessHalfEdge* sym;     // the same edge in the other direction
    TessHalfEdge* onext;   // next half-edge counter-clockwise around the origin
    TessHalfEdge* lnext;   // next half-edge counter-clockwise around the left face
    TessVertex* org;
    TessFace* lface;
    TessActiveRegion* activeRegion; // region of which this is the upper edge during the sweep
    int winding;           // change of the winding number from the right face to the left face
    int mark;              // used by the Delaunay refinement

    TessVertex* dst() const { return sym->org; }
    TessFace* rface() const { return sym->lface; }
    TessHalfEdge* oprev() const { return sym->lnext; }
    TessHalfEdge* lprev() const { return onext->sym; }
    TessHalfEdge* dprev() const { return lnext->sym; }
    TessHalfEdge* rprev() const { return sym->onext; }
    TessHalfEdge* dnext() const { return rprev()->sym; }
    TessHalfEdge* rnext() const { return oprev()->sym; }
};

// The half-edge mesh the tessellator works on. Every operation that creates
// records allocates all of them before it changes anything, so a failed
// operation (null or false) leaves the mesh as it was.
class TessMesh
{
public:
    // Returns null when the mesh or one of its pools cannot be allocated.
    static TessMesh* create(TessAllocator* allocator);
    // Gives back every record at once, through the pools.
    static void destroy(TessMesh* mesh);

    // A new edge between two new vertices, alone in a new face.
    TessHalfEdge* makeEdge();
    // Exchanges eOrg->onext and eDst->onext: joins or splits the vertex rings
    // and the face loops of the two half-edges, creating or removing vertices
    // and faces as needed.
    bool splice(TessHalfEdge* eOrg, TessHalfEdge* eDst);
    // Removes an edge, joining its two faces or splitting its face.
    bool deleteEdge(TessHalfEdge* eDel);
    // A new edge eNew == eOrg->lnext whose destination is a new vertex.
    TessHalfEdge* addEdgeVertex(TessHalfEdge* eOrg);
    // Splits eOrg at a new vertex: eOrg ends there, and the returned eNew ==
    // eOrg->lnext goes on to the old destination with the same winding.
    TessHalfEdge* splitEdge(TessHalfEdge* eOrg);
    // A new edge from eOrg->dst to eDst->org. When both lie on one face the
    // face is split and the new face is on the left of the returned edge.
    TessHalfEdge* connect(TessHalfEdge* eOrg, TessHalfEdge* eDst);

    // Triangulates every inside face, each monotone after the sweep.
    bool tessellateInterior();
    // Keeps the edges between inside and outside faces with winding `value`
    // on the side of the inside face; other edges get winding 0, or are
    // deleted when keepOnlyBoundary is set.
    bool setWindingNumber(int value, bool keepOnlyBoundary);
    // Merges neighbouring inside faces while the result stays convex and has
    // at most maxVertsPerFace vertices.
    bool mergeConvexFaces(int maxVertsPerFace);
    // Flips edges between inside triangles until they are locally Delaunay,
    // adding the flips made to `flips`. The work is bounded by
    // kDelaunayStepsPerFace steps per triangle; reaching the bound is logged
    // as a WARNING and leaves a valid, less refined triangulation.
    bool refineDelaunay(TessAllocator* allocator, long long& flips);
    static constexpr long long kDelaunayStepsPerFace = 32;

    TessVertex vHead;
    TessFace fHead;
    TessHalfEdge eHead;
    TessHalfEdge eHeadSym;

private:
    bool tessellateMonoRegion(TessFace* face);
    static bool canFlip(const TessHalfEdge* edge);
    void flipEdge(TessHalfEdge* edge);

    TessHalfEdge* newEdgePair(TessHalfEdge* eNext);
    TessVertex* newVertex();
    TessFace* newFace();
    void linkVertex(TessVertex* vNew, TessHalfEdge* eOrig, TessVertex* vNext);
    void linkFace(TessFace* fNew, TessHalfEdge* eOrig, TessFace* fNext);
    void killVertex(TessVertex* vDel, TessVertex* newOrg);
    void killFace(TessFace* fDel, TessFace* newLface);
    void killEdge(TessHalfEdge* eDel);

    BucketAllocator* mEdgePool = nullptr;
    BucketAllocator* mVertexPool = nullptr;
    BucketAllocator* mFacePool = nullptr;
    TessAllocator* mAllocator = nullptr;
};
} // namespace math
