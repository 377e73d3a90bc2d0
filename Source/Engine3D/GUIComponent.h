#pragma once

#include "Math/Quaternion.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class GUIDragAndDropEvent;
class GUIEvent;
class GUIGestureRotateEvent;
class GUIKeyEvent;
class GUILayer;
class GUIMouseEvent;
class GUITouchEvent;
class GUIWheelEvent;
class MovableObject;
class SceneNode;

// A rectangle in pixels, origin top left, y down.
struct GUIPixelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const GUIPixelRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// A node of the engine's 2D GUI tree over the 3D view: a named rectangle with
// a parent, owned children, a place in the scene graph and event handlers.
//
// The rectangle lives in the scene graph, in layer units (the shorter side of
// the view is 2 units long, origin at its centre, y up). Four edge nodes
// (left, right, bottom, top) span it and the component's own node sits at
// their centre. A free edge hangs under the parent's anchor point, so it
// keeps its place when the parent resizes; a glued edge hangs under the
// parent's matching edge and follows it. Pixel sizes and positions are
// converted through the layer's viewport; geometry asked for before the
// component joins a layer is kept and applied when it joins.
//
// Components are created with new and owned by their parent (the root by its
// layer).
class GUIComponent
{
public:
    // Anchor points of a component, where the children's nodes and free
    // edges hang: the centre, the middle of each edge and the corners.
    enum EAnchor : int32_t
    {
        eAnchorCentre = 0,
        eAnchorLeft = 1,
        eAnchorRight = 2,
        eAnchorBottom = 3,
        eAnchorTop = 4,
        eAnchorTopRight = 5,
        eAnchorTopLeft = 6,
        eAnchorBottomRight = 7,
        eAnchorBottomLeft = 8,
        eAnchorCount = 9,
    };
    enum EEdge : int32_t
    {
        eEdgeLeft = 0,
        eEdgeRight = 1,
        eEdgeBottom = 2,
        eEdgeTop = 3,
    };

    GUIComponent();
    // Leaves the layer and the parent, then deletes the children.
    virtual ~GUIComponent();
    GUIComponent(const GUIComponent&) = delete;
    GUIComponent& operator=(const GUIComponent&) = delete;

    // Handlers: each gets the component-local copy the layer made, for the
    // length of the call. The drag handlers refuse by default.
    virtual void visibilityChanged(bool visible);
    virtual void touchBegan(GUITouchEvent* event);
    virtual void touchMoved(GUITouchEvent* event);
    virtual void touchEnded(GUITouchEvent* event);
    virtual void mousePressed(GUIMouseEvent* event);
    // A pointer move with no button held.
    virtual void mouseMoved(GUIMouseEvent* event);
    // A pointer move with buttons held.
    virtual void mouseDragged(GUIMouseEvent* event);
    virtual void mouseReleased(GUIMouseEvent* event);
    virtual void wheelTurned(GUIWheelEvent* event);
    virtual void gestureRotate(GUIGestureRotateEvent* event);
    virtual void gestureRotateEnded(GUIGestureRotateEvent* event);
    // Accepting the event tells the input item that the key was used.
    virtual void keyPressed(GUIKeyEvent* event);
    virtual void keyReleased(GUIKeyEvent* event);
    virtual void dragEntered(GUIDragAndDropEvent* event);
    virtual void dragMoved(GUIDragAndDropEvent* event);
    virtual void dropped(GUIDragAndDropEvent* event);
    virtual void dragExited(GUIDragAndDropEvent* event);
    virtual void keyFocusIn();
    virtual void keyFocusOut();
    // Once per frame, seconds since the previous frame.
    virtual void update(float seconds);

    // Calls the handler of the event's type; types without a handler (6, 7,
    // the gesture type 17 and unknown ones) and events whose class does not
    // match their type are ignored.
    void processEvent(GUIEvent* event);

    void setName(const std::string& name);
    const std::string& name() const { return mName; }

    // Takes ownership of child, taking it from its previous parent first, and
    // lets it join this component's layer. Adding this component or one of
    // its ancestors is refused.
    void addChild(GUIComponent* child);
    // Gives up ownership of child, which leaves the layer.
    void removeChild(GUIComponent* child);
    void setParent(GUIComponent* parent);
    GUIComponent* parent() const { return mParent; }
    const std::vector<GUIComponent*>& children() const { return mChildren; }
    GUILayer* layer() const { return mLayer; }
    // Joins (or, with null, leaves) a layer, with every descendant. Leaving
    // makes the old layer forget the component. Called by the layer for its
    // root and by addChild and removeChild.
    void setLayer(GUILayer* layer);

    // The parent's anchor point under which this component hangs.
    void setAnchor(int32_t anchor);
    int32_t anchor() const { return mAnchor; }
    // A free edge keeps its place under the parent's anchor; a glued one
    // follows the parent's matching edge. All four are free by default.
    void setEdgeFree(int32_t edge, bool free);
    bool isEdgeFree(int32_t edge) const { return (mEdgeFlags & (1 << edge)) != 0; }

    // Layer units, clamped to the minimum and maximum size. How the change is
    // shared between opposite edges follows the edge flags: with exactly one
    // edge of a pair free, that edge stays and the other takes the change.
    void setSize(const math::Vector2<float>& size);
    const math::Vector2<float>& size() const { return mSize; }
    void setMinimumSize(const math::Vector2<float>& size) { mMinimumSize = size; }
    void setMaximumSize(const math::Vector2<float>& size) { mMaximumSize = size; }
    // Normalised units (2 spans the view on each axis).
    void setNormalisedSize(const math::Vector2<float>& size);
    void setPixelSize(int32_t width, int32_t height);
    // The centre's pixel position in the view, and the same relative to the
    // parent's centre.
    void setPixelPosition(int32_t x, int32_t y);
    void setPixelPositionInParent(int32_t x, int32_t y);
    // The centre in layer units, in the frame the component hangs in.
    void setPosition(const math::Vector2<float>& position);
    const math::Vector2<float>& position() const { return mPosition; }
    void setRotation(const math::Quaternion& rotation);

    // The rectangle in pixels of the view the layer's events are measured
    // in: the root's rectangle starts at (0, 0) wherever the viewport sits in
    // its render target. (0, 0, 0, 0) without a layer or viewport.
    GUIPixelRect pixelRect() const;
    // The size in pixels; (0, 0) without a sized viewport. On the layer's
    // root it is the size of the view.
    math::Vector2<int32_t> pixelSize() const;

    // A component is visible when it and all its ancestors are.
    void setVisible(bool visible);
    bool isVisible() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setKeyFocusable(bool focusable);
    bool isKeyFocusable() const { return (mFlags & kKeyFocusableFlag) != 0; }
    void requestKeyFocus();

    // Scene content shown with the component, hung under its node. A node
    // still attached when the component dies is deleted with it.
    void attachNode(SceneNode* node);
    void detachNode(SceneNode* node);
    void attachObject(MovableObject* object);
    void detachObject(MovableObject* object);
    SceneNode* node() const { return mNode; }

    // update on this component, then on the children in order, depth first.
    void updateRecursive(float seconds);

    // Prints the pixel rectangle, the size and the geometry's world position
    // of this component and, indented by one more tab, of its descendants.
    void dump(const std::string& prefix) const;

private:
    struct PendingGeometry;

    static constexpr int32_t kVisibleFlag = 0x10;
    static constexpr int32_t kEnabledFlag = 0x20;
    static constexpr int32_t kKeyFocusableFlag = 0x40;

    math::Vector2<float> clampSize(const math::Vector2<float>& size) const;
    // A node's position in the layer frame.
    math::Vector3<float> layerPosition(const SceneNode* node) const;
    // A layer-frame point in the frame of node's children.
    math::Vector3<float> toNodeFrame(const SceneNode* node, const math::Vector3<float>& point) const;
    // Created on first use.
    SceneNode* anchorNode(int32_t anchor);
    void placeAnchor(int32_t anchor);
    void updateGeometry();
    void updateGeometryRecursive();
    void rehangEdges();
    void applyPosition();
    void applyPendingGeometry();
    PendingGeometry& pending();
    void setFlag(int32_t flag, bool on);

    std::string mName;
    std::vector<GUIComponent*> mChildren;
    int32_t mAnchor = eAnchorCentre;
    GUIComponent* mParent = nullptr;
    GUILayer* mLayer = nullptr;
    math::Vector2<float> mPosition{0.0f, 0.0f};
    math::Vector2<float> mSize{0.0f, 0.0f};
    math::Vector2<float> mMinimumSize{0.0f, 0.0f};
    math::Vector2<float> mMaximumSize;
    math::Quaternion mRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int32_t mFlags = kVisibleFlag | kEnabledFlag;
    SceneNode* mNode = nullptr;
    std::array<SceneNode*, eAnchorCount> mAnchorNodes{};
    SceneNode* mGeometryNode = nullptr;
    std::array<SceneNode*, 4> mEdgeNodes{};
    std::array<math::Vector3<float>, 4> mEdgePositions{};
    int32_t mEdgeFlags = 0xf;
    std::unique_ptr<PendingGeometry> mPending;
};
} // namespace engine3D
