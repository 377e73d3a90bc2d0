#pragma once

#include "Architecture/ENodeAnchor.h"
#include "Architecture/Id.h"

#include <string>
#include <vector>

namespace arch
{
class ControlPoint;
class Node;
class Room;
} // namespace arch

namespace AutoRoomCreation
{
// Lays a room on the smallest ring of free walls through the edited control
// points. Called by the editing tools inside their open command group; it
// opens none of its own, so the tool's one undo step also removes the room.
// Every model change goes through the undoable operations. Main thread
// only: the search's module-level lists make it non-reentrant.
//
// The settings are handed through unchanged: strict selects the search's
// rules (every requested control point on the ring, the start node on it);
// the materials and flags go to the new room. A terrain gets no wall height
// and sends no analytics event.

// Tries the nodes of the control points (in id order given, each control
// point's nodes in its order, each node once) as start nodes until one gives
// a room; then merges the new corners with the control points they meet,
// re-attaches the free-standing objects that stand inside the room and
// removes the free-wall segments the room took over; every door or window
// that stood in a wall before, on the walls near the ring, then stands in
// one by its centre, hung where it stands, or goes, in the same undo step.
// Logs an ERROR and changes nothing without a context or its storey.
void createRoomsFromControlPoints(std::vector<arch::Id> controlPointIds, bool strict, const std::string& floorMaterial,
                                  const std::string& ceilingMaterial, bool isTerrain, bool isCeilingVisible);

// Builds a closed list with one node per corner of the path (the search's
// output), each corner with the wall sides of the walls it follows, moves the
// objects of the taken-over free-wall segments onto it and creates the room
// on it with the settings. pathControlPoints receives the control point of
// every path node, in path order, repeats included. Null, with nothing
// changed, when a corner joins more than two path nodes (the ring passes a
// place twice), when the path has fewer than three corners, or without a
// context or an open command group.
arch::Room* createRoom(arch::Node* startNode, const std::vector<arch::Node*>& pathNodes,
                       std::vector<arch::ControlPoint*>& pathControlPoints, const std::string& floorMaterial,
                       const std::string& ceilingMaterial, bool isTerrain, bool isCeilingVisible);

// Copies the five values of the node's anchor side; leaves the outputs as
// they are when the node or the side is missing.
void copyNodeAnchorSide(const arch::Node* node, arch::ENodeAnchor anchor, arch::ENodeAnchorSide side, float& thickness,
                        float& height, std::string& material, bool& visible, bool& forTerrain);
} // namespace AutoRoomCreation
