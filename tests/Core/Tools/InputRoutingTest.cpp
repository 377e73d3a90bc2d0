// Where the view's input goes: the interaction component hands pointer
// events and gestures to the current tool or to the camera, through the GUI
// layer of a running engine.
#include "EngineHarness.h"
#include "Camera/RecordingCameraManagerListener.h"

#include "Architecture/WireSnapshot.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Entities/WireEntity.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/Tool.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIMouseEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace inputroutingtest
{
using Journal = std::vector<std::string>;

// The tool state the recording tool takes in these tests.
constexpr int kRecordingState = 2;
constexpr int kWireTool = 5;

// A tool that writes every call it gets into the journal and takes the pans
// when told to.
class RoutingRecordingTool : public core::Tool
{
public:
    RoutingRecordingTool(Journal& journal, const bool& takesPans) : mJournal(journal), mTakesPans(takesPans) {}

    void finish() override { mJournal.push_back("finish"); }
    bool touchBegan(engine3D::GUITouchEvent*) override { return note("touchBegan"); }
    bool touchMoved(engine3D::GUITouchEvent*) override { return note("touchMoved"); }
    bool touchEnded(engine3D::GUITouchEvent*) override { return note("touchEnded"); }
    bool gestureRotate(engine3D::GUIGestureRotateEvent*) override { return note("rotate"); }
    bool gestureRotateEnded(engine3D::GUIGestureRotateEvent*) override { return note("rotateEnded"); }
    bool mousePressed(engine3D::GUIMouseEvent* event) override
    {
        return note("press:" + std::to_string(event->button()));
    }
    bool mouseMoved(engine3D::GUIMouseEvent*) override { return note("hover"); }
    bool mouseDragged(engine3D::GUIMouseEvent*) override { return note("drag"); }
    bool mouseReleased(engine3D::GUIMouseEvent* event) override
    {
        return note("release:" + std::to_string(event->button()));
    }
    bool tapped(engine3D::GUIGestureEvent*) override { return note("tap"); }
    bool panBegan(engine3D::GUILocatedEvent*) override { return note("panBegan") && mTakesPans; }
    bool panUpdated(engine3D::GUILocatedEvent*) override { return note("panUpdated") && mTakesPans; }
    bool panEnded(engine3D::GUILocatedEvent*) override { return note("panEnded") && mTakesPans; }

private:
    bool note(const std::string& entry)
    {
        mJournal.push_back(entry);
        return true;
    }

    Journal& mJournal;
    const bool& mTakesPans;
};

// The engine over the program's tools with the recording tool in its state,
// and a recording listener on the camera manager.
class RoutingScene : public enginetest::EngineHarness
{
public:
    RoutingScene()
        : enginetest::EngineHarness([this] {
              core::ToolManager::Tools tools = core::ToolManager::createTools();
              tools[kRecordingState] = std::make_unique<RoutingRecordingTool>(toolJournal, takesPans);
              return tools;
          })
    {
        cameraManager().addListener(&camera);
    }
    ~RoutingScene() { cameraManager().removeListener(&camera); }

    // Makes the state current and forgets what that wrote.
    void use(int state)
    {
        application().setSelectedTool(state);
        toolJournal.clear();
        cameraJournal.clear();
    }
    // The journal's entries of the kinds given, in order, as one line.
    static std::string only(const Journal& journal, const std::vector<std::string>& kinds)
    {
        std::string line;
        for (const std::string& entry : journal)
            for (const std::string& kind : kinds)
                if (entry.compare(0, kind.size(), kind) == 0)
                {
                    line += (line.empty() ? "" : " ") + entry;
                    break;
                }
        return line;
    }
    int count(const Journal& journal, const std::string& entry)
    {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    Journal toolJournal;
    Journal cameraJournal;
    bool takesPans = true;
    cameratest::RecordingCameraManagerListener camera{cameraJournal};
};

// The GUI manager's layer spans the view with the interaction component
// under its root, holding the key focus; both follow a resize of the view,
// and the camera measures the view on the layer.
TEST(InputRouting, InteractionComponentCoversTheView)
{
    RoutingScene scene;
    core::GUIManager& gui = *core::GUIManager::instance();
    ASSERT_EQ(scene.layer().root()->children().size(), 1u);
    EXPECT_EQ(scene.layer().root()->children().front(), gui.interactionComponent());
    EXPECT_EQ(scene.layer().keyFocus(), gui.interactionComponent());
    // In front of the camera, moving with it.
    EXPECT_EQ(scene.layer().node()->parent.value(), scene.cameraManager().cameraNode());
    for (const auto& size : {std::pair<int, int>{1000, 800}, std::pair<int, int>{640, 900}})
    {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        scene.application().onSizeChanged(size.first, size.second);
        scene.frame();
        const engine3D::GUIPixelRect rect = scene.interaction().pixelRect();
        EXPECT_EQ(rect, (engine3D::GUIPixelRect{0, 0, size.first, size.second}));
        const core::CameraManagerHost::ViewportSize reference =
            scene.application().cameraManagerHost()->guiReferenceSize();
        EXPECT_EQ(reference.width, size.first);
        EXPECT_EQ(reference.height, size.second);
    }
}

// A drag with each button while the wire tracer is current: the left one
// draws; the tracer declines the others, so the camera gets the pan from
// its beginning to its end (and the plan moves under a middle drag).
TEST(InputRouting, DragButtonChoosesBetweenTheTracerAndTheCamera)
{
    const struct
    {
        const char* name;
        int button;
        bool draws;
        bool planMoves;
    } cases[] = {
        {"left draws", engine3D::eGUIMouseButtonLeft, true, false},
        {"right pans the camera", engine3D::eGUIMouseButtonRight, false, false},
        {"middle pans the camera and moves the plan", engine3D::eGUIMouseButtonMiddle, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoutingScene scene;
        scene.use(kWireTool);
        const core::CameraManager::V3 before = scene.cameraManager().getPosition();

        scene.press(400, 400, c.button);
        scene.frame();
        scene.move(400 + scene.leadIn(), 400);
        scene.frame();
        EXPECT_EQ(scene.cameraManager().isMoving(), !c.draws) << "the camera's pan began";
        scene.move(600, 400);
        scene.frame();
        const bool planMoved = scene.cameraManager().getPosition().distance(before) > 1.0f;
        EXPECT_EQ(planMoved, c.planMoves);
        scene.release(600, 400, c.button);
        scene.frame();
        EXPECT_FALSE(scene.cameraManager().isMoving()) << "the camera's pan ended";

        EXPECT_EQ(scene.storey().wiresLength() > 0.0f, c.draws);
        EXPECT_EQ(scene.count(scene.cameraJournal, "moved") > 0, c.planMoves);
        EXPECT_EQ(scene.toolManager().toolState(), kWireTool);
    }
}

// Input that is the camera's alone: the tool sees none of it as a gesture
// of its own, and the camera reacts.
TEST(InputRouting, WheelPinchAndDoubleTapNeverReachATool)
{
    const struct
    {
        const char* name;
        void (*input)(RoutingScene&);
        // The tool's gesture entries afterwards.
        const char* toolGestures;
        bool zoomChanges;
    } cases[] = {
        {"wheel",
         [](RoutingScene& scene) {
             scene.layer().wheelTurned(0, 0, 500, 400, engine3D::eGUIOrientationVertical, 120);
             scene.frame();
         },
         "", true},
        {"pinch",
         [](RoutingScene& scene) {
             scene.layer().touchBegan(1, 1, 450, 400);
             scene.layer().touchBegan(2, 1, 550, 400);
             scene.frame();
             for (int step = 1; step <= 4; ++step)
             {
                 scene.layer().touchUpdated(1, 1, 450 - 20 * step, 400);
                 scene.layer().touchUpdated(2, 1, 550 + 20 * step, 400);
                 scene.frame();
             }
             scene.layer().touchEnded(1, 1, 370, 400);
             scene.layer().touchEnded(2, 1, 630, 400);
             scene.frame();
         },
         "", true},
        {"double tap",
         [](RoutingScene& scene) {
             scene.tap(500, 400);
             scene.tap(500, 400);
         },
         // A double tap is a tap first; the tool sees the taps only.
         "tap tap", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoutingScene scene;
        scene.use(kRecordingState);
        const float zoom = scene.cameraManager().getOrthoZoom();
        c.input(scene);
        EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"tap", "pan", "rotate"}), c.toolGestures);
        EXPECT_EQ(scene.cameraManager().getOrthoZoom() != zoom, c.zoomChanges);
    }
}

// A rotate gesture reaches the tool while an element is selected, and the
// camera otherwise.
TEST(InputRouting, RotateGestureReachesTheToolOnlyWithASelection)
{
    for (const bool selected : {false, true})
    {
        SCOPED_TRACE(selected ? "an element selected" : "nothing selected");
        RoutingScene scene;
        scene.use(kRecordingState);
        if (selected)
        {
            scene.application().beginCommandGroup("wire", false);
            arch::WireSnapshot snapshot;
            snapshot.endPoint = math::Vector3<float>(2.0f, 0.0f, 0.0f);
            arch::Wire* wire = scene.storey().createWire(snapshot);
            scene.application().endCommandGroup();
            scene.selectionTool().selectionModel().selectElement(scene.site().getWireEntity(wire), true);
            ASSERT_EQ(scene.selectionTool().selectionModel().elementEntitySelections().size(), 1u);
        }
        scene.layer().gestureRotate(0, 0, 500, 400, engine3D::eGUIOrientationHorizontal, 30);
        scene.layer().gestureRotateEnded(0, 0, 500, 400, engine3D::eGUIOrientationHorizontal, 0);
        EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"rotate"}), selected ? "rotate rotateEnded" : "");
    }
}

// One press pairs with one release at the tool: a second button pressed
// during a drag and the release of that other button stay away from it.
TEST(InputRouting, OtherButtonsDuringADragNeverReachTheTool)
{
    RoutingScene scene;
    scene.use(kRecordingState);
    scene.press(400, 400, engine3D::eGUIMouseButtonLeft);
    scene.frame();
    scene.move(420, 400);
    scene.frame();
    scene.press(420, 400, engine3D::eGUIMouseButtonRight);
    scene.move(430, 400);
    scene.release(430, 400, engine3D::eGUIMouseButtonRight);
    scene.move(440, 400);
    scene.release(440, 400, engine3D::eGUIMouseButtonLeft);
    scene.frame();

    EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"press", "release"}), "press:1 release:1");
    EXPECT_EQ(scene.interaction().pressedButton(), 0);
    // The next press reaches the tool again.
    scene.press(500, 400, engine3D::eGUIMouseButtonRight);
    scene.release(500, 400, engine3D::eGUIMouseButtonRight);
    EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"press", "release"}), "press:1 release:1 press:2 release:2");
}

// Gestures are analysed once per displayed frame: updates that see the same
// swapped-frame count begin a pan once and move it on not at all.
TEST(InputRouting, GesturesAreAnalysedOncePerDisplayedFrame)
{
    RoutingScene scene;
    scene.use(kRecordingState);
    scene.press(400, 400);
    scene.frame();
    scene.move(400 + scene.leadIn(), 400);
    scene.application().incrementFrameSwappedCount();
    scene.application().update(enginetest::EngineHarness::kFrameSeconds);
    scene.application().update(enginetest::EngineHarness::kFrameSeconds);
    EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"pan"}), "panBegan");
    scene.frame();
    EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"pan"}), "panBegan panUpdated");
    scene.release(400 + scene.leadIn(), 400);
    EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"pan"}), "panBegan panUpdated panEnded");
}

// A pan stays with the tool that was current when it began, and the camera
// moves only for the calls that tool declines.
TEST(InputRouting, PanStaysWithTheToolItBeganWith)
{
    for (const bool takes : {true, false})
    {
        SCOPED_TRACE(takes ? "the tool takes the pan" : "the tool declines the pan");
        RoutingScene scene;
        scene.takesPans = takes;
        scene.use(kRecordingState);
        scene.press(400, 400, engine3D::eGUIMouseButtonMiddle);
        scene.frame();
        scene.move(400 + scene.leadIn(), 400);
        scene.frame();
        scene.application().setSelectedTool(1);
        scene.move(600, 400);
        scene.frame();
        scene.release(600, 400, engine3D::eGUIMouseButtonMiddle);
        scene.frame();
        EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"pan"}), "panBegan panUpdated panEnded");
        EXPECT_EQ(scene.count(scene.cameraJournal, "moved") > 0, !takes);
    }
}
// A one-finger tap: the tool gets the raw touch events, the touch's end as
// a last move first, and the tap the recogniser makes of them.
TEST(InputRouting, TouchReachesTheToolAndTheRecogniser)
{
    RoutingScene scene;
    scene.use(kRecordingState);
    scene.layer().touchBegan(7, 1, 320, 240);
    scene.frame();
    scene.layer().touchEnded(7, 1, 322, 241);
    scene.frame();
    EXPECT_EQ(RoutingScene::only(scene.toolJournal, {"touch", "tap", "pan"}),
              "touchBegan touchMoved tap touchEnded");
    EXPECT_EQ(scene.interaction().lastPointerX(), 320);
    EXPECT_EQ(scene.interaction().lastPointerY(), 240);
}

} // namespace inputroutingtest
