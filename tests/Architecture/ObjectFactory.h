#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"

#include <vector>

namespace arch_test
{
// A 1 x 1 x 1 box standing on its origin.
inline math::AABB3 unitObjectBox()
{
    return math::AABB3(math::Vector3<float>(-0.5f, -0.5f, 0.0f), math::Vector3<float>(0.5f, 0.5f, 1.0f));
}

// An object of the type, placed and sized as given, made without a command.
inline arch::Object* createObject(arch::Storey& storey, arch::EConstraintType type,
                                  const math::Transform3& transform = math::Transform3(),
                                  const math::AABB3& box = unitObjectBox())
{
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "thing";
    snapshot.constraintType = type;
    snapshot.localBox = box;
    snapshot.transform = transform;
    return storey.createObjectWithoutCommand(snapshot);
}

// The records the object gets where it stands now, as re-attaching asks
// for them: a reach of 0.001, nothing preferred or ignored. result and
// contacts receive the solver's answer.
inline std::vector<arch::ObjectConstraint2> attachmentsWhereItStands(arch::Object& object, math::Transform3& result,
                                                                     std::vector<arch::ConstraintSurface>& contacts)
{
    const math::Transform3 current = object.transform();
    std::vector<arch::ObjectConstraint2> records;
    object.computeConstraints2ForTransform(result, current, current, arch::ConstraintSurface(), {}, 0.001f, false,
                                           false, true, false, current.position, false, true, false, contacts,
                                           records);
    return records;
}

// The objects go first, before the elements they may be attached to.
inline void destroyObjects(arch::Storey& storey)
{
    while (!storey.objects().empty())
        storey.destroyObjectWithoutCommand(storey.objects().back());
}
} // namespace arch_test
