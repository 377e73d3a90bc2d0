#pragma once

#include "Math/Vector2.h"

namespace arch
{
class ControlPoint;
class Node;

// A way for moved control points to meet the rest of the plan, filled in at the end of a
// move and read by the merge solver, which moves by the smallest non-zero offset.
struct MergeCandidate
{
    enum EKind : int
    {
        // A node projected onto a segment; one of the two belongs to a moved node list.
        eNodeOntoSegment = 0,
        // A moved control point onto another control point.
        eControlPointOntoControlPoint = 1,
    };

    int kind = eNodeOntoSegment;
    // Kind 0: the node that is projected.
    Node* node = nullptr;
    // Kind 0: the first node of the segment.
    Node* segmentNode = nullptr;
    // Kind 1: the moved control point.
    ControlPoint* source = nullptr;
    // Kind 1: the control point it can join.
    ControlPoint* target = nullptr;
    // The plan translation of the moved control points that makes the two meet.
    math::Vector2<float> offset{0.0f, 0.0f};
};
} // namespace arch
