#pragma once

#include <vector>

namespace arch
{
class ControlPoint;
class Node;
}

namespace AutoRoomCreation
{
// A control point of the room path search's graph. Its edges are the walls,
// at the search altitude, that still have a room-free side.
struct GraphNode
{
    // Not owned.
    arch::ControlPoint* controlPoint = nullptr;
    // The control point's nodes whose node list lies at the search altitude,
    // in the control point's node order.
    std::vector<arch::Node*> nodes;
    // Joined by a free wall; each once, in the order found.
    std::vector<GraphNode*> neighbours;
};
} // namespace AutoRoomCreation
