#pragma once

#include "Architecture/EObjectSide.h"
#include "Math/Vector2.h"

#include <string>

namespace arch
{
class NodeList;
class Node;
class Object;
class Storey;
struct ShallowObjectConstraint;

// The older attachment record of an object: a node list, a wall segment
// (the node that starts it) or another object, with the faces that touch,
// and an optional second support. Plain value, copied freely; the pointers
// are borrowed from the storey.
struct ObjectConstraint
{
    NodeList* nodeList = nullptr;
    Node* prevNode = nullptr;
    math::Vector2<float> positionFromCenter{0.0f, 0.0f};
    int nodeAnchorSide = 0;
    EObjectSide thisSide = eObjectSideInvalid;
    Object* object = nullptr;
    EObjectSide objectSide = eObjectSideInvalid;
    // Carried along and compared exactly; nothing else reads it.
    float auxValue = 0.0f;
    NodeList* secondaryNodeList = nullptr;
    Node* secondaryPrevNode = nullptr;
    int secondaryNodeAnchorSide = 0;
    EObjectSide secondaryThisSide = eObjectSideInvalid;
    Object* secondaryObject = nullptr;
    EObjectSide secondaryObjectSide = eObjectSideInvalid;
    float altitude = 0.0f;
    bool isOverTopSlab = false;
    // Not kept by the shallow form: 0 whenever a record is rebuilt from one.
    float scratchValue = 0.0f;
    bool valid = true;

    ObjectConstraint() = default;
    // Each id is looked up in the storey; an invalid or unknown id (or no
    // storey) gives null.
    ObjectConstraint(const ShallowObjectConstraint& shallow, const Storey* storey);

    // Positions and altitudes within 0.001, auxValue and scratchValue exact.
    bool operator==(const ObjectConstraint& o) const;
    bool operator!=(const ObjectConstraint& o) const { return !(*this == o); }

    // Writes the record to the log at INFO after the prefix: its first
    // support (node, node list, object or none), its second one, or
    // "invalid" for a record that failed to build.
    void dump(const std::string& prefix) const;
};
} // namespace arch
