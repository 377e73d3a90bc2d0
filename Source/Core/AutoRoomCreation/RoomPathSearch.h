#pragma once

#include "Architecture/Id.h"
#include "Math/Vector2.h"

#include <memory>
#include <vector>

namespace arch
{
class ControlPoint;
class Node;
class Room;
}

namespace AutoRoomCreation
{
struct GraphNode;
struct HierarchyNode;

// The search for the smallest closed ring of free walls around a start node,
// on which the automatic room creation lays a new room. The graph's nodes
// are the control points of the start node's storey at the altitude of the
// start node's list; its edges are the walls there that still have a
// room-free side. Main thread only: the lists below make it non-reentrant.

// The control points the caller of the automatic room creation asked about;
// read by the search, owned by its caller.
extern std::vector<arch::Id> requestedControlPointIds;
// Ids of free-wall nodes whose segment towards their next node the new room
// takes over; the search appends to it (each id once), its caller empties it.
extern std::vector<arch::Id> nodeIdsToRemove;
// The depth-first walk stops once it has recorded this many candidate
// cycles, with a WARNING: on a large grid of free walls the number of simple
// paths explodes. The search then picks from the cycles recorded so far.
extern int candidatePathCap;

// Builds the graph, walks it from the graph node at the start node's
// position, and keeps the candidate cycle of smallest area (at least 0.001;
// the first of equal ones) that passes the checks against the requested
// control points. `output` is replaced by the nodes that carry the cycle's
// walls, edge by edge. With strict true every requested control point must
// lie on the cycle and the start node must carry one of its walls; with
// strict false a requested control point may also lie inside it. Appends
// the taken-over free-wall segments to nodeIdsToRemove. True when a cycle
// was found. When the room-free list on every requested control point
// stands in a room, the cycle must split that room: it is built from the
// room's walls and the walls inside it, and lies inside its outline.
// Changes nothing in the model.
bool generateNodeGraphAndFindBestPath(arch::Node* startNode, std::vector<arch::Node*>& output, bool strict);

// The graph of the search from startNode: one node per control point of its
// storey that has a node in a list at the start node's list's altitude, in
// increasing control point id order, with their neighbours: joined by a wall
// with a room-free side, or, with a host room, by one of the host's walls or
// a wall inside its outline with a room-free side (a split of the host).
// `nodes` owns them; `graph` receives the same pointers, for the walk to
// prune. Both are replaced; empty when the start node has no list.
void generateNodeGraph(const arch::Node* startNode, std::vector<std::unique_ptr<GraphNode>>& nodes,
                       std::vector<GraphNode*>& graph, const arch::Room* host = nullptr);

// The depth-first walk from root over simple paths. At every visit it
// appends to candidatePaths each cycle that closes back on an earlier node
// of the current chain (the cycle's graph nodes in walking order), so one
// cycle may be recorded several times. A visit that leads nowhere and
// closes no cycle is a dead end: its graph node is removed from its
// parent's neighbours and from the graph, and so are the parents that are
// left with fewer than two neighbours. Stops after candidatePathCap
// recorded cycles. Deletes every visit it creates; root stays the caller's,
// with its children cleared.
void parseHierarchy(std::vector<GraphNode*>& graph, HierarchyNode* root,
                    std::vector<std::vector<GraphNode*>>& candidatePaths);

// The nodes carrying the cycle's walls at the start node's list's altitude,
// edge by edge (the closing edge included): for each edge the node at its
// first control point, unless it was the last one appended, then the node at
// its second one, both of the list that holds the wall's best side on its
// free side. An edge without a wall at that altitude is skipped. Empty, with
// an ERROR, when an edge's wall has no such nodes among those of the edge's
// first graph node.
void findNodePair(const arch::Node* startNode, const std::vector<GraphNode*>& path,
                  std::vector<arch::Node*>& output);

// Whether the wall between the nodes' control points may bound a new room:
// false only when the chunk joining them at the altitude of node's list (of
// other's list when node has none) has a room on both long sides. True
// without a control point, a list or such a chunk.
bool isFreeNeighbour(const arch::Node* node, const arch::Node* other);

// The first graph node standing for the control point; null when none.
GraphNode* findGraphNodeByControlPoint(const std::vector<GraphNode*>& graph, const arch::ControlPoint* controlPoint);
// The first graph node whose control point lies within 0.001 of the plan
// position; null when none.
GraphNode* findGraphNodeAtPosition(const std::vector<GraphNode*>& graph, const math::Vector2<float>& position);
} // namespace AutoRoomCreation
