/*
 * Keeps nodes in a doubly linked chain that can be closed into a ring, and derives plan shapes and
 * carrying relations from the links. Undoable edits push commands, while the WithoutCommand
 * methods change the links directly; both keep the first node, last node, count and closed flag in
 * step. In a linked ring the first and last node are the same node, and much of the link code
 * tells a ring from a chain by that. Reading goes through walk, which feeds the unordered polygon;
 * the counter-clockwise polygon comes from that, and containment, the constraint and the carried
 * lists build on it in turn.
 */
#include "Architecture/NodeList.h"

#include "Architecture/Architecture.h"
#include "Architecture/AddNodeAfterCommand.h"
#include "Architecture/CloseNodeListCommand.h"
#include "Architecture/OpenAfterNodeListCommand.h"
#include "Architecture/RemoveNodeCommand.h"
#include "Architecture/Room.h"
#include "Architecture/Node.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/NodeAnchor.h"
#include "Math/AABB2.h"
#include "Architecture/architecture.pb.h"
#include "Math/PolygonBooleans.h"
#include "Math/PolylineInRing.h"
#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

namespace arch
{
NodeList::NodeList(Storey* storey, Id id)
    : Element(storey, id), mFirstNode(this, nullptr), mLastNode(this, nullptr), mNodeCount(this, 0u),
      mClosed(this, false), mConstrainedObjects(this), mAltitude(this, 0.0f), mRoom(this, nullptr),
      mUnorderedPolygon(this), mPolygon(this), mPolygonSmaller(this), mLineString(this), mFloorPolygon(this),
      mCeilingPolygon(this), mExternalPolygon(this), mExternalPolygonAABB(this), mTopSlabPolygon(this),
      mBottomSlabPolygon(this), mCotationRuns(this),
      mRtreeIntersectedNodeLists(this), mConstraint(this), mConstrainedNodeLists(this)
{
    mType = eElementTypeNodeList;
    // Added to the bits already in the mask, so the list still answers to the types set before it.
    mTypeMask |= 1u << eElementTypeNodeList;
}

NodeList::~NodeList()
{
    // A room whose contour is another list is asked to let go first: opening the ring below
    // destroys whatever room mRoom still names, and this one does not rest on this list.
    Room* adopter = mRoom.value();
    if (adopter && adopter->contour() != this)
        adopter->releaseNodeList(this);
    if (mFirstNode.value())
    {
        // Opening a ring destroys the room resting on it.
        if (mClosed.value())
            openAfterWithoutCommand(mFirstNode.value());
        // Each removal moves mLastNode to the previous node, and the removal of the final node
        // sets it to null, which ends the loop.
        while (Node* last = mLastNode.value())
            removeNodeWithoutCommand(last);
    }
    // A room still on an open or empty contour must not keep a pointer to
    // the list that goes.
    if (Room* left = mRoom.value())
        left->releaseNodeList(this);
}

void NodeList::onAABBChanged()
{
    if (mStorey)
        mStorey->onNodeListAABBChanged(this);
    Element::onAABBChanged();
}

void NodeList::onAABBDirtyChanged()
{
    if (mStorey)
        mStorey->onNodeListAABBDirty(this);
}

// The next link is read after the visit, so a visitor must not unlink the node it is given: its
// link would be null and the walk would stop there. A node linked to itself is visited once, and
// an empty list not at all.
template <typename Visit>
void NodeList::walk(Visit visit) const
{
    Node* first = firstNode();
    for (Node* node = first; node;)
    {
        if (!visit(node))
            return;
        node = node->nextNode();
        if (node == firstNode())
            return;
    }
}

math::AABB3 NodeList::computeWorldAABB() const
{
    math::AABB3 box;
    const float z = altitude();
    math::Vector2<float>* points = Node::virtualGeometryBuffer();
    walk([&](Node* node) {
        // The last node of a chain starts no segment and has nothing to add to the box.
        if (!node->nextNode())
            return true;
        // The same buffer is refilled for every segment, so its points are merged before the walk
        // moves on.
        node->computeVirtualGeometryToNextNode(points);
        for (int i : {1, 2, 4, 5})
            box.merge(math::Vector3<float>(points[i], z));
        return true;
    });
    return box;
}

void NodeList::nodes(std::vector<Node*>& out) const
{
    utilities::reserveForAppend(out, nodeCount());
    walk([&out](Node* node) {
        out.push_back(node);
        return true;
    });
}

void NodeList::collectControlPoints(std::vector<ControlPoint*>& out) const
{
    utilities::reserveForAppend(out, nodeCount());
    walk([&out](Node* node) {
        ControlPoint* point = node->controlPoint();
        // The search covers what the caller already had in the vector too, so several lists can be
        // gathered into one vector without duplicates.
        if (std::find(out.begin(), out.end(), point) == out.end())
            out.push_back(point);
        return true;
    });
}

Node* NodeList::nodeAt(const math::Vector2<float>& point, float tolerance) const
{
    Node* found = nullptr;
    walk([&](Node* node) {
        const math::Vector2<float>& position = node->position();
        // The tolerance spans a square, not a circle: with 0.1, a node off by 0.09 on both axes
        // matches although it is about 0.127 away.
        if (std::abs(position.x - point.x) <= tolerance && std::abs(position.y - point.y) <= tolerance)
            found = node;
        return !found;
    });
    return found;
}

bool NodeList::containsNode(const Node* wanted) const
{
    bool found = false;
    walk([&](Node* node) {
        found = node == wanted;
        return !found;
    });
    return found;
}

bool NodeList::containsControlPoint(const ControlPoint* wanted) const
{
    bool found = false;
    walk([&](Node* node) {
        found = node->controlPoint() == wanted;
        return !found;
    });
    return found;
}

uint32_t NodeList::countLinkedNodes() const
{
    // Counted along the links and not read from mNodeCount, so the result shows what the chain
    // really holds.
    uint32_t count = 0;
    walk([&count](Node*) {
        ++count;
        return true;
    });
    return count;
}

Node* NodeList::nearestSegment(const math::Vector2<float>& point, math::Vector2<float>& closestPoint,
                               float maxDistance) const
{
    Node* nearest = nullptr;
    float best = maxDistance;
    walk([&](Node* node) {
        const Node* next = node->nextNode();
        if (!next)
            return true;
        const math::Vector2<float>& a = node->position();
        const math::Vector2<float> ab = next->position() - a;
        const float lengthSquared = ab.squaredLength();
        // t is the place of the projected point along the segment, 0 at a and 1 at the next node.
        // Two nodes on one spot give a length of 0, and t = 0 avoids the division. For a = (0,0),
        // next = (10,0) and point = (12,3), t is 1.2, is clamped to 1, and the closest point
        // becomes (10,0) at a distance of about 3.6.
        float t = lengthSquared > 0.0f ? (point - a).dot(ab) / lengthSquared : 0.0f;
        t = std::min(1.0f, std::max(0.0f, t));
        const math::Vector2<float> onSegment = a + ab * t;
        const float distance = (point - onSegment).length();
        // The first hit may lie exactly at maxDistance; after that only a strictly smaller
        // distance wins, which keeps the earlier segment on a tie.
        if (distance <= best && (!nearest || distance < best))
        {
            best = distance;
            nearest = node;
            closestPoint = onSegment;
        }
        return true;
    });
    return nearest;
}

float NodeList::maxHeight() const
{
    float height = 0.0f;
    walk([&height](Node* node) {
        for (ENodeAnchor index : {eNodeAnchorPrev, eNodeAnchorNext})
        {
            // An anchor linked to no other anchor is left out, even when its sides have a height.
            const NodeAnchor* anchor = node->anchor(index);
            if (!anchor->linkedAnchor())
                continue;
            for (ENodeAnchorSide sideIndex : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
            {
                const NodeAnchorSide* side = anchor->side(sideIndex);
                if (side->isVisible())
                    height = std::max(height, side->height());
            }
        }
        return true;
    });
    return height;
}

float NodeList::slabBottomAltitude() const
{
    const Room* contourOf = room();
    return contourOf ? altitude() - contourOf->bottomSlabThickness() : altitude();
}

void NodeList::addNodeAfter(Node* node, Node* previousNode)
{
    // The command takes ids, with INVALID standing for an insertion at the front. The objects are
    // moved only when pushCommand reports success, since the new segments exist only then.
    if (architecture()->pushCommand(new AddNodeAfterCommand(
            mId, node->getId(), previousNode ? previousNode->getId() : Id::INVALID, mStorey)))
        moveObjectsToInsertedNode(node, previousNode);
}

void NodeList::appendNode(Node* node)
{
    // In a ring lastNode is the first node, so the new node lands right after the first one.
    addNodeAfter(node, lastNode());
}

void NodeList::removeNode(Node* node)
{
    // Detaching comes before the removal, while the node still has its links and thus its segment.
    // It happens only inside an open command group.
    if (architecture()->currentCommandGroup())
        mStorey->detachObjectsFrom(node);
    architecture()->pushCommand(new RemoveNodeCommand(mId, node->getId(), mStorey));
}

void NodeList::close()
{
    architecture()->pushCommand(new CloseNodeListCommand(this, mStorey));
}

void NodeList::openAfter(Node* node)
{
    // A room needs a closed contour: it goes first, in the same undo step.
    if (Room* contourOf = mRoom.value())
        mStorey->destroyRoom(contourOf);
    architecture()->pushCommand(new OpenAfterNodeListCommand(this, node, mStorey));
    // The segment from the node to the next one is gone: what stood on it
    // finds its place again without it.
    if (architecture()->currentCommandGroup())
        mStorey->rehangObjectsOff(node);
}

// Splitting the chain A-B-C-D at B leaves A-B here and puts C-D in the new list. In a ring the
// loop goes round until it is back at the node, which then stays here alone. Splitting at the end
// of a chain gives an empty new list; null means no list could be created and nothing was moved.
NodeList* NodeList::splitAt(Node* node)
{
    NodeListSnapshot snapshot;
    NodeList* split = mStorey->createNodeList(snapshot);
    if (!split)
        return nullptr;
    split->setAltitude(altitude());
    // The segment from the node to the next one goes: what stands on it
    // waits with the other detached objects.
    if (architecture()->currentCommandGroup())
        mStorey->detachObjectsFrom(node);
    for (Node* moving = node->nextNode(); moving && moving != node;)
    {
        // Read before the removal, which clears the links of the moved node.
        Node* after = moving->nextNode();
        handOverObjectsStartingAt(moving, split);
        // Unlinked without removeNode, which would detach what stands on
        // the node's segment: that segment moves whole, and its objects keep
        // their records on it.
        architecture()->pushCommand(new RemoveNodeCommand(mId, moving->getId(), mStorey));
        split->addNodeAfter(moving, split->lastNode());
        moving = after;
    }
    return split;
}

void NodeList::setAltitude(float altitude)
{
    if (altitude == mAltitude.value())
        return;
    Architecture* owner = architecture();
    owner->pushCommand(new SetPropertyCommand<NodeList, float>(mId, &NodeList::setAltitudeWithoutCommand,
                                                               mAltitude.value(), altitude, owner));
}

// For the chain A-B-C this sets A's previous node to C, C's next node to A, and mLastNode to A;
// the closing node is from then on found as the first node's previous one. The closed flag is left
// to the callers.
void NodeList::linkEnds()
{
    Node* first = mFirstNode.value();
    // Equal ends mean a linked ring, except with a single node, where they are equal in an open
    // list too; the count tells these apart. Relinking a ring of several nodes here would tie the
    // first node to itself and cut off the rest.
    if (!first || (first == mLastNode.value() && mNodeCount.value() != 1))
        return;
    Node* last = mLastNode.value();
    first->setPrevNodeWithoutCommand(last);
    last->setNextNodeWithoutCommand(first);
    mLastNode.set(first);
}

void NodeList::addNodeAfterWithoutCommand(Node* node, Node* previousNode)
{
    // Counted before linkEnds runs below. With the old count of 1, adding B to a ring of only A
    // would make linkEnds tie A to itself again and lose B.
    mNodeCount.set(mNodeCount.value() + 1);
    node->setNodeListWithoutCommand(this);
    if (previousNode == node)
        previousNode = nullptr;
    // At the front of a ring the node goes after the closing node and
    // becomes the first node; linking the ends anew would cut the ring.
    const bool frontOfRing = !previousNode && mClosed.value() && mFirstNode.value();
    // In the ring A-B-C a node X at the front gets C as its previous node and A as its successor,
    // giving C-X-A, and the ring then starts at X.
    if (frontOfRing)
        previousNode = mFirstNode.value()->prevNode();
    Node* successor = nullptr;
    if (previousNode)
    {
        successor = previousNode->nextNode();
        previousNode->setNextNodeWithoutCommand(node);
    }
    else
    {
        successor = mFirstNode.value();
        mFirstNode.set(node);
    }
    node->setNextNodeWithoutCommand(successor);
    node->setPrevNodeWithoutCommand(previousNode);
    if (successor)
        successor->setPrevNodeWithoutCommand(node);
    else
        mLastNode.set(node);
    if (frontOfRing)
    {
        // Both ends move together, because a ring is recognised by their being equal.
        mFirstNode.set(node);
        mLastNode.set(node);
    }
    // Changes nothing in a ring already linked. It matters when an empty list that carries the
    // closed flag gets its first node, which must link to itself.
    if (mClosed.value())
        linkEnds();
    if (previousNode)
        architecture()->trace("addNodeAfterWithoutCommand newNode = %d prevNode = %d", int(node->getId().value()),
                              int(previousNode->getId().value()));
    else
        architecture()->trace("addNodeAfterWithoutCommand newNode = %d", int(node->getId().value()));
}

void NodeList::appendNodeWithoutCommand(Node* node)
{
    addNodeAfterWithoutCommand(node, mLastNode.value());
}

// The neighbours are joined across the gap before the node's own links are cleared. Taking A out
// of the ring A-B leaves B linked to itself as both first and last node, still a ring.
void NodeList::removeNodeWithoutCommand(Node* node)
{
    if (mNodeCount.value() == 1)
    {
        mLastNode.set(nullptr);
        mFirstNode.set(nullptr);
    }
    else
    {
        Node* prev = node->prevNode();
        Node* next = node->nextNode();
        if (prev)
            prev->setNextNodeWithoutCommand(next);
        if (next)
            next->setPrevNodeWithoutCommand(prev);
        // With two nodes or more, different ends mean a chain, where each end may need moving by
        // itself.
        if (mFirstNode.value() != mLastNode.value())
        {
            if (node == mFirstNode.value())
                mFirstNode.set(next);
            if (node == mLastNode.value())
                mLastNode.set(prev);
        }
        else if (node == mFirstNode.value())
        {
            // A ring that loses its starting node starts at the next one.
            mFirstNode.set(next);
            mLastNode.set(next);
        }
    }
    // Also the last node of a ring, which links to itself: a node outside
    // every list has no neighbours (and no segment).
    node->setNextNodeWithoutCommand(nullptr);
    node->setPrevNodeWithoutCommand(nullptr);
    // The closed flag is not touched, so a ring emptied node by node stays marked as closed.
    mNodeCount.set(mNodeCount.value() - 1);
    node->setNodeListWithoutCommand(nullptr);
    architecture()->trace("removeNodeWithoutCommand node = %d nodeList = %d", int(node->getId().value()),
                          int(mId.value()));
}

void NodeList::closeWithoutCommand()
{
    // Covers a ring already linked and also a lone open node, which stays open. An empty list
    // passes and takes only the flag.
    Node* first = mFirstNode.value();
    if (first && first == mLastNode.value())
        return;
    linkEnds();
    mClosed.set(true);
    architecture()->trace("closeWithoutCommand nodeList = %d", int(mId.value()));
}

void NodeList::openAfterWithoutCommand(Node* node)
{
    // Done before the links change and even when there is no node to open after, because no room
    // may rest on an open list.
    if (Room* contourOf = mRoom.value())
        mStorey->destroyRoomWithoutCommand(contourOf);
    if (mNodeCount.value() != 0 && node)
    {
        // Opening the ring A-B-C-D after B makes C the first and B the last node, so the walk
        // becomes C, D, A, B. A single node linked to itself is its own next node and ends up as
        // both ends, without links.
        Node* next = node->nextNode();
        if (next)
        {
            mFirstNode.set(next);
            mLastNode.set(node);
            next->setPrevNodeWithoutCommand(nullptr);
            node->setNextNodeWithoutCommand(nullptr);
        }
        else
        {
            // A ring that was never linked: the node already ends the chain.
            if (!mFirstNode.value())
                mFirstNode.set(node);
            mLastNode.set(node);
        }
    }
    mClosed.set(false);
    architecture()->trace("openAfterWithoutCommand node = %d nodeList = %d",
                          int(node ? node->getId().value() : Id::INVALID.value()), int(mId.value()));
}

void NodeList::restoreRingWithoutCommand(Node* first)
{
    // linkEnds also links a single node to itself; an empty list only
    // takes the flag.
    linkEnds();
    mClosed.set(true);
    // Comes after the flag is set, since the restart ignores a list that is not closed.
    restartRingAtWithoutCommand(first);
    architecture()->trace("restoreRingWithoutCommand nodeList = %d", int(mId.value()));
}

void NodeList::restartRingAtWithoutCommand(Node* node)
{
    if (!node || !mClosed.value() || node->nodeList() != this || node == mFirstNode.value())
        return;
    // The links stay as they are; only the place where walks begin changes.
    mFirstNode.set(node);
    mLastNode.set(node);
}

void NodeList::reverse()
{
    // Collected first, because a walk follows the very links that are being swapped. In a ring
    // both ends are the same node, so it keeps its start: A, B, C becomes A, C, B.
    std::vector<Node*> chain;
    nodes(chain);
    for (Node* node : chain)
    {
        Node* prev = node->prevNode();
        Node* next = node->nextNode();
        node->setNextNodeWithoutCommand(prev);
        node->setPrevNodeWithoutCommand(next);
    }
    Node* first = mFirstNode.value();
    mFirstNode.set(mLastNode.value());
    mLastNode.set(first);
}

namespace
{
// Below this signed area a ring counts as clockwise.
const float CLOCKWISE_AREA = -1.0000001e-6f;
} // namespace

math::Ring2<float> NodeList::unorderedPolygonBinding()
{
    math::Ring2<float> ring;
    if (!closed() || !firstNode())
        return ring;
    ring.reserve(nodeCount());
    walk([&ring](Node* node) {
        ring.push_back(node->position());
        return true;
    });
    // The size of the area is tested without its sign, so a clockwise ring survives and
    // orientedRoom can still read the direction from it.
    if (ring.size() < 3 || std::abs(math::signedArea(ring)) <= 0.001f)
        ring.clear();
    return ring;
}

math::Ring2<float> NodeList::polygonBinding()
{
    math::Ring2<float> ring = unorderedPolygon();
    // Rings with an area within 0.001 are already empty here, so this small limit only tells the
    // direction. After a reversal the points run against the walk, and point i no longer belongs
    // to the i-th node.
    if (math::signedArea(ring) < CLOCKWISE_AREA)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

math::Ring2<float> NodeList::polygonSmallerBinding()
{
    math::Ring2<float> ring = polygon();
    ring.offset(0.001f);
    return ring;
}

math::LineString2<float> NodeList::lineStringBinding()
{
    math::LineString2<float> line;
    if (closed() || !firstNode())
        return line;
    line.reserve(nodeCount());
    walk([&line](Node* node) {
        line.push_back(node->position());
        return true;
    });
    return line;
}

// Each segment extends the first run it touches in the same direction, or else starts a run of its
// own. Nodes at (0,0), (1,0), (2,0) and (2,1) give two runs: first to third node, and third to
// fourth.
std::vector<NodeList::NodeRun> NodeList::cotationRunsBinding()
{
    std::vector<NodeRun> runs;
    runs.reserve(nodeCount());
    // A segment of almost no length gets the zero vector. Its dot product with any direction is 0,
    // a right angle, so it is never absorbed and stays a run of its own.
    auto unit = [](const math::Vector2<float>& v) {
        const float length = v.length();
        return length > FLT_EPSILON ? v / length : math::Vector2<float>(0.0f, 0.0f);
    };
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos gives no
    // number; values that close are answered directly.
    auto angle = [](float dot) {
        if (dot >= 0.99999988f)
            return 0.0f;
        if (dot <= -0.99999988f)
            return static_cast<float>(M_PI);
        return std::acos(dot);
    };
    walk([&](Node* a) {
        Node* b = a->nextNode();
        if (!b)
            return true;
        bool absorbed = false;
        for (NodeRun& run : runs)
        {
            if (a != run.second && b != run.first)
                continue;
            const math::Vector2<float> along = unit(run.second->position() - run.first->position());
            const math::Vector2<float> segment = unit(b->position() - a->position());
            if (std::abs(angle(along.dot(segment))) <= 0.001f)
            {
                // A run normally grows at its end. It grows at its front when the segment leads to
                // its first node, as when a ring starts in the middle of a straight side.
                if (a == run.second)
                    run.second = b;
                else
                    run.first = a;
                absorbed = true;
                break;
            }
        }
        if (!absorbed)
            runs.emplace_back(a, b);
        return true;
    });
    return runs;
}

namespace
{
// Heights and altitudes closer than this count as the same.
const float LEVEL_TOLERANCE = 0.001f;
// A point this near a room's outline stands on it.
const float OUTLINE_TOLERANCE = 0.001f;

// The wall-side height of the node's anchors that lead to a neighbour,
// never below 0.
float bandHeight(const Node& node)
{
    float height = 0.0f;
    if (node.prevNode())
        height = std::max(height, node.anchor(eNodeAnchorPrev)->height());
    if (node.nextNode())
        height = std::max(height, node.anchor(eNodeAnchorNext)->height());
    return height;
}

void appendIfAbsent(std::vector<NodeList*>& out, NodeList* list)
{
    if (std::find(out.begin(), out.end(), list) == out.end())
        out.push_back(list);
}
} // namespace

std::vector<NodeList*> NodeList::rtreeIntersectedNodeListsBinding()
{
    std::vector<NodeList*> lists;
    const math::AABB3& box = aabb();
    // A list without segments has an empty box and so no neighbours, which also leaves
    // constraintBinding nothing to look through for it.
    if (!mStorey || box.isEmpty())
        return lists;
    mStorey->queryNodeLists(math::AABB2({box.minimum.x, box.minimum.y}, {box.maximum.x, box.maximum.y}), lists);
    return lists;
}

void NodeList::collectCandidatesBySharedControlPoints(std::vector<NodeList*>& out) const
{
    const float alt = altitude();
    std::vector<Node*> attached;
    walk([&](Node* node) {
        const float top = alt + bandHeight(*node);
        ControlPoint* point = node->controlPoint();
        if (!point)
            return true;
        attached.clear();
        point->collectNodes(attached);
        for (Node* other : attached)
        {
            NodeList* list = other->nodeList();
            // A list whose constraint is being evaluated is left out, because constraintBinding
            // may read the constraint of each candidate and would enter that evaluation again.
            if (other == node || !list || list == this ||
                std::find(out.begin(), out.end(), list) != out.end() || list->isConstraintUpdating())
                continue;
            const float bottom = list->altitude();
            const float otherTop = bottom + bandHeight(*other);
            // Bands that only touch do not overlap: with this band from 0 to 2.5, a list starting
            // at 2.5 is left out and one starting at 2 shares 0.5. The altitude test beside it
            // keeps lists of the same level whose band has no height. Both bands are measured at
            // the shared control point, not over the whole list.
            const bool bandsOverlap = std::min(top, otherTop) - std::max(alt, bottom) > 0.0f;
            if (bandsOverlap || std::abs(bottom - alt) <= LEVEL_TOLERANCE)
                out.push_back(list);
        }
        return true;
    });
}

bool NodeList::containsAt(const NodeList& inner) const
{
    const float alt = inner.altitude();
    if (&inner == this || !closed() || !(altitude() - LEVEL_TOLERANCE < alt))
        return false;
    // Without a room the top equals the altitude, and this test and the one above cannot both
    // pass, so such a ring contains nothing. With a visible ceiling at 2.5 over a list at 0, an
    // inner list at 0 or 2.4 passes and one at 2.5 does not. A hidden ceiling sets no upper limit.
    float top = altitude();
    if (Room* carried = room())
        top = carried->isCeilingVisible() ? altitude() + carried->getHeight() : FLT_MAX;
    if (!(alt < top - LEVEL_TOLERANCE))
        return false;
    const math::Ring2<float>& ring = polygon();
    if (ring.empty())
        return false;
    // A list stands in the ring when no part of it lies outside and some part
    // inside; a closed one is walked round, and one equal to the ring has no
    // part inside. The geometry library's relations took a list outside that
    // ends on the outline for one inside it, and a partition inside ending on
    // it for one outside: the room then lit an outside wall and took it along
    // when deleted. They also judged a room whose corners stand on the ring's
    // outline by the float rounding of those corners, so that in a turned
    // plan it was enclosed at one angle and not at another.
    std::vector<math::Vector2<float>> line;
    inner.walk([&line](Node* node) {
        line.push_back(node->position());
        return true;
    });
    // Repeating the first point adds the side from the last node back to the first, which would
    // otherwise go untested.
    if (inner.closed() && !line.empty())
        line.push_back(line.front());
    return math::ringContainsPolyline(ring, line, OUTLINE_TOLERANCE);
}

NodeListConstraint NodeList::constraintBinding()
{
    NodeListConstraint value;
    if (!mStorey)
        return value;
    const float alt = altitude();
    // Lists that may carry this one from below: the rooms whose ceiling is
    // this level and whose outline meets this list, else the lists sharing
    // a control point with it.
    std::vector<NodeList*> candidates;
    if (const Architecture::StoreyDesc* level = mStorey->architecture()->storeyDescAtAltitude(alt))
    {
        // An open list has an empty polygon and finds no candidates here, so it goes on to the
        // shared control points.
        const math::Ring2<float>& ring = polygon();
        if (!ring.empty())
            for (NodeList* below : level->mNodeListsBelow.get())
                if (below != this && below->polygon().intersectionPoints(ring, nullptr, FLT_EPSILON))
                    candidates.push_back(below);
    }
    if (candidates.empty())
        collectCandidatesBySharedControlPoints(candidates);

    // Asking a candidate for its constraint may evaluate that list in turn. For example, a small
    // room at 0 stands inside a larger one whose ceiling is at 3, and this list lies at 2.5 on the
    // small room: the larger room counts because the small room's constraint is that room.
    std::vector<NodeList*> containing;
    for (NodeList* list : rtreeIntersectedNodeLists())
    {
        if (!list->containsAt(*this))
            continue;
        // A list of another level carries this one only through a room
        // under it that it carries itself.
        if (std::abs(list->altitude() - alt) > LEVEL_TOLERANCE &&
            std::none_of(candidates.begin(), candidates.end(),
                         [list](NodeList* candidate) { return candidate->constraint().nodeList == list; }))
            continue;
        containing.push_back(list);
    }
    value.nodeList =
        NodeListConstraint::innermost(containing, [](NodeList* member) { return member->constraint().nodeList; });
    return value;
}

std::vector<NodeList*> NodeList::constrainedNodeListsBinding()
{
    // Asking the box neighbours is enough: a list looks for its carrier among its own box
    // neighbours, and two boxes that meet do so both ways.
    std::vector<NodeList*> carried;
    for (NodeList* list : rtreeIntersectedNodeLists())
        if (list != this && list->constraint().nodeList == this)
            carried.push_back(list);
    return carried;
}

void NodeList::collectConstrainedNodeLists(std::vector<NodeList*>& out) const
{
    const size_t first = out.size();
    for (NodeList* list : constrainedNodeLists())
        appendIfAbsent(out, list);
    // The end of the first level is fixed before the deeper calls append to the same vector, and
    // indices are used because it may reallocate. If this list carries B and C, and B carries D,
    // the result is B, C, D. Lists already present fall outside the range and are not followed, so
    // the recursion ends.
    const size_t last = out.size();
    for (size_t i = first; i < last; ++i)
        out[i]->collectConstrainedNodeLists(out);
}

Room* NodeList::orientedRoom(bool clockwise) const
{
    Room* contourOf = room();
    if (!contourOf || !closed())
        return nullptr;
    // Read from the unordered polygon, since polygon() is turned counter-clockwise and no longer
    // shows how the list was traced.
    const bool counterClockwise = math::signedArea(unorderedPolygon()) > 1e-6f;
    return counterClockwise != clockwise ? contourOf : nullptr;
}

void NodeList::load(const proto::arch::NodeList& message)
{
    Element::load(message.super());
    auto append = [this](Id id) {
        // The nodes must be in the storey before their list is loaded, because they are looked up
        // there by id.
        Node* node = mStorey->node(id);
        if (!node)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Node list %u: no node has id %u, skipped",
                           mId.value(), id.value());
            return;
        }
        // A node linked twice would knot the chain, and walks would not end.
        if (node->nodeList())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Node list %u: node %u is already in a list, skipped",
                           mId.value(), id.value());
            return;
        }
        appendNodeWithoutCommand(node);
    };
    forEachStoredId(message.deprecated_node_ids(), message.node_ids(), append);
    // The stored order decides the ring: it is closed from the last appended node to the first. A
    // list stored as closed that ends up with fewer than two nodes stays open.
    if (message.closed() && !mClosed.value() && mNodeCount.value() > 1)
    {
        linkEnds();
        mClosed.set(true);
        architecture()->trace("closeWithoutCommand nodeList = %d", int(mId.value()));
    }
    // A message without an altitude leaves the current one in place.
    if (message.has_altitude())
        setAltitudeWithoutCommand(message.altitude());
}

void NodeList::save(proto::arch::NodeList& message) const
{
    Element::save(*message.mutable_super());
    // Ids are written in walk order from the first node, so loading them in that order gives a
    // ring the same starting node again.
    walk([&message](Node* node) {
        node->getId().save(*message.add_node_ids());
        return true;
    });
    message.set_closed(closed());
    message.set_altitude(altitude());
}
} // namespace arch
