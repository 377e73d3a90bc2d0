#pragma once

namespace arch
{
class Plan;
class Storey;
struct PlanSnapshot;

// What the scene's storey node does for the model when a storey is loaded:
// the elements whose size comes from their image are completed by it before
// they are created.
class StoreyNodeFactory
{
public:
    virtual ~StoreyNodeFactory() = default;

    // Completes the snapshot's box from the plan's image, then creates the
    // plan without a command through the storey. Null when it could not.
    virtual Plan* createPlan(Storey& storey, PlanSnapshot& snapshot) = 0;
};
} // namespace arch
