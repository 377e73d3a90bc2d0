// A house drawn and furnished, looked at from a moved camera in 3D and in
// the plan, the program closed and started again: the project opens framed
// as it was left, and its furniture shows in the colours it had before the
// close. Compared in pictures of the window: the plan's furniture pixel by
// pixel, the 3D view as a whole.
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace restart_test
{
namespace ui = testsupport::uilayout;
using Scene = proto::core::SceneManager;

// The plan as the fixture opens it, zoomed out three wheel steps: 50 pixels
// a metre, the plan's origin at (512, 300), y up.
std::array<int, 2> planPoint(float x, float y)
{
    return {512 + int(x * 50.0f), 300 - int(y * 50.0f)};
}

// A bed and a dining table in the fixture's room, (0, 0)-(5, 4) m.
constexpr float kBedX = 1.4f;
constexpr float kTableX = 3.6f;
constexpr float kFurnitureY = 2.0f;

// Points on the bed and on the table, a few around each centre.
std::vector<std::array<int, 2>> furniturePoints()
{
    std::vector<std::array<int, 2>> points;
    for (const float x : {kBedX, kTableX})
        for (const float dx : {-0.2f, 0.0f, 0.2f})
            for (const float dy : {-0.2f, 0.0f, 0.2f})
                points.push_back(planPoint(x + dx, kFurnitureY + dy));
    return points;
}

std::string describe(const std::vector<std::array<int, 3>>& pixels)
{
    std::ostringstream text;
    for (const std::array<int, 3>& p : pixels)
        text << "(" << p[0] << "," << p[1] << "," << p[2] << ") ";
    return text.str();
}

// The node lists of the ground storey in the saved scene.
int nodeLists(const Scene& scene)
{
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return 0;
    const proto::arch::Architecture& architecture = sites.architecture_sites(0).architecture();
    return architecture.storeys_size() == 0 ? 0 : architecture.storeys(0).node_lists_size();
}
} // namespace restart_test

class RestartLooksTheSame : public programtest::DrivenProgram
{
protected:
    RestartLooksTheSame() : DrivenProgram(false, "restart") {}

    void startEachTest() override
    {
        using namespace restart_test;
        ASSERT_TRUE(startOnFixture("Restart house", {{"bed_double_01", kBedX, kFurnitureY},
                                                     {"dining_table_01", kTableX, kFurnitureY}}))
            << startFailure();
    }

    // Clicks the view switch until the log tells that the view shows.
    bool switchTo(const std::string& view)
    {
        namespace ui = testsupport::uilayout;
        return clickUntilReady(view == "3D" ? ui::kViewSwitch : ui::kViewSwitch3D, view);
    }
};

// Drawn (a free wall beside the room) and furnished (a bed and a table),
// the 3D view turned and brought nearer, then closed in the plan and started
// again: the plan opens at the zoom the start gave it, with the furniture in
// the same colours, and the 3D view comes back as it was left.
TEST_F(RestartLooksTheSame, ViewAndColoursAfterARestart)
{
    using namespace restart_test;
    std::string failure;
    const std::array<int, 2> from = planPoint(6.0f, 0.0f);
    const std::array<int, 2> to = planPoint(6.0f, 4.0f);
    ASSERT_TRUE(drawWalls({from, to}, failure))
        << failure << "\n"
        << testsupport::lastLines(program->output());
    const Scene drawn = savedWhen([](const Scene& saved) { return nodeLists(saved) >= 2; });
    ASSERT_GE(nodeLists(drawn), 2) << testsupport::lastLines(program->output());
    // A click on the empty plan leaves the new wall unselected: the pictures
    // compare the house, not the selection, which a start does not keep.
    ASSERT_TRUE(clickThenPause(planPoint(-6.0f, -2.5f)));

    // The 3D view turned by a drag and brought nearer by the wheel.
    ASSERT_TRUE(switchTo("3D")) << testsupport::lastLines(program->output());
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, "512", "350", "click", "4", "sleep", "0.5", "click", "4",
                         "sleep", "0.5", "mousemove", "--window", window, "300", "450", "mousedown", "1", "sleep",
                         "0.3", "mousemove", "--window", window, "350", "450", "sleep", "0.3", "mousemove", "--window",
                         window, "420", "440", "sleep", "0.3", "mouseup", "1", "sleep", "1"}));
    const std::string before3D = picture("before-3d");
    ASSERT_FALSE(before3D.empty());
    // The plan as the start zoomed it out.
    ASSERT_TRUE(switchTo("plan")) << testsupport::lastLines(program->output());
    const std::string beforePlan = picture("before-plan");
    ASSERT_FALSE(beforePlan.empty());
    expectCleanEnd();

    ASSERT_TRUE(launchOnProject()) << startFailure();
    // The plan's first frame shows the furniture lighter than it is, until
    // the drawing after it; a busy program holds that frame long enough for
    // pictures that stay the same. The log tells when the window shows the
    // project whole.
    ASSERT_TRUE(program->waitForOutput("Opened project drawn", std::chrono::seconds(60)))
        << testsupport::lastLines(program->output());
    const std::string afterPlan = picture("after-plan");
    ASSERT_FALSE(afterPlan.empty());
    // The furniture where it was, in its colours: what the plan's zoom, its
    // centre and its lighting make of it.
    const std::vector<std::array<int, 2>> points = furniturePoints();
    const std::vector<std::array<int, 3>> wanted = harness.pixels(beforePlan, points);
    const std::vector<std::array<int, 3>> seen = harness.pixels(afterPlan, points);
    ASSERT_EQ(wanted.size(), points.size());
    ASSERT_EQ(seen.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(seen[i][c], wanted[i][c], 12) << "at (" << points[i][0] << ", " << points[i][1] << ")\n"
                                                      << "before " << describe(wanted) << "\nafter " << describe(seen);
    // A failed comparison gives -1, which is below any threshold.
    const double planDiffering = harness.differingShare(beforePlan, afterPlan, 0.05);
    EXPECT_GE(planDiffering, 0.0) << "the plan pictures could not be compared";
    EXPECT_LT(planDiffering, 0.01);

    ASSERT_TRUE(switchTo("3D")) << testsupport::lastLines(program->output());
    const std::string after3D = picture("after-3d");
    ASSERT_FALSE(after3D.empty());
    const double differing = harness.differingShare(before3D, after3D, 0.05);
    EXPECT_GE(differing, 0.0) << "the 3D pictures could not be compared";
    EXPECT_LT(differing, 0.01) << "the 3D view comes back turned and framed as it was left";
    expectCleanEnd();
}
