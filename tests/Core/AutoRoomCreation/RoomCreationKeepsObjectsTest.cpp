#include "RoomCreationPlan.h"

#include "ObjectFactory.h"
#include "ModelSession.h"
#include "OpeningChecks.h"
#include "PersistenceHelpers.h"

#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using room_creation_test::Point;
using room_creation_test::RoomCreationPlan;

// An armchair 0.8 wide and deep, 0.9 high, standing on its origin.
math::AABB3 armchairBox()
{
    return math::AABB3(math::Vector3<float>(-0.4f, -0.4f, 0.0f), math::Vector3<float>(0.4f, 0.4f, 0.9f));
}

// The plan edited step by step, each step in a group of its own; the
// objects placed are remembered with where they were put.
struct Editing
{
    RoomCreationPlan plan;
    std::map<arch::Id, math::Vector3<float>> placed;

    // Placed as the placing tool places it where it stands: hung onto what
    // it touches there.
    void armchair(Point at)
    {
        plan.begin();
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "armchair";
        snapshot.constraintType = arch::ConstraintTypeWallCollision;
        snapshot.localBox = armchairBox();
        snapshot.transform.position = math::Vector3<float>(at.x, at.y, 0.0f);
        arch::Object* object = plan.storey.createObject(snapshot);
        ASSERT_NE(nullptr, object);
        const math::Transform3 place = object->transform();
        math::Transform3 result;
        std::vector<arch::ConstraintSurface> contacts;
        std::vector<arch::ObjectConstraint2> records;
        object->computeConstraints2ForTransform(result, place, place, arch::ConstraintSurface(), {}, 0.001f, false,
                                                false, true, false, place.position, false, true, false, contacts,
                                                records);
        object->setConstraints2(records);
        plan.end();
        placed[object->getId()] = object->transform().position;
    }
    void removeAndUndo(Point at)
    {
        arch::Object* object = objectAt(at);
        ASSERT_NE(nullptr, object);
        plan.begin();
        plan.storey.destroyObject(object);
        plan.end();
        plan.stack.undo();
    }
    // 2.5 high, as the walls the tools draw by default.
    arch::NodeList* wall(Point a, Point b) { return plan.wall(a, b, 2.5f); }
    // A new node at the point after the list's last node.
    void extend(arch::NodeList* list, Point to)
    {
        plan.begin();
        list->appendNode(arch_test::drawNode(plan.storey, to));
        plan.end();
    }
    void move(Point from, Point to)
    {
        arch::ControlPoint* point = plan.controlPointAt(from);
        ASSERT_NE(nullptr, point);
        plan.begin();
        point->setPosition(to);
        plan.end();
    }
    void close(arch::NodeList* list)
    {
        plan.begin();
        list->close();
        plan.end();
    }
    arch::Object* objectAt(Point at)
    {
        for (arch::Object* object : plan.storey.objects())
            if (object->transform().position.xy().distance(at) < 0.01f)
                return object;
        return nullptr;
    }

    // Every object within 1 cm of where it was placed, every record within
    // the model's range, and the reopened project saving what was saved.
    void check(const std::string& where)
    {
        for (const arch::Object* object : plan.storey.objects())
        {
            const auto found = placed.find(object->getId());
            ASSERT_NE(placed.end(), found) << where;
            const math::Vector3<float>& at = object->transform().position;
            EXPECT_LT(at.distance(found->second), 0.01f)
                << where << ": object " << object->getId().value() << " at (" << at.x << "," << at.y << "," << at.z
                << ")";
            for (const arch::ObjectConstraint2& record : object->constraints2())
                EXPECT_TRUE(arch::FiniteNumbersRepair::usableTransform(record.transform))
                    << where << ": object " << object->getId().value() << " on " << record.surfaceId;
        }
        proto::arch::Architecture message;
        plan.architecture.save(message);
        EXPECT_EQ("", arch_test::reloadFault(arch_test::deterministicBytes(message))) << where;
    }
};

// Walls drawn, moved and closed around an armchair, another armchair
// beside them, then a room made of the triangle around the first: both
// stay where they were placed, on the new floor or where they stood.
TEST(RoomCreationKeepsObjects, ArmchairsStayThroughTheRoomsMadeAroundThem)
{
    Editing e;
    arch::NodeList* first = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"armchair at (4.5,1.5)", [&]() { e.armchair({4.5f, 1.5f}); }},
        {"armchair removed and brought back", [&]() { e.removeAndUndo({4.5f, 1.5f}); }},
        {"wall (3,2)-(3,5)", [&]() { first = e.wall({3, 2}, {3, 5}); }},
        {"extended to (6,2)", [&]() { e.extend(first, {6, 2}); }},
        {"armchair at (0.5,1.5)", [&]() { e.armchair({0.5f, 1.5f}); }},
        {"wall (4,0)-(6,0)", [&]() { e.wall({4, 0}, {6, 0}); }},
        {"(3,5) moved to (4,1)", [&]() { e.move({3, 5}, {4, 1}); }},
        {"wall (0,5)-(5,0)", [&]() { e.wall({0, 5}, {5, 0}); }},
        {"first list closed", [&]() { e.close(first); }},
        {"wall (4,6)-(2,2)", [&]() { e.wall({4, 6}, {2, 2}); }},
        {"room from the triangle",
         [&]() { e.plan.closeRing(RoomCreationPlan::controlPointIdsOf(*first), false, false); }},
    };
    for (const auto& step : steps)
    {
        step.second();
        if (testing::Test::HasFatalFailure())
            break;
        e.check(step.first);
        if (testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_EQ(2u, e.plan.storey.objects().size());
    arch_test::destroyObjects(e.plan.storey);
}
} // namespace
