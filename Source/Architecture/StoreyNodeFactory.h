#pragma once

namespace arch
{
class Object;
class Plan;
class Storey;
struct ObjectSnapshot;
struct PlanSnapshot;

// What the scene's storey node does for the model when a storey is loaded:
// the elements whose size comes from their image or model are completed by
// it before they are created.
class StoreyNodeFactory
{
public:
    virtual ~StoreyNodeFactory() = default;

    // Completes the snapshot's box from the plan's image, then creates the
    // plan without a command through the storey. Null when it could not.
    virtual Plan* createPlan(Storey& storey, PlanSnapshot& snapshot) = 0;
    // Completes the snapshot's local box from the object's model, then
    // creates the object without a command through the storey. Null, with
    // nothing created, when the model cannot be had.
    virtual Object* createObject(Storey& storey, ObjectSnapshot& snapshot) = 0;
};
} // namespace arch
