#pragma once

#include "Architecture/ElementSnapshot.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"

#include <string>

namespace arch
{
class Plan;

// What a plan is built from. By hand (and when loading starts) it holds an
// identity transform, an empty box, the image "core::plan", echelle (1, 1),
// ratio 1 and full opacity.
struct PlanSnapshot : ElementSnapshot
{
    math::Transform3 transform;
    math::AABB3 localBox;
    std::string typeName = "core::plan";
    math::Vector2<float> echelle{1.0f, 1.0f};
    float imageRatio = 1.0f;
    float opacity = 1.0f;

    PlanSnapshot() : ElementSnapshot(eElementTypePlan) {}
    explicit PlanSnapshot(const Plan& plan);
};
} // namespace arch
