/*
 * Holds the elements of one storey, creates and destroys them, and finds them by id or by place.
 * Edits that can be undone push a command on the architecture; the WithoutCommand functions do the
 * actual work and keep the general list, the list of the kind, the spatial indexes and the
 * listeners in step. The indexes are lazy: a geometry change queues the element, and the next
 * query flushes the queue before it reads the tree. Entries are therefore removed under the last
 * indexed key, not the current one, and a destroyed element must leave every queue that could
 * still hold it.
 */
#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/CreateCommentCommand.h"
#include "Architecture/CreatePlanCommand.h"
#include "Architecture/DestroyCommentCommand.h"
#include "Architecture/DestroyPlanCommand.h"
#include "Architecture/Element.h"
#include "Architecture/Identifier.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/BoxIndex.h"
#include "Architecture/ControlPointIndex.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/CreateControlPointCommand.h"
#include "Architecture/CreateNodeCommand.h"
#include "Architecture/CreateNodeListCommand.h"
#include "Architecture/DestroyControlPointCommand.h"
#include "Architecture/DestroyNodeCommand.h"
#include "Architecture/DestroyNodeListCommand.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/CreateRoomCommand.h"
#include "Architecture/DestroyRoomCommand.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/StoreyIndexBoxes.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/StoreyObjectCell.h"
#include "Math/AABB2.h"
#include "Math/MathFunctions.h"
#include "Math/Ring2.h"
#include "Math/Vector3.h"
#include "Architecture/Structure.h"
#include "Architecture/Wall.h"
#include "Architecture/WallSnapshot.h"
#include "Architecture/CreateWireCommand.h"
#include "Architecture/DestroyWireCommand.h"
#include "Architecture/Wire.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Profiler.h"
#include "Utilities/StringUtils.h"
#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace arch
{
namespace
{
// The element of the list with the id, or null; records a read of the list.
template <typename List>
typename List::value_type findById(const List& list, Id id)
{
    // The chunks all carry the invalid id: a record that names no element
    // must not find one of them, and dangle once its wall goes.
    if (!id.isValid())
        return nullptr;
    for (auto* element : list.get())
        if (element->getId() == id)
            return element;
    return nullptr;
}
// Altitude is dropped, so control points stacked at one x and y share a key; removals therefore
// pass the control point along with the key.
math::Vector2<float> planKey(const math::Vector3<float>& position)
{
    return math::Vector2<float>(position.x, position.y);
}

// Completes the snapshot's id in place, builds the element through its
// creation command and answers it; null, with nothing recorded, without an
// id or an open group.
template <typename Command, typename Kind, typename Snapshot>
Kind* createByCommand(Architecture& architecture, Storey* storey, Snapshot& snapshot, Kind* (Storey::*find)(Id) const)
{
    // The id is settled before the command copies the snapshot, because the lookup at the end uses
    // the same id. It stays in the snapshot even when the command is refused.
    if (snapshot.id == Id::INVALID)
        snapshot.id = architecture.newId();
    if (snapshot.id == Id::INVALID || !architecture.pushCommand(new Command(snapshot, storey)))
        return nullptr;
    return (storey->*find)(snapshot.id);
}

// Brings every queued element up to date with evaluate (whose change slot
// moves its entry), emptying the queue first: evaluating never walks a set
// that changes under it.
template <typename T, typename Evaluate>
void flushQueue(std::set<T*>& queue, Evaluate evaluate)
{
    // An element queued during the walk lands in the emptied queue and waits for the next flush;
    // this one makes a single pass.
    std::set<T*> pending;
    pending.swap(queue);
    for (T* element : pending)
        evaluate(*element);
}
} // namespace

Storey::Storey(Architecture* architecture) : mArchitecture(architecture), mElements(this), mComments(this), mControlPoints(this), mNodes(this), mNodeLists(this), mRooms(this), mWalls(this),
      mControlPointIndex(new ControlPointIndex), mNodeListIndex(new BoxIndex<NodeList>), mNodeListRevision(this, 0u),
      mNodeIndex(new BoxIndex<Node>), mNodeRevision(this, 0u), mObjectIndex(new BoxIndex<Object>)
{
}

// Runs the members' destructors and nothing more; taking the elements down in order, with the
// listeners told, is the work of clear().
Storey::~Storey() = default;

// Grows a default box over the elements' world boxes, axis by axis; a storey without elements
// answers the default box unchanged.
math::AABB3 Storey::aabb() const
{
    math::AABB3 box;
    for (const Element* element : mElements.get())
    {
        const math::AABB3 other = element->computeWorldAABB();
        // Strict comparisons: a NaN component never replaces the running value.
        for (size_t axis = 0; axis < 3; ++axis)
        {
            if (other.maximum[axis] > box.maximum[axis])
                box.maximum[axis] = other.maximum[axis];
            if (other.minimum[axis] < box.minimum[axis])
                box.minimum[axis] = other.minimum[axis];
        }
    }
    return box;
}

// The step shared by registration of all kinds: the general list first, then the architecture's
// registry. It answers false for null, so that callers stop before they put the pointer in the
// list of its kind or hand it to a listener.
bool Storey::enterElement(Element* element)
{
    if (!element)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Element* element is nullptr : %d", 0);
        return false;
    }
    mElements.modify([element](std::vector<Element*>& elements) { elements.push_back(element); });
    mArchitecture->registerElement(element);
    return true;
}

void Storey::registerElement(Element* element)
{
    enterElement(element);
}

// Called while the comment is being constructed, so listeners receive it before its position,
// text, colour and number are set.
void Storey::registerComment(Comment* comment)
{
    if (!enterElement(comment))
        return;
    mComments.modify([comment](std::vector<Comment*>& comments) { comments.push_back(comment); });
    mListeners.notify([comment](StoreyListener& listener) { listener.commentCreated(comment); });
}

void Storey::registerWire(Wire* wire)
{
    if (!enterElement(wire))
        return;
    mWires.modify([wire](std::vector<Wire*>& wires) { wires.push_back(wire); });
    mListeners.notify([wire](StoreyListener& listener) { listener.wireCreated(wire); });
}

void Storey::registerObject(Object* object)
{
    if (!enterElement(object))
        return;
    mObjects.modify([object](std::vector<Object*>& objects) { objects.push_back(object); });
    // destroyObjectWithoutCommand repeats this test to decide whether to erase from the roof list,
    // so the constraint type must not change while the object is registered.
    if (object->constraintType() == ConstraintTypeRoof)
        mRoofObjects.modify([object](std::vector<Object*>& roofs) { roofs.push_back(object); });
    mListeners.notify([object](StoreyListener& listener) { listener.objectCreated(object); });
}

// Undoes enterElement and tells the listeners, but does not delete: the element is still alive
// when they are called, and the destroy functions delete it afterwards.
void Storey::unregisterElement(Element* element)
{
    mArchitecture->unregisterElement(element);
    mElements.erase(element);
    // The frame must not keep a pointer to an element that is about to go.
    mInvalidAtFrameStart.erase(std::remove(mInvalidAtFrameStart.begin(), mInvalidAtFrameStart.end(), element),
                               mInvalidAtFrameStart.end());
    mListeners.notify([element](StoreyListener& listener) { listener.elementDestroyed(element); });
}

void Storey::notifyNodeListSplit(NodeList* nodeList, Node* node, int index, NodeList* newNodeList)
{
    mListeners.notify([&](StoreyListener& listener) { listener.nodeListSplit(nodeList, node, index, newNodeList); });
}

Element* Storey::element(Id id) const
{
    return findById(mElements, id);
}

// Walks the general list, as structures have no list of their own here; an element with the id
// that is not a structure is passed over.
Structure* Storey::structure(Id id) const
{
    if (!id.isValid())
        return nullptr;
    for (Element* element : mElements.get())
        if (Structure* structure = element->asStructure())
            if (element->getId() == id)
                return structure;
    return nullptr;
}

Comment* Storey::comment(Id id) const
{
    return findById(mComments, id);
}

Wire* Storey::wire(Id id) const
{
    return findById(mWires, id);
}

Object* Storey::object(Id id) const
{
    return findById(mObjects, id);
}

// Compares x and y separately and ignores altitude, so the tolerance is a square: an object off by
// 0.0009 on both axes matches although it is about 0.0013 away. Among several matches the first
// registered is answered.
Object* Storey::objectAt(const math::Vector2<float>& point) const
{
    for (Element* element : mElements.get())
        if (Object* object = element->asObject())
        {
            const math::Vector3<float>& p = object->transform().position;
            if (std::fabs(p.x - point.x) <= 0.001f && std::fabs(p.y - point.y) <= 0.001f)
                return object;
        }
    return nullptr;
}

Node* Storey::node(Id id) const
{
    // Through the registry first: undoing a large deletion looks up every
    // node once per command. The scan stays for an id the registry gives to
    // another holder (a damaged file may repeat ids).
    if (!id.isValid())
        return nullptr;
    Identifier* holder = mArchitecture->element(id);
    Element* element = holder ? holder->asElement() : nullptr;
    // The registry spans the architecture, so a holder from another storey, or one that is not a
    // node, must be turned down here.
    Node* found = element && element->storey() == this ? element->asNode() : nullptr;
    if (!found)
        for (Node* node : mNodes.value())
            if (node->getId() == id)
            {
                found = node;
                break;
            }
    if (found)
        found->isDestroyed();
    return found;
}

NodeList* Storey::nodeList(Id id) const
{
    return findById(mNodeLists, id);
}

Room* Storey::room(Id id) const
{
    return findById(mRooms, id);
}

// When the outdoor outlines of two rooms both contain the point, the room registered first is
// answered.
Room* Storey::roomAt(const math::Vector2<float>& point) const
{
    for (Element* element : mElements.get())
        if (Room* room = element->asRoom())
            if (Room::shapeContains(room->getOutdoorGeometry(), point))
                return room;
    return nullptr;
}

ControlPoint* Storey::controlPoint(Id id) const
{
    ControlPoint* const* found = mControlPoints.find(id);
    // The store is keyed by id and find answers the address of the stored pointer, hence the extra
    // dereference.
    return found ? *found : nullptr;
}

void Storey::structures(std::vector<Structure*>& out) const
{
    const std::vector<Element*>& elements = mElements.get();
    // The count of all elements is an upper bound, so the vector grows at most once.
    utilities::reserveForAppend(out, elements.size());
    for (Element* element : elements)
        if (Structure* structure = element->asStructure())
            out.push_back(structure);
}

// Sorts a copy, leaving the registration order alone. The sort is stable so that comments sharing
// a number keep the order in which they were registered, which renumberComments relies on to break
// ties the same way on each run.
std::vector<Comment*> Storey::sortedComments() const
{
    std::vector<Comment*> sorted = mComments.get();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Comment* a, const Comment* b) { return a->getNumber() < b->getNumber(); });
    return sorted;
}

bool Storey::contains(const Element* element) const
{
    const std::vector<Element*>& elements = mElements.get();
    return std::find(elements.begin(), elements.end(), element) != elements.end();
}

// Opens a frame around an edit by remembering which elements are already invalid.
// hasNewInvalidElements then compares against that record and endValidityFrame closes it. The list
// is read with value(), which records no dependency, so checking an edit does not tie the caller
// to the element list.
void Storey::beginValidityFrame()
{
    // A frame begun twice starts over rather than piling up entries.
    mInvalidAtFrameStart.clear();
    for (Element* element : mElements.value())
        if (!element->isValid())
            mInvalidAtFrameStart.push_back(element);
}

bool Storey::hasNewInvalidElements() const
{
    // Identities, not counts: an edit that invalidates one element and
    // repairs another still left a new invalid element behind.
    for (Element* element : mElements.value())
        if (!element->isValid() &&
            std::find(mInvalidAtFrameStart.begin(), mInvalidAtFrameStart.end(), element) ==
                mInvalidAtFrameStart.end())
            return true;
    return false;
}

// Marks valid the elements that were not invalid when the frame began, leaves the remembered ones
// as they are and answers how many of those remain. Elements destroyed meanwhile were taken out by
// unregisterElement and are not counted. Without a frame begun first, the record is empty: every
// element is set valid and the answer is 0.
int Storey::endValidityFrame()
{
    for (Element* element : mElements.value())
        if (std::find(mInvalidAtFrameStart.begin(), mInvalidAtFrameStart.end(), element) ==
            mInvalidAtFrameStart.end())
            element->setValid(true);
    const int count = static_cast<int>(mInvalidAtFrameStart.size());
    mInvalidAtFrameStart.clear();
    return count;
}

void Storey::collectNodes(const std::vector<NodeList*>&, std::vector<Node*>&) const {}

void Storey::afterNodeListsEdited(const std::vector<NodeList*>&, bool) {}

// Gives the comments the numbers 1 to n in their present order, closing gaps and separating
// duplicates: 1, 4, 4 becomes 1, 2, 3. It walks a sorted copy, so changing the numbers does not
// disturb the order being walked.
void Storey::renumberComments()
{
    const std::vector<Comment*> sorted = sortedComments();
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        Comment* comment = sorted[i];
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "comment %s %d", comment->getText().c_str(),
                       comment->getNumber());
        comment->setNumber(static_cast<int>(i + 1));
    }
}

Comment* Storey::createComment(const CommentSnapshot& snapshot)
{
    // The id is completed in a copy; the caller's snapshot stays as it was.
    CommentSnapshot completed = snapshot;
    if (completed.id == Id::INVALID)
        completed.id = mArchitecture->newId();
    if (completed.id == Id::INVALID)
        return nullptr;
    if (!mArchitecture->pushCommand(new CreateCommentCommand(completed, this)))
        return nullptr;
    // The snapshot's number acts as a wish for a place. With comments 1, 2, 3, a new one asking
    // for 2 is registered last, sorts after the old 2 and becomes 3, while the old 3 becomes 4.
    renumberComments();
    return comment(completed.id);
}

Comment* Storey::createCommentWithoutCommand(const CommentSnapshot& snapshot)
{
    const Id id = takeSnapshotId(snapshot.id);
    if (id == Id::INVALID)
        return nullptr;
    // The constructor registers the comment; the listeners follow the values
    // that arrive afterwards through the properties.
    Comment* comment = new Comment(this, id);
    comment->setPositionWithoutCommand(snapshot.position);
    comment->setTextWithoutCommand(snapshot.text);
    comment->setColorWithoutCommand(snapshot.color);
    comment->setNumberWithoutCommand(snapshot.number);
    return comment;
}

void Storey::destroyComment(Comment* comment)
{
    if (!comment)
        return;
    // Numbers are closed up only if the command was accepted; otherwise the comment is still there
    // and keeps its number.
    if (mArchitecture->pushCommand(new DestroyCommentCommand(comment, this)))
        renumberComments();
}

// The order matters and is the same for wires, rooms and walls: listeners of the kind hear first,
// while the element is still listed, then it leaves the list of its kind, then the general list
// and the registry, and the deletion comes last, when no list here points to it.
void Storey::destroyCommentWithoutCommand(Comment* comment)
{
    mListeners.notify([comment](StoreyListener& listener) { listener.commentDestroyed(comment); });
    mComments.erase(comment);
    unregisterElement(comment);
    delete comment;
}

Wire* Storey::createWire(const WireSnapshot& snapshot)
{
    // Completed in a copy, so a caller who needs the new id reads it from the wire answered.
    WireSnapshot completed = snapshot;
    return createByCommand<CreateWireCommand>(*mArchitecture, this, completed, &Storey::wire);
}

Wire* Storey::createWireWithoutCommand(const WireSnapshot& snapshot)
{
    const Id id = takeSnapshotId(snapshot.id);
    if (id == Id::INVALID)
        return nullptr;
    // The constructor registers the wire; the listeners follow the points
    // that arrive afterwards through the properties.
    Wire* wire = new Wire(this, id);
    wire->setPointsWithoutCommand(Wire::Points(snapshot.startPoint, snapshot.endPoint));
    return wire;
}

void Storey::destroyWire(Wire* wire)
{
    if (wire)
        mArchitecture->pushCommand(new DestroyWireCommand(wire, this));
}

void Storey::destroyWireWithoutCommand(Wire* wire)
{
    mListeners.notify([wire](StoreyListener& listener) { listener.wireDestroyed(wire); });
    mWires.erase(wire);
    unregisterElement(wire);
    delete wire;
}

ControlPoint* Storey::createControlPoint()
{
    ControlPointSnapshot snapshot;
    snapshot.id = mArchitecture->newId();
    return createControlPoint(snapshot);
}

// Unlike the functions for wires, rooms and node lists, this one does not make up a missing id: a
// snapshot with the invalid id is refused. The overload without arguments supplies one first.
ControlPoint* Storey::createControlPoint(const ControlPointSnapshot& snapshot)
{
    if (snapshot.id == Id::INVALID || !mArchitecture->pushCommand(new CreateControlPointCommand(snapshot, this)))
        return nullptr;
    return controlPoint(snapshot.id);
}

// Enters the control point in the lists, queues its walls, puts it in the tree and only then
// evaluates its position. The walls themselves are made later, when walls() empties the queue.
ControlPoint* Storey::createControlPointWithoutCommand(const ControlPointSnapshot& snapshot)
{
    if (!mArchitecture->isIdUsed(snapshot.id))
        mArchitecture->reserveId(snapshot.id);
    ControlPoint* point = new ControlPoint(this, snapshot.id);
    enterElement(point);
    mControlPoints.insert(snapshot.id, point);
    addDirtyWallsControlPoint(point);
    // Straight into the tree, under the key the control point remembers.
    mControlPointIndex->insert(planKey(point->lastIndexedPosition()), point);
    // A position never evaluated is not told when its inputs change; once
    // evaluated, every later change queues the control point.
    point->position();
    mArchitecture->trace("createControlPointWithoutCommand controlPoint = %d", static_cast<int>(snapshot.id.value()));
    return point;
}

void Storey::destroyControlPointWithoutCommand(ControlPoint* controlPoint)
{
    // Kept aside for the trace, which runs after the control point is deleted.
    const Id id = controlPoint->getId();
    // Takes the first node until none is left; the loop ends because unregistering a node shortens
    // the list.
    while (controlPoint->nodeCount() != 0)
        controlPoint->unregisterNode(controlPoint->nodeAt(0));
    // Only the control point's own entry: one whose id changed after it was
    // entered must not take another's entry with it.
    for (const auto& entry : mControlPoints.value())
        if (entry.second == controlPoint)
        {
            mControlPoints.erase(entry.first);
            // The erase ends the walk: the iterator behind this loop must not be advanced past an
            // entry that is gone.
            break;
        }
    // The key is the position last indexed. A control point moved from (0, 0) to (1, 0) and not
    // yet flushed is still filed under (0, 0), and the current position would miss it.
    mControlPointIndex->remove(planKey(controlPoint->lastIndexedPosition()), controlPoint);
    // A pointer left in this queue would be evaluated by the next flush after the deletion.
    mPendingControlPoints.erase(controlPoint);
    unregisterElement(controlPoint);
    delete controlPoint;
    // After the deletion: its members may queue it again while they go.
    mDirtyWallsControlPoints.erase(
        std::remove(mDirtyWallsControlPoints.begin(), mDirtyWallsControlPoints.end(), controlPoint),
        mDirtyWallsControlPoints.end());
    mArchitecture->trace("destroyControlPointWithoutCommand controlPoint = %d", static_cast<int>(id.value()));
}

// Asked by operations that change things before they push their own destroy command. Without an
// open group they would otherwise stop halfway, with links cut and the element still standing.
bool Storey::canRecord(const char* operation) const
{
    if (mArchitecture->currentCommandGroup())
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__, "%s: no command group is open", operation);
    return false;
}

void Storey::destroyControlPoint(ControlPoint* controlPoint)
{
    if (!controlPoint || !canRecord("destroyControlPoint"))
        return;
    // The nodes are released through commands of their own ahead of the destroy command, so that
    // the links too can be undone.
    while (controlPoint->nodeCount() != 0)
        controlPoint->unregisterNodeWithCommand(controlPoint->nodeAt(0));
    mArchitecture->pushCommand(new DestroyControlPointCommand(controlPoint, this));
}

// Makes a node together with its link to a control point, creating the control point when the
// snapshot names none. Up to three steps are recorded in turn: control point, node, link. The ids
// chosen on the way are written into the caller's snapshot. Null means that no node was made or
// found.
Node* Storey::createNode(NodeSnapshot& snapshot)
{
    // A node without its control point would make no walls and be taken
    // for a valid one; a snapshot naming a control point that is gone makes
    // nothing.
    if (snapshot.controlPointId != Id::INVALID && !controlPoint(snapshot.controlPointId))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "createNode: no control point has the id %u; no node made",
                       snapshot.controlPointId.value());
        return nullptr;
    }
    if (snapshot.id == Id::INVALID)
        snapshot.id = mArchitecture->newId();
    if (snapshot.id == Id::INVALID)
        return nullptr;
    ControlPoint* point = nullptr;
    if (snapshot.controlPointId == Id::INVALID)
    {
        // The control point comes first because the node's snapshot must carry its id when the
        // command copies it.
        point = createControlPoint();
        if (!point)
            return nullptr;
        snapshot.controlPointId = point->getId();
    }
    else
        point = controlPoint(snapshot.controlPointId);
    if (!mArchitecture->pushCommand(new CreateNodeCommand(snapshot, this)))
        return nullptr;
    Node* created = node(snapshot.id);
    // The link waits until the node exists; createNodeWithoutCommand does not make it.
    if (point && created)
        point->registerNodeWithCommand(created);
    return created;
}

Node* Storey::createNodeAt(const math::Vector2<float>& position, util::Flags<ENodeFlag> flags)
{
    NodeSnapshot snapshot;
    snapshot.id = mArchitecture->newId();
    snapshot.position = position;
    snapshot.flags = flags;
    return createNode(snapshot);
}

// Builds a node from its position, flags and four wall sides and files it in the lists. It joins
// the node to no control point and no node list; those links are made by separate calls.
Node* Storey::createNodeWithoutCommand(const NodeSnapshot& snapshot)
{
    if (!mArchitecture->isIdUsed(snapshot.id))
        mArchitecture->reserveId(snapshot.id);
    Node* node = new Node(this, snapshot.id, snapshot.position);
    enterElement(node);
    mNodes.modify([node](std::vector<Node*>& nodes) { nodes.push_back(node); });
    node->setFlagsWithoutCommand(snapshot.flags);
    // Two anchors with two sides give the four sides that the snapshot carries.
    for (ENodeAnchor anchor : {eNodeAnchorPrev, eNodeAnchorNext})
        for (ENodeAnchorSide side : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
            node->anchorSide(anchor, side)->applySnapshot(snapshot.side(anchor, side));
    // Its segment is evaluated by the next query; the queries already read
    // are told that the index will change.
    onNodeGeometryDirty(node);
    mArchitecture->trace("createNodeWithoutCommand node = %d", static_cast<int>(snapshot.id.value()));
    return node;
}

// Cuts the links to the node list and the control point, then clears index, lists and memory, and
// empties the queue at the very end.
void Storey::destroyNodeWithoutCommand(Node* node)
{
    const Id id = node->getId();
    if (NodeList* list = node->nodeList())
        list->removeNodeWithoutCommand(node);
    if (ControlPoint* point = node->controlPoint())
        point->unregisterNode(node);
    // After the unlinking: should anything have evaluated the segment on the
    // way, the entry removed is the one it left.
    if (!node->lastIndexedVirtualGeometry().empty())
        mNodeIndex->remove(math::AABB2::fromPoints(node->lastIndexedVirtualGeometry()), node);
    mNodes.erase(node);
    unregisterElement(node);
    delete node;
    // Unlinking and deleting the node turn its segment dirty, which queued it.
    mPendingNodes.erase(node);
    mArchitecture->trace("destroyNodeWithoutCommand = %d", static_cast<int>(id.value()));
}

NodeList* Storey::createNodeList()
{
    NodeListSnapshot snapshot;
    return createNodeList(snapshot);
}

NodeList* Storey::createNodeList(Id id)
{
    NodeListSnapshot snapshot;
    snapshot.id = id;
    return createNodeList(snapshot);
}

// Completes the id in the caller's snapshot, which the overloads above pass as a local.
NodeList* Storey::createNodeList(NodeListSnapshot& snapshot)
{
    return createByCommand<CreateNodeListCommand>(*mArchitecture, this, snapshot, &Storey::nodeList);
}

NodeList* Storey::createNodeListWithoutCommand(const NodeListSnapshot& snapshot)
{
    if (!mArchitecture->isIdUsed(snapshot.id))
        mArchitecture->reserveId(snapshot.id);
    NodeList* list = new NodeList(this, snapshot.id);
    enterElement(list);
    mNodeLists.modify([list](std::vector<NodeList*>& lists) { lists.push_back(list); });
    // Its box is evaluated by the next query; the bindings that asked the
    // index before it existed (a contour's carried lists) ask again.
    storeyindex::bumpRevision(mNodeListRevision);
    // Queued by hand because a new list has not yet reported a change of its box.
    mPendingNodeLists.insert(list);
    mArchitecture->trace("createNodeListWithoutCommand nodeList = %d", static_cast<int>(snapshot.id.value()));
    if (snapshot.closed)
        list->closeWithoutCommand();
    return list;
}

// The index entry is removed under the last indexed box, and only if that box was valid, since an
// invalid one was not inserted.
void Storey::destroyNodeListWithoutCommand(NodeList* nodeList)
{
    const Id id = nodeList->getId();
    mNodeLists.erase(nodeList);
    unregisterElement(nodeList);
    if (storeyindex::isValidBox(nodeList->lastAABB()))
        mNodeListIndex->remove(storeyindex::planBox(nodeList->lastAABB()), nodeList);
    mPendingNodeLists.erase(nodeList);
    // Deleting the list may report its box dirty once more. onNodeListAABBDirty compares against
    // this pointer and ignores the call; otherwise the queue would keep a pointer to a deleted
    // list.
    mLeavingNodeList = nodeList;
    delete nodeList;
    mLeavingNodeList = nullptr;
    mArchitecture->trace("destroyNodeListWithoutCommand nodeList = %d", static_cast<int>(id.value()));
}

Room* Storey::createRoom(RoomSnapshot& snapshot)
{
    // A room needs a floor: a closed contour enclosing no area makes none.
    const NodeList* contour = nodeList(snapshot.contourId);
    // A missing or open contour passes this test; a missing one is reported by
    // createRoomWithoutCommand.
    if (contour && contour->closed() && contour->unorderedPolygon().empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "createRoom: the contour %u encloses no area; no room made",
                       snapshot.contourId.value());
        return nullptr;
    }
    return createByCommand<CreateRoomCommand>(*mArchitecture, this, snapshot, &Storey::room);
}

Room* Storey::createRoomWithoutCommand(const RoomSnapshot& snapshot)
{
    NodeList* contour = nodeList(snapshot.contourId);
    if (!contour)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Room %u: no node list has the contour id %u",
                       snapshot.id.value(), snapshot.contourId.value());
        return nullptr;
    }
    if (!mArchitecture->isIdUsed(snapshot.id))
        mArchitecture->reserveId(snapshot.id);
    // Adopted lists and name are set before the room is entered and announced, so listeners
    // receive it complete. An adopted id that no longer names a node list of this storey is
    // skipped without a message.
    Room* room = new Room(contour, this, snapshot.id);
    for (Id id : snapshot.adoptedNodeListIds)
        if (NodeList* adopted = nodeList(id))
            room->adoptNodeList(adopted);
    room->setNameWithoutCommand(snapshot.name);
    enterElement(room);
    mRooms.modify([room](std::vector<Room*>& rooms) { rooms.push_back(room); });
    mListeners.notify([room](StoreyListener& listener) { listener.roomCreated(room); });
    return room;
}

void Storey::destroyRoom(Room* room)
{
    if (!room || !canRecord("destroyRoom"))
        return;
    // Objects are detached and properties reset before the destroy command, because a room's
    // snapshot carries just its contour, adopted lists and name; the remaining state has to be
    // recorded separately to come back on undo.
    detachObjectsFrom(room);
    room->resetProperties();
    mArchitecture->pushCommand(new DestroyRoomCommand(room, this));
}

void Storey::destroyRoomWithoutCommand(Room* room)
{
    mListeners.notify([room](StoreyListener& listener) { listener.roomDestroyed(room); });
    mRooms.erase(room);
    unregisterElement(room);
    delete room;
}

// Reports a model whose box is off centre in plan but does not reject it; the object is created
// regardless. Each axis is checked alone and altitude is ignored: a centre at (0.005, 0.02) is
// reported because of y.
void Storey::reportUncentredModel(const ObjectSnapshot& snapshot)
{
    // Wall objects and dormers are placed by their own rules, not by their centre.
    if (snapshot.constraintType == ConstraintTypeWall || snapshot.constraintType == eConstraintTypeDormer)
        return;
    const math::AABB3& box = snapshot.localBox;
    const math::Vector3<float> centre = box.center();
    // An empty box has no centre; the comparisons also fail for NaN.
    const bool centred = !box.isEmpty() && std::fabs(centre.x) <= 0.01f && std::fabs(centre.y) <= 0.01f;
    if (centred)
        return;
    const std::string text = utilities::format(
        "Object \"%s\" is not centered in the mod file (1 cm difference tolerance)", snapshot.typeName.c_str());
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(__FILE__, __LINE__, "Error", text);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", text.c_str());
}

// Creates the object and queues its box instead of computing it at once. The revision is raised so
// that readers of the object index know that an answer may change.
Object* Storey::createObjectWithoutCommand(const ObjectSnapshot& snapshot)
{
    const Id id = takeSnapshotId(snapshot.id);
    if (id == Id::INVALID)
        return nullptr;
    reportUncentredModel(snapshot);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Id for object %s -> %d", snapshot.typeName.c_str(),
                   static_cast<int>(id.value()));
    Object* object = new Object(snapshot.transform, snapshot.localBox, snapshot.constraintType, this, id,
                                snapshot.typeName);
    // Its box is evaluated before the next read of anything that depends on
    // a cell (the queue's deferred work); the cells it lands in count the
    // change then, so readers of the other cells stay clean.
    storeyindex::bumpRevision(mObjectRevision);
    queueObject(object);
    if (object->constraintType() == ConstraintTypeRoof)
    {
        storeyindex::bumpRevision(mRoofObjectRevision);
        // A roof object waits in both queues, so destroyObjectWithoutCommand has to take it out of
        // both.
        mPendingRoofObjects.insert(object);
    }
    return object;
}

// Takes an object out of everything that may point to it before deleting it: the index and the
// queues, the objects it carries, its own constraints, its linked children and the constraint
// records of other objects. Null is accepted and does nothing.
void Storey::destroyObjectWithoutCommand(Object* object)
{
    if (!object)
        return;
    if (storeyindex::isValidBox(object->lastAABB()))
        mObjectIndex->remove(storeyindex::planBox(object->lastAABB()), object);
    mPendingObjects.erase(object);
    mPendingRoofObjects.erase(object);
    releaseCarriedObjectsWithoutCommand(*object);
    // No support or linked object may keep a pointer to the object.
    object->setConstraints2WithoutCommand({});
    object->setConstraintWithoutCommand(ObjectConstraint());
    // Walks a copy of the children, because removeLinkedObject changes the list during the loop.
    for (Object* child : std::vector<Object*>(object->getChildObjects()))
    {
        child->detachFromObjectWithoutCommand(object);
        object->removeLinkedObject(child);
    }
    for (Element* element : mElements.value())
    {
        if (Object* other = element->asObject())
        {
            // Looked over in place: each destruction visits every object,
            // and copying each one's records made that visit the bulk of a
            // teardown.
            const std::vector<ObjectConstraint2>& current = other->constraints2();
            // Most of the cost is saved here: the records are copied only for an object that
            // really refers to the one leaving.
            if (std::none_of(current.begin(), current.end(),
                             [object](const ObjectConstraint2& record) { return record.element == object; }))
                continue;
            std::vector<ObjectConstraint2> records = current;
            for (ObjectConstraint2& record : records)
                if (record.element == object)
                    record.element = nullptr;
            other->setConstraints2WithoutCommand(records);
        }
    }
    mListeners.notify([object](StoreyListener& listener) { listener.objectDestroyed(object); });
    mObjects.erase(object);
    if (object->constraintType() == ConstraintTypeRoof)
        mRoofObjects.erase(object);
    unregisterElement(object);
    // The object's own teardown must not queue it again.
    delete object;
    mPendingObjects.erase(object);
    mPendingRoofObjects.erase(object);
}

// Empties the storey without recording commands, dependents first: objects, plan, rooms and walls
// go before the control points, nodes and node lists they rest on. The while loops end because
// each destroy function erases its element from the list being tested.
void Storey::clear()
{
    while (!mObjects.value().empty())
        destroyObjectWithoutCommand(mObjects.value().back());
    if (mPlan)
        destroyPlanWithoutCommand(mPlan);
    while (!mRooms.value().empty())
        destroyRoomWithoutCommand(mRooms.value().back());
    // Reads the stored list instead of calling walls(), which would regenerate queued chunks just
    // to delete them. The copy is needed because each destruction shortens the list.
    const std::vector<Wall*> walls = mWalls.value();
    for (Wall* wall : walls)
        destroyWallWithoutCommand(wall);
    // In id order; the next entry is taken before the current one goes.
    for (auto entry = mControlPoints.value().begin(); entry != mControlPoints.value().end();)
    {
        ControlPoint* point = entry->second;
        ++entry;
        destroyControlPointWithoutCommand(point);
    }
    while (!mNodes.value().empty())
        destroyNodeWithoutCommand(mNodes.value().back());
    while (!mNodeLists.value().empty())
        destroyNodeListWithoutCommand(mNodeLists.value().back());
    // Wires and comments last; teardown leaves nothing registered behind.
    while (!mWires.value().empty())
        destroyWireWithoutCommand(mWires.value().back());
    while (!mComments.value().empty())
        destroyCommentWithoutCommand(mComments.value().back());
    mUnbuiltObjects.clear();
}
// Wall chunks ----------------------------------------------------------------

const std::vector<Wall*>& Storey::walls()
{
    // A regeneration may queue further control points; the queue is checked
    // again after each.
    while (!mDirtyWallsControlPoints.empty())
    {
        ControlPoint* point = mDirtyWallsControlPoints.back();
        // Removed before the regeneration, so that a control point queued again during it gets a
        // fresh entry, and so that the last entry taken off is the one just read.
        mDirtyWallsControlPoints.pop_back();
        point->walls();
    }
    return mWalls.get();
}

// Keeps one entry per control point; a control point already waiting is not queued twice.
void Storey::addDirtyWallsControlPoint(ControlPoint* controlPoint)
{
    if (std::find(mDirtyWallsControlPoints.begin(), mDirtyWallsControlPoints.end(), controlPoint) ==
        mDirtyWallsControlPoints.end())
        mDirtyWallsControlPoints.push_back(controlPoint);
}

// Builds a wall chunk directly, with no command, since chunks are derived from the control points
// and made again when those change. An end whose id is not in this storey's store is passed to the
// wall as null.
Wall* Storey::createWall(const WallSnapshot& snapshot)
{
    utilities::ProfileScope profile("Storey::createWall");
    // Read without recording: the regeneration that calls this depends on
    // its own inputs only.
    auto find = [this](Id id) -> ControlPoint* {
        auto found = mControlPoints.value().find(id);
        return found == mControlPoints.value().end() ? nullptr : found->second;
    };
    Wall* wall = new Wall(find(snapshot.controlPointIds[0]), snapshot.sliceIndexes[0], find(snapshot.controlPointIds[1]),
                          snapshot.sliceIndexes[1], snapshot.altitude, snapshot.height, snapshot.wallType, this,
                          snapshot.id);
    // Here the listeners are told before the wall enters the lists, so one that searches the
    // storey during this call does not find the wall yet.
    mListeners.notify([wall](StoreyListener& listener) { listener.wallCreated(wall); });
    enterElement(wall);
    mWalls.modify([wall](std::vector<Wall*>& walls) { walls.push_back(wall); });
    return wall;
}

Wall* Storey::createWall(ControlPoint* start, unsigned startSlice, ControlPoint* end, unsigned endSlice,
                         float altitude, float height, EWallType type)
{
    WallSnapshot snapshot;
    // The pointers travel as ids and are looked up again in this storey, so a control point that
    // is not in its store does not reach the wall.
    snapshot.controlPointIds[0] = start ? start->getId() : Id::INVALID;
    snapshot.controlPointIds[1] = end ? end->getId() : Id::INVALID;
    snapshot.sliceIndexes[0] = static_cast<int32_t>(startSlice);
    snapshot.sliceIndexes[1] = static_cast<int32_t>(endSlice);
    snapshot.altitude = altitude;
    snapshot.height = height;
    snapshot.wallType = type;
    return createWall(snapshot);
}

void Storey::destroyWallWithoutCommand(Wall* wall)
{
    const Id id = wall->getId();
    mListeners.notify([wall](StoreyListener& listener) { listener.wallDestroyed(wall); });
    mWalls.erase(wall);
    unregisterElement(wall);
    delete wall;
    mArchitecture->trace("destroyWallWithoutCommand wall = %d", static_cast<int>(id.value()));
}

Wall* Storey::highestWall() const
{
    Wall* highest = nullptr;
    float highestTop = 0.0f;
    for (Element* element : mElements.get())
        if (Wall* wall = element->asWall())
        {
            const float top = wall->getAltitude() + wall->getHeight();
            // The test for null lets the first wall set the mark whatever its height: a wall at
            // altitude -3 with height 2.5 has its top at -0.5, below the initial 0. On equal tops
            // the earlier wall stays.
            if (!highest || top > highestTop)
            {
                highest = wall;
                highestTop = top;
            }
        }
    return highest;
}

// Asks each control point for its walls instead of searching the wall list; a storey without
// control points answers true.
bool Storey::allControlPointsHaveWalls() const
{
    for (const auto& entry : mControlPoints.get())
        if (entry.second->walls().empty())
            return false;
    return true;
}

// Goes through walls(), so chunks waiting for regeneration are brought up to date before the
// search, and pointers taken earlier may be stale afterwards.
Wall* Storey::wallBetween(const ControlPoint* a, const ControlPoint* b, float altitude)
{
    for (Wall* wall : walls())
        if (wall->hasControlPoint(a, b) && std::fabs(wall->getAltitude() - altitude) <= 0.001f)
            return wall;
    return nullptr;
}

Wall* Storey::nearestWall(const math::Vector2<float>& point) const
{
    // No length is below 0, so this minimum excludes no wall, not even one of zero length.
    return nearestWallLongerThan(point, 0.0f);
}

// Measures from the point to the wall's segment, not to its endless line. For a segment from (0,
// 0) to (4, 0), the point (1, 3) gives t = 4 / 16 = 0.25 and distance 3; the point (6, 3) gives t
// = 1.5, so the end (4, 0) counts, at about 3.61. A wall exactly as long as the minimum qualifies,
// and on a tie the first registered is kept.
Wall* Storey::nearestWallLongerThan(const math::Vector2<float>& point, float minimumLength) const
{
    Wall* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (Element* element : mElements.get())
    {
        Wall* wall = element->asWall();
        if (!wall)
            continue;
        const math::Segment2<float> segment = wall->getSegment();
        const math::Vector2<float> axis = segment.end - segment.start;
        const float squaredLength = axis.dot(axis);
        if (minimumLength > std::sqrt(squaredLength))
            continue;
        // A chunk of zero length is measured from its point; dividing by its
        // length would give a distance that never compares.
        const float t = squaredLength > 0.0f ? (point - segment.start).dot(axis) / squaredLength : 0.0f;
        float distance;
        if (t < 0.0f)
            distance = point.distance(segment.start);
        else if (t > 1.0f)
            distance = point.distance(segment.end);
        else
            distance = point.distance(segment.start + axis * t);
        if (!nearest || distance < nearestDistance)
        {
            nearest = wall;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Draws the line square to the wall through its middle, in both directions, and tells whether it
// crosses an odd number of the room's walls. The wall itself, if the room lists it, is counted
// like the others, at its own middle.
bool Storey::hasOddNormalCrossings(const Wall* wall, const Room* room, float margin)
{
    const math::Segment2<float> axis = wall->getSegment();
    const math::Vector2<float> d = axis.end - axis.start;
    const math::Vector2<float> middle = (axis.start + axis.end) * 0.5f;
    std::vector<Wall*> walls;
    room->getWalls(walls, false);
    int count = 0;
    for (const Wall* other : walls)
    {
        const math::Segment2<float> segment = other->getSegment();
        const math::Vector2<float>& a = segment.start;
        const math::Vector2<float>& b = segment.end;
        const float denominator = -((b - a).dot(d));
        // A wall square to the chunk never meets the line.
        if (std::fabs(denominator) <= math::LENGTH_THRESHOLD)
            continue;
        // Solves for the place along the other wall where it meets the line. With this wall from
        // (0, 0) to (2, 0) and the other from (0, 3) to (4, 3), the denominator is -8 and w = -2 /
        // -8 = 0.25, so the crossing is (1, 3).
        const float w = -((middle - a).dot(d)) / denominator;
        // Written as a negated range test so that a NaN is skipped too. The range is slightly
        // wider than 0 to 1, which keeps crossings exactly at an end.
        if (!(w > -math::LENGTH_THRESHOLD && w < 1.0000001f))
            continue;
        const math::Vector2<float> crossing = a + (b - a) * w;
        const float fromA = -((a - middle).dot(d));
        const float fromB = -((b - middle).dot(d));
        // Settles crossings at a corner, which two walls share. Within the margin of one end, the
        // wall counts only if its other end is not behind the line, seen along the chunk's
        // direction. For a corner at (1, 3) on the line, the wall going to (3, 3) counts and the
        // one going to (-1, 3) does not: one crossing, not two. If both go the same way they count
        // twice or not at all, leaving the parity alone.
        if ((a.distance(crossing) < margin && fromB > 0.0f) || (b.distance(crossing) < margin && fromA > 0.0f))
            continue;
        ++count;
    }
    return count % 2 == 1;
}

// Background plan ----------------------------------------------------------

Id Storey::takeSnapshotId(Id id)
{
    if (!mArchitecture->isIdUsed(id))
        mArchitecture->reserveId(id);
    // A valid id is kept, so an element rebuilt from its snapshot is found under its former id.
    // The answer can still be invalid if no new id is to be had, which callers check before
    // building.
    return id == Id::INVALID ? mArchitecture->newId() : id;
}

bool Storey::hasPlan() const
{
    // Searches the elements and not mPlan, so a plan that mPlan does not point to is found as
    // well.
    for (const Element* element : mElements.get())
        if (element->asPlan())
            return true;
    return false;
}

void Storey::registerPlan(Plan* plan)
{
    // Earlier plans are destroyed before the new one enters the list; afterwards,
    // removePlanElements would take the new one with them. A null plan removes nothing and is
    // refused by enterElement.
    if (plan && hasPlan())
        removePlanElements();
    if (!enterElement(plan))
        return;
    mPlan = plan;
    mListeners.notify([plan](StoreyListener& listener) { listener.planCreated(plan); });
}

void Storey::removePlanElements()
{
    // Only unregistered, a dropped plan would stay alive and drawn with no
    // owner: it goes the way of any destroyed plan.
    std::vector<Plan*> plans;
    // Collected first and destroyed in a second loop, because each destruction changes the element
    // list.
    for (Element* element : mElements.value())
        if (Plan* plan = element->asPlan())
            plans.push_back(plan);
    for (Plan* plan : plans)
        destroyPlanWithoutCommand(plan);
}

Plan* Storey::createPlan(const PlanSnapshot& snapshot)
{
    // The old plan goes through a command of its own, so undoing can bring it back, and it goes
    // before the new one is registered, which would otherwise destroy it unrecorded.
    if (mPlan)
        destroyPlan(mPlan);
    PlanSnapshot completed = snapshot;
    if (completed.id == Id::INVALID)
        completed.id = mArchitecture->newId();
    if (completed.id == Id::INVALID)
        return nullptr;
    if (!mArchitecture->pushCommand(new CreatePlanCommand(completed, this)))
        return nullptr;
    // Set by registerPlan while the plan is being constructed.
    return mPlan;
}

Plan* Storey::createPlanWithoutCommand(const PlanSnapshot& snapshot)
{
    const Id id = takeSnapshotId(snapshot.id);
    if (id == Id::INVALID)
        return nullptr;
    // The constructor registers the plan.
    return new Plan(snapshot.transform, snapshot.localBox, snapshot.echelle, snapshot.imageRatio, snapshot.opacity,
                    this, id, snapshot.typeName);
}

void Storey::destroyPlan(Plan* plan)
{
    if (plan)
        mArchitecture->pushCommand(new DestroyPlanCommand(*plan, this));
}

void Storey::destroyPlanWithoutCommand(Plan* plan)
{
    if (!plan)
        return;
    mListeners.notify([plan](StoreyListener& listener) { listener.planDestroyed(plan); });
    unregisterElement(plan);
    // The plan destroyed may be another than the current one, as removePlanElements takes whatever
    // plans it finds; the pointer is then left alone.
    if (mPlan == plan)
        mPlan = nullptr;
    delete plan;
}
} // namespace arch

namespace arch
{
// Moves the tree entry from the old key to the new one. It must run while lastIndexedPosition()
// still holds the key of the existing entry; otherwise the old entry stays behind and the control
// point is found in two places.
void Storey::onControlPointPositionChanged(ControlPoint* controlPoint)
{
    mControlPointIndex->remove(planKey(controlPoint->lastIndexedPosition()), controlPoint);
    mControlPointIndex->insert(planKey(controlPoint->position()), controlPoint);
}

// Does no more than queue: the tree keeps the old key until a query flushes. The queue is a set,
// so repeated moves between two queries cost one evaluation.
void Storey::onControlPointPositionDirty(ControlPoint* controlPoint)
{
    mPendingControlPoints.insert(controlPoint);
}

void Storey::flushControlPoints()
{
    flushQueue(mPendingControlPoints, [](ControlPoint& controlPoint) { controlPoint.position(); });
}

void Storey::queryControlPoints(const math::AABB2& box, std::vector<ControlPoint*>& out)
{
    // Without the flush, a control point that has moved would still be found at its old place and
    // missed at its new one.
    flushControlPoints();
    mControlPointIndex->query(box, out);
}

void Storey::queryControlPointsInRing(const math::Ring2<float>& ring, std::vector<ControlPoint*>& out)
{
    flushControlPoints();
    mControlPointIndex->queryInRing(ring, out);
}

// The tree knows plan positions alone, so the altitude span from bottom to bottom + height is
// checked afterwards on the control points in the ring.
void Storey::queryControlPointsInRingAndRange(const math::Ring2<float>& ring, float bottom, float height,
                                             std::vector<ControlPoint*>& out)
{
    std::vector<ControlPoint*> inRing;
    queryControlPointsInRing(ring, inRing);
    for (ControlPoint* controlPoint : inRing)
        if (math::spansOverlap(controlPoint->bottomAltitude(), controlPoint->topAltitude(), bottom, bottom + height))
            out.push_back(controlPoint);
}

// The tree answers for the square around the circle and the distance test drops the corners: with
// radius 1, an offset of (0.8, 0.8) is in the square, but 0.64 + 0.64 = 1.28 exceeds 1. The
// comparison is strict, so a control point exactly at the radius is left out and radius 0 finds
// nothing.
void Storey::controlPointsNear(const math::Vector2<float>& point, float radius, std::vector<ControlPoint*>& out)
{
    flushControlPoints();
    std::vector<ControlPoint*> candidates;
    const math::AABB2 box(math::Vector2<float>(point.x - radius, point.y - radius),
                          math::Vector2<float>(point.x + radius, point.y + radius));
    mControlPointIndex->query(box, candidates);
    utilities::reserveForAppend(out, candidates.size());
    for (ControlPoint* controlPoint : candidates)
    {
        const math::Vector3<float>& position = controlPoint->position();
        const float dx = position.x - point.x;
        const float dy = position.y - point.y;
        if (dx * dx + dy * dy < radius * radius)
            out.push_back(controlPoint);
    }
}

// Searches an upright cylinder whose base is at point.z, not centred on it.
void Storey::controlPointsNear(const math::Vector3<float>& point, float radius, float height,
                               std::vector<ControlPoint*>& out)
{
    std::vector<ControlPoint*> near;
    controlPointsNear(math::Vector2<float>(point.x, point.y), radius, near);
    for (ControlPoint* controlPoint : near)
        if (math::spansOverlap(controlPoint->bottomAltitude(), controlPoint->topAltitude(), point.z, point.z + height))
            out.push_back(controlPoint);
}

// Counts the tree entries as they stand, without flushing the queue first.
size_t Storey::indexedControlPointCount() const
{
    return mControlPointIndex->size();
}
} // namespace arch

namespace arch
{
// Either box may be invalid, for which the tree holds no entry: a list gaining its first valid box
// is just inserted, one losing it is just removed. The last box must still be the one indexed when
// this runs.
void Storey::onNodeListAABBChanged(NodeList* nodeList)
{
    if (storeyindex::isValidBox(nodeList->lastAABB()))
        mNodeListIndex->remove(storeyindex::planBox(nodeList->lastAABB()), nodeList);
    if (storeyindex::isValidBox(nodeList->cachedAABB()))
        mNodeListIndex->insert(storeyindex::planBox(nodeList->cachedAABB()), nodeList);
}

void Storey::onNodeListAABBDirty(NodeList* nodeList)
{
    if (nodeList == mLeavingNodeList)
        return;
    // The revision tells the bindings that queried the index to ask again; the queue tells the
    // next flush which list to evaluate.
    storeyindex::bumpRevision(mNodeListRevision);
    mPendingNodeLists.insert(nodeList);
}

void Storey::flushNodeLists()
{
    // The value is not used: reading it makes the running binding depend on the revision, so that
    // a later bump evaluates it again.
    mNodeListRevision.get();
    flushQueue(mPendingNodeLists, [](NodeList& nodeList) { nodeList.aabb(); });
}

void Storey::queryNodeLists(const math::AABB2& box, std::vector<NodeList*>& out)
{
    flushNodeLists();
    mNodeListIndex->query(box, out);
}

void Storey::queryNodeListsInRing(const math::Ring2<float>& ring, std::vector<NodeList*>& out)
{
    flushNodeLists();
    mNodeListIndex->queryInRing(ring, out);
}

// Lists without a valid box have no entry, so this can be less than the number of node lists.
size_t Storey::indexedNodeListCount() const
{
    return mNodeListIndex->size();
}
} // namespace arch

namespace arch
{
// Files the node under the box around its segment geometry. An empty geometry has no box and no
// entry, so both steps are guarded separately.
void Storey::onNodeGeometryChanged(Node* node)
{
    const math::Ring2<float>& previous = node->lastIndexedVirtualGeometry();
    if (!previous.empty())
        mNodeIndex->remove(math::AABB2::fromPoints(previous), node);
    const math::Ring2<float>& current = node->cachedVirtualGeometryToNextNode();
    if (!current.empty())
        mNodeIndex->insert(math::AABB2::fromPoints(current), node);
}

// Also called once by createNodeWithoutCommand, to get a new node's segment into the tree.
void Storey::onNodeGeometryDirty(Node* node)
{
    storeyindex::bumpRevision(mNodeRevision);
    mPendingNodes.insert(node);
}

void Storey::flushNodes()
{
    mNodeRevision.get();
    flushQueue(mPendingNodes, [](Node& node) { node.virtualGeometryToNextNode(); });
}

void Storey::queryNodes(const math::AABB2& box, std::vector<Node*>& out)
{
    flushNodes();
    mNodeIndex->query(box, out);
}

// Narrows by plan box, then by altitude. The span starts at the node list's altitude and is as
// high as the left side of the node's next anchor: altitude 0 and height 2.5 give 0 to 2.5. A node
// outside any list has no altitude and is left out.
void Storey::queryNodesInBox(const math::AABB3& box, std::vector<Node*>& out)
{
    std::vector<Node*> candidates;
    queryNodes(storeyindex::planBox(box), candidates);
    for (Node* node : candidates)
    {
        const NodeList* list = node->nodeList();
        if (!list)
            continue;
        const float bottom = list->altitude();
        const float top = bottom + node->anchorSide(eNodeAnchorNext, eNodeAnchorSideLeft)->height();
        if (math::spansOverlap(bottom, top, box.minimum.z, box.maximum.z))
            out.push_back(node);
    }
}

void Storey::queryNodesInRing(const math::Ring2<float>& ring, std::vector<Node*>& out)
{
    flushNodes();
    mNodeIndex->queryInRing(ring, out);
}

// Finds nodes whose segment meets the ring's outline. The tree narrows by the ring's box, the
// cheap altitude test comes next, and the exact intersection runs on what is left.
template <typename AltitudeTest>
void Storey::queryNodesCrossingRing(const math::Ring2<float>& ring, AltitudeTest altitudeTest, std::vector<Node*>& out)
{
    // Reused from call to call: these queries run for every segment of a plan.
    thread_local std::vector<Node*> candidates;
    thread_local std::vector<math::Vector2<float>> crossings;
    // The buffers are shared by the calls on one thread, so nothing reached from the loop below,
    // the altitude test included, may call this function again: it would clear the candidates
    // being walked.
    candidates.clear();
    queryNodes(math::AABB2::fromPoints(ring), candidates);
    utilities::reserveForAppend(out, candidates.size());
    for (Node* node : candidates)
    {
        const NodeList* list = node->nodeList();
        if (!list || !altitudeTest(list->altitude()))
            continue;
        // Emptied for each node, so that points found for one segment do not pile up with those of
        // the next.
        crossings.clear();
        if (node->virtualGeometryToNextNode().intersectionPoints(ring, &crossings, FLT_EPSILON))
            out.push_back(node);
    }
}

void Storey::queryNodesCrossingRingAt(const math::Ring2<float>& ring, float altitude, std::vector<Node*>& out)
{
    queryNodesCrossingRing(
        ring, [altitude](float listAltitude) { return std::abs(listAltitude - altitude) <= 0.001f; }, out);
}

// Tests the altitude of the node list, not the height of its walls. Bottom 0 and height 2.5 give
// the open range -0.001 to 2.501: a list at 2.5 is taken, one at 2.6 is not, nor is one at -1
// whose walls reach into the range.
void Storey::queryNodesCrossingRingBetween(const math::Ring2<float>& ring, float bottom, float height,
                                           std::vector<Node*>& out)
{
    const float low = bottom - 0.001f;
    const float high = bottom + height + 0.001f;
    queryNodesCrossingRing(
        ring, [low, high](float listAltitude) { return low < listAltitude && listAltitude < high; }, out);
}

// Nodes with an empty segment geometry, and new ones not yet flushed, are not counted.
size_t Storey::indexedNodeCount() const
{
    return mNodeIndex->size();
}
} // namespace arch
