#pragma once

#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "FakeTools.h"
#include "Engine3D/ShadowMapPool.h"
#include "Platform/CSV.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include "PlatformTestSupport.h"
#include "RecordingGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace apptest
{
// The constraint type of every object of a catalogue table, read from its
// cells by column name.
inline std::map<std::string, int> constraintTypesOfTable(const std::string& path)
{
    utilities::CSVTable rows;
    utilities::readCSV(path, rows);
    std::map<std::string, int> types;
    if (rows.empty())
        return types;
    const auto column = [&rows](const char* name) {
        return std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin();
    };
    const size_t id = size_t(column("id"));
    const size_t type = size_t(column("constraintType"));
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r].size() > std::max(id, type) && !rows[r][id].empty())
            types.emplace(rows[r][id], std::atoi(rows[r][type].c_str()));
    return types;
}

// A platform object that records what the logger prints, the project hook
// and the error popups ("title|text") instead of showing them (the tagged log line is
// forwarded as the platform's own popup does), on a screen of 96 dots per
// inch with the pixel ratio asked for.
class ApplicationPlatform : public testsupport::RecordingPlatform
{
public:
    void errorPopup(const char* file, int32_t line, const std::string& title, const std::string& message) override
    {
        forwardTaggedLog(std::string("ERROR_POPUP: ") + (file ? file : ""), line, "%s %s", title.c_str(),
                         message.c_str());
        popups.push_back(title + "|" + message);
    }
    double devicePixelRatio() override { return pixelRatio; }
    // Questions are written down as "title|text" and answered with `answer`.
    bool questionPopup(const std::string& title, const std::string& message) override
    {
        questions.push_back(title + "|" + message);
        return answer;
    }
    // The program version the platform reports from now on.
    void setVersionName(const std::string& version) { mVersionName = version; }
    // "uuid|1" for a current project handed over, "uuid|0" for an import.
    void projectHook(const std::string& uuid, bool current) override
    {
        hooks.push_back(uuid + (current ? "|1" : "|0"));
    }

    std::vector<std::string> popups;
    std::vector<std::string> questions;
    bool answer = false;
    std::vector<std::string> hooks;
    double pixelRatio = 1.0;
};

// What an application finds around it at start: an empty temporary home
// (documents, state and temporary folders inside it), a platform object that
// finds the resource package beside the program (the program's own unless
// another is named) and records what the logger prints and the popups, and
// the life-cycle trace of the application.
class ApplicationEnvironment
{
public:
    explicit ApplicationEnvironment(const std::string& package = HD_PROGRAM_PACKAGE)
        : mHomeVariable("HOME", mHome.path()),
          mConfigHome("XDG_CONFIG_HOME"),
          mDataHome("XDG_DATA_HOME"),
          mStateHome("XDG_STATE_HOME"),
          mTemporary("TMPDIR", mHome.path())
    {
        platform.appDirectory = package.substr(0, package.rfind('/'));
        core::Application::setLifecycleTrace([this](const std::string& entry) { trace.push_back(entry); });
    }
    ~ApplicationEnvironment()
    {
        core::Application::setLifecycleTrace(nullptr);
        engine3D::ShadowMapPool::instance().clear();
        engine3D::ShadowMapPool::instance().setMaxShadowMaps(0);
    }

    const std::string& home() const { return mHome.path(); }

    // The texts of the logger's entries at the level, in order, without its
    // prefix (running number, level and source location). What the platform
    // object prints itself, without the prefix, is left out.
    std::vector<std::string> logged(int32_t level) const
    {
        std::vector<std::string> texts;
        for (const testsupport::RecordingPlatform::Output& output : platform.console)
        {
            // "<number> - <LEVEL> - <location>:<line>: <text>"
            const std::string& line = output.text;
            const size_t levelAt = line.find(" - ");
            const size_t location = levelAt == std::string::npos ? levelAt : line.find(" - ", levelAt + 3);
            const size_t text = location == std::string::npos ? location : line.find(": ", location + 3);
            if (output.level != level || levelAt == 0 || text == std::string::npos ||
                line.find_first_not_of("0123456789") != levelAt)
                continue;
            std::string entry = line.substr(text + 2);
            if (!entry.empty() && entry.back() == '\n')
                entry.pop_back();
            texts.push_back(entry);
        }
        return texts;
    }
    int countLogged(int32_t level, const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : logged(level))
            count += line == text ? 1 : 0;
        return count;
    }

    std::vector<std::string> trace;
    ApplicationPlatform platform;

private:
    testsupport::TemporaryFolder mHome;
    testsupport::ScopedEnvironment mHomeVariable;
    testsupport::ScopedEnvironment mConfigHome;
    testsupport::ScopedEnvironment mDataHome;
    testsupport::ScopedEnvironment mStateHome;
    testsupport::ScopedEnvironment mTemporary;

public:
    platform::PackageManager packages;
    qml::ResourcesEngineHandler handler;
};

// Writes each slot it receives into a shared journal as "<name>:<slot>"; an
// action may run inside the per-frame slot.
class RecordingListener : public core::ApplicationListener
{
public:
    RecordingListener(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}

    void onApplicationShutdown() override { note("shutdown"); }
    void onUpdate(core::EEditionModeState, float) override
    {
        note("update");
        if (onFrame)
            onFrame();
    }
    void onRepaintRequested(int) override { note("repaint"); }
    void onHasCommandGroupChanged(core::Application*, bool has) override { note(has ? "group:1" : "group:0"); }
    void onIsUndoableChanged() override { note("undoable"); }
    void onCompassCameraOrientationChanged(core::Application*, float degrees) override
    {
        note("compass:" + std::to_string(static_cast<int>(degrees)));
    }
    void onFeedbackTextChanged(core::Application*, std::string text) override { note("feedback:" + text); }
    void onFeedbackDisplayChanged(core::Application*, bool display) override
    {
        note(display ? "display:1" : "display:0");
    }
    void onHideMenus() override { note("hideMenus"); }
    void onSelectedToolChanged(core::Application*, int tool) override { note("tool:" + std::to_string(tool)); }
    void onSelectedBrowserChanged(core::Application*, int state) override
    {
        note("browser:" + std::to_string(state));
    }
    void onRoomCreated() override { note("roomCreated"); }
    void onDoorDropped() override { note("doorDropped"); }
    void onSofaDropped() override { note("sofaDropped"); }
    void onObjectMoved() override { note("objectMoved"); }
    void onObjectSelected() override { note("objectSelected"); }
    void onObjectsRotated() override { note("objectsRotated"); }
    void onObjectsTranslated() override { note("objectsTranslated"); }
    void onMaterialDropped() override { note("materialDropped"); }
    void onBigRoomCreated() override { note("bigRoomCreated"); }
    void onRoofDropped() override { note("roofDropped"); }
    void onApplicationDeviceStateChanged(int previous, int state) override
    {
        note("state:" + std::to_string(previous) + "," + std::to_string(state));
    }
    void onFullScreenChanged(core::Application* application, bool fullScreen) override
    {
        note(std::string(application ? "" : "null:") + (fullScreen ? "fullScreen:1" : "fullScreen:0"));
    }
    void onIsAboutToQuitChanged(core::Application* application, bool quitting) override
    {
        note(std::string(application ? "" : "null:") + (quitting ? "aboutToQuit:1" : "aboutToQuit:0"));
    }
    void onAppTrackingTransparencyRespondedChanged(core::Application*, bool responded) override
    {
        note(responded ? "tracking:1" : "tracking:0");
    }
    void onAdBannerSizeChanged(core::Application*) override { note("adBanner"); }
    void onDeviceTypeChanged() override { note("deviceType"); }
    void onSimulatedDeviceChanged() override { note("simulated"); }
    void onScreenRecordingChanged(bool recording) override { note(recording ? "recording:1" : "recording:0"); }
    void onMemoryWarning() override { note("memory"); }
    void onSafeZoneMarginsChanged(core::Application* application) override
    {
        note(application ? "safeZones" : "null:safeZones");
    }
    void onDayTimeChanged(core::Application*, float seconds) override
    {
        note("dayTime:" + utilities::format("%g", seconds));
    }
    void onPickFileChanged(std::string path) override { note("pickFile:" + path); }
    void onLastPickedMaterialChanged(core::Application*, std::string id) override { note("picked:" + id); }
    void onLastPickedOverlayColorChanged(core::Application*, int colorIndex, int contourIndex) override
    {
        note("pickedIndexes:" + std::to_string(colorIndex) + "," + std::to_string(contourIndex));
    }
    void onLastPickedOverlayColorValueChanged(core::Application*, float red, float green, float blue) override
    {
        note("pickedColor:" + utilities::format("%g,%g,%g", red, green, blue));
    }

    std::string name;
    std::vector<std::string>& journal;
    std::function<void()> onFrame;

private:
    void note(const std::string& slot) { journal.push_back(name + ":" + slot); }
};

// An application started in the environment, its engine built on the
// recording GL table when asked. beforeStart may fill the home first: the
// start reads the settings file and scans the projects folder.
struct StartedApplication
{
    explicit StartedApplication(const std::string& package = HD_PROGRAM_PACKAGE,
                                const std::function<void(ApplicationEnvironment&)>& beforeStart = {})
        : environment(package)
    {
        if (beforeStart)
            beforeStart(environment);
        application = std::make_unique<core::Application>();
        application->start();
    }
    void buildEngine(int width = 320, int height = 240) { application->engineInit(width, height); }
    void shutdown()
    {
        application->shutdown();
        shutDown = true;
    }
    ~StartedApplication()
    {
        if (!shutDown)
            application->shutdown();
        application.reset();
    }

    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    std::unique_ptr<core::Application> application;
    bool shutDown = false;
};

// A started application with two recording listeners, "a" and "b", that
// write into one journal, and a fake tool manager that writes there too.
struct ListenedApplication : StartedApplication
{
    ListenedApplication()
    {
        application->addListener(&first);
        application->addListener(&second);
        application->setToolManager(&tools);
    }
    ~ListenedApplication()
    {
        application->setToolManager(nullptr);
        application->removeListener(&first);
        application->removeListener(&second);
    }
    // The journal as one line, emptied.
    std::string take() { return takeJournalLine(journal); }

    std::vector<std::string> journal;
    RecordingListener first{"a", journal};
    RecordingListener second{"b", journal};
    FakeToolManager tools{journal};
};
} // namespace apptest
