#pragma once

#include "Core/CameraManagerListener.h"
#include "Engine3D/GUIComponent.h"
#include "Engine3D/GUIGestureRecognizerListener.h"

#include <climits>
#include <cstdint>
#include <memory>

namespace engine3D
{
class GUIGestureRecognizer;
}

namespace core
{
class Tool;

// The component that covers the whole 3D view and receives every pointer,
// touch, wheel and key event no other component takes. It feeds the raw
// pointer and touch events to its own gesture recogniser and routes each
// event and gesture to the tool manager's current tool or, when the tool
// declines it, to the camera manager. It also carries the view's keyboard
// shortcuts. Every routed event asks the application for a repaint.
class GUIInteractionComponent : public engine3D::GUIComponent,
                                public engine3D::GUIGestureRecognizerListener,
                                public CameraManagerListener
{
public:
    // Named "GUIInteractionComponent"; listens to its recogniser and to the
    // camera manager (when there is one).
    GUIInteractionComponent();
    ~GUIInteractionComponent() override;

    // Raw events from the layer.
    void touchBegan(engine3D::GUITouchEvent* event) override;
    void touchMoved(engine3D::GUITouchEvent* event) override;
    void touchEnded(engine3D::GUITouchEvent* event) override;
    void mousePressed(engine3D::GUIMouseEvent* event) override;
    void mouseMoved(engine3D::GUIMouseEvent* event) override;
    void mouseDragged(engine3D::GUIMouseEvent* event) override;
    void mouseReleased(engine3D::GUIMouseEvent* event) override;
    void wheelTurned(engine3D::GUIWheelEvent* event) override;
    void gestureRotate(engine3D::GUIGestureRotateEvent* event) override;
    void gestureRotateEnded(engine3D::GUIGestureRotateEvent* event) override;
    void keyPressed(engine3D::GUIKeyEvent* event) override;
    void keyReleased(engine3D::GUIKeyEvent* event) override;
    // Runs the recogniser's analysis at most once per displayed frame.
    void update(float seconds) override;

    // Gestures from the recogniser.
    void tapped(engine3D::GUIGestureEvent* event) override;
    void doubleTapped(engine3D::GUIGestureEvent* event) override;
    void panBegan(engine3D::GUIGestureEvent* event) override;
    void panUpdated(engine3D::GUIGestureEvent* event) override;
    void panEnded(engine3D::GUIGestureEvent* event) override;
    void pinchBegan(engine3D::GUIGestureEvent* event) override;
    void pinchUpdated(engine3D::GUIGestureEvent* event) override;
    void pinchEnded(engine3D::GUIGestureEvent* event) override;

    engine3D::GUIGestureRecognizer& gestureRecognizer() const { return *mGestureRecognizer; }
    // The button whose press reached the tool, 0 when none.
    int32_t pressedButton() const { return mPressedButton; }
    // Where the last mouse press or touch began; INT_MAX on both axes before.
    int32_t lastPointerX() const { return mLastPointerX; }
    int32_t lastPointerY() const { return mLastPointerY; }

private:
    // The tool manager's current tool; null without a manager.
    static Tool* currentTool();
    // Whether the selection tool holds at least one selected element entity.
    static bool hasElementSelection();
    static void requestRepaint();
    // Shows the feedback text of a tracer shortcut and asks for its tool.
    static void tracerShortcut(int state, const char* activeKey, const char* inactiveKey);

    int32_t mLastPointerX = INT_MAX;
    int32_t mLastPointerY = INT_MAX;
    int32_t mPressedButton = 0;
    // The tool that was current when the running pan began; the pan keeps
    // going to it even if the tool state changes meanwhile.
    Tool* mPanTool = nullptr;
    std::unique_ptr<engine3D::GUIGestureRecognizer> mGestureRecognizer;
    int mLastFrameCount = -1;
    // Whether the camera listener went onto the camera manager that exists
    // now; it is taken off that one only.
    bool mListensToCamera = false;
};
} // namespace core
