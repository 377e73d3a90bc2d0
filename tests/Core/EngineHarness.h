#pragma once

#include "Scene/SceneManagerFixture.h"

#include "Architecture/Storey.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Tools/GUIInteractionComponent.h"
#include "Core/Tools/GUIManager.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Engine3D/GUIEvent.h"
#include "Engine3D/GUIGestureRecognizer.h"
#include "Engine3D/GUILayer.h"
#include "Math/Plane.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace enginetest
{
// The engine as the program runs it, driven by input from a script instead
// of a window: a started application whose engine set-up made the scene
// manager, the tool manager and the GUI manager over a 1000 x 800 view (the
// scene tests' harness, recording GL table, no window), with an empty site
// shown by the 2D camera at ortho zoom 20 with no edge-pan border zones.
//
// Input goes through the GUI layer's entries as the input item calls them;
// frame() runs one displayed frame, the only place where pans begin and
// move on. A test may give its own tool routine: a second tool manager over
// those tools then serves the application while the harness lives.
class EngineHarness
{
public:
    static constexpr int kWidth = scenetest::SceneManagerHarness::kWidth;
    static constexpr int kHeight = scenetest::SceneManagerHarness::kHeight;
    static constexpr float kOrthoZoom = 20.0f;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    using ToolsCreator = core::ToolManager::ToolsCreator;

    explicit EngineHarness(const ToolsCreator& tools = ToolsCreator())
    {
        scene.createSite();
        if (tools)
        {
            core::Application& app = application();
            mPreviousToolManager = app.toolManager();
            mPreviousSelectionTool = app.selectionTool();
            mPreviousSelectionModel = app.selectionModel();
            mToolManager = std::make_unique<core::ToolManager>(tools);
            app.setToolManager(mToolManager.get());
            if (core::SelectionTool* selection = mToolManager->selectionTool())
            {
                app.setSelectionTool(selection);
                app.setSelectionModel(&selection->selectionModel());
            }
        }
        cameraManager().setOrthoZoom(kOrthoZoom);
        cameraManager().setBorderZones(0.0f, 0.0f, 0.0f, 0.0f);
        frame();
    }
    ~EngineHarness()
    {
        if (mToolManager)
        {
            core::Application& app = application();
            app.setToolManager(mPreviousToolManager);
            app.setSelectionTool(mPreviousSelectionTool);
            app.setSelectionModel(mPreviousSelectionModel);
            mToolManager.reset();
        }
    }
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    core::Application& application() { return scene.application(); }
    core::SceneManager& sceneManager() { return scene.sceneManager(); }
    core::CameraManager& cameraManager() { return *core::CameraManager::instance(); }
    core::ArchitectureSite& site() { return *sceneManager().architectureSiteManager()->architectureSite(); }
    arch::Storey& storey() { return *site().currentStoreyNode()->storey(); }
    // The tool manager serving the application (the harness's own when a
    // tool routine was given).
    core::ToolManager& toolManager() { return *core::ToolManager::instance(); }
    core::SelectionTool& selectionTool() { return *toolManager().selectionTool(); }
    engine3D::GUILayer& layer() { return *core::GUIManager::instance()->layer(); }
    core::GUIInteractionComponent& interaction() { return *core::GUIManager::instance()->interactionComponent(); }
    apptest::ApplicationEnvironment& environment() { return scene.environment(); }

    // Mouse input in view pixels. The buttons held are tracked as the input
    // item reports them: a press holds its button, a move carries what is
    // held, a release still carries the button it releases.
    void press(int x, int y, int button = engine3D::eGUIMouseButtonLeft, int modifiers = 0)
    {
        mHeldButtons |= button;
        layer().mousePressed(button, mHeldButtons, modifiers, x, y);
    }
    void move(int x, int y, int modifiers = 0) { layer().mouseMoved(0, mHeldButtons, modifiers, x, y); }
    void release(int x, int y, int button = engine3D::eGUIMouseButtonLeft, int modifiers = 0)
    {
        layer().mouseReleased(button, mHeldButtons, modifiers, x, y);
        mHeldButtons &= ~button;
    }
    // A key pressed and released with the modifiers; whether the layer
    // reported each as used.
    struct KeyResult
    {
        bool pressAccepted = false;
        bool releaseAccepted = false;
    };
    KeyResult key(int keyCode, int modifiers = 0)
    {
        KeyResult result;
        result.pressAccepted = layer().keyPressed(keyCode, 0, modifiers, false);
        result.releaseAccepted = layer().keyReleased(keyCode, 0, modifiers, false);
        return result;
    }
    // One displayed frame: the swapped-frame count goes up, then the
    // application's update runs (the listeners' per-frame update, the GUI
    // layers and the gesture analysis among them, then the scene manager's).
    void frame()
    {
        application().incrementFrameSwappedCount();
        application().update(kFrameSeconds);
    }

    // A wire on the current storey, made in its own command group, and a
    // frame so that its entity exists.
    arch::Wire* wire(const math::Vector3<float>& start, const math::Vector3<float>& end)
    {
        application().beginCommandGroup("EngineHarness::wire", false);
        arch::WireSnapshot snapshot;
        snapshot.startPoint = start;
        snapshot.endPoint = end;
        arch::Wire* made = storey().createWire(snapshot);
        application().endCommandGroup();
        frame();
        return made;
    }

    // A drag through the pixels with the button: pressed at the first, one
    // frame after the press and after each move, released at the last.
    void drag(const std::vector<math::Vector2<int>>& points, int button = engine3D::eGUIMouseButtonLeft)
    {
        if (points.empty())
            return;
        press(points.front().x, points.front().y, button);
        frame();
        for (size_t i = 1; i < points.size(); ++i)
        {
            move(points[i].x, points[i].y);
            frame();
        }
        release(points.back().x, points.back().y, button);
        frame();
    }
    // A press and release at the pixel with one frame between.
    void tap(int x, int y, int button = engine3D::eGUIMouseButtonLeft)
    {
        press(x, y, button);
        frame();
        release(x, y, button);
        frame();
    }
    // A move of this many pixels from the press begins a pan.
    int leadIn() { return static_cast<int>(std::floor(interaction().gestureRecognizer().movementThreshold())) + 2; }
    // Where the pixel's camera ray meets the ground z = 0.
    math::Vector3<float> groundPoint(int x, int y)
    {
        math::Vector3<float> point(0.0f, 0.0f, 0.0f);
        sceneManager().projectScreenPoint(point, math::Vector2<int32_t>(x, y),
                                          math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), 0.0f));
        return point;
    }

    scenetest::SceneManagerHarness scene;

private:
    int mHeldButtons = 0;
    std::unique_ptr<core::ToolManager> mToolManager;
    core::IToolManager* mPreviousToolManager = nullptr;
    core::ISelectionTool* mPreviousSelectionTool = nullptr;
    core::ISelectionModel* mPreviousSelectionModel = nullptr;
};
} // namespace enginetest
