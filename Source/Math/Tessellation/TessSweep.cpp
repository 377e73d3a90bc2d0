#include "Math/Tessellation/TessSweep.h"

#include "Math/Tessellation/BucketAllocator.h"
#include "Math/Tessellation/TessDictionary.h"
#include "Math/Tessellation/TessEventQueue.h"
#include "Math/Tessellation/TessGeometry.h"
#include "Math/Tessellation/TessMesh.h"
#include "Math/Tessellation/Tessellator.h"

#include <type_traits>

// How the sweep works
// -------------------
// Vertices are events taken in (s, t) order. The dictionary holds the regions
// between the edges that cross the sweep line, bottom to top, each by its
// upper edge directed from right to left. At an event the regions closed by
// it are finished (their face gets its inside flag) and the edges going right
// from it are inserted. Whenever a region's upper or lower edge changes it is
// marked dirty, and walkDirtyRegions restores the two invariants the
// dictionary relies on: neighbouring edges do not cross to the left of the
// next event, and the end points of each edge lie on the right side of its
// neighbours. Crossings become new vertices queued as events.
//
// A vertex whose edges all go left would merge two regions into one that may
// not be monotone; it is connected to the right by a temporary "fixable" edge,
// which is moved onto the real neighbour when that is found.

namespace math
{
static_assert(std::is_trivially_destructible<TessSweep>::value,
              "the sweep is left through longjmp and must own nothing");

using namespace tessgeom;

namespace
{
TessActiveRegion* regionBelow(const TessActiveRegion* r)
{
    return r->nodeUp->prev->key;
}

TessActiveRegion* regionAbove(const TessActiveRegion* r)
{
    return r->nodeUp->next->key;
}

void addWinding(TessHalfEdge* eDst, const TessHalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->sym->winding += eSrc->sym->winding;
}

// Adds the end points of edge org-dst to the coordinates of the crossing
// `isect`, each weighted by the share of the edge on the other side of it.
void addVertexWeights(TessVertex* isect, const TessVertex* org, const TessVertex* dst)
{
    const float t1 = vertL1dist(org, isect);
    const float t2 = vertL1dist(dst, isect);
    const float sum = t1 + t2;
    // Both ends on the crossing (a zero-length edge) would divide 0 by 0.
    const float w0 = sum > 0 ? 0.5f * t2 / sum : 0.25f;
    const float w1 = sum > 0 ? 0.5f * t1 / sum : 0.25f;
    for (int i = 0; i < 3; ++i)
        isect->coords[i] += w0 * org->coords[i] + w1 * dst->coords[i];
}
} // namespace

// --- failure-checked mesh operations -----------------------------------------

void TessSweep::splice(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    // Joining two vertices removes eDst's origin; take it off the event queue
    // first so the queue never holds a released vertex.
    if (mTess.mEventQueue && eOrg->org != eDst->org)
        mTess.mEventQueue->remove(eDst->org);
    if (!mTess.mMesh->splice(eOrg, eDst))
        mTess.fail();
}

void TessSweep::deleteEdge(TessHalfEdge* e)
{
    if (!mTess.mMesh->deleteEdge(e))
        mTess.fail();
}

TessHalfEdge* TessSweep::splitEdge(TessHalfEdge* e)
{
    TessHalfEdge* eNew = mTess.mMesh->splitEdge(e);
    if (!eNew)
        mTess.fail();
    return eNew;
}

TessHalfEdge* TessSweep::connect(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    TessHalfEdge* eNew = mTess.mMesh->connect(eOrg, eDst);
    if (!eNew)
        mTess.fail();
    return eNew;
}

// A vertex made by splitting an edge at the event takes the event's place.
void TessSweep::moveToEvent(TessVertex* v) const
{
    const TessVertex* event = mTess.mEvent;
    v->s = event->s;
    v->t = event->t;
    for (int i = 0; i < 3; ++i)
        v->coords[i] = event->coords[i];
}

// --- ordering and winding -------------------------------------------------------

bool TessSweep::edgeLeqFrame(void* frame, const TessActiveRegion* reg1, const TessActiveRegion* reg2)
{
    return static_cast<const TessSweep*>(frame)->edgeLeq(reg1, reg2);
}

// True when reg1's upper edge lies below or at reg2's at the sweep line. Both
// edges point from right (org) to left (dst) and span the current event.
bool TessSweep::edgeLeq(const TessActiveRegion* reg1, const TessActiveRegion* reg2) const
{
    const TessVertex* event = mTess.mEvent;
    const TessHalfEdge* e1 = reg1->eUp;
    const TessHalfEdge* e2 = reg2->eUp;

    if (e1->dst() == event)
    {
        if (e2->dst() == event)
        {
            // Both start at the event: compare their slopes.
            if (vertLeq(e1->org, e2->org))
                return edgeSign(e2->dst(), e1->org, e2->org) <= 0;
            return edgeSign(e1->dst(), e2->org, e1->org) >= 0;
        }
        return edgeSign(e2->dst(), event, e2->org) <= 0;
    }
    if (e2->dst() == event)
        return edgeSign(e1->dst(), event, e1->org) >= 0;

    const float t1 = edgeEval(e1->dst(), event, e1->org);
    const float t2 = edgeEval(e2->dst(), event, e2->org);
    return t1 >= t2;
}

bool TessSweep::isWindingInside(int n) const
{
    switch (mTess.mWindingRule)
    {
    case eTessWindingRuleOdd:
        return (n & 1) != 0;
    case eTessWindingRuleNonZero:
        return n != 0;
    case eTessWindingRulePositive:
        return n > 0;
    case eTessWindingRuleNegative:
        return n < 0;
    case eTessWindingRuleAbsGeqTwo:
        return n >= 2 || n <= -2;
    default:
        return false;
    }
}

void TessSweep::computeWinding(TessActiveRegion* reg)
{
    reg->windingNumber = regionAbove(reg)->windingNumber + reg->eUp->winding;
    reg->inside = isWindingInside(reg->windingNumber);
}

// --- regions --------------------------------------------------------------------

// A new region with upper edge eUp, inserted into the dictionary before `node`.
TessActiveRegion* TessSweep::insertRegion(TessDictNode* node, TessHalfEdge* eUp, bool sentinel)
{
    TessActiveRegion* reg = static_cast<TessActiveRegion*>(mTess.mRegionPool->allocate());
    if (!reg)
        mTess.fail();
    reg->eUp = eUp;
    reg->windingNumber = 0;
    reg->inside = false;
    reg->sentinel = sentinel;
    reg->dirty = false;
    reg->fixUpperEdge = false;
    reg->nodeUp = mTess.mDict->insertBefore(node, reg);
    if (!reg->nodeUp)
        mTess.fail();
    eUp->activeRegion = reg;
    return reg;
}

TessActiveRegion* TessSweep::addRegionBelow(TessActiveRegion* regAbove, TessHalfEdge* eNewUp)
{
    return insertRegion(regAbove->nodeUp, eNewUp, false);
}

void TessSweep::deleteRegion(TessActiveRegion* reg)
{
    reg->eUp->activeRegion = nullptr;
    mTess.mDict->remove(reg->nodeUp);
    mTess.mRegionPool->free(reg);
}

// Replaces a region's temporary upper edge by a real one.
void TessSweep::fixUpperEdge(TessActiveRegion* reg, TessHalfEdge* newEdge)
{
    deleteEdge(reg->eUp);
    reg->fixUpperEdge = false;
    reg->eUp = newEdge;
    newEdge->activeRegion = reg;
}

// The face below the region's upper edge is complete: it takes the region's
// inside flag.
void TessSweep::finishRegion(TessActiveRegion* reg)
{
    TessHalfEdge* e = reg->eUp;
    TessFace* f = e->lface;
    f->inside = reg->inside;
    f->anEdge = e;
    deleteRegion(reg);
}

// The region above the highest edge that shares reg's upper edge's origin. A
// temporary edge there is replaced by one from that origin, which is now
// known to be the nearest processed vertex.
TessActiveRegion* TessSweep::topLeftRegion(TessActiveRegion* reg)
{
    const TessVertex* org = reg->eUp->org;
    do
    {
        reg = regionAbove(reg);
    } while (reg->eUp->org == org);

    if (reg->fixUpperEdge)
    {
        TessHalfEdge* e = connect(regionBelow(reg)->eUp->sym, reg->eUp->lnext);
        fixUpperEdge(reg, e);
        reg = regionAbove(reg);
    }
    return reg;
}

TessActiveRegion* TessSweep::topRightRegion(TessActiveRegion* reg)
{
    const TessVertex* dst = reg->eUp->dst();
    do
    {
        reg = regionAbove(reg);
    } while (reg->eUp->dst() == dst);
    return reg;
}

// Removes the regions, from regFirst down to (not including) regLast, whose
// upper and lower edges both end at the current event, and makes the order of
// the edges around the event agree with the dictionary. Returns the lowest
// left-going edge of the event.
TessHalfEdge* TessSweep::finishLeftRegions(TessActiveRegion* regFirst, TessActiveRegion* regLast)
{
    TessActiveRegion* regPrev = regFirst;
    TessHalfEdge* ePrev = regFirst->eUp;
    while (regPrev != regLast)
    {
        regPrev->fixUpperEdge = false; // its placement was right
        TessActiveRegion* reg = regionBelow(regPrev);
        TessHalfEdge* e = reg->eUp;
        if (e->org != ePrev->org)
        {
            if (!reg->fixUpperEdge)
            {
                // The last left-going edge. The event may still have further
                // such edges in the mesh, so the face must be finished.
                finishRegion(regPrev);
                break;
            }
            // The edge below is a temporary one: connect it to the event now.
            e = connect(ePrev->lprev(), e->sym);
            fixUpperEdge(reg, e);
        }

        // Relink the edges so that ePrev->onext == e.
        if (ePrev->onext != e)
        {
            splice(e->oprev(), e);
            splice(ePrev, e);
        }
        finishRegion(regPrev); // may change reg->eUp
        ePrev = reg->eUp;
        regPrev = reg;
    }
    return ePrev;
}

// Inserts the right-going edges eFirst .. eLast->oprev of one origin below
// regUp, sets the winding of the new regions and orders the edges around the
// origin as in the dictionary. eTopLeft is the edge that an upward ray from
// the origin would pass just before (the origin's top left-going edge), or null
// when the origin has no left-going edge.
void TessSweep::addRightEdges(TessActiveRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast,
                              TessHalfEdge* eTopLeft, bool cleanUp)
{
    TessHalfEdge* e = eFirst;
    do
    {
        addRegionBelow(regUp, e->sym);
        e = e->onext;
    } while (e != eLast);

    if (!eTopLeft)
        eTopLeft = regionBelow(regUp)->eUp->rprev();

    TessActiveRegion* regPrev = regUp;
    TessHalfEdge* ePrev = eTopLeft;
    TessActiveRegion* reg = nullptr;
    bool firstTime = true;
    for (;;)
    {
        reg = regionBelow(regPrev);
        e = reg->eUp->sym;
        if (e->org != ePrev->org)
            break;

        if (e->onext != ePrev)
        {
            // Move e to just below ePrev around their origin.
            splice(e->oprev(), e);
            splice(ePrev->oprev(), e);
        }
        reg->windingNumber = regPrev->windingNumber - e->winding;
        reg->inside = isWindingInside(reg->windingNumber);

        // Two right-going edges of the same slope are merged before any
        // crossing test sees them.
        regPrev->dirty = true;
        if (!firstTime && checkForRightSplice(regPrev))
        {
            addWinding(e, ePrev);
            deleteRegion(regPrev);
            deleteEdge(ePrev);
        }
        firstTime = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->dirty = true;
    if (cleanUp)
        walkDirtyRegions(regPrev);
}

// Makes sure the right end of the upper edge of regUp is above the lower
// edge, or the right end of the lower edge below the upper one, whichever end
// is further left, splicing it into the other edge when not. Merges
// right-going edges of nearly the same slope. Returns true when the edges
// were changed so that they now share their left part.
bool TessSweep::checkForRightSplice(TessActiveRegion* regUp)
{
    TessActiveRegion* regLo = regionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;

    if (vertLeq(eUp->org, eLo->org))
    {
        if (edgeSign(eLo->dst(), eUp->org, eLo->org) > 0)
            return false;
        // eUp->org lies on or below eLo.
        if (!vertEq(eUp->org, eLo->org))
        {
            // Split eLo at eUp->org.
            splitEdge(eLo->sym);
            splice(eUp, eLo->oprev());
            regUp->dirty = regLo->dirty = true;
        }
        else if (eUp->org != eLo->org)
        {
            // Two vertices at one place: keep eLo->org (splice takes eUp->org
            // off the event queue).
            splice(eLo->oprev(), eUp);
        }
    }
    else
    {
        if (edgeSign(eUp->dst(), eLo->org, eUp->org) < 0)
            return false;
        // eLo->org lies on or above eUp: split eUp at it.
        regionAbove(regUp)->dirty = regUp->dirty = true;
        splitEdge(eUp->sym);
        splice(eLo->oprev(), eUp);
    }
    return true;
}

// The same check for the left ends (which are already processed). Returns
// true when an edge was split.
bool TessSweep::checkForLeftSplice(TessActiveRegion* regUp)
{
    TessActiveRegion* regLo = regionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;

    if (vertLeq(eUp->dst(), eLo->dst()))
    {
        if (edgeSign(eUp->dst(), eLo->dst(), eUp->org) < 0)
            return false;
        // eLo->dst lies on or above eUp: split eUp there.
        regionAbove(regUp)->dirty = regUp->dirty = true;
        TessHalfEdge* e = splitEdge(eUp);
        splice(eLo->sym, e);
        e->lface->inside = regUp->inside;
    }
    else
    {
        if (edgeSign(eLo->dst(), eUp->dst(), eLo->org) > 0)
            return false;
        // eUp->dst lies on or below eLo: split eLo there.
        regUp->dirty = regLo->dirty = true;
        TessHalfEdge* e = splitEdge(eLo);
        splice(eUp->lnext, eLo->sym);
        e->rface()->inside = regUp->inside;
    }
    return true;
}

// Checks whether the upper and lower edges of regUp cross to the right of the
// event and, when they do, splits both at the crossing and queues the new
// vertex. Returns true when this led to a nested addRightEdges, which has
// then already walked every dirty region (regUp may be gone).
bool TessSweep::checkForIntersect(TessActiveRegion* regUp)
{
    TessVertex* event = mTess.mEvent;
    TessActiveRegion* regLo = regionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    TessVertex* orgUp = eUp->org;
    TessVertex* orgLo = eLo->org;
    TessVertex* dstUp = eUp->dst();
    TessVertex* dstLo = eLo->dst();

    if (orgUp == orgLo)
        return false; // the right ends meet: no crossing to find

    const float tMinUp = orgUp->t < dstUp->t ? orgUp->t : dstUp->t;
    const float tMaxLo = orgLo->t > dstLo->t ? orgLo->t : dstLo->t;
    if (tMinUp > tMaxLo)
        return false; // the t ranges do not overlap

    if (vertLeq(orgUp, orgLo))
    {
        if (edgeSign(dstLo, orgUp, orgLo) > 0)
            return false;
    }
    else
    {
        if (edgeSign(dstUp, orgLo, orgUp) < 0)
            return false;
    }

    // The edges cross, at least marginally.
    TessVertex isect{};
    edgeIntersect(dstUp, orgUp, dstLo, orgLo, &isect);

    if (vertLeq(&isect, event))
    {
        // Rounding put the crossing left of the sweep line; the event itself
        // is the nearest place that is still allowed.
        isect.s = event->s;
        isect.t = event->t;
    }
    // A crossing right of the leftmost right end (rounding again) is moved
    // onto that end; left alone it can cost a great many steps on
    // degenerate input.
    const TessVertex* orgMin = vertLeq(orgUp, orgLo) ? orgUp : orgLo;
    if (vertLeq(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }

    if (vertEq(&isect, orgUp) || vertEq(&isect, orgLo))
    {
        // The crossing is at a right end.
        checkForRightSplice(regUp);
        return false;
    }

    if ((!vertEq(dstUp, event) && edgeSign(dstUp, event, &isect) >= 0) ||
        (!vertEq(dstLo, event) && edgeSign(dstLo, event, &isect) <= 0))
    {
        // Rare: one of the new edges would pass through the event or on its
        // wrong side, because of rounding in the crossing.
        if (dstLo == event)
        {
            // Splice the event into eUp and process the new regions.
            splitEdge(eUp->sym);
            splice(eLo->sym, eUp);
            regUp = topLeftRegion(regUp);
            eUp = regionBelow(regUp)->eUp;
            finishLeftRegions(regionBelow(regUp), regLo);
            addRightEdges(regUp, eUp->oprev(), eUp, eUp, true);
            return true;
        }
        if (dstUp == event)
        {
            // Splice the event into eLo and process the new regions.
            splitEdge(eLo->sym);
            splice(eUp->lnext, eLo->oprev());
            regLo = regUp;
            regUp = topRightRegion(regUp);
            TessHalfEdge* e = regionBelow(regUp)->eUp->rprev();
            regLo->eUp = eLo->oprev();
            eLo = finishLeftRegions(regLo, nullptr);
            addRightEdges(regUp, eLo->onext, eUp->rprev(), e, true);
            return true;
        }
        // Only reached from connectRightVertex: split the edge that passes
        // on the wrong side at the event and leave the splice to the caller.
        if (edgeSign(dstUp, event, &isect) >= 0)
        {
            regionAbove(regUp)->dirty = regUp->dirty = true;
            splitEdge(eUp->sym);
            moveToEvent(eUp->org);
        }
        if (edgeSign(dstLo, event, &isect) <= 0)
        {
            regUp->dirty = regLo->dirty = true;
            splitEdge(eLo->sym);
            moveToEvent(eLo->org);
        }
        return false;
    }

    // The general case: split both edges and join them at the new vertex.
    // The splice walks the face it creates, so the (small) processed face is
    // passed first.
    splitEdge(eUp->sym);
    splitEdge(eLo->sym);
    splice(eLo->oprev(), eUp);
    TessVertex* v = eUp->org;
    v->s = isect.s;
    v->t = isect.t;
    v->pqHandle = mTess.mEventQueue->insert(v);
    if (v->pqHandle == TessEventQueue::kInvalidHandle)
    {
        mTess.mEventQueueFull = true;
        mTess.fail();
    }
    v->coords[0] = v->coords[1] = v->coords[2] = 0;
    addVertexWeights(v, orgUp, dstUp);
    addVertexWeights(v, orgLo, dstLo);
    v->idx = -1;
    regionAbove(regUp)->dirty = regUp->dirty = regLo->dirty = true;
    return false;
}

// Restores the dictionary invariants for every dirty region, walking from the
// lowest dirty region upwards; fixing one region may dirty its neighbours.
void TessSweep::walkDirtyRegions(TessActiveRegion* regUp)
{
    TessActiveRegion* regLo = regionBelow(regUp);
    for (;;)
    {
        while (regLo->dirty)
        {
            regUp = regLo;
            regLo = regionBelow(regLo);
        }
        if (!regUp->dirty)
        {
            regLo = regUp;
            regUp = regionAbove(regUp);
            if (!regUp || !regUp->dirty)
                return; // every dirty region is done
        }
        regUp->dirty = false;
        TessHalfEdge* eUp = regUp->eUp;
        TessHalfEdge* eLo = regLo->eUp;

        if (eUp->dst() != eLo->dst())
        {
            if (checkForLeftSplice(regUp))
            {
                // A temporary edge is no longer needed once a real edge
                // reaches its vertex from the left.
                if (regLo->fixUpperEdge)
                {
                    deleteRegion(regLo);
                    deleteEdge(eLo);
                    regLo = regionBelow(regUp);
                    eLo = regLo->eUp;
                }
                else if (regUp->fixUpperEdge)
                {
                    deleteRegion(regUp);
                    deleteEdge(eUp);
                    regUp = regionAbove(regLo);
                    eUp = regUp->eUp;
                }
            }
        }
        if (eUp->org != eLo->org)
        {
            if (eUp->dst() != eLo->dst() && !regUp->fixUpperEdge && !regLo->fixUpperEdge &&
                (eUp->dst() == mTess.mEvent || eLo->dst() == mTess.mEvent))
            {
                // checkForIntersect may fall back to the event as the
                // crossing, which needs the event between the two edges and
                // neither edge temporary.
                if (checkForIntersect(regUp))
                    return; // the nested call has walked the dirty regions
            }
            else
            {
                // The right ends may still be out of order.
                checkForRightSplice(regUp);
            }
        }
        if (eUp->org == eLo->org && eUp->dst() == eLo->dst())
        {
            // Two edges joining the same two vertices: keep one.
            addWinding(eLo, eUp);
            deleteRegion(regUp);
            deleteEdge(eUp);
            regUp = regionAbove(regLo);
        }
    }
}

// The event has only left-going edges: the regions above and below it become
// one. Unless a degenerate case joins the event to an edge end, connect it to
// the nearer right end of the two bounding edges with a temporary edge.
void TessSweep::connectRightVertex(TessActiveRegion* regUp, TessHalfEdge* eBottomLeft)
{
    TessVertex* event = mTess.mEvent;
    TessHalfEdge* eTopLeft = eBottomLeft->onext;
    TessActiveRegion* regLo = regionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    bool degenerate = false;

    if (eUp->dst() != eLo->dst())
        checkForIntersect(regUp);

    // The bounding edges may now pass through the event, or end at a crossing
    // that coincides with it.
    if (vertEq(eUp->org, event))
    {
        splice(eTopLeft->oprev(), eUp);
        regUp = topLeftRegion(regUp);
        eTopLeft = regionBelow(regUp)->eUp;
        finishLeftRegions(regionBelow(regUp), regLo);
        degenerate = true;
    }
    if (vertEq(eLo->org, event))
    {
        splice(eBottomLeft, eLo->oprev());
        eBottomLeft = finishLeftRegions(regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        addRightEdges(regUp, eBottomLeft->onext, eTopLeft, eTopLeft, true);
        return;
    }

    TessHalfEdge* eNew = vertLeq(eLo->org, eUp->org) ? eLo->oprev() : eUp;
    eNew = connect(eBottomLeft->lprev(), eNew);
    // No clean-up yet: it could remove eNew before it is marked temporary.
    addRightEdges(regUp, eNew, eNew->onext, eNew->onext, false);
    eNew->sym->activeRegion->fixUpperEdge = true;
    walkDirtyRegions(regUp);
}

// The event lies on the upper edge of regUp, or on one of its ends.
void TessSweep::connectLeftDegenerate(TessActiveRegion* regUp, TessVertex* vEvent)
{
    TessHalfEdge* e = regUp->eUp;
    if (vertEq(e->org, vEvent))
    {
        // The edge's unprocessed right end is at the same place: merge the
        // event into it and wait for that vertex's turn.
        splice(e, vEvent->anEdge);
        return;
    }

    if (!vertEq(e->dst(), vEvent))
    {
        // The event lies inside the edge: split the edge there.
        splitEdge(e->sym);
        if (regUp->fixUpperEdge)
        {
            // A temporary edge: drop the part right of the event.
            deleteEdge(e->onext);
            regUp->fixUpperEdge = false;
        }
        splice(vEvent->anEdge, e);
        sweepEvent(vEvent); // the event now has a left-going edge
        return;
    }

    // The event is at the edge's processed left end: add its right-going
    // edges to that vertex.
    regUp = topRightRegion(regUp);
    TessActiveRegion* reg = regionBelow(regUp);
    TessHalfEdge* eTopRight = reg->eUp->sym;
    TessHalfEdge* eTopLeft = eTopRight->onext;
    TessHalfEdge* eLast = eTopLeft;
    if (reg->fixUpperEdge)
    {
        // The vertex had only a temporary right-going edge; real ones replace it.
        deleteRegion(reg);
        deleteEdge(eTopRight);
        eTopRight = eTopLeft->oprev();
    }
    splice(vEvent->anEdge, eTopRight);
    if (!edgeGoesLeft(eTopLeft))
        eTopLeft = nullptr; // the vertex had no left-going edge
    addRightEdges(regUp, eTopRight->onext, eLast, eTopLeft, true);
}

// The event has only right-going edges. It lies inside one region; when that
// region is inside, the event is connected to the nearer processed vertex of
// the region's two chains so that the region stays monotone.
void TessSweep::connectLeftVertex(TessVertex* vEvent)
{
    TessActiveRegion key{};
    key.eUp = vEvent->anEdge->sym;
    TessActiveRegion* regUp = mTess.mDict->search(&key)->key;
    if (!regUp)
        return;
    TessActiveRegion* regLo = regionBelow(regUp);
    if (!regLo)
        return;
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;

    if (edgeSign(eUp->dst(), vEvent, eUp->org) == 0)
    {
        connectLeftDegenerate(regUp, vEvent);
        return;
    }

    // The chain whose active edge reaches further right holds the nearer vertex.
    TessActiveRegion* reg = vertLeq(eLo->dst(), eUp->dst()) ? regUp : regLo;
    if (regUp->inside || reg->fixUpperEdge)
    {
        TessHalfEdge* eNew;
        if (reg == regUp)
            eNew = connect(vEvent->anEdge->sym, eUp->lnext);
        else
            eNew = connect(eLo->dnext(), vEvent->anEdge)->sym;

        if (reg->fixUpperEdge)
            fixUpperEdge(reg, eNew);
        else
            computeWinding(addRegionBelow(regUp, eNew));
        sweepEvent(vEvent);
    }
    else
    {
        // Outside: the event needs no connection to the rest of the mesh.
        addRightEdges(regUp, vEvent->anEdge, vEvent->anEdge, nullptr, true);
    }
}

void TessSweep::sweepEvent(TessVertex* vEvent)
{
    mTess.mEvent = vEvent;

    // Is the event the right end of an edge already in the dictionary?
    TessHalfEdge* e = vEvent->anEdge;
    while (!e->activeRegion)
    {
        e = e->onext;
        if (e == vEvent->anEdge)
        {
            connectLeftVertex(vEvent); // all its edges go right
            return;
        }
    }

    // First finish the regions closed by the event, then add the edges going
    // right from it.
    TessActiveRegion* regUp = topLeftRegion(e->activeRegion);
    TessActiveRegion* reg = regionBelow(regUp);
    TessHalfEdge* eTopLeft = reg->eUp;
    TessHalfEdge* eBottomLeft = finishLeftRegions(reg, nullptr);

    if (eBottomLeft->onext == eTopLeft)
        connectRightVertex(regUp, eBottomLeft); // no right-going edge
    else
        addRightEdges(regUp, eBottomLeft->onext, eTopLeft, eTopLeft, true);
}

// --- set-up and clean-up --------------------------------------------------------

// Removes zero-length edges (merging their ends) and contours of one or two
// edges, which enclose nothing.
void TessSweep::removeDegenerateEdges()
{
    TessMesh* mesh = mTess.mMesh;
    TessHalfEdge* eHead = &mesh->eHead;
    TessHalfEdge* eNext = nullptr;
    for (TessHalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        TessHalfEdge* eLnext = e->lnext;

        if (vertEq(e->org, e->dst()) && e->lnext->lnext != e)
        {
            // A zero-length edge in a contour of three or more edges.
            splice(eLnext, e);
            deleteEdge(e);
            e = eLnext;
            eLnext = e->lnext;
        }
        if (eLnext->lnext == e)
        {
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->sym)
                    eNext = eNext->next;
                deleteEdge(eLnext);
            }
            if (e == eNext || e == eNext->sym)
                eNext = eNext->next;
            deleteEdge(e);
        }
    }
}

void TessSweep::initEventQueue()
{
    TessMesh* mesh = mTess.mMesh;
    int vertexCount = 0;
    for (TessVertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        ++vertexCount;

    const int extra = mTess.mAllocator.extraVertexCount > 8 ? mTess.mAllocator.extraVertexCount : 8;
    mTess.mEventQueue = TessEventQueue::create(&mTess.mAllocator, vertexCount, extra);
    if (!mTess.mEventQueue)
        mTess.fail();
    for (TessVertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        v->pqHandle = mTess.mEventQueue->addInitial(v);
    mTess.mEventQueue->sort();
}

void TessSweep::addSentinel(float smin, float smax, float t)
{
    TessHalfEdge* e = mTess.mMesh->makeEdge();
    if (!e)
        mTess.fail();
    e->org->s = smax;
    e->org->t = t;
    e->dst()->s = smin;
    e->dst()->t = t;
    mTess.mEvent = e->dst(); // the comparison needs an event left of everything
    insertRegion(mTess.mDict->head(), e, true);
}

void TessSweep::initEdgeDict()
{
    TessAllocator& allocator = mTess.mAllocator;
    allocator.dictionaryBucketSize = BucketAllocator::clampBucketSize(allocator.dictionaryBucketSize);
    mTess.mDict = TessDictionary::create(&allocator, allocator.dictionaryBucketSize, this, &edgeLeqFrame);
    if (!mTess.mDict)
        mTess.fail();

    const float w = (mTess.mBmaxS - mTess.mBminS) + 0.01f;
    const float h = (mTess.mBmaxT - mTess.mBminT) + 0.01f;
    const float smin = mTess.mBminS - w;
    const float smax = mTess.mBmaxS + w;
    const float tmin = mTess.mBminT - h;
    const float tmax = mTess.mBmaxT + h;
    addSentinel(smin, smax, tmin);
    addSentinel(smin, smax, tmax);
}

void TessSweep::doneEdgeDict()
{
    // Left are the two sentinels and at most one temporary edge.
    TessActiveRegion* reg;
    while ((reg = mTess.mDict->min()->key) != nullptr)
        deleteRegion(reg);
    TessDictionary::destroy(mTess.mDict);
    mTess.mDict = nullptr;
}

// Faces bounded by two edges are removed, their winding kept by the edge that
// stays.
void TessSweep::removeDegenerateFaces()
{
    TessMesh* mesh = mTess.mMesh;
    TessFace* fNext = nullptr;
    for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = fNext)
    {
        fNext = f->next;
        TessHalfEdge* e = f->anEdge;
        if (e->lnext->lnext == e)
        {
            addWinding(e->onext, e);
            deleteEdge(e);
        }
    }
}

void TessSweep::computeInterior()
{
    removeDegenerateEdges();
    initEventQueue();
    initEdgeDict();

    TessEventQueue* queue = mTess.mEventQueue;
    while (TessVertex* v = queue->extractMin())
    {
        // Every vertex at the same place becomes one before it is processed.
        for (;;)
        {
            TessVertex* vNext = queue->minimum();
            if (!vNext || !vertEq(vNext, v))
                break;
            vNext = queue->extractMin();
            splice(v->anEdge, vNext->anEdge);
        }
        sweepEvent(v);
    }

    doneEdgeDict();
    TessEventQueue::destroy(mTess.mEventQueue);
    mTess.mEventQueue = nullptr;
    removeDegenerateFaces();
}
} // namespace math
