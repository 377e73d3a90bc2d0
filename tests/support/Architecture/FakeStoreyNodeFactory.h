#pragma once

#include "Architecture/StoreyNodeFactory.h"
#include "Math/AABB3.h"

namespace arch_test
{
// Stands in for the scene's storey node: gives every plan the box it was
// built with instead of reading an image, and counts the plans it made.
class FakeStoreyNodeFactory : public arch::StoreyNodeFactory
{
public:
    explicit FakeStoreyNodeFactory(const math::AABB3& planBox) : mPlanBox(planBox) {}

    arch::Plan* createPlan(arch::Storey& storey, arch::PlanSnapshot& snapshot) override;

    int plansCreated = 0;

private:
    math::AABB3 mPlanBox;
};
} // namespace arch_test
