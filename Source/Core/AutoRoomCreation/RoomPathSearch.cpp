#include "Core/AutoRoomCreation/RoomPathSearch.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/EWallSide.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/AutoRoomCreation/GraphNode.h"
#include "Core/AutoRoomCreation/HierarchyNode.h"
#include "Core/AutoRoomCreation/PlanPoints.h"
#include "Math/PolygonBooleans.h"
#include "Math/PolylineInRing.h"
#include "Math/Ring2.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace AutoRoomCreation
{
std::vector<arch::Id> requestedControlPointIds;
std::vector<arch::Id> nodeIdsToRemove;
int candidatePathCap = 200000;

namespace
{
// Altitudes match within this, both ends included.
const float kAltitudeTolerance = 0.001f;
// Cycles of a smaller area are slivers, not rooms.
const float kMinimumArea = 0.001f;
// A point this close to a room's outline lies on it.
const float kOutlineTolerance = 0.001f;

bool isAtAltitude(float value, float altitude)
{
    return std::fabs(value - altitude) <= kAltitudeTolerance;
}

template <typename T, typename U>
bool holds(const std::vector<T>& values, const U& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename T>
void appendOnce(std::vector<T>& values, const T& value)
{
    if (!holds(values, value))
        values.push_back(value);
}

// The chunks joining both control points at the altitude, in a's wall order
// (by ascending altitude). Chunks of other levels never decide anything
// about the walls at the search altitude.
void wallsBetweenAt(const arch::ControlPoint& a, const arch::ControlPoint& b, float altitude,
                    std::vector<arch::Wall*>& out)
{
    out.clear();
    for (arch::Wall* wall : a.walls())
        if (isAtAltitude(wall->getAltitude(), altitude) && b.containsWall(wall))
            out.push_back(wall);
}

// The graph node's control point is never null in a graph the search built.
math::Ring2<float> polygonOf(const std::vector<GraphNode*>& path)
{
    math::Ring2<float> polygon;
    polygon.reserve(path.size());
    for (const GraphNode* graphNode : path)
        polygon.push_back(graphNode->controlPoint->planPosition());
    return polygon;
}

bool pathPassesThrough(const std::vector<GraphNode*>& path, const math::Vector2<float>& point)
{
    return std::any_of(path.begin(), path.end(), [&point](const GraphNode* graphNode) {
        return coincide(graphNode->controlPoint->planPosition(), point);
    });
}

// Every requested control point that still exists lies on the path, or,
// when not strict, inside its polygon.
bool acceptsRequestedControlPoints(const arch::Storey& storey, const std::vector<GraphNode*>& path,
                                   const math::Ring2<float>& polygon, bool strict)
{
    for (arch::Id id : requestedControlPointIds)
    {
        const arch::ControlPoint* requested = storey.controlPoint(id);
        if (!requested)
            continue;
        const math::Vector2<float> point = requested->planPosition();
        if (pathPassesThrough(path, point))
            continue;
        if (strict || polygon.size() < 2 || !polygon.containsPoint(point))
            return false;
    }
    return true;
}

// Whether the ring has a part strictly inside the outline (the graph of a
// split holds only walls on or inside it): the outline itself is no split.
bool splitsOutline(const math::Ring2<float>& outline, const math::Ring2<float>& polygon)
{
    std::vector<math::Vector2<float>> line(polygon.begin(), polygon.end());
    if (!line.empty())
        line.push_back(line.front());
    return math::ringContainsPolyline(outline, line, kOutlineTolerance);
}

// Keeps the pairs of the smallest acceptable candidate in output. With a
// host outline, a candidate must split it.
void analysePaths(const arch::Node& startNode, const std::vector<std::vector<GraphNode*>>& candidatePaths,
                  bool strict, const math::Ring2<float>* hostOutline, std::vector<arch::Node*>& output)
{
    const arch::Storey& storey = *startNode.storey();
    float best = 1e10f;
    std::vector<arch::Node*> pairs;
    for (const std::vector<GraphNode*>& path : candidatePaths)
    {
        const math::Ring2<float> polygon = polygonOf(path);
        if (!acceptsRequestedControlPoints(storey, path, polygon, strict))
            continue;
        findNodePair(&startNode, path, pairs);
        if (pairs.empty())
            continue;
        if (strict && !holds(pairs, &startNode))
            continue;
        const float area = std::fabs(math::signedArea(polygon));
        if (area < kMinimumArea)
            continue;
        if (area < best && (!hostOutline || splitsOutline(*hostOutline, polygon)))
        {
            best = area;
            output = pairs;
        }
    }
}

bool coincidesWithAny(const std::vector<arch::Node*>& nodes, const math::Vector2<float>& point)
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [&point](const arch::Node* node) { return coincide(node->position(), point); });
}

// The free-wall nodes at the ring's corners whose segment runs to another
// corner of the ring: the room takes those segments over.
void collectSegmentsToRemove(const std::vector<GraphNode*>& graph, const std::vector<arch::Node*>& output)
{
    for (const arch::Node* corner : output)
    {
        const GraphNode* graphNode = findGraphNodeAtPosition(graph, corner->position());
        if (!graphNode)
            continue;
        for (const arch::Node* node : graphNode->nodes)
        {
            const arch::Node* next = node->nextNode();
            if (!node->nodeList()->room() && next && coincidesWithAny(output, next->position()))
                appendOnce(nodeIdsToRemove, node->getId());
        }
    }
}

// The walk's dead-end pruning from the visit `visit`: its graph node leaves
// its parent's neighbours (that direction only) and the graph, and so does
// each parent left with fewer than two neighbours, up to the root's child.
void pruneDeadEnd(std::vector<GraphNode*>& graph, const HierarchyNode* visit)
{
    for (;;)
    {
        const HierarchyNode* parent = visit->parent;
        std::vector<GraphNode*>& parentNeighbours = parent->graphNode->neighbours;
        auto asNeighbour = std::find(parentNeighbours.begin(), parentNeighbours.end(), visit->graphNode);
        if (asNeighbour != parentNeighbours.end())
            parentNeighbours.erase(asNeighbour);
        auto inGraph = std::find(graph.begin(), graph.end(), visit->graphNode);
        if (inGraph != graph.end())
            graph.erase(inGraph);
        if (parentNeighbours.size() >= 2 || !parent->parent)
            return;
        visit = parent;
    }
}

// The room a split would divide: the one carrying a room-free list at the
// search altitude that has a node on every requested control point (the
// list the tool drew or moved). Null when there is no such list or it
// stands in no room at that altitude.
const arch::Room* hostRoom(const arch::Storey& storey, float altitude)
{
    if (requestedControlPointIds.empty())
        return nullptr;
    const arch::ControlPoint* first = storey.controlPoint(requestedControlPointIds.front());
    if (!first)
        return nullptr;
    for (const arch::Node* node : first->nodes())
    {
        const arch::NodeList* list = node->nodeList();
        if (!list || list->room() || !isAtAltitude(list->altitude(), altitude))
            continue;
        const bool onEvery = std::all_of(
            requestedControlPointIds.begin(), requestedControlPointIds.end(), [&storey, list](arch::Id id) {
                const arch::ControlPoint* requested = storey.controlPoint(id);
                return !requested || std::any_of(requested->nodes().begin(), requested->nodes().end(),
                                                 [list](const arch::Node* other) { return other->nodeList() == list; });
            });
        if (!onEvery)
            continue;
        const arch::NodeList* carrier = list->constraint().nodeList;
        if (carrier && carrier->room() && isAtAltitude(carrier->altitude(), altitude))
            return carrier->room();
        return nullptr;
    }
    return nullptr;
}

// The room a split divides, with its outline and the outline's box.
struct Host
{
    explicit Host(const arch::Room& hostRoom) : room(hostRoom)
    {
        room.getContour(outline);
        for (const math::Vector2<float>& point : outline)
        {
            low = {std::min(low.x, point.x), std::min(low.y, point.y)};
            high = {std::max(high.x, point.x), std::max(high.y, point.y)};
        }
    }
    bool inBox(const math::Vector2<float>& point) const
    {
        return low.x - kOutlineTolerance <= point.x && point.x <= high.x + kOutlineTolerance &&
               low.y - kOutlineTolerance <= point.y && point.y <= high.y + kOutlineTolerance;
    }

    const arch::Room& room;
    math::Ring2<float> outline;
    math::Vector2<float> low{FLT_MAX, FLT_MAX};
    math::Vector2<float> high{-FLT_MAX, -FLT_MAX};
};

// Whether the wall between the nodes may bound a room splitting the host:
// one of the host's own walls (whatever stands on their other side), or a
// wall inside the host's outline with a room-free side. The box test keeps
// the exact one off the walls of the rest of a large house.
bool isHostEdge(const arch::Node* node, const arch::Node* other, const Host& host)
{
    if (!node->controlPoint() || !other->controlPoint() || !node->nodeList() || !host.inBox(node->position()) ||
        !host.inBox(other->position()))
        return false;
    std::vector<arch::Wall*> walls;
    wallsBetweenAt(*node->controlPoint(), *other->controlPoint(), node->nodeList()->altitude(), walls);
    if (std::any_of(walls.begin(), walls.end(),
                    [&host](const arch::Wall* wall) { return wall->isWallOfRoom(&host.room); }))
        return true;
    return isFreeNeighbour(node, other) &&
           math::ringContainsPolyline(host.outline, {node->position(), other->position()}, kOutlineTolerance);
}
} // namespace

void generateNodeGraph(const arch::Node* startNode, std::vector<std::unique_ptr<GraphNode>>& nodes,
                       std::vector<GraphNode*>& graph, const arch::Room* host)
{
    nodes.clear();
    graph.clear();
    if (!startNode || !startNode->nodeList() || !startNode->storey())
        return;
    const float altitude = startNode->nodeList()->altitude();
    {
        utilities::ProfileScope scope("AutoRoomCreation::generateNodeGraphAndFindBestPath::generateGraph");
        for (const auto& entry : startNode->storey()->controlPoints())
        {
            arch::ControlPoint* controlPoint = entry.second;
            std::vector<arch::Node*> atAltitude;
            for (arch::Node* node : controlPoint->nodes())
                if (node->nodeList() && isAtAltitude(node->nodeList()->altitude(), altitude))
                    atAltitude.push_back(node);
            if (atAltitude.empty())
                continue;
            nodes.push_back(std::make_unique<GraphNode>());
            nodes.back()->controlPoint = controlPoint;
            nodes.back()->nodes = std::move(atAltitude);
            graph.push_back(nodes.back().get());
        }
    }
    utilities::ProfileScope scope("AutoRoomCreation::generateNodeGraphAndFindBestPath::generateNeighbours");
    const std::unique_ptr<Host> split = host ? std::make_unique<Host>(*host) : nullptr;
    for (GraphNode* graphNode : graph)
        for (const arch::Node* node : graphNode->nodes)
            for (const arch::Node* other : {node->nextNode(), node->prevNode()})
            {
                if (!other || !(split ? isHostEdge(node, other, *split) : isFreeNeighbour(node, other)))
                    continue;
                GraphNode* neighbour = findGraphNodeByControlPoint(graph, other->controlPoint());
                // A segment with both ends on one control point bounds nothing.
                if (!neighbour || neighbour == graphNode)
                    continue;
                appendOnce(graphNode->neighbours, neighbour);
                appendOnce(neighbour->neighbours, graphNode);
            }
}

void parseHierarchy(std::vector<GraphNode*>& graph, HierarchyNode* root,
                    std::vector<std::vector<GraphNode*>>& candidatePaths)
{
    if (!root || !root->graphNode)
        return;
    // The chain as graph nodes and as the visits that reached them.
    std::vector<GraphNode*> chain;
    std::vector<HierarchyNode*> visits;
    std::vector<HierarchyNode*> pending;
    const long cap = candidatePathCap;
    long recorded = 0;
    HierarchyNode* current = root;
    for (;;)
    {
        GraphNode* graphNode = current->graphNode;
        chain.push_back(graphNode);
        visits.push_back(current);
        bool closesCycle = false;
        if (current->parent)
        {
            const GraphNode* parentNode = current->parent->graphNode;
            for (size_t i = 0; i < chain.size() && recorded < cap; ++i)
            {
                const GraphNode* x = chain[i];
                if (x == graphNode || x == parentNode || !holds(x->neighbours, graphNode))
                    continue;
                candidatePaths.emplace_back(chain.begin() + static_cast<long>(i), chain.end());
                closesCycle = true;
                ++recorded;
            }
            if (recorded >= cap)
            {
                utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                               "room path search stopped after %d candidate paths from control point ( %d )",
                               static_cast<int>(cap),
                               root->graphNode->controlPoint
                                   ? static_cast<int>(root->graphNode->controlPoint->getId().value())
                                   : -1);
                break;
            }
        }
        for (GraphNode* neighbour : graphNode->neighbours)
            if (!holds(chain, neighbour))
                current->children.push_back(new HierarchyNode{neighbour, current, {}});
        if (!current->children.empty())
        {
            // The second to the last child wait, the last one on top.
            pending.insert(pending.end(), current->children.begin() + 1, current->children.end());
            current = current->children.front();
            continue;
        }
        if (pending.empty())
            break;
        if (!closesCycle)
            pruneDeadEnd(graph, current);
        HierarchyNode* next = pending.back();
        pending.pop_back();
        // Every visit below next's parent is done: nothing it led to waits
        // any more, since the pending stack is worked deepest first.
        const auto parentVisit = std::find(visits.rbegin(), visits.rend(), next->parent).base();
        for (auto done = parentVisit; done != visits.end(); ++done)
            delete *done;
        chain.resize(static_cast<size_t>(parentVisit - visits.begin()));
        visits.erase(parentVisit, visits.end());
        current = next;
    }
    for (size_t i = 1; i < visits.size(); ++i)
        delete visits[i];
    for (HierarchyNode* waiting : pending)
        delete waiting;
    root->children.clear();
}

void findNodePair(const arch::Node* startNode, const std::vector<GraphNode*>& path,
                  std::vector<arch::Node*>& output)
{
    output.clear();
    if (!startNode || !startNode->nodeList())
        return;
    const float altitude = startNode->nodeList()->altitude();
    std::vector<arch::Wall*> walls;
    const size_t count = path.size();
    for (size_t i = 0; i < count; ++i)
    {
        const GraphNode* from = path[i];
        const arch::ControlPoint* a = from->controlPoint;
        const arch::ControlPoint* b = path[i + 1 < count ? i + 1 : 0]->controlPoint;
        if (!a || !b)
            continue;
        wallsBetweenAt(*a, *b, altitude, walls);
        if (walls.empty())
            continue;
        const arch::Wall* wall = walls.front();
        const arch::EWallSide side =
            wall->getRoomByWallSideWithoutContaining(arch::eWallSideRight) ? arch::eWallSideLeft : arch::eWallSideRight;
        const arch::NodeAnchorSide* startSide = wall->getNodeAnchorSide(arch::eControlPointStart, side);
        const arch::NodeAnchorSide* endSide = wall->getNodeAnchorSide(arch::eControlPointEnd, side);
        arch::Node* u1 = startSide ? startSide->node() : nullptr;
        arch::Node* u2 = endSide ? endSide->node() : nullptr;
        arch::Node* fromNode = nullptr;
        arch::Node* toNode = nullptr;
        for (arch::Node* node : from->nodes)
            if (node == u1 || node == u2)
            {
                fromNode = node;
                toNode = node == u1 ? u2 : u1;
                break;
            }
        if (!fromNode || !toNode)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Error : no pair of nodes found from control point ( %d ) to control point ( %d )",
                           static_cast<int>(a->getId().value()), static_cast<int>(b->getId().value()));
            output.clear();
            return;
        }
        if (output.empty() || output.back() != fromNode)
            output.push_back(fromNode);
        output.push_back(toNode);
    }
}

bool isFreeNeighbour(const arch::Node* node, const arch::Node* other)
{
    if (!node || !other || !node->controlPoint() || !other->controlPoint())
        return true;
    const arch::NodeList* list = node->nodeList() ? node->nodeList() : other->nodeList();
    if (!list)
        return true;
    std::vector<arch::Wall*> walls;
    wallsBetweenAt(*node->controlPoint(), *other->controlPoint(), list->altitude(), walls);
    if (walls.empty())
        return true;
    const arch::Wall* wall = walls.back();
    return !(wall->getRoomByWallSideWithoutContaining(arch::eWallSideRight) &&
             wall->getRoomByWallSideWithoutContaining(arch::eWallSideLeft));
}

GraphNode* findGraphNodeByControlPoint(const std::vector<GraphNode*>& graph, const arch::ControlPoint* controlPoint)
{
    auto found = std::find_if(graph.begin(), graph.end(), [controlPoint](const GraphNode* graphNode) {
        return graphNode->controlPoint == controlPoint;
    });
    return found == graph.end() ? nullptr : *found;
}

GraphNode* findGraphNodeAtPosition(const std::vector<GraphNode*>& graph, const math::Vector2<float>& position)
{
    auto found = std::find_if(graph.begin(), graph.end(), [&position](const GraphNode* graphNode) {
        return graphNode->controlPoint && coincide(graphNode->controlPoint->planPosition(), position);
    });
    return found == graph.end() ? nullptr : *found;
}

bool generateNodeGraphAndFindBestPath(arch::Node* startNode, std::vector<arch::Node*>& output, bool strict)
{
    output.clear();
    if (!startNode || !startNode->nodeList() || !startNode->storey())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "room path search: the start node %d is in no node list of a storey",
                       startNode ? static_cast<int>(startNode->getId().value()) : -1);
        return false;
    }
    // A wall drawn inside a room splits that room: the walls it shares with
    // its neighbours then bound the new room too, and the ring must lie in
    // it. Without this, a second divider could only close its ring round a
    // neighbouring room along the outer walls' free sides, laying a room
    // over that one.
    const arch::Room* host = hostRoom(*startNode->storey(), startNode->nodeList()->altitude());
    math::Ring2<float> hostOutline;
    if (host)
        host->getContour(hostOutline);
    std::vector<std::unique_ptr<GraphNode>> nodes;
    std::vector<GraphNode*> graph;
    generateNodeGraph(startNode, nodes, graph, host);

    GraphNode* rootNode = findGraphNodeAtPosition(graph, startNode->position());
    if (!rootNode)
        return false;
    std::vector<std::vector<GraphNode*>> candidatePaths;
    {
        utilities::ProfileScope scope("AutoRoomCreation::generateNodeGraphAndFindBestPath::parseHierarchy");
        HierarchyNode root{rootNode, nullptr, {}};
        parseHierarchy(graph, &root, candidatePaths);
    }
    utilities::ProfileScope scope("AutoRoomCreation::generateNodeGraphAndFindBestPath::buildPath");
    if (candidatePaths.empty())
        return false;
    utilities::ProfileScope analyse("AutoRoomCreation::generateNodeGraphAndFindBestPath Analyse Paths");
    analysePaths(*startNode, candidatePaths, strict, host ? &hostOutline : nullptr, output);
    collectSegmentsToRemove(graph, output);
    return !output.empty();
}
} // namespace AutoRoomCreation
