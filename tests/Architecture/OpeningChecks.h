#pragma once

#include "ModelSession.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/GeometryQueries.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

namespace arch_test
{
// The records of an object, for a fault's line: element, surface, and
// where the record alone places it.
inline std::string recordsText(const arch::Object& object)
{
    std::ostringstream out;
    for (const arch::ObjectConstraint2& record : object.constraints2())
    {
        const math::Vector3<float> at = record.computeWorldTransform(object.localBox()).position;
        out << "; on " << (record.element ? std::to_string(record.element->getId().value()) : std::string("-"))
            << " " << record.surfaceId << " at (" << at.x << "," << at.y << ")";
    }
    return out.str();
}

// The doors and windows that do not stand on a wall, one line each; empty
// when every one does. An opening stands on a wall when its first record
// names a node that starts a segment and its plan footprint reaches that
// segment's faces: no farther from the segment than a side of the wall is
// thick.
inline std::string openingFaults(const arch::Storey& storey)
{
    constexpr float TOLERANCE = 0.002f;
    std::ostringstream faults;
    for (const arch::Object* object : storey.objects())
    {
        if (object->constraintType() != arch::ConstraintTypeWall)
            continue;
        const std::string name = object->typeName() + " " + std::to_string(object->getId().value());
        const arch::ObjectConstraint2* primary = object->getPrimaryConstraint2();
        const arch::Node* start = primary && primary->element ? primary->element->asNode() : nullptr;
        const arch::Node* end = start ? start->nextNode() : nullptr;
        const math::Vector3<float>& at = object->transform().position;
        if (!start || !end || end == start)
        {
            faults << name << " at (" << at.x << "," << at.y << "," << at.z << ") has no record on a segment\n";
            continue;
        }
        const math::Vector2<float> a = start->position();
        const math::Vector2<float> b = end->position();
        const math::Ring2<float> footprint = object->planFootprint();
        float distance = FLT_MAX;
        for (size_t i = 0; i < footprint.size(); ++i)
            distance = std::min(distance,
                                math::segmentDistance2(a, b, footprint[i], footprint[(i + 1) % footprint.size()]));
        const arch::NodeAnchor& anchor = *start->anchor(arch::eNodeAnchorNext);
        const float side = std::max(anchor.side(arch::eNodeAnchorSideLeft)->thickness(),
                                    anchor.side(arch::eNodeAnchorSideRight)->thickness());
        if (!(distance <= side + TOLERANCE))
            faults << name << " at (" << at.x << "," << at.y << "," << at.z << ") is " << distance
                   << " from the segment (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")"
                   << recordsText(*object) << "\n";
    }
    return faults.str();
}

// The rooms whose contour encloses no area, one line each.
inline std::string flatRoomFaults(const arch::Storey& storey)
{
    std::ostringstream faults;
    for (const arch::Room* room : storey.rooms())
    {
        const arch::NodeList* contour = room->contour();
        if (contour && std::fabs(math::signedArea(contour->unorderedPolygon())) > 0.001f)
            continue;
        faults << "room " << room->getId().value() << " encloses no area";
        if (contour)
        {
            faults << ": list " << contour->getId().value() << (contour->closed() ? ", closed, " : ", open, ") << contour->nodeCount() << " nodes,";
            for (const math::Vector2<float>& p : contour->unorderedPolygon())
                faults << " (" << p.x << "," << p.y << ")";
        }
        faults << "\n";
    }
    return faults.str();
}

// Empty when the project opened from its bytes saves the same bytes again;
// otherwise what differs.
inline std::string reloadFault(const std::string& saved)
{
    ModelSession reopened;
    if (!reopened.open(saved))
        return "the saved bytes do not open";
    const std::string again = reopened.save();
    if (again == saved)
        return "";
    // Sorted only to tell what differs: the storey is rebuilt in the order
    // of the file.
    const testing::AssertionResult same = sameBytes(canonicalBytes(saved), canonicalBytes(again));
    if (!same)
        return std::string("save, load, save: ") + same.message();
    return "";
}
} // namespace arch_test
