#pragma once

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"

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

// The objects go first, before the elements they may be attached to.
inline void destroyObjects(arch::Storey& storey)
{
    while (!storey.objects().empty())
        storey.destroyObjectWithoutCommand(storey.objects().back());
}
} // namespace arch_test
