// The settings panel of the program's own user interface, in this process:
// what it shows for the settings file it started with (one of an older
// version, without the graphics and later fields), that it follows the
// settings whoever changes them, and that its controls write them back; a
// QML warning on the way fails the test.
#include "Core/Settings/Settings.h"
#include "Core/core.pb.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "Application/WrapperFixture.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace settings_panel_test
{
std::string settingsPath()
{
    return std::string(std::getenv("HOME")) + "/Documents/Casabloc/settings.proto";
}

// A settings file as an older version wrote it: the first twenty fields,
// none of the graphics settings nor the project to reopen; every value
// differs from what a first start would choose.
bool writeOlderSettings()
{
    proto::core::Settings file;
    file.set_camera_control("Stick");
    file.set_skin("AlderThemeDark");
    file.set_in_meters(false);
    file.set_room_name_displayed(true);
    file.set_wall_cotations_displayed(false);
    file.set_snap(false);
    file.set_window_x(0);
    file.set_window_y(0);
    file.set_window_width(1024);
    file.set_window_height(600);
    std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
    std::ofstream out(settingsPath(), std::ios::binary | std::ios::trunc);
    return out && file.SerializeToOstream(&out);
}

proto::core::Settings savedSettings()
{
    proto::core::Settings file;
    std::ifstream in(settingsPath(), std::ios::binary);
    file.ParsePartialFromIstream(&in);
    return file;
}

// The program started on the older settings file, its engine built, a new
// project open and the settings panel open; every QML warning from then on
// is collected.
class OpenPanel
{
public:
    OpenPanel()
    {
        if (!started.started || !writeOlderSettings() || !testsupport::initCollectingWarnings(wrapper, warnings) ||
            !testsupport::openNewProject(wrapper, QStringLiteral("My house")))
            return;
        QQuickItem* root = wrapper.view()->rootObject();
        if (!testsupport::runEventsUntil([&] {
                return wrapper.editionMode() == 0 &&
                       root->findChild<QQuickItem*>(QStringLiteral("settingsButton")) != nullptr;
            }))
            return;
        click("settingsButton");
        ready = testsupport::runEventsUntil([this] { return item("settingsPanel") != nullptr; });
    }

    // The item of that name, visible or not; null when there is none. The
    // item tree holds repeated controls too, which have no object parent.
    QQuickItem* item(const char* objectName) const
    {
        const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* under) -> QQuickItem* {
            if (under->objectName() == QLatin1String(objectName))
                return under;
            for (QQuickItem* child : under->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        QQuickItem* root = wrapper.view()->rootObject();
        return root ? find(root) : nullptr;
    }

    QVariant read(const char* objectName, const char* property) const
    {
        QQuickItem* found = item(objectName);
        return found ? found->property(property) : QVariant();
    }

    // A click in the middle of the item, as the user makes it; false when
    // the item is missing or hidden.
    bool click(const char* objectName)
    {
        QQuickItem* found = item(objectName);
        if (!found || !found->isVisible())
            return false;
        const QPointF centre = found->mapToScene(QPointF(found->width() / 2.0, found->height() / 2.0));
        QTest::mouseClick(wrapper.view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }

    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};

// What a control of the panel shows: the value of one of its properties.
struct Shown
{
    const char* objectName;
    const char* property;
    QVariant value;
};

std::string describe(const Shown& shown)
{
    return std::string(shown.objectName) + "." + shown.property + " should be " + shown.value.toString().toStdString();
}

bool shows(const OpenPanel& panel, const Shown& shown)
{
    const QVariant value = panel.read(shown.objectName, shown.property);
    if (shown.value.type() == QVariant::Double)
        return value.isValid() && std::abs(value.toDouble() - shown.value.toDouble()) < 0.01;
    return value == shown.value;
}
} // namespace settings_panel_test

// The tests run in their order, the first on the settings as the program
// read them.
class SettingsPanel : public testsupport::SharedProgramSuite<settings_panel_test::OpenPanel>
{
protected:
    void TearDown() override
    {
        if (sProgram)
        {
            EXPECT_EQ(sProgram->warnings, "");
        }
    }
};

// The values of the older file, and for the fields it lacks the first
// start's values on this renderer (Mesa's software one, of the low graphics
// class: the low preset); no WARNING line on the way.
TEST_F(SettingsPanel, ShowsTheStoredValuesAndTheDefaultsOfAnOlderFile)
{
    using settings_panel_test::Shown;
    const Shown table[] = {
        {"unitsMetresButton", "highlighted", false},
        {"unitsImperialButton", "highlighted", true},
        {"roomNamesCheck", "checked", true},
        {"wallDimensionsCheck", "checked", false},
        {"snapCheck", "checked", false},
        {"cameraArrowButton", "highlighted", false},
        {"cameraStickButton", "highlighted", true},
        {"skinLightButton", "highlighted", false},
        {"skinDarkButton", "highlighted", true},
        {"fovSlider", "value", 60.0},
        {"qualityLowButton", "highlighted", true},
        {"qualityHighButton", "highlighted", false},
        {"lightScatteringCheck", "checked", false},
        {"ssaoCheck", "checked", false},
        {"shadowsSpinBox", "value", 0},
        {"msaaButton2", "highlighted", true},
        {"msaaButton8", "highlighted", false},
    };
    for (const Shown& shown : table)
        EXPECT_TRUE(settings_panel_test::shows(*sProgram, shown))
            << settings_panel_test::describe(shown) << ", shows "
            << sProgram->read(shown.objectName, shown.property).toString().toStdString();
    const std::string log = testsupport::programLog();
    EXPECT_EQ(log.find(" - WARNING - file:///../../Source/Core/Settings"), std::string::npos) << log;
}

// A setting changed elsewhere (a shortcut, another panel) shows at once.
TEST_F(SettingsPanel, FollowsTheSettingsWhoeverChangesThem)
{
    using settings_panel_test::Shown;
    core::Settings* settings = core::Settings::instance();
    ASSERT_NE(settings, nullptr);
    const struct
    {
        std::function<void()> change;
        Shown shown;
    } table[] = {
        {[&] { settings->setInMeters(true); }, {"unitsMetresButton", "highlighted", true}},
        {[&] { settings->setRoomNameDisplayed(false); }, {"roomNamesCheck", "checked", false}},
        {[&] { settings->setWallCotationsDisplayed(true); }, {"wallDimensionsCheck", "checked", true}},
        {[&] { settings->setSnap(true); }, {"snapCheck", "checked", true}},
        {[&] { settings->setCameraControl("Arrow"); }, {"cameraArrowButton", "highlighted", true}},
        {[&] { settings->setSkin("AlderThemeMilli"); }, {"skinLightButton", "highlighted", true}},
        {[&] { settings->setFov(75.0f); }, {"fovSlider", "value", 75.0}},
        {[&] { settings->setSSAO(true); }, {"ssaoCheck", "checked", true}},
        {[&] { settings->setLightScattering(true); }, {"lightScatteringCheck", "checked", true}},
        {[&] { settings->setMaxShadows(3); }, {"shadowsSpinBox", "value", 3}},
        {[&] { settings->setMaxShadows(3); }, {"qualityHighButton", "highlighted", true}},
        {[&] { settings->applyQualityPreset(0, false); }, {"qualityLowButton", "highlighted", true}},
        {[&] { settings->applyQualityPreset(0, false); }, {"ssaoCheck", "checked", false}},
    };
    for (const auto& row : table)
    {
        row.change();
        EXPECT_TRUE(settings_panel_test::shows(*sProgram, row.shown))
            << settings_panel_test::describe(row.shown) << ", shows "
            << sProgram->read(row.shown.objectName, row.shown.property).toString().toStdString();
    }
}

// A click writes the setting, which saves its file; the control keeps
// following the setting afterwards (a click must not cut it loose).
TEST_F(SettingsPanel, ItsControlsWriteTheSettingsAndKeepFollowingThem)
{
    core::Settings* settings = core::Settings::instance();
    ASSERT_NE(settings, nullptr);
    settings->setInMeters(true);
    settings->setSnap(true);
    settings->setRoomNameDisplayed(false);
    settings->setSkin("AlderThemeMilli");
    const struct
    {
        const char* click;
        std::function<bool()> written;
        std::function<void()> undo;
        settings_panel_test::Shown undone;
    } table[] = {
        {"unitsImperialButton",
         [&] { return !settings->getInMeters() && !settings_panel_test::savedSettings().in_meters(); },
         [&] { settings->setInMeters(true); },
         {"unitsImperialButton", "highlighted", false}},
        {"snapCheck",
         [&] { return !settings->getSnap() && !settings_panel_test::savedSettings().snap(); },
         [&] { settings->setSnap(true); },
         {"snapCheck", "checked", true}},
        {"roomNamesCheck",
         [&] { return settings->getRoomNameDisplayed() && settings_panel_test::savedSettings().room_name_displayed(); },
         [&] { settings->setRoomNameDisplayed(false); },
         {"roomNamesCheck", "checked", false}},
        {"skinDarkButton",
         [&] {
             return settings->getSkin() == "AlderThemeDark" &&
                    settings_panel_test::savedSettings().skin() == "AlderThemeDark";
         },
         [&] { settings->setSkin("AlderThemeMilli"); },
         {"skinDarkButton", "highlighted", false}},
        {"qualityHighButton",
         [&] { return settings->getGraphicalQuality() == 1 && settings->getSSAO(); },
         [&] { settings->applyQualityPreset(0, false); },
         {"qualityHighButton", "highlighted", false}},
        {"cameraStickButton",
         [&] {
             return settings->getCameraControl() == "Stick" &&
                    settings_panel_test::savedSettings().camera_control() == "Stick";
         },
         [&] { settings->setCameraControl("Arrow"); },
         {"cameraStickButton", "highlighted", false}},
    };
    for (const auto& row : table)
    {
        ASSERT_TRUE(sProgram->click(row.click)) << row.click;
        EXPECT_TRUE(row.written()) << row.click;
        row.undo();
        EXPECT_TRUE(settings_panel_test::shows(*sProgram, row.undone)) << settings_panel_test::describe(row.undone);
    }
}
