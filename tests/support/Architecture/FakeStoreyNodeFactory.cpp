/*
 * Creates plans and objects without reading images or models: a call fills in the snapshot's local
 * box, raises a counter and hands the snapshot to the storey's creation without undo commands.
 */
#include "FakeStoreyNodeFactory.h"

#include "Architecture/ObjectSnapshot.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Storey.h"

namespace arch_test
{
arch::Plan* FakeStoreyNodeFactory::createPlan(arch::Storey& storey, arch::PlanSnapshot& snapshot)
{
    snapshot.localBox = mPlanBox;
    ++plansCreated;
    return storey.createPlanWithoutCommand(snapshot);
}

arch::Object* FakeStoreyNodeFactory::createObject(arch::Storey& storey, arch::ObjectSnapshot& snapshot)
{
    // A refused type returns before the box is set and the counter raised, so objectsCreated
    // leaves refusals out.
    if (refusedTypes.count(snapshot.typeName) != 0)
        return nullptr;
    const auto box = objectBoxes.find(snapshot.typeName);
    snapshot.localBox = box != objectBoxes.end() ? box->second
                                                 : math::AABB3(math::Vector3<float>(-0.5f, -0.5f, 0.0f),
                                                               math::Vector3<float>(0.5f, 0.5f, 1.0f));
    ++objectsCreated;
    return storey.createObjectWithoutCommand(snapshot);
}
} // namespace arch_test
