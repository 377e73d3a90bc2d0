#pragma once

#include "Architecture/StoreyNodeFactory.h"
#include "Math/AABB3.h"

#include <map>
#include <set>
#include <string>

namespace arch_test
{
// Stands in for the scene's storey node: gives every plan the box it was
// built with instead of reading an image, gives objects the box listed for
// their type name (a unit box centred on the floor otherwise) instead of
// reading a model, refuses the listed type names, and counts what it made.
class FakeStoreyNodeFactory : public arch::StoreyNodeFactory
{
public:
    explicit FakeStoreyNodeFactory(const math::AABB3& planBox) : mPlanBox(planBox) {}

    arch::Plan* createPlan(arch::Storey& storey, arch::PlanSnapshot& snapshot) override;
    arch::Object* createObject(arch::Storey& storey, arch::ObjectSnapshot& snapshot) override;

    int plansCreated = 0;
    int objectsCreated = 0;
    std::map<std::string, math::AABB3> objectBoxes;
    std::set<std::string> refusedTypes;

private:
    math::AABB3 mPlanBox;
};

} // namespace arch_test
