#include "Architecture/ControlPoint.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/RegisterNodeCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/UnregisterNodeCommand.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"
#include "Math/Constants.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>

namespace arch
{
ControlPoint::ControlPoint(Storey* storey, Id id)
    : Element(storey, id), mWalls(this), mWallsDirty(this), mNodes(this), mPosition(this), mHeight(this),
      mSlices(this), mSnapLineXVisible(this, false),
      mSnapLineYVisible(this, false)
{
    mType = eElementTypeControlPoint;
    mTypeMask |= 1u << eElementTypeControlPoint;
}

ControlPoint::~ControlPoint()
{
    while (!mWalls.value().empty())
    {
        Wall* wall = mWalls.value().front();
        // Detaching takes the chunk out of this list (and its other end's).
        wall->setControlPointsWithoutCommand(nullptr, nullptr, 0.0f, 0.0f);
        if (mStorey)
            mStorey->destroyWallWithoutCommand(wall);
        else
            delete wall;
    }
}

const std::vector<Wall*>& ControlPoint::walls() const
{
    if (!mWallsDirty.isUpdating())
        mWallsDirty.get();
    return mWalls.get();
}

namespace
{
template <typename T>
void appendAll(const std::vector<T*>& from, std::vector<T*>& out)
{
    out.insert(out.end(), from.begin(), from.end());
}

template <typename T>
bool holds(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

void ControlPoint::collectWalls(std::vector<Wall*>& out) const
{
    appendAll(walls(), out);
}

bool ControlPoint::containsWall(const Wall* wall) const
{
    return holds(walls(), wall);
}

void ControlPoint::addWall(Wall* wall)
{
    mWalls.modify([wall](std::vector<Wall*>& walls) {
        const float altitude = wall->getAltitude();
        auto above = std::find_if(walls.begin(), walls.end(),
                                  [altitude](const Wall* other) { return other->getAltitude() > altitude; });
        walls.insert(above, wall);
    });
}

void ControlPoint::removeWall(Wall* wall)
{
    mWalls.erase(wall);
}

void ControlPoint::onWallsDirty()
{
    if (mStorey)
        mStorey->addDirtyWallsControlPoint(this);
}

math::AABB3 ControlPoint::computeWorldAABB() const
{
    return math::AABB3();
}

void ControlPoint::collectNodes(std::vector<Node*>& out) const
{
    appendAll(nodes(), out);
}

bool ControlPoint::containsNode(const Node* node) const
{
    return holds(nodes(), node);
}

void ControlPoint::collectNodeLists(std::vector<NodeList*>& out) const
{
    for (const Node* node : nodes())
        out.push_back(node->nodeList());
}

void ControlPoint::collectRooms(std::vector<Room*>& out) const
{
    for (const Node* node : nodes())
    {
        const NodeList* list = node->nodeList();
        Room* room = list ? list->room() : nullptr;
        if (room && std::find(out.begin(), out.end(), room) == out.end())
            out.push_back(room);
    }
}

void ControlPoint::nodesOfNodeList(const NodeList* nodeList, std::vector<Node*>& out) const
{
    for (Node* node : nodes())
        if (node->nodeList() == nodeList)
            out.push_back(node);
}

Node* ControlPoint::nodeOfNodeList(const NodeList* nodeList) const
{
    for (Node* node : nodes())
        if (node->nodeList() == nodeList)
            return node;
    return nullptr;
}

void ControlPoint::collectOtherNodes(const Node* node, std::vector<Node*>& out) const
{
    for (Node* other : nodes())
        if (other != node)
            out.push_back(other);
}

namespace
{
bool isCornerNode(const Node* node)
{
    return node->flags().testFlag(eNodeFlagCustomized) || node->isCorner();
}
} // namespace

void ControlPoint::collectCornerNodes(std::vector<Node*>& out) const
{
    for (Node* node : nodes())
        if (isCornerNode(node))
            out.push_back(node);
}

void ControlPoint::collectCornerNodesOfNodeList(const NodeList* nodeList, std::vector<Node*>& out) const
{
    for (Node* node : nodes())
        if (node->nodeList() == nodeList && isCornerNode(node))
            out.push_back(node);
}

void ControlPoint::collectStraightNodes(std::vector<Node*>& out) const
{
    for (Node* node : nodes())
        if (!isCornerNode(node))
            out.push_back(node);
}

void ControlPoint::collectNeighbourNodes(std::vector<Node*>& out) const
{
    for (const Node* node : nodes())
        for (Node* neighbour : {node->prevNode(), node->nextNode()})
            if (neighbour)
                out.push_back(neighbour);
}

template <typename Visit>
void ControlPoint::forEachListedNode(Visit visit) const
{
    // A node outside every list (a damaged file, or a node not linked yet)
    // has no altitude: it is skipped rather than read through a null list.
    for (const Node* node : nodes())
        if (const NodeList* list = node->nodeList())
            visit(*node, *list);
}

math::Vector3<float> ControlPoint::positionBinding()
{
    bool found = false;
    math::Vector3<float> position(0.0f);
    forEachListedNode([&](const Node& node, const NodeList& list) {
        const float altitude = list.altitude();
        if (!found)
            position = math::Vector3<float>(node.position(), altitude);
        else if (altitude < position.z)
            position.z = altitude;
        found = true;
    });
    return position;
}

void ControlPoint::onPositionChanged()
{
    const math::Vector3<float>& position = mPosition.cachedValue();
    if (position == mLastIndexedPosition)
        return;
    if (Architecture* owner = architecture())
        owner->trace("ControlPoint::setPositionWithoutCommand = %d", static_cast<int>(mId.value()));
    // The storey moves the entry from the remembered key to the new one.
    if (Storey* owner = storey())
        owner->onControlPointPositionChanged(this);
    mLastIndexedPosition = position;
}

void ControlPoint::onPositionDirtyChanged()
{
    if (Storey* owner = storey())
        owner->onControlPointPositionDirty(this);
}

float ControlPoint::heightBinding()
{
    const float z = position().z;
    float height = 0.0f;
    forEachListedNode([&](const Node& node, const NodeList& list) {
        // An anchor that links no neighbour counts as 0; a linked one with
        // its own height, which may be below 0.
        auto sideHeight = [&node](ENodeAnchor index) {
            const NodeAnchor* anchor = node.anchor(index);
            return anchor->linkedAnchor() ? anchor->height() : 0.0f;
        };
        const float sides = std::max(sideHeight(eNodeAnchorPrev), sideHeight(eNodeAnchorNext));
        height = std::max(height, sides + list.altitude() - z);
    });
    return height;
}

void ControlPoint::registerNode(Node* node)
{
    registerNodeAt(node, nodeCount());
}

void ControlPoint::registerNodeAt(Node* node, uint32_t index)
{
    mNodes.modify([node, index](std::vector<Node*>& nodes) {
        nodes.insert(nodes.begin() + std::min<size_t>(index, nodes.size()), node);
    });
    if (node->controlPoint() != this)
        node->setControlPointWithoutCommand(this);
}

void ControlPoint::unregisterNode(Node* node)
{
    if (node->controlPoint())
        node->setControlPointWithoutCommand(nullptr);
    mNodes.erase(node);
}

void ControlPoint::registerNodeWithCommand(Node* node)
{
    architecture()->pushCommand(new RegisterNodeCommand(this, node, mStorey));
}

void ControlPoint::unregisterNodeWithCommand(Node* node)
{
    architecture()->pushCommand(new UnregisterNodeCommand(this, node, mStorey));
}

bool ControlPoint::dissolve(std::vector<Node*>* removed)
{
    const std::vector<Node*> all = nodes();
    for (const Node* node : all)
    {
        if (node->flags().testFlag(eNodeFlagCustomized))
            return false;
        const Node* prev = node->prevNode();
        const Node* next = node->nextNode();
        if (!prev || !next)
            return false;
        const math::Vector2<float> in = (node->position() - prev->position()).normalized(math::LENGTH_THRESHOLD);
        const math::Vector2<float> out = (node->position() - next->position()).normalized(math::LENGTH_THRESHOLD);
        // The walls on both sides run on in the same direction: the node
        // only splits a straight wall. A wall doubling back on itself (a
        // spike) keeps its node.
        if (!(in.dot(out) <= -(1.0f - 0.001f)))
            return false;
        // A ring keeps at least three nodes.
        const NodeList* list = node->nodeList();
        if (list && list->closed() &&
            list->nodeCount() - std::count_if(all.begin(), all.end(), [list](const Node* member) {
                return member->nodeList() == list;
            }) < 3)
            return false;
    }
    Storey* owner = storey();
    if (!owner || !architecture()->currentCommandGroup())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "dissolve: no command group is open");
        return false;
    }
    // The walls run on through the node: no end is freed.
    const size_t noted = owner->notedEndCount();
    for (Node* node : all)
    {
        moveObjectsOffNode(node);
        if (removed)
            removed->push_back(node);
        owner->destroyNode(node);
    }
    owner->forgetEndsNotedSince(noted);
    owner->destroyControlPoint(this);
    return true;
}

void ControlPoint::setPosition(const math::Vector2<float>& position)
{
    moveTo(position);
    keepObjectsOnWalls();
}

void ControlPoint::moveTo(const math::Vector2<float>& position)
{
    // A copy: the list does not change, but the loop must not read through
    // the property while commands run.
    const std::vector<Node*> all = mNodes.value();
    for (Node* node : all)
        node->setPosition(position);
}

void ControlPoint::keepObjectsOnWalls()
{
    // A copy: a destroyed object changes no node, but the loop must not
    // read through the property while commands run.
    const std::vector<Node*> all = mNodes.value();
    // The nodes whose two segments are looked at: the point's own, then
    // every node at the far end of one of their walls, each once.
    std::vector<Node*> settled = all;
    for (Node* node : all)
        for (Node* neighbour : {node->prevNode(), node->nextNode()})
            if (neighbour && neighbour != node && neighbour->controlPoint())
                for (Node* there : neighbour->controlPoint()->nodes())
                    if (std::find(settled.begin(), settled.end(), there) == settled.end())
                        settled.push_back(there);
    // A door or window with any record on a moved wall (the segments from
    // and to the point's nodes) is settled on the segment of its first
    // record too, wherever that is: the moved wall may have pulled it out of
    // its own.
    for (Node* node : all)
        for (Node* start : {node, node->prevNode()})
        {
            if (!start)
                continue;
            for (Object* object : start->objects())
            {
                const ObjectConstraint2* primary = object->getPrimaryConstraint2();
                Node* own = primary && primary->element ? primary->element->asNode() : nullptr;
                if (own && std::find(settled.begin(), settled.end(), own) == settled.end())
                    settled.push_back(own);
            }
        }
    for (Node* node : settled)
        if (NodeList* list = node->nodeList())
            list->keepObjectsOnSegmentsOf(node);
}

void ControlPoint::save(proto::arch::ControlPoint& message) const
{
    Element::save(*message.mutable_super());
    for (const Node* node : nodes())
        node->getId().save(*message.add_node_ids());
}

void ControlPoint::load(const proto::arch::ControlPoint& message)
{
    Element::load(message.super());
    auto attach = [this](Id id) {
        Node* node = mStorey->node(id);
        if (!node)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Control point %u: no node has id %u, skipped",
                           mId.value(), id.value());
            return;
        }
        if (node->controlPoint())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Control point %u: node %u already has a control point, skipped", mId.value(), id.value());
            return;
        }
        registerNode(node);
    };
    forEachStoredId(message.deprecated_node_ids(), message.node_ids(), attach);
}
} // namespace arch
