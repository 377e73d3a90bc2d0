#pragma once

#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Engine3D/ViewportListener.h"
#include "Math/Vector2.h"

#include <map>
#include <memory>
#include <vector>

namespace engine3D
{
class GUIComponent;
class GUIKeyEvent;
class PickLayer;
class SceneNode;
class Viewport;

// The entry of all user input into the engine. The input item calls one
// entry per toolkit event with positions in physical pixels relative to the
// view; the layer builds the engine event, picks the component that gets it,
// and hands it a copy whose position is relative to that component.
//
// There is no hit test: mouse, wheel, rotate, touch and drag events go to the
// root's first child (the full-view interaction component) or to the
// component holding the mouse, the touch or the drag; keys go to the
// component with key focus, and a key's release to the component that got
// its press. Touch events wait in a queue for the next update.
//
// The layer owns the root component, named "ROOT", and sizes it from its
// viewport so that the shorter side of the view spans 2 layer units; its
// scene node stands in front of the camera it is attached under.
class GUILayer : public ViewportListener
{
public:
    explicit GUILayer(PickLayer* pickLayer);
    ~GUILayer() override;
    GUILayer(const GUILayer&) = delete;
    GUILayer& operator=(const GUILayer&) = delete;

    // Entries of the input item.
    void mousePressed(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y);
    void mouseMoved(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y);
    // The capture ends when the release holds no button.
    void mouseReleased(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y);
    void wheelTurned(int32_t buttons, int32_t modifiers, int32_t x, int32_t y, int32_t orientation, int32_t delta);
    void gestureRotate(int32_t buttons, int32_t modifiers, int32_t x, int32_t y, int32_t orientation, int32_t value);
    void gestureRotateEnded(int32_t buttons, int32_t modifiers, int32_t x, int32_t y, int32_t orientation,
                            int32_t value);
    // Both answer whether the receiver used the key.
    bool keyPressed(int32_t key, int32_t nativeVirtualKey, int32_t modifiers, bool autoRepeat);
    bool keyReleased(int32_t key, int32_t nativeVirtualKey, int32_t modifiers, bool autoRepeat);
    // Releases every held key, in key order, to the component holding it;
    // called when the view loses the toolkit's focus.
    void releaseHeldKeys();
    // The flag argument is not read (the input item passes 1).
    void touchBegan(int32_t touchId, int32_t flag, int32_t x, int32_t y);
    void touchUpdated(int32_t touchId, int32_t flag, int32_t x, int32_t y);
    void touchEnded(int32_t touchId, int32_t flag, int32_t x, int32_t y);
    void dragEntered(const GUIDragAndDropData& data, int32_t x, int32_t y);
    void dragMoved(const GUIDragAndDropData& data, int32_t x, int32_t y);
    void dragExited(const GUIDragAndDropData& data, int32_t x, int32_t y);
    void dropped(const GUIDragAndDropData& data, int32_t x, int32_t y);

    // Null gives the focus to the root. A component that does not take key
    // focus is refused with a log line and the focus stays.
    void setKeyFocus(GUIComponent* component);
    GUIComponent* keyFocus() const { return mKeyFocus; }
    bool isKeyPressed(int32_t key) const;
    GUIComponent* mouseTarget() const { return mMouseTarget; }
    GUIComponent* dragTarget() const { return mDragTarget; }

    // Hangs the layer's node under node (the camera's, so the layer moves
    // with the camera).
    void attachToSceneNode(SceneNode* node);
    void setPickLayer(PickLayer* pickLayer);
    // Listens to the viewport and sizes the root from it at once.
    void setViewport(Viewport* viewport);
    Viewport* viewport() const { return mViewport; }
    // A size with a zero side keeps the previous geometry.
    void onViewportSizeChanged(int width, int height) override;

    // Updates the components, then dispatches the touch events queued since
    // the previous update.
    void update(float seconds);

    // Drops every reference to component (touch owner, mouse capture, drag
    // target, held keys; the key focus falls back to the root). Called when a
    // component leaves the layer or dies.
    void forgetComponent(GUIComponent* component);

    // The viewport's size in pixels, 0 without a viewport.
    int32_t width() const;
    int32_t height() const;
    GUIComponent* root() const { return mRoot.get(); }
    SceneNode* node() const { return mNode.get(); }
    void setVisible(bool visible);

    // Conversions between pixels and layer units (the fallbacks apply while
    // a side of the viewport is 0). Normalised units span the view with 2 on
    // each axis.
    math::Vector2<float> normalised(const math::Vector2<float>& pixels) const;
    math::Vector2<float> normalisedToLayerUnits(const math::Vector2<float>& v) const;
    math::Vector2<float> layerUnitsToNormalised(const math::Vector2<float>& v) const;
    math::Vector2<float> pixelExtentToLayerUnits(const math::Vector2<float>& pixels) const;
    // A point of the layer frame to a pixel of the view (rows grow downwards).
    math::Vector2<int32_t> layerPointToPixel(const math::Vector2<float>& point) const;

private:
    GUIComponent* firstChild() const;
    // Dispatches a copy of event relative to target's top-left pixel; answers
    // the copy's accepted flag.
    bool dispatchLocal(GUIComponent* target, const GUILocatedEvent& event);
    void queueTouch(int32_t type, int32_t touchId, int32_t x, int32_t y);
    void dispatchTouch(const GUITouchEvent& event);
    void releaseKey(std::map<int32_t, GUIComponent*>::iterator held, GUIKeyEvent& event);

    std::map<int32_t, GUIComponent*> mTouchOwners;
    // Records of the active touches; the map's nodes keep their addresses,
    // which the dispatched touch events point to.
    std::map<int32_t, GUITouchPoint> mTouchPoints;
    Viewport* mViewport = nullptr;
    std::unique_ptr<GUIComponent> mRoot;
    std::unique_ptr<SceneNode> mNode;
    SceneNode* mParentNode = nullptr;
    PickLayer* mPickLayer = nullptr;
    float mFieldOfView = 1.8479956f;
    GUIComponent* mMouseTarget = nullptr;
    GUIComponent* mDragTarget = nullptr;
    GUIComponent* mKeyFocus = nullptr;
    std::map<int32_t, GUIComponent*> mHeldKeys;
    std::vector<std::unique_ptr<GUITouchEvent>> mPendingTouchEvents;
};
} // namespace engine3D
