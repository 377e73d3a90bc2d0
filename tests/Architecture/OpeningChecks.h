#pragma once

#include "ModelSession.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The doors and windows that do not stand in a wall, one line each; empty
// when every one does. An opening stands in a wall when its first record
// names a node that starts a segment and its centre stands in that
// segment's wall (arch::OpeningWallReach::standsIn): no farther across the
// axis than half the wall's thickness plus 0.05 m, its projection on the
// axis between the segment's ends (0.05 m of slack), its bottom within the
// wall's altitude band. (A distance that is not a number counts as a fault
// here.)
inline std::string openingFaults(const arch::Storey& storey)
{
    std::ostringstream faults;
    for (const arch::Object* object : storey.objects())
    {
        if (object->constraintType() != arch::ConstraintTypeWall)
            continue;
        const std::string name = object->typeName() + " " + std::to_string(object->getId().value());
        const math::Vector3<float>& at = object->transform().position;
        const arch::OpeningWallReach reach = arch::openingWallReach(*object);
        if (!reach.onSegment())
        {
            faults << name << " at (" << at.x << "," << at.y << "," << at.z << ") has no record on a segment\n";
            continue;
        }
        if (reach.standsIn())
            continue;
        const math::Vector2<float> a = reach.start->position();
        const math::Vector2<float> b = reach.end->position();
        faults << name << " at (" << at.x << "," << at.y << "," << at.z << ") stands off the segment (" << a.x
               << "," << a.y << ")-(" << b.x << "," << b.y << "): centre " << reach.across << " across (limit "
               << reach.acrossLimit << "), " << reach.along << " along " << reach.length << ", bottom "
               << reach.bottom << " in [" << reach.bandLow << "," << reach.bandHigh << "]" << recordsText(*object)
               << "\n";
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
