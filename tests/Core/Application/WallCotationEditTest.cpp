#include "WallCotationEditFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace wallcotationedit
{
namespace
{
constexpr float kNear = 1e-4f;

// Two free walls running up +y, their axes `gap` apart along x from `left`,
// and the dimension line from the first's start to the second's start on
// their left faces: it measures the gap.
struct ParallelWalls
{
    explicit ParallelWalls(CotationPlan& plan, float left = 0.0f, float gap = 3.0f, float thickness = 0.6f)
        : firstStart(left, 0.0f), firstEnd(left, 2.0f), secondStart(left + gap, 0.0f), secondEnd(left + gap, 2.0f)
    {
        plan.draw({firstStart, firstEnd}, false, thickness);
        plan.draw({secondStart, secondEnd}, false, thickness);
        first = plan.wallBetween(firstStart, firstEnd);
        second = plan.wallBetween(secondStart, secondEnd);
        // The chunks may run either way: the line measures from their ends on y = 0.
        line = plan.line(first, endAtGround(*first), arch::eWallSideLeft, second, endAtGround(*second),
                         arch::eWallSideLeft);
        ids = {plan.at(firstStart)->getId(), plan.at(firstEnd)->getId(), plan.at(secondStart)->getId(),
               plan.at(secondEnd)->getId()};
    }

    static arch::EControlPoint endAtGround(const arch::Wall& wall)
    {
        return wall.getControlPoint(arch::eControlPointStart)->position().y == 0.0f ? arch::eControlPointStart
                                                                                   : arch::eControlPointEnd;
    }

    // Where the four control points stand now, first wall's start first.
    std::vector<V2> positions(CotationPlan& plan) const
    {
        std::vector<V2> out;
        for (arch::Id id : ids)
            out.push_back(plan.planOf(id));
        return out;
    }
    std::vector<V2> start() const { return {firstStart, firstEnd, secondStart, secondEnd}; }
    // The start, or with moved the positions after the value 3.50: each
    // measured end 0.25 further out.
    std::vector<V2> after(bool moved) const
    {
        std::vector<V2> out = start();
        if (moved)
        {
            out[0].x -= 0.25f;
            out[2].x += 0.25f;
        }
        return out;
    }

    V2 firstStart, firstEnd, secondStart, secondEnd;
    arch::Wall* first = nullptr;
    arch::Wall* second = nullptr;
    core::WallCotationEntity* line = nullptr;
    std::vector<arch::Id> ids;
};

// The ways an edit ends.
enum class EditEnd
{
    Accept,
    Cancel,
    Finish,
    NullLine,
};

void endEdit(core::Application& app, EditEnd end)
{
    switch (end)
    {
    case EditEnd::Accept:
        app.acceptWallCotationEdition();
        break;
    case EditEnd::Cancel:
        app.cancelWallCotationEdition();
        break;
    case EditEnd::Finish:
        app.finishWallCotationEdition();
        break;
    case EditEnd::NullLine:
        app.editWallCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
        break;
    }
}

void expectPositions(const std::vector<V2>& expected, const std::vector<V2>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(expected[i].x, actual[i].x, kNear) << "control point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, kNear) << "control point " << i;
    }
}
} // namespace

TEST(WallCotationEdit, TheEditCollectsTheMeasuredEndsAndTheirLists)
{
    CotationPlan plan;
    ParallelWalls walls(plan);
    ASSERT_NEAR(3.0f, walls.line->length(), kNear);
    plan.tap(walls.line);

    core::Application& app = plan.application();
    ASSERT_TRUE(app.isEditingWallCotation());
    EXPECT_EQ(std::vector<arch::Id>{walls.ids[0]}, app.editedCotationFirstControlPoints());
    EXPECT_EQ(std::vector<arch::Id>{walls.ids[2]}, app.editedCotationSecondControlPoints());
    EXPECT_NEAR(3.0f, app.editedWallCotationDistance(), kNear);
    // The edit holds the undo history until it ends.
    EXPECT_TRUE(app.hasCommandGroup());
    ASSERT_EQ(1u, plan.listener.edits.size());
    EXPECT_TRUE(plan.listener.edits[0].visible);
    EXPECT_EQ(10.0f, plan.listener.edits[0].rangeMax);
    EXPECT_EQ(0, plan.listener.edits[0].x);

    app.acceptWallCotationEdition();
    EXPECT_FALSE(app.isEditingWallCotation());
    EXPECT_FALSE(app.hasCommandGroup());
    EXPECT_EQ(0.0f, app.editedWallCotationDistance());
    ASSERT_EQ(2u, plan.listener.edits.size());
    EXPECT_FALSE(plan.listener.edits[1].visible);
}

// Free walls: the first attempt moves both sides by half the change.
TEST(WallCotationEdit, ValuesOnFreeParallelWalls)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        bool result;
        float firstShift;  // along x, of the first wall's start
        float secondShift; // along x, of the second wall's start
    };
    const Case cases[] = {
        {"a longer value moves both sides by half", {3.5f}, true, -0.25f, 0.25f},
        {"a shorter value moves them together", {2.0f}, true, 0.5f, -0.5f},
        {"a value within a millimetre moves nothing", {3.0005f}, true, 0.0f, 0.0f},
        {"the start value again takes back the earlier moves", {3.5f, 3.0005f}, true, 0.0f, 0.0f},
        {"the last value replaces the earlier one", {2.0f, 3.5f}, true, -0.25f, 0.25f},
        {"a value that would pile the walls up leaves them at the start", {0.2f}, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CotationPlan plan;
        ParallelWalls walls(plan);
        plan.tap(walls.line);
        testing_support::LogCapture log;
        bool result = false;
        for (float value : c.values)
            result = plan.application().setEditWallCotationValue(value);
        EXPECT_EQ(c.result, result);
        std::vector<V2> expected = walls.start();
        expected[0].x += c.firstShift;
        expected[2].x += c.secondShift;
        expectPositions(expected, walls.positions(plan));
        if (c.values.size() == 1 && c.values.front() == 3.5f)
        {
            EXPECT_EQ(1, log.count(eLogLevelInfo, "central move isInvalid 0"));
            EXPECT_EQ(0, log.count(eLogLevelInfo, "one side move"));
            EXPECT_EQ(1, log.count(eLogLevelInfo, "delta 0.500000 oldDistanceBetweenCp 3.000000 "
                                                  "expectedDistanceBetweenCp 3.500000"));
        }
        plan.application().acceptWallCotationEdition();
    }
}

// Accepting keeps the moves as one undo step; cancelling, and finishing
// after an invalid value, leave the history and the walls as they were.
// A value set on the line, how the edit ends, and whether the moves stay.
struct EndCase
{
    const char* name;
    float value;
    EditEnd end;
    bool keeps;
};

TEST(WallCotationEdit, EndingTheEdit)
{
    const EndCase cases[] = {
        {"accept keeps a valid value", 3.5f, EditEnd::Accept, true},
        {"finish keeps a valid value", 3.5f, EditEnd::Finish, true},
        {"the line let go keeps a valid value", 3.5f, EditEnd::NullLine, true},
        {"cancel reverts a valid value", 3.5f, EditEnd::Cancel, false},
        {"finish reverts an invalid value", 0.2f, EditEnd::Finish, false},
    };
    for (const EndCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CotationPlan plan;
        ParallelWalls walls(plan);
        core::Application& app = plan.application();
        const int steps = plan.undoSteps();
        plan.tap(walls.line);
        app.setEditWallCotationValue(c.value);
        endEdit(app, c.end);

        EXPECT_FALSE(app.isEditingWallCotation());
        EXPECT_FALSE(app.hasCommandGroup());
        EXPECT_EQ(steps + (c.keeps ? 1 : 0), plan.undoSteps());
        expectPositions(walls.after(c.keeps), walls.positions(plan));
        for (const arch::Wall* wall : plan.storey().walls())
            EXPECT_TRUE(wall->isValid());
        if (c.keeps)
        {
            // One undo takes the whole edit back.
            app.undo();
            expectPositions(walls.start(), walls.positions(plan));
            EXPECT_NEAR(3.0f, plan.planOf(walls.ids[0]).distance(plan.planOf(walls.ids[2])), kNear);
        }
    }
}

// A side that cannot move without leaving the plan: the next attempt that
// keeps the model valid stays, and the log names every attempt made.
TEST(WallCotationEdit, ASideThatCannotMoveLeavesItToTheOther)
{
    struct Case
    {
        const char* name;
        float left;
        const char* kept;
        std::vector<const char*> failed;
        float firstShift;
        float secondShift;
    };
    const Case cases[] = {
        {"the first side at the plan's edge", -59.9f, "one side move", {"central move"}, 0.0f, 0.5f},
        {"the second side at the plan's edge", 56.85f, "other side move", {"central move", "one side move"}, -0.5f,
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CotationPlan plan;
        ParallelWalls walls(plan, c.left, 3.0f, 0.2f);
        plan.tap(walls.line);
        testing_support::LogCapture log;
        EXPECT_TRUE(plan.application().setEditWallCotationValue(3.5f));
        for (const char* failed : c.failed)
            EXPECT_EQ(1, log.count(eLogLevelInfo, std::string(failed) + " isInvalid 1")) << failed;
        EXPECT_EQ(1, log.count(eLogLevelInfo, std::string(c.kept) + " isInvalid 0"));
        EXPECT_EQ(1, log.count(eLogLevelInfo, "return isInvalid 0"));
        std::vector<V2> expected = walls.start();
        expected[0].x += c.firstShift;
        expected[2].x += c.secondShift;
        expectPositions(expected, walls.positions(plan));
        plan.application().acceptWallCotationEdition();
    }
}

// A room's face: each side collects the corner it measures from and the
// corner across the wall that meets it there, once each, and the walk ends
// although the walls close into a ring.
TEST(WallCotationEdit, ARoomFaceMovesTheWallsAtItsEnds)
{
    CotationPlan plan;
    // A corner on the bottom side is straight, so the run goes on past it.
    plan.draw({{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
    ASSERT_EQ(1u, plan.storey().rooms().size());
    arch::Wall* bottom = plan.wallBetween({0, 0}, {2, 0});
    ASSERT_NE(nullptr, bottom);
    const arch::EWallSide inside =
        bottom->getRoomByWallSide(arch::eWallSideLeft) ? arch::eWallSideLeft : arch::eWallSideRight;
    core::WallCotationEntity* line = plan.runLine(bottom, inside);
    plan.tap(line);

    core::Application& app = plan.application();
    ASSERT_TRUE(app.isEditingWallCotation());
    std::vector<arch::Id> all = app.editedCotationFirstControlPoints();
    all.insert(all.end(), app.editedCotationSecondControlPoints().begin(),
               app.editedCotationSecondControlPoints().end());
    EXPECT_EQ(all.size(), std::set<arch::Id>(all.begin(), all.end()).size());
    const std::set<arch::Id> expected = {plan.at({0, 0})->getId(), plan.at({0, 3})->getId(),
                                         plan.at({4, 0})->getId(), plan.at({4, 3})->getId()};
    EXPECT_EQ(expected, std::set<arch::Id>(all.begin(), all.end()));

    // The room grows by the change, half on each side.
    const float start = line->length();
    EXPECT_TRUE(app.setEditWallCotationValue(start + 0.5f));
    EXPECT_NE(nullptr, plan.at({-0.25f, 3}));
    EXPECT_NE(nullptr, plan.at({4.25f, 0}));
    EXPECT_NE(nullptr, plan.at({4.25f, 3}));
    EXPECT_NE(nullptr, plan.at({-0.25f, 0}));
    EXPECT_NE(nullptr, plan.at({2, 0}));
    app.acceptWallCotationEdition();
    EXPECT_TRUE(plan.storey().rooms().front()->isValid());
}

// A second line tapped while one is edited ends the first edit (reverted
// when its last value was invalid) before the second starts.
TEST(WallCotationEdit, TappingASecondLineEndsTheFirstEdit)
{
    struct Case
    {
        const char* name;
        float firstValue;
        bool firstKept;
    };
    const Case cases[] = {
        {"a valid value stays", 3.5f, true},
        {"an invalid value is reverted", 0.2f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CotationPlan plan;
        ParallelWalls walls(plan);
        plan.draw({{10, 0}, {14, 0}});
        core::WallCotationEntity* other = plan.runLine(plan.wallBetween({10, 0}, {14, 0}), arch::eWallSideLeft);
        core::Application& app = plan.application();
        const int steps = plan.undoSteps();
        plan.tap(walls.line);
        app.setEditWallCotationValue(c.firstValue);
        plan.listener.edits.clear();

        plan.tap(other);
        ASSERT_EQ(2u, plan.listener.edits.size());
        EXPECT_FALSE(plan.listener.edits[0].visible);
        EXPECT_TRUE(plan.listener.edits[1].visible);
        EXPECT_NEAR(4.0f, plan.listener.edits[1].value, 0.21f);
        expectPositions(walls.after(c.firstKept), walls.positions(plan));
        // The second edit runs on the other wall.
        ASSERT_TRUE(app.isEditingWallCotation());
        const arch::Wall* otherWall = other->startWallEntity()->wall();
        EXPECT_EQ(std::vector<arch::Id>{otherWall->getControlPoint(other->startEnd())->getId()},
                  app.editedCotationFirstControlPoints());
        app.cancelWallCotationEdition();
        EXPECT_EQ(steps + (c.firstKept ? 1 : 0), plan.undoSteps());
    }
}

// An edit started inside a group the caller holds open (a drag) records in
// a group of its own: however it ends, the caller's group stays open with
// its own commands, and closing it makes one undo step of both.
TEST(WallCotationEdit, AnEditInsideADragLeavesTheDragGroupOpen)
{
    const EndCase cases[] = {
        {"accept", 3.5f, EditEnd::Accept, true},
        {"cancel", 3.5f, EditEnd::Cancel, false},
        {"finish after an invalid value", 0.2f, EditEnd::Finish, false},
        {"the line let go", 3.5f, EditEnd::NullLine, true},
    };
    for (const EndCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CotationPlan plan;
        ParallelWalls walls(plan);
        core::Application& app = plan.application();
        const int steps = plan.undoSteps();
        utilities::UndoCommandGroup* drag = app.beginCommandGroup("drag", false);
        // The drag's own command: a wall drawn inside its group.
        plan.draw({{10, 0}, {14, 0}}, false, 0.2f, true);
        ASSERT_NE(nullptr, plan.wallBetween({10, 0}, {14, 0}));

        plan.tap(walls.line);
        app.setEditWallCotationValue(c.value);
        // A new value reverts the previous one's moves, never the drag's.
        ASSERT_NE(nullptr, plan.wallBetween({10, 0}, {14, 0}));
        endEdit(app, c.end);
        EXPECT_FALSE(app.isEditingWallCotation());
        ASSERT_TRUE(app.hasCommandGroup());
        EXPECT_EQ(drag, app.commandGroupController().currentCommandGroup());
        EXPECT_NE(nullptr, plan.wallBetween({10, 0}, {14, 0}));
        expectPositions(walls.after(c.keeps), walls.positions(plan));

        app.endCommandGroup();
        EXPECT_EQ(steps + 1, plan.undoSteps());
        app.undo();
        EXPECT_EQ(nullptr, plan.wallBetween({10, 0}, {14, 0}));
        expectPositions(walls.start(), walls.positions(plan));
    }
}

// Nothing to edit: no value is taken and no group is left open.
TEST(WallCotationEdit, WithoutAnEditNothingHappens)
{
    CotationPlan plan;
    ParallelWalls walls(plan);
    core::Application& app = plan.application();
    const int steps = plan.undoSteps();
    EXPECT_FALSE(app.setEditWallCotationValue(3.5f));
    app.finishWallCotationEdition();
    app.cancelWallCotationEdition();
    EXPECT_FALSE(app.hasCommandGroup());
    EXPECT_EQ(steps, plan.undoSteps());
    expectPositions(walls.start(), walls.positions(plan));
    EXPECT_EQ(0.0f, app.editedWallCotationPosition().x);
    EXPECT_EQ(0.0f, app.editedWallCotationPosition().y);

    // Nor is a caller's open group cancelled or closed.
    utilities::UndoCommandGroup* drag = app.beginCommandGroup("drag", false);
    plan.draw({{10, 0}, {14, 0}}, false, 0.2f, true);
    app.cancelWallCotationEdition();
    app.finishWallCotationEdition();
    EXPECT_EQ(drag, app.commandGroupController().currentCommandGroup());
    EXPECT_NE(nullptr, plan.wallBetween({10, 0}, {14, 0}));
    app.endCommandGroup();
}
} // namespace wallcotationedit
