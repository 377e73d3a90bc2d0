#include "WallCotationEditFixture.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Engine3D/Camera.h"
#include "Math/Plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shownCotationTest
{
using wallcotationedit::CotationPlan;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr int kTargetWidth = 800;
constexpr int kTargetHeight = 600;

// The plan view over an 800 x 600 target at the pixel ratio.
void viewAt(CotationPlan& plan, double pixelRatio)
{
    plan.harness.environment().platform.pixelRatio = pixelRatio;
    plan.application().onSizeChanged(kTargetWidth, kTargetHeight);
    plan.harness.frameIn(core::eEditionModeState2D);
}

// Where the ray through the device pixel meets the ground.
V3 groundUnder(CotationPlan& plan, int x, int y)
{
    V3 point(0.0f, 0.0f, 0.0f);
    plan.harness.sceneManager().projectScreenPoint(point, math::Vector2<int32_t>(x, y),
                                                   math::Plane(V3(0.0f, 0.0f, 1.0f), 0.0f));
    return point;
}

// Known world points come out at known pixels: the camera's own plan
// position at the middle of the view, and the ground under a device pixel
// at that pixel divided by the ratio.
TEST(ShownCotation, ShowingProjectsTheLabelToScreenPixels)
{
    for (const double ratio : {1.0, 2.0})
    {
        SCOPED_TRACE(ratio);
        CotationPlan plan;
        viewAt(plan, ratio);
        core::Application& app = plan.application();
        core::ObjectCotationEntity line;
        const float r = static_cast<float>(ratio);

        const V3 eye = core::CameraManager::instance()->currentCamera()->position.get();
        app.showCotation(&line, 1.5f, 4.0f, V3(eye.x, eye.y, 0.0f), true);
        EXPECT_NEAR(400.0f / r, app.shownCotationPosition().x, 1e-3f);
        EXPECT_NEAR(300.0f / r, app.shownCotationPosition().y, 1e-3f);

        app.showCotation(&line, 1.5f, 4.0f, groundUnder(plan, 200, 150), true);
        EXPECT_NEAR(200.0f / r, app.shownCotationPosition().x, 0.01f);
        EXPECT_NEAR(150.0f / r, app.shownCotationPosition().y, 0.01f);
        EXPECT_EQ(1.5f, app.shownCotationValue());
        EXPECT_EQ(4.0f, app.shownCotationRangeMax());
        EXPECT_TRUE(app.shownCotationVisible());

        ASSERT_EQ(2u, plan.listener.shown.size());
        const wallcotationedit::CotationListener::Shown& told = plan.listener.shown.back();
        EXPECT_EQ(&line, told.entity);
        EXPECT_EQ(static_cast<int>(std::lround(200.0 / ratio)), told.x);
        EXPECT_EQ(static_cast<int>(std::lround(150.0 / ratio)), told.y);
        EXPECT_TRUE(told.visible);

        // No line: nothing is kept and the listeners get (0, 0).
        app.showCotation(nullptr, 0.0f, 0.0f, V3(eye.x, eye.y, 0.0f), false);
        EXPECT_EQ(0, plan.listener.shown.back().x);
        EXPECT_EQ(0.0f, app.shownCotationPosition().x);
        EXPECT_FALSE(app.shownCotationVisible());
    }
}

// The wall edit's editor sits at the middle of the two reference control
// points, moved by the line's label offset in pixels.
TEST(ShownCotation, TheWallEditorSitsAtTheLabel)
{
    for (const double ratio : {1.0, 2.0})
    {
        SCOPED_TRACE(ratio);
        CotationPlan plan;
        viewAt(plan, ratio);
        core::Application& app = plan.application();
        const float r = static_cast<float>(ratio);
        // Control points at the ground under device pixels (200, 150) and
        // (600, 150): the middle is under (400, 150).
        const V3 left = groundUnder(plan, 200, 150);
        const V3 right = groundUnder(plan, 600, 150);
        plan.draw({V2(left.x, left.y), V2(right.x, right.y)});
        arch::Wall* wall = plan.wallBetween(V2(left.x, left.y), V2(right.x, right.y));
        ASSERT_NE(nullptr, wall);
        core::WallCotationEntity* line = plan.runLine(wall, arch::eWallSideLeft);
        plan.tap(line);
        ASSERT_TRUE(app.isEditingWallCotation());

        const V2 offset = line->labelOffset();
        const V2 at = app.editedWallCotationPosition();
        // The offset is in pixels of the target; the position in pixels
        // divided by the ratio, y downwards.
        EXPECT_NEAR((400.0f + offset.x) / r, at.x, 0.05f);
        EXPECT_NEAR((150.0f - offset.y) / r, at.y, 0.05f);
        EXPECT_GT(std::fabs(offset.x) + std::fabs(offset.y), 1.0f);
        app.cancelWallCotationEdition();
        EXPECT_EQ(0.0f, app.editedWallCotationPosition().x);
    }
}

// hideCotation forgets the line and tells the listeners; a value reaches
// the shown line once, and nothing happens with none shown.
TEST(ShownCotation, HidingAndTypingAValue)
{
    CotationPlan plan;
    core::Application& app = plan.application();
    core::ObjectCotationEntity line;
    app.setShownCotationValue(2.0f);
    EXPECT_TRUE(plan.listener.shown.empty());

    app.showCotation(&line, 1.5f, 4.0f, V3(0.0f, 0.0f, 0.0f), true);
    plan.listener.shown.clear();
    // A line that measures no object answers by closing its editor.
    app.setShownCotationValue(2.0f);
    ASSERT_EQ(1u, plan.listener.shown.size());
    EXPECT_EQ(&line, plan.listener.shown[0].entity);
    EXPECT_FALSE(plan.listener.shown[0].visible);

    app.showCotation(&line, 1.5f, 4.0f, V3(0.0f, 0.0f, 0.0f), true);
    app.hideCotation();
    EXPECT_EQ(1, plan.listener.hidden);
    EXPECT_EQ(nullptr, app.shownCotation().entity);
    EXPECT_FALSE(app.shownCotationVisible());
    plan.listener.shown.clear();
    app.setShownCotationValue(2.0f);
    EXPECT_TRUE(plan.listener.shown.empty());

    // The camera manager's request goes to the application.
    app.cameraManagerHost()->hideCotation();
    EXPECT_EQ(2, plan.listener.hidden);
}
} // namespace shownCotationTest
