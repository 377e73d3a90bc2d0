#pragma once

#include "Architecture/EConstraintType.h"
#include "Architecture/ElementSnapshot.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"

#include <string>
#include <vector>

namespace arch
{
class Object;

// What an object is built from: transform, model box, attachment rule and
// type name. The two records travel along for the caller that fills them;
// building an object does not apply them.
struct ObjectSnapshot : ElementSnapshot
{
    math::Transform3 transform;
    math::AABB3 localBox;
    EConstraintType constraintType = ConstraintTypeWallCollision;
    std::string typeName;
    ShallowObjectConstraint constraint;
    std::vector<ShallowObjectConstraint2> constraints2;

    ObjectSnapshot() : ElementSnapshot(eElementTypeObject) {}
    explicit ObjectSnapshot(const Object& object);
};
} // namespace arch
