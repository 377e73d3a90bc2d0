#include "Math/Tessellation/TessMesh.h"

#include "Math/Tessellation/BucketAllocator.h"
#include "Math/Tessellation/TessAllocator.h"
#include "Math/Tessellation/TessGeometry.h"
#include "Utilities/Log.h"

#include <new>

namespace math
{
namespace
{
// The two halves of an edge live in one pool record.
struct EdgePair
{
    TessHalfEdge e;
    TessHalfEdge eSym;
};

// Exchanges a->onext and b->onext, keeping the lnext links in step. This is
// the one primitive that joins or splits vertex rings and face loops.
void spliceRings(TessHalfEdge* a, TessHalfEdge* b)
{
    TessHalfEdge* aOnext = a->onext;
    TessHalfEdge* bOnext = b->onext;
    aOnext->sym->lnext = b;
    bOnext->sym->lnext = a;
    a->onext = bOnext;
    b->onext = aOnext;
}
} // namespace

TessMesh* TessMesh::create(TessAllocator* allocator)
{
    void* memory = allocator->allocate(allocator->context, sizeof(TessMesh));
    if (!memory)
        return nullptr;
    TessMesh* mesh = new (memory) TessMesh();
    mesh->mAllocator = allocator;

    TessVertex* v = &mesh->vHead;
    TessFace* f = &mesh->fHead;
    TessHalfEdge* e = &mesh->eHead;
    TessHalfEdge* eSym = &mesh->eHeadSym;
    *v = TessVertex{};
    v->next = v->prev = v;
    v->idx = -1;
    *f = TessFace{};
    f->next = f->prev = f;
    *e = TessHalfEdge{};
    *eSym = TessHalfEdge{};
    e->next = e;
    e->sym = eSym;
    eSym->next = eSym;
    eSym->sym = e;

    // The clamped sizes go back into the caller's copy of the allocator record.
    allocator->edgeBucketSize = BucketAllocator::clampBucketSize(allocator->edgeBucketSize);
    allocator->vertexBucketSize = BucketAllocator::clampBucketSize(allocator->vertexBucketSize);
    allocator->faceBucketSize = BucketAllocator::clampBucketSize(allocator->faceBucketSize);
    mesh->mEdgePool = BucketAllocator::create(allocator, "Mesh Edges", sizeof(EdgePair), allocator->edgeBucketSize);
    mesh->mVertexPool =
        BucketAllocator::create(allocator, "Mesh Vertices", sizeof(TessVertex), allocator->vertexBucketSize);
    mesh->mFacePool = BucketAllocator::create(allocator, "Mesh Faces", sizeof(TessFace), allocator->faceBucketSize);
    if (!mesh->mEdgePool || !mesh->mVertexPool || !mesh->mFacePool)
    {
        destroy(mesh);
        return nullptr;
    }
    return mesh;
}

void TessMesh::destroy(TessMesh* mesh)
{
    if (!mesh)
        return;
    TessAllocator* allocator = mesh->mAllocator;
    BucketAllocator::destroy(mesh->mEdgePool);
    BucketAllocator::destroy(mesh->mVertexPool);
    BucketAllocator::destroy(mesh->mFacePool);
    mesh->~TessMesh();
    allocator->release(allocator->context, mesh);
}

// --- record creation and removal -------------------------------------------

TessHalfEdge* TessMesh::newEdgePair(TessHalfEdge* eNext)
{
    EdgePair* pair = static_cast<EdgePair*>(mEdgePool->allocate());
    if (!pair)
        return nullptr;
    TessHalfEdge* e = &pair->e;
    TessHalfEdge* eSym = &pair->eSym;

    // Insert the pair into the edge list before eNext; the list runs forwards
    // through e->next and backwards through e->sym->next.
    if (eNext->sym < eNext)
        eNext = eNext->sym;
    TessHalfEdge* ePrev = eNext->sym->next;
    eSym->next = ePrev;
    ePrev->sym->next = e;
    e->next = eNext;
    eNext->sym->next = eSym;

    e->sym = eSym;
    e->onext = e;
    e->lnext = eSym;
    e->org = nullptr;
    e->lface = nullptr;
    e->winding = 0;
    e->activeRegion = nullptr;
    e->mark = 0;

    eSym->sym = e;
    eSym->onext = eSym;
    eSym->lnext = e;
    eSym->org = nullptr;
    eSym->lface = nullptr;
    eSym->winding = 0;
    eSym->activeRegion = nullptr;
    eSym->mark = 0;
    return e;
}

TessVertex* TessMesh::newVertex()
{
    return static_cast<TessVertex*>(mVertexPool->allocate());
}

TessFace* TessMesh::newFace()
{
    return static_cast<TessFace*>(mFacePool->allocate());
}

// Makes vNew the origin of every half-edge around eOrig's origin and puts it
// into the vertex list before vNext.
void TessMesh::linkVertex(TessVertex* vNew, TessHalfEdge* eOrig, TessVertex* vNext)
{
    TessVertex* vPrev = vNext->prev;
    vNew->prev = vPrev;
    vPrev->next = vNew;
    vNew->next = vNext;
    vNext->prev = vNew;
    vNew->anEdge = eOrig;
    vNew->coords[0] = vNew->coords[1] = vNew->coords[2] = 0;
    vNew->s = vNew->t = 0;
    vNew->pqHandle = 0;
    vNew->n = -1;
    vNew->idx = -1;

    TessHalfEdge* e = eOrig;
    do
    {
        e->org = vNew;
        e = e->onext;
    } while (e != eOrig);
}

// Makes fNew the left face of every half-edge of eOrig's loop and puts it into
// the face list before fNext. The new face inherits fNext's inside flag: it
// is split off that face.
void TessMesh::linkFace(TessFace* fNew, TessHalfEdge* eOrig, TessFace* fNext)
{
    TessFace* fPrev = fNext->prev;
    fNew->prev = fPrev;
    fPrev->next = fNew;
    fNew->next = fNext;
    fNext->prev = fNew;
    fNew->anEdge = eOrig;
    fNew->trail = nullptr;
    fNew->n = -1;
    fNew->marked = 0;
    fNew->inside = fNext->inside;

    TessHalfEdge* e = eOrig;
    do
    {
        e->lface = fNew;
        e = e->lnext;
    } while (e != eOrig);
}

void TessMesh::killVertex(TessVertex* vDel, TessVertex* newOrg)
{
    TessHalfEdge* eStart = vDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->org = newOrg;
        e = e->onext;
    } while (e != eStart);

    vDel->prev->next = vDel->next;
    vDel->next->prev = vDel->prev;
    mVertexPool->free(vDel);
}

void TessMesh::killFace(TessFace* fDel, TessFace* newLface)
{
    TessHalfEdge* eStart = fDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->lface = newLface;
        e = e->lnext;
    } while (e != eStart);

    fDel->prev->next = fDel->next;
    fDel->next->prev = fDel->prev;
    mFacePool->free(fDel);
}

void TessMesh::killEdge(TessHalfEdge* eDel)
{
    // The pair record starts with its lower half.
    if (eDel->sym < eDel)
        eDel = eDel->sym;
    TessHalfEdge* eNext = eDel->next;
    TessHalfEdge* ePrev = eDel->sym->next;
    eNext->sym->next = ePrev;
    ePrev->sym->next = eNext;
    mEdgePool->free(reinterpret_cast<EdgePair*>(eDel));
}

// --- topological operations ------------------------------------------------

TessHalfEdge* TessMesh::makeEdge()
{
    TessVertex* v1 = newVertex();
    TessVertex* v2 = newVertex();
    TessFace* f = newFace();
    TessHalfEdge* e = (v1 && v2 && f) ? newEdgePair(&eHead) : nullptr;
    if (!e)
    {
        if (v1)
            mVertexPool->free(v1);
        if (v2)
            mVertexPool->free(v2);
        if (f)
            mFacePool->free(f);
        return nullptr;
    }
    linkVertex(v1, e, &vHead);
    linkVertex(v2, e->sym, &vHead);
    linkFace(f, e, &fHead);
    return e;
}

bool TessMesh::splice(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    if (eOrg == eDst)
        return true;

    const bool joiningVertices = eDst->org != eOrg->org;
    const bool joiningLoops = eDst->lface != eOrg->lface;

    // Whatever is not joined is split, and the split-off part needs a record.
    TessVertex* vNew = nullptr;
    TessFace* fNew = nullptr;
    if (!joiningVertices && !(vNew = newVertex()))
        return false;
    if (!joiningLoops && !(fNew = newFace()))
    {
        if (vNew)
            mVertexPool->free(vNew);
        return false;
    }

    if (joiningVertices)
        killVertex(eDst->org, eOrg->org);
    if (joiningLoops)
        killFace(eDst->lface, eOrg->lface);

    spliceRings(eDst, eOrg);

    if (!joiningVertices)
    {
        linkVertex(vNew, eDst, eOrg->org);
        eOrg->org->anEdge = eOrg;
    }
    if (!joiningLoops)
    {
        linkFace(fNew, eDst, eOrg->lface);
        eOrg->lface->anEdge = eOrg;
    }
    return true;
}

bool TessMesh::deleteEdge(TessHalfEdge* eDel)
{
    TessHalfEdge* eDelSym = eDel->sym;
    const bool joiningLoops = eDel->lface != eDel->rface();
    const bool orgAlone = eDel->onext == eDel;

    // Detaching the origin of an edge that has the same face on both sides
    // splits that face in two.
    TessFace* fNew = nullptr;
    if (!joiningLoops && !orgAlone && !(fNew = newFace()))
        return false;

    if (joiningLoops)
        killFace(eDel->lface, eDel->rface());

    if (orgAlone)
    {
        killVertex(eDel->org, nullptr);
    }
    else
    {
        // Keep the origin and the right face pointing at live half-edges.
        eDel->rface()->anEdge = eDel->oprev();
        eDel->org->anEdge = eDel->onext;
        spliceRings(eDel, eDel->oprev());
        if (!joiningLoops)
            linkFace(fNew, eDel, eDel->lface);
    }

    // Now detach the destination.
    if (eDelSym->onext == eDelSym)
    {
        killVertex(eDelSym->org, nullptr);
        killFace(eDelSym->lface, nullptr);
    }
    else
    {
        eDel->lface->anEdge = eDelSym->oprev();
        eDelSym->org->anEdge = eDelSym->onext;
        spliceRings(eDelSym, eDelSym->oprev());
    }

    killEdge(eDel);
    return true;
}

TessHalfEdge* TessMesh::addEdgeVertex(TessHalfEdge* eOrg)
{
    TessVertex* vNew = newVertex();
    if (!vNew)
        return nullptr;
    TessHalfEdge* eNew = newEdgePair(eOrg);
    if (!eNew)
    {
        mVertexPool->free(vNew);
        return nullptr;
    }
    TessHalfEdge* eNewSym = eNew->sym;

    spliceRings(eNew, eOrg->lnext);
    eNew->org = eOrg->dst();
    linkVertex(vNew, eNewSym, eNew->org);
    eNew->lface = eNewSym->lface = eOrg->lface;
    return eNew;
}

TessHalfEdge* TessMesh::splitEdge(TessHalfEdge* eOrg)
{
    TessHalfEdge* tempEdge = addEdgeVertex(eOrg);
    if (!tempEdge)
        return nullptr;
    TessHalfEdge* eNew = tempEdge->sym;

    // Move eOrg's far end from its old destination to the new vertex.
    spliceRings(eOrg->sym, eOrg->sym->oprev());
    spliceRings(eOrg->sym, eNew);

    eOrg->sym->org = eNew->org;
    eNew->dst()->anEdge = eNew->sym; // it may have pointed at eOrg->sym
    eNew->sym->lface = eOrg->rface();
    eNew->winding = eOrg->winding;
    eNew->sym->winding = eOrg->sym->winding;
    return eNew;
}

TessHalfEdge* TessMesh::connect(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    const bool joiningLoops = eDst->lface != eOrg->lface;
    TessFace* fNew = nullptr;
    if (!joiningLoops && !(fNew = newFace()))
        return nullptr;
    TessHalfEdge* eNew = newEdgePair(eOrg);
    if (!eNew)
    {
        if (fNew)
            mFacePool->free(fNew);
        return nullptr;
    }
    TessHalfEdge* eNewSym = eNew->sym;

    if (joiningLoops)
        killFace(eDst->lface, eOrg->lface);

    spliceRings(eNew, eOrg->lnext);
    spliceRings(eNewSym, eDst);

    eNew->org = eOrg->dst();
    eNewSym->org = eDst->org;
    eNew->lface = eNewSym->lface = eOrg->lface;

    // The old face keeps the half of the loop on eNewSym's side.
    eOrg->lface->anEdge = eNewSym;
    if (!joiningLoops)
        linkFace(fNew, eNew, eOrg->lface);
    return eNew;
}

// --- work on the faces after the sweep -------------------------------------

bool TessMesh::tessellateMonoRegion(TessFace* face)
{
    using namespace tessgeom;

    // The face is monotone in s: its boundary is an upper and a lower chain
    // from the left-most to the right-most vertex. Find the edge leaving the
    // right-most vertex on the upper chain (its destination lies to its left).
    TessHalfEdge* up = face->anEdge;
    while (vertLeq(up->dst(), up->org))
        up = up->lprev();
    while (vertLeq(up->org, up->dst()))
        up = up->lnext;
    TessHalfEdge* lo = up->lprev();

    while (up->lnext != lo)
    {
        if (vertLeq(up->dst(), lo->org))
        {
            // up->dst is further left: cut triangles off the lower chain from
            // lo->org. Testing edgeGoesLeft keeps the loop moving even where
            // rounding makes a triangle slightly clockwise.
            while (lo->lnext != up && (edgeGoesLeft(lo->lnext) || edgeSign(lo->org, lo->dst(), lo->lnext->dst()) <= 0))
            {
                TessHalfEdge* cut = connect(lo->lnext, lo);
                if (!cut)
                    return false;
                lo = cut->sym;
            }
            lo = lo->lprev();
        }
        else
        {
            // lo->org is further left: cut triangles off the upper chain.
            while (lo->lnext != up && (edgeGoesRight(up->lprev()) || edgeSign(up->dst(), up->org, up->lprev()->org) >= 0))
            {
                TessHalfEdge* cut = connect(up, up->lprev());
                if (!cut)
                    return false;
                up = cut->sym;
            }
            up = up->lnext;
        }
    }

    // Both chains now meet at the left-most vertex: fan out from it.
    while (lo->lnext->lnext != up)
    {
        TessHalfEdge* cut = connect(lo->lnext, lo);
        if (!cut)
            return false;
        lo = cut->sym;
    }
    return true;
}

bool TessMesh::tessellateInterior()
{
    // Faces split off while triangulating go in before the face being worked
    // on, so the walk never meets them again.
    TessFace* next = nullptr;
    for (TessFace* f = fHead.next; f != &fHead; f = next)
    {
        next = f->next;
        if (f->inside && !tessellateMonoRegion(f))
            return false;
    }
    return true;
}

bool TessMesh::setWindingNumber(int value, bool keepOnlyBoundary)
{
    TessHalfEdge* eNext = nullptr;
    for (TessHalfEdge* e = eHead.next; e != &eHead; e = eNext)
    {
        eNext = e->next;
        if (e->rface()->inside != e->lface->inside)
        {
            e->winding = e->lface->inside ? value : -value;
            e->sym->winding = -e->winding;
        }
        else if (!keepOnlyBoundary)
        {
            e->winding = 0;
            e->sym->winding = 0;
        }
        else if (!deleteEdge(e))
        {
            return false;
        }
    }
    return true;
}

namespace
{
int countFaceVertices(const TessFace* f)
{
    const TessHalfEdge* e = f->anEdge;
    int n = 0;
    do
    {
        ++n;
        e = e->lnext;
    } while (e != f->anEdge);
    return n;
}

bool isInsideFace(const TessFace* f)
{
    return f && f->inside;
}
} // namespace

bool TessMesh::mergeConvexFaces(int maxVertsPerFace)
{
    using namespace tessgeom;

    TessHalfEdge* eNext = nullptr;
    for (TessHalfEdge* e = eHead.next; e != &eHead; e = eNext)
    {
        eNext = e->next;
        TessHalfEdge* eSym = e->sym;
        if (!isInsideFace(e->lface) || !isInsideFace(eSym->lface))
            continue;
        if (countFaceVertices(e->lface) + countFaceVertices(eSym->lface) - 2 > maxVertsPerFace)
            continue;

        // The corners at both ends of e after its removal.
        const TessVertex* va = e->lprev()->org;
        const TessVertex* vb = e->org;
        const TessVertex* vc = eSym->lnext->dst();
        const TessVertex* vd = eSym->lprev()->org;
        const TessVertex* ve = eSym->org;
        const TessVertex* vf = e->lnext->dst();
        if (vertCCW(va, vb, vc) && vertCCW(vd, ve, vf))
        {
            if (e == eNext || e == eNext->sym)
                eNext = eNext->next;
            if (!deleteEdge(e))
                return false;
        }
    }
    return true;
}

// True when the two faces of `edge` are distinct triangles forming a strictly
// convex quadrilateral. Flipping anything else would tangle the mesh or make
// the two new triangles overlap; the in-circle test alone lets that happen
// for triangles without area (collinear corners give a zero determinant).
bool TessMesh::canFlip(const TessHalfEdge* edge)
{
    using namespace tessgeom;

    const TessHalfEdge* a1 = edge->lnext;
    const TessHalfEdge* a2 = a1->lnext;
    const TessHalfEdge* b1 = edge->sym->lnext;
    const TessHalfEdge* b2 = b1->lnext;
    if (a2->lnext != edge || b2->lnext != edge->sym || edge->lface == edge->rface())
        return false;
    if (a1->sym == b2 || a2->sym == b1)
        return false;
    const TessVertex* aOrg = edge->org;
    const TessVertex* bOrg = edge->dst();
    const TessVertex* aOpp = a2->org;
    const TessVertex* bOpp = b2->org;
    if (aOpp == bOpp)
        return false;
    auto positive = [](const TessVertex* u, const TessVertex* v, const TessVertex* w) {
        return u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t) > 0;
    };
    return positive(bOpp, aOpp, aOrg) && positive(aOpp, bOpp, bOrg);
}

// Turns the diagonal of the quadrilateral formed by the two triangles of
// `edge` so that it joins their two opposite corners.
void TessMesh::flipEdge(TessHalfEdge* edge)
{
    TessHalfEdge* a0 = edge;
    TessHalfEdge* a1 = a0->lnext;
    TessHalfEdge* a2 = a1->lnext;
    TessHalfEdge* b0 = edge->sym;
    TessHalfEdge* b1 = b0->lnext;
    TessHalfEdge* b2 = b1->lnext;

    TessVertex* aOrg = a0->org;
    TessVertex* aOpp = a2->org;
    TessVertex* bOrg = b0->org;
    TessVertex* bOpp = b2->org;
    TessFace* fa = a0->lface;
    TessFace* fb = b0->lface;

    // New triangles: fa = (bOpp, aOpp, aOrg) and fb = (aOpp, bOpp, bOrg).
    a0->org = bOpp;
    b0->org = aOpp;
    a0->lnext = a2;
    a2->lnext = b1;
    b1->lnext = a0;
    b0->lnext = b2;
    b2->lnext = a1;
    a1->lnext = b0;
    a1->lface = fb;
    b1->lface = fa;

    // onext of each half-edge is the twin of its predecessor in its left face.
    a0->onext = b1->sym;
    b0->onext = a1->sym;
    a2->onext = b0;
    b2->onext = a0;
    b1->onext = a2->sym;
    a1->onext = b2->sym;

    fa->anEdge = a0;
    fb->anEdge = b0;
    if (aOrg->anEdge == a0)
        aOrg->anEdge = b1;
    if (bOrg->anEdge == b0)
        bOrg->anEdge = a1;
}

bool TessMesh::refineDelaunay(TessAllocator* allocator, long long& flips)
{
    using namespace tessgeom;

    auto isInternal = [](const TessHalfEdge* e) { return isInsideFace(e->lface) && isInsideFace(e->rface()); };

    // The work list is a stack of half-edges kept in pool records.
    struct WorkItem
    {
        TessHalfEdge* edge;
        WorkItem* below;
    };
    BucketAllocator* pool = BucketAllocator::create(allocator, "CDT nodes", sizeof(WorkItem), 512);
    if (!pool)
        return false;
    WorkItem* top = nullptr;
    bool ok = true;
    auto push = [&](TessHalfEdge* e) {
        WorkItem* item = static_cast<WorkItem*>(pool->allocate());
        if (!item)
            return false;
        item->edge = e;
        item->below = top;
        top = item;
        return true;
    };

    long long insideFaces = 0;
    for (TessFace* f = fHead.next; f != &fHead; f = f->next)
    {
        if (f->inside)
            ++insideFaces;
    }

    for (TessHalfEdge* e = eHead.next; ok && e != &eHead; e = e->next)
    {
        const int mark = isInternal(e) ? 1 : 0;
        e->mark = e->sym->mark = mark;
        if (mark)
            ok = push(e);
    }

    // Each step takes one edge off the list and each flip puts at most four
    // back. With rounding noise kept out of the in-circle test the flips stay
    // within a small multiple of the triangles; the bound only guards against
    // input that defeats the tolerance, and never runs the refinement into
    // quadratic time.
    const long long maxSteps = kDelaunayStepsPerFace * insideFaces + 64;
    long long step = 0;
    for (; ok && top && step < maxSteps; ++step)
    {
        WorkItem* item = top;
        top = item->below;
        TessHalfEdge* e = item->edge;
        pool->free(item);
        e->mark = e->sym->mark = 0;

        const TessVertex* opposite = e->sym->lnext->lnext->org;
        if (!insideCircumcircle(opposite, e->lnext->org, e->lnext->lnext->org, e->org))
            continue; // locally Delaunay
        if (!canFlip(e))
            continue;

        flipEdge(e);
        ++flips;
        TessHalfEdge* outer[4] = {e->lnext, e->lprev(), e->sym->lnext, e->sym->lprev()};
        for (TessHalfEdge* o : outer)
        {
            if (ok && !o->mark && isInternal(o))
            {
                o->mark = o->sym->mark = 1;
                ok = push(o);
            }
        }
    }
    if (ok && top)
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Tessellator: the Delaunay refinement stopped after %lld steps (%lld flips) on %lld "
                       "triangles; some edges are left unflipped",
                       step, flips, insideFaces);
    BucketAllocator::destroy(pool);
    return ok;
}
} // namespace math
