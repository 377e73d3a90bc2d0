/*
 * Exercises the single plan of a storey: its world box, creation over an existing plan, the
 * commands its setters record, direct replacement and clearing, and undo or redo that finds no
 * plan. The fixture registers a journal as storey listener, so the callbacks can be compared with
 * the state of the model. Edits between begin() and end() form one group that undo() and redo()
 * run, while the WithoutCommand methods change the storey directly.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "PropertyProbe.h"

#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/StoreyListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::LogCapture;
using V3 = math::Vector3<float>;

namespace
{
// Journals the plan and element callbacks as "planCreated 12",
// "planDestroyed 12", "elementDestroyed 12" (the id).
class PlanJournal : public arch::StoreyListener
{
public:
    void planCreated(arch::Plan* plan) override { record("planCreated", plan); }
    void planDestroyed(arch::Plan* plan) override { record("planDestroyed", plan); }
    void elementDestroyed(arch::Element* element) override { record("elementDestroyed", element); }

    std::vector<std::string> events;

private:
    // Reads the id during the callback and keeps only text, so the journal stays readable once the
    // plan is gone.
    void record(const char* what, arch::Element* element)
    {
        events.push_back(std::string(what) + " " + std::to_string(element->getId().value()));
    }
};

// Builds the same text as PlanJournal::record(). Call it while the element is alive, as it reads
// the id through the pointer.
std::string event(const char* what, const arch::Element* element)
{
    return std::string(what) + " " + std::to_string(element->getId().value());
}

class Plans : public arch_test::ModelFixture
{
protected:
    Plans() { storey.addListener(&journal); }
    // The destructor body runs before the journal member and the base fixture are destroyed, so
    // the storey no longer holds the listener when either goes.
    ~Plans() override { storey.removeListener(&journal); }

    // Only the image and opacity vary. The undo test repeats the other values as literals, so
    // change both together.
    static arch::PlanSnapshot snapshot(const std::string& image, float opacity)
    {
        arch::PlanSnapshot s;
        s.typeName = image;
        s.opacity = opacity;
        s.localBox = math::AABB3(V3(0, 0, 0), V3(10, 5, 0));
        s.transform.position = V3(1, 2, 0);
        s.echelle = math::Vector2<float>(0.5f, 0.25f);
        s.imageRatio = 1.5f;
        return s;
    }

    PlanJournal journal;
};

// The corner (10, 5, 0) is scaled by 2 to (20, 10, 0), then moved by (1, 1, 0) to (21, 11, 0).
TEST_F(Plans, WorldBoxIsTheBoxUnderTheTransform)
{
    arch::PlanSnapshot values;
    values.localBox = math::AABB3(V3(0, 0, 0), V3(10, 5, 0));
    values.transform = math::Transform3(V3(1, 1, 0), math::Quaternion::IDENTITY, V3(2, 2, 2));
    const arch::Plan* plan = storey.createPlanWithoutCommand(values);
    const math::AABB3 world = plan->computeWorldAABB();
    EXPECT_EQ(world.minimum, V3(1, 1, 0));
    EXPECT_EQ(world.maximum, V3(21, 11, 0));

    // The box keeps its default, which is empty, and must remain so under a move, turn and scale.
    arch::PlanSnapshot empty;
    empty.transform = math::Transform3(V3(5, -3, 2), math::Quaternion(0.6f, 0.0f, 0.0f, 0.8f), V3(3, 0.5f, 1));
    EXPECT_TRUE(storey.createPlanWithoutCommand(empty)->computeWorldAABB().isEmpty());
}

// Removing the old plan and creating the new one share a group, so a single undo brings the first
// back under its own id. After undo and redo the plan is fetched again from the storey and
// compared by id, because the earlier pointers may refer to destroyed objects.
TEST_F(Plans, CreatingOverAPlanIsOneUndoStep)
{
    begin();
    arch::Plan* first = storey.createPlan(snapshot("first", 0.4f));
    end();
    ASSERT_NE(first, nullptr);
    const arch::Id firstId = first->getId();

    begin();
    arch::Plan* second = storey.createPlan(snapshot("second", 0.8f));
    end();
    ASSERT_NE(second, nullptr);
    const arch::Id secondId = second->getId();
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(storey.plan(), second);
    EXPECT_EQ(storey.element(firstId), nullptr);
    EXPECT_EQ(architecture.element(firstId), nullptr);

    undo();
    ASSERT_NE(storey.plan(), nullptr);
    EXPECT_EQ(storey.plan()->getId(), firstId);
    EXPECT_EQ(storey.plan()->typeName(), "first");
    EXPECT_EQ(storey.plan()->opacity(), 0.4f);
    EXPECT_EQ(storey.plan()->transform().position, V3(1, 2, 0));
    EXPECT_EQ(storey.plan()->echelle(), math::Vector2<float>(0.5f, 0.25f));
    EXPECT_EQ(storey.plan()->imageRatio(), 1.5f);
    EXPECT_EQ(storey.plan()->box(), math::AABB3(V3(0, 0, 0), V3(10, 5, 0)));
    EXPECT_EQ(storey.element(secondId), nullptr);

    redo();
    ASSERT_NE(storey.plan(), nullptr);
    EXPECT_EQ(storey.plan()->getId(), secondId);
    EXPECT_EQ(storey.plan()->typeName(), "second");
    EXPECT_EQ(storey.element(firstId), nullptr);

    // Every plan that came was announced and every plan that went was
    // announced gone: exactly one is alive.
    int alive = 0;
    // Searching backwards from position 0 can only match a prefix. Four creations (first, second,
    // first, second) less three destructions leave 1; elementDestroyed entries count as 0.
    for (const std::string& e : journal.events)
        alive += e.rfind("planCreated", 0) == 0 ? 1 : e.rfind("planDestroyed", 0) == 0 ? -1 : 0;
    EXPECT_EQ(alive, 1);
}

TEST_F(Plans, SettersRecordACommandEvenForTheCurrentValue)
{
    arch::Plan* plan = storey.createPlanWithoutCommand(snapshot("image", 0.5f));
    arch_test::PropertyProbe probe([plan] { plan->opacity(); });
    // The first read evaluates the binding, which makes the probe clean and dependent on the
    // opacity. Without it, isDirty() would say nothing about the setters.
    probe.read();

    begin();
    plan->setOpacity(0.5f);
    end();
    EXPECT_EQ(commandCount(), 1u);
    undo();
    redo();
    EXPECT_EQ(plan->opacity(), 0.5f);
    EXPECT_FALSE(probe.isDirty());

    // A copy, so it still holds the old transform after the setter has run.
    const math::Transform3 before = plan->transform();
    const math::Transform3 moved(V3(4, 4, 0), math::Quaternion(0.6f, 0.0f, 0.0f, 0.8f), V3(2, 2, 1));
    begin();
    plan->setTransform(moved);
    end();
    // Again 1 after a second group, so the count covers the latest group and not the whole
    // history.
    EXPECT_EQ(commandCount(), 1u);
    EXPECT_EQ(plan->transform(), moved);
    undo();
    EXPECT_EQ(plan->transform(), before);
    redo();
    EXPECT_EQ(plan->transform(), moved);

    begin();
    plan->setOpacity(0.25f);
    end();
    EXPECT_TRUE(probe.isDirty());
    undo();
    EXPECT_EQ(plan->opacity(), 0.5f);
}

TEST_F(Plans, ClearAndDirectReplacementLeaveOnePlanOrNone)
{
    arch::Plan* first = storey.createPlanWithoutCommand(snapshot("first", 1.0f));
    // Built now because the next creation destroys this plan, and its id could not be read
    // afterwards.
    const std::string firstGone = event("planDestroyed", first) + ", " + event("elementDestroyed", first);
    const arch::Id firstId = first->getId();
    // Drops the first plan's creation, so the journal holds just the replacement.
    journal.events.clear();

    // Built directly, the new plan drops the old one; the old one must not
    // stay alive, drawn and unowned.
    arch::Plan* second = storey.createPlanWithoutCommand(snapshot("second", 1.0f));
    std::string events;
    for (const std::string& e : journal.events)
        events += (events.empty() ? "" : ", ") + e;
    // The order matters: both callbacks for the old plan come before the new one is announced.
    EXPECT_EQ(events, firstGone + ", " + event("planCreated", second));
    EXPECT_EQ(storey.plan(), second);
    EXPECT_EQ(architecture.element(firstId), nullptr);
    EXPECT_TRUE(storey.hasPlan());

    const std::vector<std::string> secondGone = {event("planDestroyed", second), event("elementDestroyed", second)};
    journal.events.clear();
    storey.clear();
    EXPECT_EQ(journal.events, secondGone);
    EXPECT_FALSE(storey.hasPlan());
    EXPECT_EQ(storey.plan(), nullptr);
}

TEST_F(Plans, CommandsWithoutAPlanAreSkippedWithAnError)
{
    begin();
    storey.createPlan(snapshot("image", 1.0f));
    end();
    // Removes the plan without touching the history, so undoing the creation finds nothing to
    // destroy and logs one error.
    storey.destroyPlanWithoutCommand(storey.plan());
    {
        // The inner scope ends this capture before the second one starts, so each counts only its
        // own error.
        LogCapture log;
        undo();
        EXPECT_EQ(log.count(eLogLevelError, "no plan"), 1);
    }
    EXPECT_FALSE(storey.hasPlan());

    // The creation's redo builds the plan again; its destruction, recorded
    // next, finds no plan when it is redone.
    redo();
    ASSERT_TRUE(storey.hasPlan());
    begin();
    storey.destroyPlan(storey.plan());
    end();
    undo();
    // Undoing the destruction has rebuilt the plan, so it must be removed directly once more
    // before the redo.
    storey.destroyPlanWithoutCommand(storey.plan());
    LogCapture log;
    redo();
    EXPECT_EQ(log.count(eLogLevelError, "no plan"), 1);
    EXPECT_FALSE(storey.hasPlan());
}
} // namespace
