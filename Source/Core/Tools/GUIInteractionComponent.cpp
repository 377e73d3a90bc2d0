/*
 * Routes the view's raw input to the current tool, the camera manager and the application. Touches
 * and mouse presses, drags and releases go to the gesture recogniser first and then to the tool;
 * the recogniser reports taps, pans and pinches back through the listener methods further down. A
 * pan is offered to the tool and falls to the camera when the tool returns false, while double
 * taps, pinches and the wheel go to the camera alone. The pressed button and the tool a pan began
 * with are kept between events, so that the later steps of one gesture find the receiver of its
 * start.
 */
#include "Core/Tools/GUIInteractionComponent.h"

#include "Core/Application/Application.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/IToolManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/Tool.h"
#include "Core/Tools/ToolManager.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIGestureRecognizer.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Engine3D/GUIWheelEvent.h"
#include "Engine3D/Material.h"
#include "Utilities/Profiler.h"

namespace core
{
namespace
{
// Qt key codes of the shortcuts.
constexpr int32_t kKeyC = 0x43;
constexpr int32_t kKeyY = 0x59;
constexpr int32_t kKeyZ = 0x5A;
// Qt numbers letters by their upper-case character code, so Z is 0x5A, and keys without a
// character from 0x1000000 up.
constexpr int32_t kKeyEscape = 0x1000000;
constexpr int32_t kKeyReturn = 0x1000004;
constexpr int32_t kKeyPageUp = 0x1000016;
constexpr int32_t kKeyPageDown = 0x1000017;
constexpr int32_t kKeyF4 = 0x1000033;
constexpr int32_t kKeyF5 = 0x1000034;
constexpr int32_t kKeyF6 = 0x1000035;
constexpr int32_t kKeyF7 = 0x1000036;
constexpr int32_t kKeyF8 = 0x1000037;
constexpr int32_t kKeyF9 = 0x1000038;
constexpr int32_t kKeyF10 = 0x1000039;
constexpr int32_t kKeyBack = 0x1000061;

// Tool states of the shortcuts.
constexpr int kToolStateInactive = 0;
// In this state and in the inactive one Escape has no tracer to leave, so keyReleased() changes no
// tool.
constexpr int kToolStateSelection = 1;
constexpr int kToolStateTerrainTracer = 2;
constexpr int kToolStateRoomTracer = 3;
constexpr int kToolStateWallTracer = 4;
} // namespace

GUIInteractionComponent::GUIInteractionComponent()
    : mGestureRecognizer(std::make_unique<engine3D::GUIGestureRecognizer>()),
      mDragMaterial(std::make_shared<engine3D::Material>())
{
    setName("GUIInteractionComponent");
    mGestureRecognizer->addListener(this);
    if (CameraManager* cameraManager = CameraManager::instance())
    {
        cameraManager->addListener(this);
        mListensToCamera = true;
    }
}

GUIInteractionComponent::~GUIInteractionComponent()
{
    // The followed site and storey hold this component as a listener, so it must come off them
    // before it goes.
    stopFollowingStorey();
    mGestureRecognizer->removeListener(this);
    // Without a camera manager at construction the flag stayed false, and a manager created later
    // is left alone here.
    if (CameraManager* cameraManager = CameraManager::instance(); cameraManager && mListensToCamera)
        cameraManager->removeListener(this);
}

Tool* GUIInteractionComponent::currentTool()
{
    // Asked again for each event, so a tool change takes effect with the next one. Only a running
    // pan and a catalogue drag hold on to the tool they started with.
    ToolManager* tools = ToolManager::instance();
    return tools ? tools->currentTool() : nullptr;
}

bool GUIInteractionComponent::hasElementSelection()
{
    ToolManager* tools = ToolManager::instance();
    SelectionTool* selection = tools ? tools->selectionTool() : nullptr;
    return selection && !selection->selectionModel().elementEntitySelections().empty();
}

void GUIInteractionComponent::requestRepaint()
{
    if (Application* application = Application::instance())
        application->requestRepaint();
}

void GUIInteractionComponent::touchBegan(engine3D::GUITouchEvent* event)
{
    mGestureRecognizer->touchBegan(event);
    // Set at the start of a touch or press only; moves leave it alone.
    mLastPointerX = event->position().x;
    mLastPointerY = event->position().y;
    if (Tool* tool = currentTool())
        tool->touchBegan(event);
    requestRepaint();
}

void GUIInteractionComponent::touchMoved(engine3D::GUITouchEvent* event)
{
    mGestureRecognizer->touchUpdated(event);
    if (Tool* tool = currentTool())
        tool->touchMoved(event);
    requestRepaint();
}

void GUIInteractionComponent::touchEnded(engine3D::GUITouchEvent* event)
{
    // The final position reaches the recogniser and the tool as a move first.
    touchMoved(event);
    mGestureRecognizer->touchEnded(event);
    if (Tool* tool = currentTool())
        tool->touchEnded(event);
    requestRepaint();
}

void GUIInteractionComponent::mousePressed(engine3D::GUIMouseEvent* event)
{
    // The recogniser and the last pointer position take a second button's press too; the test
    // below shields only the tool from it.
    mGestureRecognizer->pressed(event);
    mLastPointerX = event->position().x;
    mLastPointerY = event->position().y;
    // A second button pressed during a drag goes no further.
    if (mPressedButton != 0)
        return;
    mPressedButton = event->button();
    if (Tool* tool = currentTool())
        tool->mousePressed(event);
    requestRepaint();
}

void GUIInteractionComponent::mouseMoved(engine3D::GUIMouseEvent* event)
{
    // A plain move with no button goes to the tool alone: the recogniser is not told, and no
    // repaint is asked for here.
    if (Tool* tool = currentTool())
        tool->mouseMoved(event);
}

void GUIInteractionComponent::mouseDragged(engine3D::GUIMouseEvent* event)
{
    mGestureRecognizer->moved(event);
    // Buttons are bit flags. With button 2 pressed and buttons() at 3, the mask gives 2 and the
    // drag goes on; with no routed press mPressedButton is 0, the mask gives 0 and the drag ends
    // at the recogniser.
    if ((event->buttons() & mPressedButton) == 0)
        return;
    if (Tool* tool = currentTool())
        tool->mouseDragged(event);
    requestRepaint();
}

void GUIInteractionComponent::mouseReleased(engine3D::GUIMouseEvent* event)
{
    // The release position goes through as a drag first. The tool gets it only if the event's
    // buttons() still include the pressed button; the recogniser gets it either way.
    mouseDragged(event);
    mGestureRecognizer->released(event);
    // Only the release of the button whose press reached the tool ends it.
    if (event->button() != mPressedButton)
        return;
    // Cleared before the tool hears of the release, so pressedButton() already reads 0 there and
    // the next press can get through.
    mPressedButton = 0;
    if (Tool* tool = currentTool())
        tool->mouseReleased(event);
    requestRepaint();
}

void GUIInteractionComponent::wheelTurned(engine3D::GUIWheelEvent* event)
{
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->onWheel(*event);
    requestRepaint();
}

void GUIInteractionComponent::gestureRotate(engine3D::GUIGestureRotateEvent* event)
{
    // The selection alone decides who gets the rotation: with elements selected but no current
    // tool, the camera does not turn either.
    if (hasElementSelection())
    {
        if (Tool* tool = currentTool())
            tool->gestureRotate(event);
    }
    else if (CameraManager* cameraManager = CameraManager::instance())
    {
        cameraManager->onRotateGesture(*event);
    }
    requestRepaint();
}

void GUIInteractionComponent::gestureRotateEnded(engine3D::GUIGestureRotateEvent* event)
{
    // The camera is not told when a rotation ends, so without a selection only the repaint is left
    // to do.
    if (hasElementSelection())
        if (Tool* tool = currentTool())
            tool->gestureRotateEnded(event);
    requestRepaint();
}

void GUIInteractionComponent::update(float seconds)
{
    Application* application = Application::instance();
    const int frameCount = application ? application->frameSwappedCount() : 0;
    // Without an application the count is 0: the first call differs from the initial -1 and runs,
    // and later calls stop here.
    if (frameCount == mLastFrameCount)
        return;
    mLastFrameCount = frameCount;
    mGestureRecognizer->update(seconds);
}

void GUIInteractionComponent::tapped(engine3D::GUIGestureEvent* event)
{
    Tool* tool = currentTool();
    const bool taken = tool && tool->tapped(event);
    if (Application* application = Application::instance())
    {
        // The tool is asked first, because only a tap it did not take resets the browser to 0. The
        // menus are hidden after either kind of tap.
        if (!taken)
            application->setSelectedBrowser(0);
        application->notifyHideMenus();
    }
    requestRepaint();
}

void GUIInteractionComponent::doubleTapped(engine3D::GUIGestureEvent* event)
{
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->onDoubleTap(*event);
    requestRepaint();
}

void GUIInteractionComponent::panBegan(engine3D::GUIGestureEvent* event)
{
    // Kept even when the tool declines the start, so panUpdated() and panEnded() still ask it
    // first. A tool that leaves the pan to the camera has to return false in those as well.
    mPanTool = currentTool();
    if (!(mPanTool && mPanTool->panBegan(event)))
        if (CameraManager* cameraManager = CameraManager::instance())
            cameraManager->onPanBegan(*event);
    requestRepaint();
}

void GUIInteractionComponent::panUpdated(engine3D::GUIGestureEvent* event)
{
    utilities::ProfileScope scope("GUIInteractionComponent::panUpdated");
    if (!(mPanTool && mPanTool->panUpdated(event)))
        if (CameraManager* cameraManager = CameraManager::instance())
            cameraManager->onPanUpdated(*event);
    requestRepaint();
}

void GUIInteractionComponent::panEnded(engine3D::GUIGestureEvent* event)
{
    if (!(mPanTool && mPanTool->panEnded(event)))
        if (CameraManager* cameraManager = CameraManager::instance())
            cameraManager->onPanEnded(*event);
    // The pan is over: an update without a new start now goes to the camera, not to a tool that
    // may have changed.
    mPanTool = nullptr;
    requestRepaint();
}

void GUIInteractionComponent::pinchBegan(engine3D::GUIGestureEvent* event)
{
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->onPinchBegan(*event);
    requestRepaint();
}

void GUIInteractionComponent::pinchUpdated(engine3D::GUIGestureEvent* event)
{
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->onPinchUpdated(*event);
    requestRepaint();
}

void GUIInteractionComponent::pinchEnded(engine3D::GUIGestureEvent* event)
{
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->onPinchEnded(*event);
    requestRepaint();
}

void GUIInteractionComponent::tracerShortcut(int state, const char* activeKey, const char* inactiveKey)
{
    Application* application = Application::instance();
    if (!application)
        return;
    // The state is read before setSelectedTool() below changes it; read afterwards, it could not
    // tell entering from leaving.
    const IToolManager* tools = application->toolManager();
    // Asking for the current tracer again leaves it, so the text says so.
    const bool leaving = tools && tools->toolState() == state;
    const std::string key = leaving ? inactiveKey : activeKey;
    const Localizer* localizer = application->localizer();
    // Without a localizer the untranslated key itself is shown.
    application->setFeedbackText(localizer ? localizer->translate(key) : key);
    // Off, then on: the message shows again even while it is showing.
    application->setFeedbackDisplay(false);
    application->setFeedbackDisplay(true);
    application->setSelectedBrowser(0);
    application->setSelectedTool(state);
}

void GUIInteractionComponent::keyPressed(engine3D::GUIKeyEvent* event)
{
    // Alt chords are shortcuts, never navigation: Alt+Z would otherwise be
    // taken as the camera's forward key, and Alt+Y and Alt+Z must stay
    // unaccepted so that a component behind the view may take them.
    const bool alt = (event->modifiers() & engine3D::eGUIModifierAlt) != 0;
    // The camera gets the key before the shortcuts do and can accept it, in which case the test
    // below ends the handling.
    if (CameraManager* cameraManager = CameraManager::instance(); cameraManager && !alt)
        cameraManager->onKeyPressed(*event);
    Application* application = Application::instance();
    // An open command group, such as that of a catalogue drag, blocks the shortcuts, so no undo,
    // redo or tool change cuts into a half-built step.
    if (event->isAccepted() || !application || application->hasCommandGroup())
        return;

    const bool control = (event->modifiers() & engine3D::eGUIModifierControl) != 0;
    // Known keys count as accepted even when they have nothing to do: Z without Control, or with
    // nothing to undo, is still taken. Cases that want the event to travel on reset the flag.
    bool accepted = true;
    switch (event->key())
    {
    case kKeyC:
        if (control)
            if (IContextualMenuInterface* menu = application->contextualMenuInterface())
                menu->copyObject();
        break;
    case kKeyY:
        if (alt)
            accepted = false;
        else if (control && application->isRedoable())
            application->redo();
        break;
    case kKeyZ:
        // Alt is tested before Control, so Ctrl+Alt+Z undoes nothing and stays unaccepted.
        if (alt)
            accepted = false;
        else if (control && application->isUndoable())
            application->undo();
        break;
    case kKeyPageUp:
        // The storey changes, yet the event stays unaccepted and can still be handled elsewhere.
        // Page Down does the same.
        application->changeCurrentStoreyUpper();
        accepted = false;
        break;
    case kKeyPageDown:
        application->changeCurrentStoreyLower();
        accepted = false;
        break;
    case kKeyF4:
        tracerShortcut(kToolStateTerrainTracer, "TRACER_TERRAIN_ACTIVE", "TRACER_TERRAIN_DESACTIVE");
        break;
    case kKeyF5:
        tracerShortcut(kToolStateRoomTracer, "TRACER_PIECE_ACTIVE", "TRACER_PIECE_DESACTIVE");
        break;
    case kKeyF6:
        tracerShortcut(kToolStateWallTracer, "TRACER_MUR_ACTIVE", "TRACER_MUR_DESACTIVE");
        break;
    case kKeyF7:
        application->setSelectedBrowser(1);
        break;
    case kKeyF8:
        application->setSelectedBrowser(3);
        break;
    case kKeyF9:
        // Outside 3D the key is accepted but opens nothing.
        if (application->getEditionModeState() == eEditionModeState3D)
            application->setSelectedBrowser(4);
        break;
    case kKeyF10:
        application->switchEditionMode();
        break;
    default:
        accepted = false;
        break;
    }
    if (accepted)
        event->setAccepted(true);
    requestRepaint();
}

void GUIInteractionComponent::keyReleased(engine3D::GUIKeyEvent* event)
{
    // Unlike presses, releases reach the camera with Alt held too, so a key pressed before Alt
    // went down is still reported as let go.
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->onKeyReleased(*event);
    Application* application = Application::instance();
    if (event->isAccepted() || !application || application->hasCommandGroup())
        return;

    const int32_t key = event->key();
    if (key == kKeyEscape || key == kKeyBack)
    {
        const IToolManager* tools = application->toolManager();
        const int state = tools ? tools->toolState() : kToolStateInactive;
        // Only the tracer states, 2 and above, are left this way. The event is accepted in the
        // other states too.
        if (state != kToolStateInactive && state != kToolStateSelection)
            application->updateToolsForVisitorMode();
        event->setAccepted(true);
    }
    else if (key == kKeyReturn && (event->modifiers() & engine3D::eGUIModifierAlt) != 0)
    {
        // Toggles on the release of Return, and leaves the event unaccepted, unlike Escape above.
        application->setFullScreen(!application->isFullScreen());
    }
    requestRepaint();
}
} // namespace core
