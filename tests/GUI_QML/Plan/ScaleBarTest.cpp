// The plan's scale bar against the plan itself: the bar is as long on the
// screen as the length its label names, measured through the camera that
// draws the plan, at several zooms and in both unit systems.
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "PlatformTestSupport.h"
#include "Application/WrapperFixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace scale_bar_test
{
class PlanFace
{
public:
    PlanFace()
    {
        ready = started.started && earlierRun && testsupport::initCollectingWarnings(wrapper, warnings) &&
                testsupport::openNewProject(wrapper, QStringLiteral("Scale"));
    }
    void frame() { wrapper.update(1.0f / 60.0f); }

    bool earlierRun = false;
    testsupport::StartedWrapper started{[this] { earlierRun = testsupport::writeEarlierRunSettings(); }};
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};

// The window pixels one metre of the plan spans along x: two points a metre
// apart through the plan camera's view and projection, over the window's
// width (the plan fills the window).
double windowPixelsPerMetre(engine3D::Camera& camera, double windowWidth)
{
    engine3D::Frustum& frustum = camera.getFrustum();
    frustum.updateProjection();
    const math::Matrix4 m = frustum.projectionMatrix * camera.getViewMatrix();
    const auto ndcX = [&m](float x) {
        const float clipX = m.at(0, 0) * x + m.at(0, 3);
        const float clipW = m.at(3, 0) * x + m.at(3, 3);
        return static_cast<double>(clipX / clipW);
    };
    return std::abs(ndcX(1.0f) - ndcX(0.0f)) * windowWidth / 2.0;
}
} // namespace scale_bar_test

class ScaleBar : public testsupport::SharedProgramSuite<scale_bar_test::PlanFace>
{
};

TEST_F(ScaleBar, TheBarIsAsLongAsItsLabelAtEveryZoomInBothUnits)
{
    scale_bar_test::PlanFace& face = *sProgram;
    QQuickItem* root = face.wrapper.view()->rootObject();
    ASSERT_NE(root, nullptr);
    core::CameraManager* cameras = core::CameraManager::instance();
    ASSERT_NE(cameras, nullptr);
    core::Settings* settings = face.wrapper.application()->settings();
    const bool inMetersBefore = settings->getInMeters();
    const float zoomBefore = cameras->orthoZoom.value();

    struct Case
    {
        float zoomFactor;
        bool inMeters;
    };
    const Case cases[] = {{1.0f, true}, {0.4f, true}, {2.5f, true}, {1.0f, false}, {0.4f, false}, {2.5f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.inMeters ? "metres" : "feet") + " at zoom x" + std::to_string(c.zoomFactor));
        settings->setInMeters(c.inMeters);
        cameras->setOrthoZoom(zoomBefore * c.zoomFactor);
        face.frame();
        ASSERT_TRUE(testsupport::runEventsUntil([root] {
            QQuickItem* line = testsupport::visibleItem(root, "scaleBarLine");
            return line && line->width() > 0.0;
        }));
        QQuickItem* bar = testsupport::visibleItem(root, "scaleBar");
        QQuickItem* line = testsupport::visibleItem(root, "scaleBarLine");
        ASSERT_TRUE(bar && line);
        engine3D::Camera* camera = cameras->currentCamera();
        ASSERT_NE(camera, nullptr);
        const double perMetre = scale_bar_test::windowPixelsPerMetre(*camera, face.wrapper.view()->width());
        const double labelMetres = bar->property("units").toDouble() * (c.inMeters ? 1.0 : 0.3048);
        ASSERT_GT(labelMetres, 0.0);
        EXPECT_NEAR(line->width(), labelMetres * perMetre, 2.0)
            << "label " << labelMetres << " m, plan " << perMetre << " px/m";
    }
    settings->setInMeters(inMetersBefore);
    cameras->setOrthoZoom(zoomBefore);
    EXPECT_EQ(face.warnings, "");
}
