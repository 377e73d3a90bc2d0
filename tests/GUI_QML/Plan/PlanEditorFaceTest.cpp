// The plan editor's face of the application wrapper, in this process on the
// program's own user interface: the wall defaults with their limits, the
// sun's values reported once per change, the plan's scale, the walk, the
// storey box and the view switch; a QML warning on the way fails the test.
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "PlanBuilder.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "Application/WrapperFixture.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace plan_editor_face_test
{
// The wrapper with its engine built and a new project open, every QML
// warning from then on collected.
class EditorFace
{
public:
    EditorFace()
    {
        // The program starts on the projects; the new project opens on the
        // plan, and that passage ends first.
        ready = started.started && earlierRun && testsupport::initCollectingWarnings(wrapper, warnings) &&
                testsupport::openNewProject(wrapper, QStringLiteral("My house"));
    }

    // One frame of the engine and the computed properties, without the
    // event loop (so nothing else runs in between).
    void frame() { wrapper.update(1.0f / 60.0f); }

    template <typename Condition>
    bool runUntil(Condition condition)
    {
        return testsupport::runEventsUntil(condition);
    }

    template <typename Item = QQuickItem>
    Item* item(const char* objectName) const
    {
        QQuickItem* root = wrapper.view()->rootObject();
        return root ? root->findChild<Item*>(QString::fromLatin1(objectName)) : nullptr;
    }

    // Set while the wrapper below is made: declared first.
    bool earlierRun = false;
    testsupport::StartedWrapper started{[this] { earlierRun = testsupport::writeEarlierRunSettings(); }};
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};
} // namespace plan_editor_face_test

// The tests run in their order, the one that removes the site last.
class PlanEditorFace : public testsupport::SharedProgramSuite<plan_editor_face_test::EditorFace>
{
};

// The sun's time reported once per frame in which it changed, with the new
// value; a speed level once per change; the plan's scale on a zoom and on a
// unit change.
TEST_F(PlanEditorFace, ReportsTheSunAndTheScaleOncePerChange)
{
    plan_editor_face_test::EditorFace& face = *sProgram;
    qml::ApplicationWrapper& wrapper = face.wrapper;
    core::DayTimeManager* sun = core::DayTimeManager::instance();
    ASSERT_NE(sun, nullptr);
    wrapper.setTimeSimulationRunning(false);
    face.frame();
    EXPECT_FALSE(wrapper.isTimeSimulationRunning());

    QSignalSpy dayTime(&wrapper, &qml::ApplicationWrapper::dayTimeFactorChanged);
    // Frames 0, 1, 4 and 7 move the sun; frame 4 twice, which is one change.
    const float moves[10] = {0.30f, 0.35f, -1.0f, -1.0f, 0.55f, -1.0f, -1.0f, 0.70f, -1.0f, -1.0f};
    std::vector<float> expected;
    for (const float factor : moves)
    {
        if (factor >= 0.0f)
        {
            if (factor == 0.55f)
                wrapper.setDayTimeFactor(0.45f);
            wrapper.setDayTimeFactor(factor);
            expected.push_back(factor);
        }
        face.frame();
    }
    ASSERT_EQ(dayTime.count(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(dayTime.at(int(i)).at(0).toFloat(), expected[i], 1e-4) << "change " << i;
    EXPECT_NEAR(wrapper.dayTimeFactor(), 0.70f, 1e-4);

    ASSERT_NE(wrapper.timeSimulationSpeed(), 3);
    QSignalSpy speed(&wrapper, &qml::ApplicationWrapper::timeSimulationSpeedChanged);
    wrapper.setProperty("timeSimulationSpeed", 3);
    ASSERT_EQ(speed.count(), 1);
    EXPECT_EQ(speed.at(0).at(0).toInt(), 3);
    wrapper.setProperty("timeSimulationSpeed", 3);
    EXPECT_EQ(speed.count(), 1);
    EXPECT_EQ(wrapper.timeSimulationSpeed(), 3);

    QSignalSpy scale(&wrapper, &qml::ApplicationWrapper::pixelsPerUnitChanged);
    const float before = wrapper.pixelsPerUnit();
    EXPECT_GT(before, 0.0f);
    core::CameraManager* camera = core::CameraManager::instance();
    camera->setOrthoZoom(camera->orthoZoom.value() * 1.5f);
    ASSERT_EQ(scale.count(), 1);
    EXPECT_LT(scale.at(0).at(0).toFloat(), before);
    EXPECT_EQ(scale.at(0).at(0).toFloat(), wrapper.pixelsPerUnit());
    core::Settings* settings = wrapper.application()->settings();
    settings->setInMeters(!settings->getInMeters());
    ASSERT_EQ(scale.count(), 2);
    EXPECT_NE(scale.at(1).at(0).toFloat(), scale.at(0).at(0).toFloat());
    EXPECT_EQ(face.warnings, "");
}

// The storey box shows the first of one level; in the 3D view the walk turns
// the editing tools off and leaving it gives the selection tool back; the
// plan, the 3D view and the plan again leave no QML warning.
TEST_F(PlanEditorFace, ShowsTheStoreyWalksAndSwitchesViews)
{
    plan_editor_face_test::EditorFace& face = *sProgram;
    qml::ApplicationWrapper& wrapper = face.wrapper;
    ASSERT_TRUE(face.runUntil([&] {
        const QQuickItem* box = face.item("storeyLabel");
        return box && box->property("text").toString() == QStringLiteral("1 / 1");
    })) << "storey box: "
        << (face.item("storeyLabel") ? face.item("storeyLabel")->property("text").toString().toStdString()
                                     : std::string("missing"));

    wrapper.switchEditionMode();
    ASSERT_TRUE(face.runUntil([&] { return wrapper.editionMode() == 1; })) << "still " << wrapper.editionMode();
    ASSERT_EQ(wrapper.selectedTool(), 1);
    wrapper.setProperty("isInVisitorMode", true);
    EXPECT_TRUE(wrapper.isInVisitorMode());
    EXPECT_EQ(wrapper.selectedTool(), 0);
    wrapper.setProperty("isInVisitorMode", false);
    EXPECT_EQ(wrapper.selectedTool(), 1);

    wrapper.switchEditionMode();
    EXPECT_TRUE(face.runUntil([&] { return wrapper.editionMode() == 0; })) << "still " << wrapper.editionMode();
    EXPECT_EQ(face.warnings, "");
}

// Walls drawn at a new altitude add a level: the count is
// announced once, as a count (the storey box's text also reads the index,
// so only the signal tells the two apart), and the box reads "2 / 2" once
// the user goes up. Undo is offered after the drawing and redo is not; undo
// takes the level away and offers redo, redo brings it back.
TEST_F(PlanEditorFace, AddingAStoreyAnnouncesTheCountOnceAndUndoRedoFollow)
{
    plan_editor_face_test::EditorFace& face = *sProgram;
    qml::ApplicationWrapper& wrapper = face.wrapper;
    core::Application& application = *wrapper.application();
    const auto label = [&] {
        const QQuickItem* box = face.item("storeyLabel");
        return box ? box->property("text").toString().toStdString() : std::string("missing");
    };
    const auto enabled = [&](const char* name) {
        const QQuickItem* button = face.item(name);
        return button && button->isEnabled();
    };
    ASSERT_TRUE(face.runUntil([&] { return label() == "1 / 1"; })) << label();
    EXPECT_FALSE(enabled("undoButton"));
    EXPECT_FALSE(enabled("redoButton"));

    QSignalSpy count(&wrapper, &qml::ApplicationWrapper::storeyCountChangedQt);
    application.beginCommandGroup("PlanEditorFace::drawWalls", false);
    arch_test::PlanBuilder builder(*application.architecture()->currentStorey());
    ASSERT_NE(builder.draw({{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 3.0f}}, false, 2.5f, 0.2f, 2.5f}), nullptr);
    application.endCommandGroup();
    ASSERT_TRUE(face.runUntil([&] { return wrapper.storeyCount() == 2 && label() == "1 / 2"; }))
        << label();
    for (int i = 0; i < 3; ++i)
        face.frame();
    EXPECT_EQ(count.count(), 1);
    ASSERT_TRUE(face.runUntil([&] { return enabled("undoButton"); }));
    EXPECT_FALSE(enabled("redoButton"));

    ASSERT_TRUE(wrapper.changeCurrentStoreyUpper());
    ASSERT_TRUE(face.runUntil([&] { return label() == "2 / 2"; })) << label();
    EXPECT_EQ(count.count(), 1) << "going up changes the index, not the count";
    wrapper.changeCurrentStoreyLower();
    ASSERT_TRUE(face.runUntil([&] { return label() == "1 / 2"; })) << label();

    wrapper.undo();
    ASSERT_TRUE(face.runUntil([&] { return label() == "1 / 1" && enabled("redoButton"); })) << label();
    EXPECT_FALSE(enabled("undoButton"));
    EXPECT_EQ(count.count(), 2);
    wrapper.redo();
    ASSERT_TRUE(face.runUntil([&] { return label() == "1 / 2" && enabled("undoButton"); })) << label();
    EXPECT_FALSE(enabled("redoButton"));
    EXPECT_EQ(count.count(), 3);
    EXPECT_EQ(face.warnings, "");
}

// Writes are clamped to the limits on a site; without a site they store
// nothing and still ask for one repaint. Without a site the wire length and
// the defaults read 0 and their signals do not repeat frame after frame.
TEST_F(PlanEditorFace, WallDefaultsAreClampedAndNeedASite)
{
    plan_editor_face_test::EditorFace& face = *sProgram;
    qml::ApplicationWrapper& wrapper = face.wrapper;
    EXPECT_EQ(wrapper.wallMinThickness(), 0.05f);
    EXPECT_EQ(wrapper.wallMaxThickness(), 1.0f);
    EXPECT_EQ(wrapper.wallMinHeight(), 0.3f);
    EXPECT_EQ(wrapper.wallMaxHeight(), 10.0f);

    struct Case
    {
        const char* property;
        float written;
        float stored;
    };
    const Case cases[] = {{"defaultWallThickness", 2.0f, 1.0f}, {"defaultWallThickness", 0.01f, 0.05f},
                          {"defaultWallThickness", 0.3f, 0.3f}, {"defaultWallHeight", 12.0f, 10.0f},
                          {"defaultWallHeight", 0.1f, 0.3f},    {"defaultWallHeight", 2.5f, 2.5f}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(wrapper.setProperty(c.property, c.written)) << c.property;
        face.frame();
        EXPECT_FLOAT_EQ(wrapper.property(c.property).toFloat(), c.stored) << c.property << " " << c.written;
    }

    QSignalSpy thickness(&wrapper, &qml::ApplicationWrapper::onDefaultWallThicknessChanged);
    QSignalSpy height(&wrapper, &qml::ApplicationWrapper::onDefaultWallHeightChanged);
    QSignalSpy wires(&wrapper, &qml::ApplicationWrapper::wiresLengthChanged);
    core::ArchitectureSiteManager::instance()->clear();
    for (int i = 0; i < 5; ++i)
        face.frame();
    EXPECT_EQ(wrapper.defaultWallThickness(), 0.0f);
    EXPECT_EQ(wrapper.defaultWallHeight(), 0.0f);
    EXPECT_EQ(wrapper.wiresLength(), 0.0f);
    // Each went to 0 once (the wire length was 0 already).
    EXPECT_EQ(thickness.count(), 1);
    EXPECT_EQ(height.count(), 1);
    EXPECT_EQ(wires.count(), 0);

    std::string journal;
    testsupport::RecordingItem item(journal, 'r');
    wrapper.addListener(&item);
    wrapper.setDefaultWallThickness(0.5f);
    wrapper.removeListener(&item);
    face.frame();
    EXPECT_EQ(journal, "ru ");
    EXPECT_EQ(wrapper.defaultWallThickness(), 0.0f);
    EXPECT_EQ(thickness.count(), 1);
    EXPECT_EQ(face.warnings, "");
}
