/*
 * Copies a live plan's placement, box, image name, scale, ratio and opacity into a snapshot.
 */
#include "Architecture/PlanSnapshot.h"

#include "Architecture/Plan.h"

namespace arch
{
PlanSnapshot::PlanSnapshot(const Plan& plan)
    : ElementSnapshot(plan), transform(plan.transform()), localBox(plan.box()), typeName(plan.typeName()),
      echelle(plan.echelle()), imageRatio(plan.imageRatio()), opacity(plan.opacity())
{
}
} // namespace arch
