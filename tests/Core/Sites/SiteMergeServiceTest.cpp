/*
 * Checks that wall ends standing close together are joined, both through the merge service of a
 * site's model and through the static solver. Each case moves a control point near its target
 * inside an open command group, merges it by id and then looks for one shared point at the target.
 */
#include "LogCapture.h"
#include "SiteFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/MergeService.h"
#include "Core/Tools/MergeSolver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sitemergetest
{
// Gives the first control point that matches in x and y, whatever its height, or null. The
// tolerance is far below the 0.1 gaps used here, so neighbouring points are not confused.
arch::ControlPoint* controlPointAt(const arch::Storey& storey, float x, float y)
{
    for (const auto& entry : storey.controlPoints())
    {
        const math::Vector3<float>& p = entry.second->position();
        if (std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f)
            return entry.second;
    }
    return nullptr;
}

// Two lines of walls whose ends stand 0.1 apart; the merge joins them.
TEST(MergeSolverService, EverySiteModelMergesThroughTheSolverOnItsCurrentStorey)
{
    testing_support::LogCapture log;
    sitetest::SiteFixture fixture;
    core::ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    arch::MergeService* service = site.architecture()->mergeService();
    ASSERT_NE(nullptr, service);
    const arch::Storey& storey = *site.architecture()->currentStorey();
    fixture.drawWalls(site, 0.0f);
    fixture.drawWalls(site, 0.0f, 4.1f);
    fixture.drawWalls(site, 0.0f, 20.0f);
    // Three lines with three points each. The ends at 4.0 and 4.1 are still separate, so drawing
    // alone does not join them.
    ASSERT_EQ(9u, storey.controlPoints().size());

    struct Case
    {
        const char* what;
        float x;
        float y;
        float targetX;
        float targetY;
        bool throughService;
    };
    const Case cases[] = {
        {"the model's service", 4.1f, 0.0f, 4.0f, 0.0f, true},
        {"the solver on the application's current site", 20.0f, 0.0f, 8.1f, 3.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        arch::ControlPoint* moved = controlPointAt(storey, c.x, c.y);
        ASSERT_NE(nullptr, moved);
        // The id is kept because the merge takes ids and may remove the point itself.
        const arch::Id id = moved->getId();
        const size_t before = storey.controlPoints().size();
        utilities::UndoCommandGroup* group = fixture.application.beginCommandGroup("merge", false);
        // Stops 0.1 beside the target, so the solver has to close the gap. The second case goes
        // from 20 to 8.2 and ends at 8.1.
        moved->setPosition(math::Vector2<float>(c.targetX + 0.1f, c.targetY));
        if (c.throughService)
            service->mergeSolve(false, {id}, {}, true);
        else
            core::MergeSolver::mergeSolve(false, {id}, {}, true);
        // The merge must record into the caller's group and leave it open.
        EXPECT_EQ(group, site.architecture()->currentCommandGroup());
        fixture.application.endCommandGroup();
        EXPECT_EQ(before - 1, storey.controlPoints().size());
        ASSERT_NE(nullptr, controlPointAt(storey, c.targetX, c.targetY));
        // One node from each of the two joined lines.
        EXPECT_EQ(2u, controlPointAt(storey, c.targetX, c.targetY)->nodeCount());
    }
    EXPECT_EQ(0, log.count(eLogLevelError, ""));
}
} // namespace sitemergetest
