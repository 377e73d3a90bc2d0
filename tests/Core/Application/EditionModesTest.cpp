#include "ApplicationFixture.h"
#include "FakeManagers.h"
#include "FakeTools.h"

#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerHost.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using apptest::ApplicationEnvironment;
using core::Application;

namespace
{
// Writes what the application announces about modes into a journal:
// "mode:<state>", "visitor", "progress:<percent>" and "progressVisible:<0|1>".
class ModeListener : public core::ApplicationListener
{
public:
    explicit ModeListener(std::vector<std::string>& journal) : journal(journal) {}

    void onEditionModeChanged(core::EEditionModeState state) override
    {
        journal.push_back("mode:" + std::to_string(state));
    }
    void onIsInVisitorModeChanged(Application*) override { journal.push_back("visitor"); }
    void onExportFor3DPrintProgressChanged(float progress) override
    {
        journal.push_back("progress:" + std::to_string(static_cast<int>(progress * 100.0f)));
    }
    void onExportFor3DPrintProgressVisibilityChanged(bool visible) override
    {
        journal.push_back(visible ? "progressVisible:1" : "progressVisible:0");
    }

    std::vector<std::string>& journal;
};

// An application with recording fakes of the tool manager, the selection
// tool and the print exporter, an architecture scene, a listener and a camera
// manager, all but the scene and the camera writing into one journal. With
// realExporter no exporter is installed: the first print-mode entry makes
// the application's own.
struct ModeFixture
{
    explicit ModeFixture(bool realExporter = false)
    {
        application.setToolManager(&tools);
        application.setSelectionTool(&selection);
        if (!realExporter)
            application.setPrintExporter(&exporter);
        application.setArchitectureScene(&scene);
        application.addListener(&listener);
        cameraManager = std::make_unique<core::CameraManager>(application.cameraManagerHost());
    }
    ~ModeFixture()
    {
        cameraManager.reset();
        application.removeListener(&listener);
        application.setArchitectureScene(nullptr);
        if (application.printExporter() == &exporter)
            application.setPrintExporter(nullptr);
        application.setSelectionTool(nullptr);
        application.setToolManager(nullptr);
    }

    std::string takeJournal() { return apptest::takeJournalLine(journal); }
    // The application's own analytics events, as one line.
    std::string takeModeEvents()
    {
        std::string text;
        for (const std::string& event : environment.platform.analytics)
            if (event.rfind("Switch_to_2D_view", 0) == 0 || event.rfind("Switch_to_3D_view", 0) == 0)
                text += (text.empty() ? "" : ", ") + event;
        environment.platform.analytics.clear();
        return text;
    }
    std::array<float, 4> clearColor() const
    {
        const float* colour = scene.getClearColor();
        return {colour[0], colour[1], colour[2], colour[3]};
    }

    ApplicationEnvironment environment;
    Application application;
    std::vector<std::string> journal;
    apptest::FakeToolManager tools{journal};
    apptest::FakeSelectionTool selection{journal};
    apptest::FakePrintExporter exporter{journal};
    ModeListener listener{journal};
    std::vector<std::string> sceneJournal;
    apptest::RecordingScene scene{"architecture", sceneJournal};
    std::unique_ptr<core::CameraManager> cameraManager;
};

constexpr std::array<float, 4> kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr std::array<float, 4> kPreviewGrey{0.96f, 0.96f, 0.96f, 1.0f};
// A colour no mode uses: a row that changes no mode must leave it.
constexpr std::array<float, 4> kUntouched{0.25f, 0.5f, 0.75f, 0.5f};

std::array<float, 4> clearColorOf(int state)
{
    return state == 2 || state == 5 || state == 6 ? kPreviewGrey : kBlack;
}
} // namespace

// From every mode, each request gives the next mode, what the listeners
// hear, the clear colour, the analytics event and the requests to the tools
// and the exporter. Every row starts with the 2D tool 0 (so that a tool
// update shows as "tool:1"), the browser open over the 3D view (3D-view state
// 4) and the camera in its print-preview framing. The table holds with the
// recording exporter and with the application's own, which the recording
// journal does not show ("print").
TEST(EditionModes, TransitionTable)
{
    struct Cell
    {
        int next;
        const char* event;
        const char* journal;
    };
    struct Request
    {
        const char* name;
        std::function<void(Application&)> call;
        std::array<Cell, 8> fromState;
    };
    const char* const k2D = "Switch_to_2D_view timed";
    const char* const k3D = "Switch_to_3D_view timed";
    const Cell to4{4, k2D, "3d:0 3d:0 mode:4"};
    const Cell to7{7, k2D, "3d:0 3d:0 mode:7"};
    const Cell to3{3, k3D, "mode:3"};
    const Cell to5{5, "", "clear tool:1 mode:5 print"};
    const Request requests[] = {
        {"switchEditionMode",
         [](Application& a) { a.switchEditionMode(); },
         {{to3, to4, to7, {3, "", ""}, {4, "", ""}, {5, "", ""}, {6, "", ""}, {7, "", ""}}}},
        {"switchTo2D(false)",
         [](Application& a) { a.switchTo2D(false); },
         {{{0, "", ""}, to4, to7, to4, {4, k2D, "3d:0 3d:0"}, to4, to4, to4}}},
        {"switchTo2D(true)",
         [](Application& a) { a.switchTo2D(true); },
         {{to4, to4, to7, to4, {4, k2D, "3d:0 3d:0"}, to4, to4, to4}}},
        {"switchTo3D(false)",
         [](Application& a) { a.switchTo3D(false); },
         {{to3, {1, "", ""}, to3, {3, k3D, ""}, to3, to3, to3, to3}}},
        {"switchTo3D(true)",
         [](Application& a) { a.switchTo3D(true); },
         {{to3, to3, to3, {3, k3D, ""}, to3, to3, to3, to3}}},
        {"activateEditionModePrint3D",
         [](Application& a) { a.activateEditionModePrint3D(); },
         {{to5,
           {6, "", "clear tool:1 mode:6 print"},
           {2, "", "clear tool:1"},
           to5,
           to5,
           {5, "", "clear tool:1 print"},
           to5,
           to5}}},
    };

    for (const bool realExporter : {false, true})
    {
        for (const Request& request : requests)
            for (int from = 0; from < 8; ++from)
            {
                const Cell& cell = request.fromState[static_cast<size_t>(from)];
                SCOPED_TRACE(std::string(request.name) + " from " + std::to_string(from) +
                             (realExporter ? " with the application's exporter" : ""));
                ModeFixture f(realExporter);
                f.application.setEditionModeState(static_cast<core::EEditionModeState>(from));
                f.cameraManager->setPerspectiveCameraState(core::Print3DPreview);
                f.tools.state = 0;
                f.tools.state3D = 4;
                f.scene.setClearColor(kUntouched[0], kUntouched[1], kUntouched[2], kUntouched[3]);
                f.takeJournal();
                f.takeModeEvents();

                request.call(f.application);

                EXPECT_EQ(cell.next, f.application.getEditionModeState());
                std::string journal = cell.journal;
                if (realExporter && journal.size() >= 6 && journal.compare(journal.size() - 6, 6, " print") == 0)
                    journal.resize(journal.size() - 6);
                const bool entered = journal.size() != std::string(cell.journal).size();
                EXPECT_EQ(journal, f.takeJournal());
                if (realExporter)
                {
                    EXPECT_EQ(entered, f.application.printExporter() != nullptr);
                }
                EXPECT_EQ(cell.next != from ? clearColorOf(cell.next) : kUntouched, f.clearColor());
                EXPECT_EQ(cell.event, f.takeModeEvents());
                EXPECT_EQ(std::string(cell.event) == k3D ? core::OrbitalCamera : core::Print3DPreview,
                          f.cameraManager->getPerspectiveCameraState());
            }
    }
}

// Each stable mode brings the 2D tool in line with the visitor mode; the
// passages leave the tools alone.
TEST(EditionModes, StableModesUpdateTheTools)
{
    for (int state : {1, 2, 3, 4, 5, 6, 7, 0})
    {
        SCOPED_TRACE(state);
        ModeFixture f;
        f.application.setEditionModeState(core::eEditionModeStateTransition2DTo3D);
        f.tools.state = 0;
        f.takeJournal();
        f.application.setEditionModeState(static_cast<core::EEditionModeState>(state));
        const std::string mode = "mode:" + std::to_string(state);
        if (state == 3)
            EXPECT_EQ("", f.takeJournal());
        else if (state <= 2)
            EXPECT_EQ("tool:1 " + mode, f.takeJournal());
        else
            EXPECT_EQ(mode, f.takeJournal());
    }
}

// The plan is left without touching the 3D-view tools unless the browser is
// open over the 3D view; a second preview request after the preview is
// reached neither enters the print mode again nor changes the mode.
TEST(EditionModes, BrowserAndRepeatedPreview)
{
    ModeFixture f;
    f.application.setEditionModeState(core::eEditionModeState3D);
    f.tools.state3D = 2;
    f.takeJournal();
    f.application.switchTo2D(false);
    EXPECT_EQ("mode:4", f.takeJournal());

    f.application.setEditionModeState(core::eEditionModeState2D);
    f.application.activateEditionModePrint3D();
    EXPECT_EQ("mode:0 clear mode:5 print", f.takeJournal());
    // The camera manager ends the passage.
    f.application.setEditionModeState(core::eEditionModeStatePrint3D);
    f.tools.state = 0;
    f.takeJournal();
    f.application.activateEditionModePrint3D();
    f.application.activateEditionModePrint3D();
    EXPECT_EQ("clear tool:1 clear", f.takeJournal());
    EXPECT_EQ(core::eEditionModeStatePrint3D, f.application.getEditionModeState());
}

// The visitor mode puts the 2D tool in line and closes the 3D-view tools;
// setting the value it already has does nothing at all.
TEST(EditionModes, VisitorMode)
{
    const struct
    {
        const char* name;
        bool before;
        bool after;
        int toolState;
        int toolState3D;
        const char* journal;
    } cases[] = {
        {"on with the selection tool", false, true, 1, 0, "tool:0 visitor"},
        {"on with the 3D-view tools busy", false, true, 1, 2, "3d:0 3d:0 tool:0 visitor"},
        {"on with the inactive tool", false, true, 0, 0, "visitor"},
        {"off", true, false, 0, 2, "tool:1 visitor"},
        {"on again", true, true, 1, 2, ""},
        {"off again", false, false, 0, 2, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModeFixture f;
        f.application.setIsInVisitorMode(c.before);
        f.tools.state = c.toolState;
        f.tools.state3D = c.toolState3D;
        f.takeJournal();
        f.application.setIsInVisitorMode(c.after);
        EXPECT_EQ(c.after, f.application.isInVisitorMode());
        EXPECT_EQ(c.journal, f.takeJournal());
    }
}

// The camera manager's tool questions reach the tool manager.
TEST(EditionModes, CameraHostGoesThroughTheTools)
{
    ModeFixture f;
    core::CameraManagerHost& host = *f.application.cameraManagerHost();
    f.tools.state3D = 3;
    EXPECT_EQ(3, host.toolState3D());
    f.application.setIsInVisitorMode(true);
    f.tools.state = 1;
    f.takeJournal();
    host.setSelectedBrowser(0);
    host.updateToolsForVisitorMode();
    EXPECT_EQ("3d:0 3d:0 tool:0", f.takeJournal());
    f.application.setToolManager(nullptr);
    EXPECT_EQ(0, host.toolState3D());
    host.setSelectedBrowser(1);
    EXPECT_EQ("", f.takeJournal());
}

TEST(EditionModes, PrintProgressIsToldEvenWhenUnchanged)
{
    ModeFixture f;
    f.application.setExportFor3DPrintProgress(0.5f);
    f.application.setExportFor3DPrintProgress(0.5f);
    f.application.setExportFor3DPrintProgressVisibility(true);
    f.application.setExportFor3DPrintProgressVisibility(true);
    f.application.setExportFor3DPrintProgressVisibility(false);
    EXPECT_EQ("progress:50 progress:50 progressVisible:1 progressVisible:1 progressVisible:0", f.takeJournal());
    EXPECT_EQ(0.5f, f.application.exportFor3DPrintProgress());
    EXPECT_FALSE(f.application.exportFor3DPrintProgressVisibility());
}

// With none of the managers installed the modes still change and the
// listeners still hear of it.
TEST(EditionModes, WithoutToolsSceneOrExporter)
{
    ApplicationEnvironment environment;
    Application application;
    std::vector<std::string> journal;
    ModeListener listener(journal);
    application.addListener(&listener);
    application.switchEditionMode();
    application.activateEditionModePrint3D();
    application.setEditionModeState(core::eEditionModeStatePrint3D);
    application.switchTo2D(false);
    application.setIsInVisitorMode(true);
    application.switchTo3D(true);
    application.removeListener(&listener);
    EXPECT_EQ((std::vector<std::string>{"mode:3", "mode:5", "mode:2", "mode:7", "visitor", "mode:3"}), journal);
    EXPECT_EQ((std::vector<std::string>{"Switch_to_3D_view timed", "Switch_to_2D_view timed",
                                        "Switch_to_3D_view timed"}),
              environment.platform.analytics);
}

// The camera manager ends each passage through the application's camera
// host: the plan, the 3D view, the plan again, the preview and the plan.
TEST(EditionModes, CyclesEndedByTheCameraManager)
{
    ModeFixture f;
    int64_t nowNs = 0;
    f.cameraManager->setClock([&nowNs] { return nowNs; });
    // Frames until the passage is over, two seconds apart; at most ten.
    const auto runPassage = [&f, &nowNs] {
        for (int i = 0; i < 10 && f.application.getEditionModeState() >= core::eEditionModeStateTransition2DTo3D; ++i)
        {
            f.cameraManager->update(0.016f);
            nowNs += 2000000000;
        }
    };
    f.cameraManager->update(0.016f);
    f.takeJournal();

    f.application.switchEditionMode();
    runPassage();
    f.application.switchEditionMode();
    runPassage();
    f.application.activateEditionModePrint3D();
    runPassage();
    f.application.switchEditionMode();
    runPassage();
    EXPECT_EQ("mode:3 tool:1 mode:1 mode:4 mode:0 clear mode:5 print clear mode:2 mode:7 mode:0", f.takeJournal());
}
