// The lit box of a storey, merged run by run, against the merge of every
// element made anew: the runs must follow every change of their elements and
// of the storey's lists.

#include "HouseGenerator.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Scene/LitBounds.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

math::AABB3 everyElement(arch::Storey& storey)
{
    math::AABB3 box;
    for (const arch::Object* object : storey.objects())
        box.merge(object->aabb());
    for (const arch::Wall* wall : storey.walls())
        if (wall->isVisible())
            box.merge(wall->aabb());
    return box;
}

void moveTo(arch::Object& object, const V3& position)
{
    object.setTransformValue(math::Transform3(position, math::Quaternion::IDENTITY, V3(1, 1, 1)));
}
} // namespace

// A house of several runs of objects and of walls; each step changes it, and
// the box then equals the oracle's, corner for corner. Moving the outermost
// piece back inside shrinks the box, which a merge of the changes alone would
// miss.
TEST(LitBounds, FollowsEveryChangeOfTheStoreysElements)
{
    arch::Architecture architecture{9};
    architecture.createDefaultEnvironment();
    arch::Storey& storey = *architecture.createStorey();
    utilities::UndoStack stack;
    auto* group = new utilities::UndoCommandGroup();
    stack.push(group);
    architecture.setCurrentCommandGroup(group);
    arch_test::HouseSize size;
    size.rooms = 40;
    size.furniture = 120;
    arch_test::GeneratedHouse house = arch_test::HouseGenerator::build(storey, size, "thing");
    architecture.setCurrentCommandGroup(nullptr);

    core::LitBounds bounds;
    arch::Object* piece = house.furniture.at(7);
    arch::Object* made = nullptr;
    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"a piece moved out of the house", [&] { moveTo(*piece, V3(-30.0f, -20.0f, 0.0f)); }},
        {"the piece moved further", [&] { moveTo(*piece, V3(-40.0f, -25.0f, 0.0f)); }},
        {"the piece moved back inside", [&] { moveTo(*piece, V3(2.0f, 2.0f, 0.0f)); }},
        {"a piece made far away", [&] {
             arch::ObjectSnapshot snapshot = arch_test::HouseGenerator::furnitureSnapshot(0, 1, "thing");
             snapshot.transform.position = V3(45.0f, 30.0f, 0.0f);
             made = storey.createObjectWithoutCommand(snapshot);
         }},
        {"the made piece destroyed", [&] { storey.destroyObjectWithoutCommand(made); }},
        {"a piece of the first run destroyed", [&] { storey.destroyObjectWithoutCommand(house.furniture.at(0)); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const math::AABB3 expected = everyElement(storey);
        const math::AABB3 box = bounds.box(storey);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(box, expected);
    }
    architecture.clearCurrentStorey();
}
