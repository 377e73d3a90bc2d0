// The plan grid: its line families, its snapping and the 3D contour of the
// current level.
#include "GroundSceneFixture.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Grid.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/VertexData.h"

#include <gtest/gtest.h>

#include <set>

namespace plangridtest
{
using math::Vector2;
using math::Vector3;

// A grid shown a fixed view instead of the camera manager's.
class ViewedGrid : public core::Grid
{
public:
    // The view is copied once and has no setter, so a test that needs another view makes another
    // grid.
    explicit ViewedGrid(const PlanView& view) : mView(view) {}

protected:
    // The base class asks for its view through this virtual, so the tests below drive the real
    // rebuild code with exact numbers and need no camera.
    PlanView planView() const override { return mView; }

private:
    PlanView mView;
};

// Builds the view of an active plan camera. The extent is the longer side, the value the levels
// are chosen from: a view of 20 by 20 has extent 20. Tests that need the fallback clear the flag
// and set the extent afterwards.
core::Grid::PlanView planCamera(float cx, float cy, float width, float height)
{
    core::Grid::PlanView view;
    view.planCamera = true;
    view.centreX = cx;
    view.centreY = cy;
    view.width = width;
    view.height = height;
    view.extentMax = std::max(width, height);
    return view;
}

// The distinct x of the vertical lines and y of the horizontal ones.
struct LineSet
{
    std::vector<float> xs;
    std::vector<float> ys;
};

LineSet linesOf(const std::vector<Vector3<float>>& vertices)
{
    LineSet lines;
    // Vertices come in pairs, one pair per line. Testing k + 1 keeps an empty list, or a last
    // vertex without a partner, from being read past the end.
    for (size_t k = 0; k + 1 < vertices.size(); k += 2)
    {
        const Vector3<float>& a = vertices[k];
        const Vector3<float>& b = vertices[k + 1];
        // Exact comparison is enough here, because both ends of a vertical line are expected to
        // carry the identical x. Whatever fails the test is filed as horizontal by its first y.
        if (a.x == b.x)
            lines.xs.push_back(a.x);
        else
            lines.ys.push_back(a.y);
    }
    return lines;
}

TEST(PlanGrid, LevelsFollowTheExtentAndTheUnits)
{
    struct Case
    {
        float extent;
        bool metric;
        core::Grid::Levels levels;
    };
    // Levels run from the coarsest step to the finest, and the last one is the step used for
    // snapping. The non-metric rows are whole multiples of 0.3048: extent 20 gives 10, 5 and 1
    // times that, extent 80 gives 20, 10 and 5 times.
    const Case cases[] = {
        {50.0f, true, {1000.0f, 10.0f, 5.0f, 1.0f}},   {40.0f, true, {1000.0f, 5.0f, 1.0f, 0.5f}},
        {15.0f, true, {1000.0f, 1.0f, 0.5f, 0.1f}},    {5.0f, true, {1000.0f, 1.0f, 0.5f, 0.1f}},
        {20.0f, false, {1000.0f, 3.048f, 1.524f, 0.3048f}}, {80.0f, false, {1000.0f, 6.096f, 3.048f, 1.524f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::Grid::chooseLevels(c.extent, c.metric), c.levels) << c.extent << " " << c.metric;
}

TEST(PlanGrid, LinesReachOneStepBeyondTheView)
{
    struct Case
    {
        // The views are square and centred on equal x and y, so one first, last and count serve
        // both axes.
        float cx, cy, size, step;
        float first, last;
        size_t count;
    };
    // The outermost line is the first multiple of the step strictly outside the view. A view from
    // -10 to 10 with step 1 gives -11 to 11, 23 lines. Shifted to -9.5 to 10.5 it gives -10 to 11,
    // 22 lines. With step 1000 the multiples outside are -1000 and 1000, which with 0 makes 3.
    const Case cases[] = {
        {0.0f, 0.0f, 20.0f, 1.0f, -11.0f, 11.0f, 23},
        {0.5f, 0.5f, 20.0f, 1.0f, -10.0f, 11.0f, 22},
        {0.0f, 0.0f, 20.0f, 1000.0f, -1000.0f, 1000.0f, 3},
        // A fine step reached by repeated addition would drift past the end.
        {0.0f, 0.0f, 20.0f, 0.1f, -10.1f, 10.1f, 203},
    };
    for (const Case& c : cases)
    {
        std::vector<Vector3<float>> vertices;
        core::Grid::appendLines(c.cx - c.size / 2, c.cx + c.size / 2, c.cy - c.size / 2, c.cy + c.size / 2, c.step,
                                vertices);
        const LineSet lines = linesOf(vertices);
        // The counts are asserted before front() and back() are used, since those are undefined on
        // an empty vector.
        ASSERT_EQ(lines.xs.size(), c.count) << c.step;
        ASSERT_EQ(lines.ys.size(), c.count) << c.step;
        EXPECT_NEAR(lines.xs.front(), c.first, 1e-4f);
        EXPECT_NEAR(lines.xs.back(), c.last, 1e-4f);
        EXPECT_NEAR(lines.ys.front(), c.first, 1e-4f);
        EXPECT_NEAR(lines.ys.back(), c.last, 1e-4f);
        EXPECT_FLOAT_EQ(vertices.front().z, -10.0f);
    }
}

// The line vertices of the family, or none.
std::vector<Vector3<float>> familyVertices(const core::Grid& grid, size_t level)
{
    return groundtest::positionsOf(grid.levelSubEntity(level)->vertexData(0));
}

TEST(PlanGrid, PlanRebuildUsesTheViewOrTheSquareAroundTheOrigin)
{
    groundtest::GroundScene scene;
    scene.app.application.setEditionModeState(core::eEditionModeState2D);

    // Extent 20 selects 0.5 as the finest step. The view from -10 to 10 is passed by one step on
    // each side, so x runs from -10.5 to 10.5: 43 lines.
    ViewedGrid viewed(planCamera(0.0f, 0.0f, 20.0f, 20.0f));
    viewed.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    EXPECT_FLOAT_EQ(viewed.getStep(), 0.5f);
    const LineSet fine = linesOf(familyVertices(viewed, 3));
    EXPECT_EQ(fine.xs.size(), 43u);
    EXPECT_EQ(viewed.levelSubEntity(3)->renderable(0)->renderOrder, 4u);

    // Without the plan camera the centre at 30 and the size of 20 must be ignored. The extent 50
    // is then the half side of a square around the origin, and its finest step is 1, so the lines
    // run from -51 to 51.
    core::Grid::PlanView moving = planCamera(30.0f, 30.0f, 20.0f, 20.0f);
    moving.planCamera = false;
    moving.extentMax = 50.0f;
    ViewedGrid unmoved(moving);
    unmoved.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    const LineSet square = linesOf(familyVertices(unmoved, 3));
    ASSERT_FALSE(square.xs.empty());
    EXPECT_FLOAT_EQ(square.xs.front(), -51.0f);
    EXPECT_FLOAT_EQ(square.xs.back(), 51.0f);

    // Outside the plan nothing is built.
    ViewedGrid in3D(planCamera(0.0f, 0.0f, 20.0f, 20.0f));
    scene.app.application.setEditionModeState(core::eEditionModeState3D);
    in3D.updateApplicationEditionModeState(core::eEditionModeState3D, 0.0f, 0);
    // Step 0 means that no plan rebuild has happened yet, the state in which snapping leaves
    // points alone.
    EXPECT_EQ(in3D.getStep(), 0.0f);
    EXPECT_EQ(in3D.levelSubEntity(3)->renderableCount(), 0u);
}

TEST(PlanGrid, ZoomingThePlanCameraRebuildsTheFamilies)
{
    groundtest::GroundScene scene;
    scene.app.application.setEditionModeState(core::eEditionModeState2D);
    // The camera is never handed to the grid: a plain Grid looks up its view itself, unlike
    // ViewedGrid.
    core::CameraManager camera;
    core::Grid grid;
    auto frame = [&] { grid.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0); };
    camera.setOrthoZoom(80.0f);
    frame();
    const float zoomedOut = grid.getStep();
    // The expected step is computed from the camera's own extent, so the test does not depend on
    // how a zoom value maps to an extent.
    EXPECT_EQ(zoomedOut, core::Grid::chooseLevels(camera.getOrthoExtentMax(), true).back());

    camera.setOrthoZoom(10.0f);
    frame();
    EXPECT_EQ(grid.getStep(), core::Grid::chooseLevels(camera.getOrthoExtentMax(), true).back());
    // Guards the test itself: if both zooms led to the same step, a grid that never rebuilt would
    // pass the checks above.
    EXPECT_LT(grid.getStep(), zoomedOut);
}

TEST(PlanGrid, SnappingRoundsToTheFinestStepOnceOneIsKnown)
{
    groundtest::GroundScene scene;
    core::Settings settings;
    settings.setSnap(true);
    scene.app.application.setEditionModeState(core::eEditionModeState2D);

    // Before the first plan rebuild there is no step: points stay.
    ViewedGrid grid(planCamera(0.0f, 0.0f, 30.0f, 30.0f));
    const Vector2<float> raw(1.24f, -1.26f);
    EXPECT_EQ(grid.snapPoint(raw), raw);
    // Both outputs start away from the raw point, so a call that left them untouched would be
    // noticed.
    Vector2<float> snapped(7.0f, 7.0f);
    Vector2<float> chosen(8.0f, 8.0f);
    grid.snapNearest({raw}, snapped, chosen);
    EXPECT_EQ(snapped, raw);
    EXPECT_EQ(chosen, raw);

    grid.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    ASSERT_FLOAT_EQ(grid.getStep(), 0.5f);
    struct Case
    {
        Vector2<float> point;
        Vector2<float> snapped;
    };
    // Each coordinate goes to the nearest multiple of 0.5: 1.24 is 2.48 steps and becomes 1.0,
    // -1.26 is -2.52 steps and becomes -1.5. Halves go upwards, so 0.25 becomes 0.5 while -0.25
    // becomes 0.
    const Case cases[] = {
        {{1.24f, -1.26f}, {1.0f, -1.5f}},
        {{0.25f, -0.25f}, {0.5f, 0.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.snapPoint(c.point), c.snapped) << c.point.x << " " << c.point.y;

    // The point nearest to the grid wins; a tie keeps the first.
    grid.snapNearest({{0.2f, 0.2f}, {1.05f, 0.0f}, {2.05f, 0.0f}}, snapped, chosen);
    // The first point lies about 0.28 from its grid point (0, 0). The other two both lie 0.05 from
    // theirs, so the earlier one is kept.
    EXPECT_EQ(chosen, Vector2<float>(1.05f, 0.0f));
    EXPECT_EQ(snapped, Vector2<float>(1.0f, 0.0f));

    // An empty list changes nothing.
    const Vector2<float> keptSnapped = snapped;
    const Vector2<float> keptChosen = chosen;
    grid.snapNearest({}, snapped, chosen);
    EXPECT_EQ(snapped, keptSnapped);
    EXPECT_EQ(chosen, keptChosen);

    // The setting takes effect without another grid update, even though the step is still known.
    settings.setSnap(false);
    EXPECT_EQ(grid.snapPoint(raw), raw);
}

// The contour segments of the grid, as vertex pairs.
std::vector<Vector3<float>> contourVertices(const core::Grid& grid)
{
    return groundtest::positionsOf(grid.contourSubEntity()->vertexData(0));
}

TEST(PlanGrid, LinesShowInThePlanAndTheContourOnUpperLevelsInThreeD)
{
    groundtest::GroundScene scene;
    scene.contour({{0, 0}, {6, 0}, {6, 4}, {0, 4}}, 2.5f);
    core::CameraManager camera;
    core::Grid grid;
    struct Case
    {
        float altitude;
        core::EEditionModeState mode;
        bool visitor;
        core::PerspectiveCameraState perspective;
        int capture;
        bool visible;
        bool linesVisible;
    };
    // Row two is the one case that shows the contour; the other 3D rows each change one condition
    // of it and must hide it. In 2D the lines show for capture values 0 and 3 but not for 2.
    const Case cases[] = {
        {0.0f, core::eEditionModeState3D, false, core::OrbitalCamera, 0, false, false},
        {2.5f, core::eEditionModeState3D, false, core::OrbitalCamera, 0, true, false},
        {2.5f, core::eEditionModeState3D, false, core::FPSCamera, 0, false, false},
        {2.5f, core::eEditionModeState3D, true, core::OrbitalCamera, 0, false, false},
        {2.5f, core::eEditionModeState3D, false, core::OrbitalCamera, 3, false, false},
        {2.5f, core::eEditionModeState2D, false, core::OrbitalCamera, 0, false, true},
        {2.5f, core::eEditionModeState2D, false, core::OrbitalCamera, 2, false, false},
        {2.5f, core::eEditionModeState2D, false, core::OrbitalCamera, 3, false, true},
    };
    for (const Case& c : cases)
    {
        // All state is set before the update, which is where the grid takes it in. The same grid
        // serves every row, so visibility has to switch both on and off.
        scene.site->setCurrentStoreyAltitude(c.altitude);
        scene.app.application.setEditionModeState(c.mode);
        scene.app.application.setIsInVisitorMode(c.visitor);
        camera.setPerspectiveCameraState(c.perspective);
        scene.thumbnails.mode.set(c.capture);
        grid.updateApplicationEditionModeState(c.mode, 0.0f, 0);
        EXPECT_EQ(grid.contourSubEntity()->isVisible(), c.visible)
            << c.altitude << " " << c.mode << " " << c.visitor << " " << c.perspective << " " << c.capture;
        EXPECT_EQ(grid.levelSubEntity(0)->isVisible(), c.linesVisible) << c.mode << " " << c.capture;
    }
}

TEST(PlanGrid, ContourRunsAroundUnselectedFloorsAndWaitsForOpenGroups)
{
    groundtest::GroundScene scene;
    groundtest::ElementSelection selection;
    scene.app.application.setSelectionModel(&selection);
    arch::NodeList* kept = scene.contour({{0, 0}, {6, 0}, {6, 4}, {0, 4}}, 2.5f);
    arch::NodeList* picked = scene.contour({{20, 0}, {26, 0}, {26, 4}, {20, 4}}, 2.5f);
    scene.site->setCurrentStoreyAltitude(2.5f);
    core::Grid grid;
    auto update = [&] { grid.updateApplicationEditionModeState(core::eEditionModeState3D, 0.0f, 0); };
    update();

    const size_t both = contourVertices(grid).size();
    ASSERT_GT(both, 0u);
    for (const Vector3<float>& vertex : contourVertices(grid))
        EXPECT_FLOAT_EQ(vertex.z, 2.5f);
    // A closed contour has one segment per corner and two vertices per segment, so a polygon of
    // four points gives 8 vertices.
    const size_t keptOnly = kept->externalPolygon().size() * 2;
    EXPECT_EQ(both, keptOnly + picked->externalPolygon().size() * 2);

    // A selected list drops out, but not while a command group is open.
    scene.app.application.beginCommandGroup("PlanGridTest", false);
    // The selection changes while the group is open, so this update must keep the old contour.
    selection.elements.set({picked});
    update();
    EXPECT_EQ(contourVertices(grid).size(), both);
    scene.app.application.cancelCommandGroup();
    // Nothing is selected anew after the group closes: the update alone has to catch up with the
    // change it put off.
    update();
    EXPECT_EQ(contourVertices(grid).size(), keptOnly);
    // The selection model is a local declared after the scene and is destroyed first, so the
    // application must let go of it here.
    scene.app.application.setSelectionModel(nullptr);
}
} // namespace plangridtest
