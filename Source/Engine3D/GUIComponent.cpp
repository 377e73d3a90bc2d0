/*
 * Lays out a tree of on-screen rectangles over scene nodes and hands events to their handlers.
 * Four edge nodes hold a component's extent: the setters move edges or the component's node, then
 * updateGeometry measures the edges in the layer's frame and derives the size, centre, geometry
 * scale and anchors, parent before child. Edges can hang under the parent's edges or anchors,
 * which is how a parent's change reaches its children. Measuring needs a layer, so pixel and
 * normalised requests made earlier wait until setLayer supplies one. A component deletes the
 * children it still holds.
 */
#include "Engine3D/GUIComponent.h"

#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Engine3D/GUIWheelEvent.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Viewport.h"
#include "Math/Matrix4.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine3D
{
namespace
{
// Serves both as the initial upper size limit, meaning no limit, and as the mark of an unset float
// request.
constexpr float kLargest = std::numeric_limits<float>::max();
constexpr int32_t kUnset = INT_MAX;
// A component's node stands this far in front of its parent's.
constexpr float kNodeDepth = 0.001f;

// Unit positions of the anchor points, scaled by the half-size.
constexpr float kAnchorUnits[GUIComponent::eAnchorCount][2] = {{0.0f, 0.0f},  {-1.0f, 0.0f}, {1.0f, 0.0f},
                                                               {0.0f, -1.0f}, {0.0f, 1.0f},  {1.0f, 1.0f},
                                                               {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};

// Toward zero, except that a value a rounding error short of the next
// integer counts as that integer: within 1e-7, or 1e-5 of the view's extent
// on that axis when that is more. Rectangles asked for in whole pixels come
// back through float layer units with errors of up to about 1e-6 of the
// extent, whatever their size; a fixed 1e-7 margin would lose a pixel on
// about every other size.
int32_t truncatePixel(float value, float extent)
{
    const float truncated = std::trunc(value);
    // The relative part takes over once the extent passes 0.01, so it decides for a view of one
    // pixel or more. With an extent of 1000 the margin is 0.01: 99.995 becomes 100, while 99.98
    // stays 99.
    const double margin = std::max(1e-7, static_cast<double>(extent) * 1e-5);
    int32_t result = static_cast<int32_t>(truncated);
    // For a negative value the difference is zero or less, so it is plainly cut toward zero: -2.5
    // gives -2.
    if (static_cast<double>(value - truncated) >= 1.0 - margin)
        ++result;
    return result;
}

// Calls handler when event is of its class.
template <class Event> void callHandler(GUIComponent* component, void (GUIComponent::*handler)(Event*), GUIEvent* event)
{
    // An event whose type() and class disagree gives a null cast and is dropped without a message.
    if (Event* typed = dynamic_cast<Event*>(event))
        (component->*handler)(typed);
}
} // namespace

// Geometry asked for before the component has a layer; unset fields keep
// the largest value of their type.
struct GUIComponent::PendingGeometry
{
    // Applied after size, so the pixel size wins when both were asked for.
    math::Vector2<int32_t> pixelSize{kUnset, kUnset};
    math::Vector2<float> size{kLargest, kLargest};
    // Applied before pixelPosition, which is absolute and so replaces it when both were asked for.
    math::Vector2<int32_t> pixelPositionInParent{kUnset, kUnset};
    math::Vector2<int32_t> pixelPosition{kUnset, kUnset};
};

// The edges start together at the node's origin, and the closing setSize pushes them apart to a 1
// x 1 extent. With no layer yet, that moves just the nodes; mSize is measured once a layer
// arrives.
GUIComponent::GUIComponent() : mMaximumSize(kLargest, kLargest)
{
    mNode = new SceneNode();
    mGeometryNode = new SceneNode();
    mNode->addChild(mGeometryNode);
    mNode->setPosition(math::Vector3<float>(0.0f, 0.0f, kNodeDepth));
    for (SceneNode*& edge : mEdgeNodes)
    {
        edge = new SceneNode();
        mNode->addChild(edge);
    }
    setSize(math::Vector2<float>(1.0f, 1.0f));
}

// The order matters. Leaving the parent moves this component's edges back under its own node, so
// it must happen while the edges exist.
GUIComponent::~GUIComponent()
{
    mPending.reset();
    if (mLayer)
        mLayer->forgetComponent(this);
    if (mParent)
        mParent->removeChild(this);
    // Each child's destructor takes it out of the list.
    while (!mChildren.empty())
        delete mChildren.front();
    // The children have to be gone by now: their nodes hang under these anchors and their edges
    // may hang under these edges or anchors, and removeChild still touches both.
    for (SceneNode*& edge : mEdgeNodes)
    {
        delete edge;
        edge = nullptr;
    }
    for (SceneNode*& anchor : mAnchorNodes)
    {
        delete anchor;
        anchor = nullptr;
    }
    mNode->removeChild(mGeometryNode);
    delete mGeometryNode;
    delete mNode;
}

// Called by setVisible after the flag is stored, on the component whose flag changed; its
// descendants get no call of their own.
void GUIComponent::visibilityChanged(bool) {}

void GUIComponent::touchBegan(GUITouchEvent*) {}

void GUIComponent::touchMoved(GUITouchEvent*) {}

void GUIComponent::touchEnded(GUITouchEvent*) {}

void GUIComponent::mousePressed(GUIMouseEvent*) {}

void GUIComponent::mouseMoved(GUIMouseEvent*) {}

void GUIComponent::mouseDragged(GUIMouseEvent*) {}

void GUIComponent::mouseReleased(GUIMouseEvent*) {}

void GUIComponent::wheelTurned(GUIWheelEvent*) {}

void GUIComponent::gestureRotate(GUIGestureRotateEvent*) {}

void GUIComponent::gestureRotateEnded(GUIGestureRotateEvent*) {}

void GUIComponent::keyPressed(GUIKeyEvent*) {}

void GUIComponent::keyReleased(GUIKeyEvent*) {}

// Refuses the drag, as do the three drag handlers below, so nothing is accepted unless a handler
// says so explicitly.
void GUIComponent::dragEntered(GUIDragAndDropEvent* event)
{
    event->setAccepted(false);
}

void GUIComponent::dragMoved(GUIDragAndDropEvent* event)
{
    event->setAccepted(false);
}

void GUIComponent::dropped(GUIDragAndDropEvent* event)
{
    event->setAccepted(false);
}

void GUIComponent::dragExited(GUIDragAndDropEvent* event)
{
    event->setAccepted(false);
}

void GUIComponent::keyFocusIn() {}

void GUIComponent::keyFocusOut() {}

void GUIComponent::update(float) {}

// Picks the handler from type(), then lets callHandler confirm the class. A null event or an
// unlisted type is ignored.
void GUIComponent::processEvent(GUIEvent* event)
{
    if (!event)
        return;
    switch (event->type())
    {
    case eGUIEventTypeMousePressed:
        callHandler(this, &GUIComponent::mousePressed, event);
        break;
    case eGUIEventTypeMouseMoved:
        // A move with a button held counts as a drag, so mouseMoved sees just the moves without
        // buttons.
        callHandler(this, event->buttons() != 0 ? &GUIComponent::mouseDragged : &GUIComponent::mouseMoved, event);
        break;
    case eGUIEventTypeMouseReleased:
        callHandler(this, &GUIComponent::mouseReleased, event);
        break;
    case eGUIEventTypeTouchBegan:
        callHandler(this, &GUIComponent::touchBegan, event);
        break;
    case eGUIEventTypeTouchMoved:
        callHandler(this, &GUIComponent::touchMoved, event);
        break;
    case eGUIEventTypeTouchEnded:
        callHandler(this, &GUIComponent::touchEnded, event);
        break;
    case eGUIEventTypeKeyPressed:
        callHandler(this, &GUIComponent::keyPressed, event);
        break;
    case eGUIEventTypeKeyReleased:
        callHandler(this, &GUIComponent::keyReleased, event);
        break;
    case eGUIEventTypeWheelTurned:
        callHandler(this, &GUIComponent::wheelTurned, event);
        break;
    case eGUIEventTypeGestureRotate:
        callHandler(this, &GUIComponent::gestureRotate, event);
        break;
    case eGUIEventTypeGestureRotateEnded:
        callHandler(this, &GUIComponent::gestureRotateEnded, event);
        break;
    case eGUIEventTypeDragEntered:
        callHandler(this, &GUIComponent::dragEntered, event);
        break;
    case eGUIEventTypeDragExited:
        callHandler(this, &GUIComponent::dragExited, event);
        break;
    case eGUIEventTypeDragMoved:
        callHandler(this, &GUIComponent::dragMoved, event);
        break;
    case eGUIEventTypeDropped:
        callHandler(this, &GUIComponent::dropped, event);
        break;
    default:
        break;
    }
}

void GUIComponent::setName(const std::string& name)
{
    if (name != mName)
        mName = name;
}

// Takes over the child: the destructor deletes whatever is still listed. Null, or a child already
// here, changes nothing.
void GUIComponent::addChild(GUIComponent* child)
{
    if (!child || child->mParent == this)
        return;
    // The walk starts at this component itself, so adding a component to itself is refused too. A
    // cycle would make the recursive methods run forever.
    for (const GUIComponent* up = this; up; up = up->mParent)
    {
        if (up == child)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "GUIComponent '%s' cannot become a child of its own descendant '%s'", child->mName.c_str(),
                           mName.c_str());
            return;
        }
    }
    // A component listed by two parents would be deleted twice.
    if (child->mParent)
        child->mParent->removeChild(child);
    // The parent must be set before setLayer, which reads it to hang the edges and to convert
    // positions. With no layer here, the child's edges stay under its own node for now.
    child->mParent = this;
    anchorNode(child->mAnchor)->addChild(child->mNode);
    mChildren.push_back(child);
    child->setLayer(mLayer);
}

// Detaches without deleting, so the caller owns the child afterwards. A component that is not in
// the list is ignored.
void GUIComponent::removeChild(GUIComponent* child)
{
    const auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end())
        return;
    // Done while the child is still linked, so that the layer forgets the whole subtree before it
    // comes loose.
    child->setLayer(nullptr);
    child->mParent = nullptr;
    mChildren.erase(found);
    if (SceneNode* sceneParent = child->mNode->parent.get())
        sceneParent->removeChild(child->mNode);
    // The edges hang under this component's nodes, which would delete them
    // with their own; the child takes them back under its node.
    for (SceneNode* edge : child->mEdgeNodes)
        child->mNode->addChild(edge);
}

// Null merely detaches, leaving the component without parent or layer and for the caller to
// delete.
void GUIComponent::setParent(GUIComponent* parent)
{
    if (parent == mParent)
        return;
    if (mParent)
        mParent->removeChild(this);
    if (parent)
        parent->addChild(this);
}

// Passes the layer down the subtree. The same layer given again is not told to forget the
// component, but everything is measured and placed anew; null leaves the nodes where they are.
void GUIComponent::setLayer(GUILayer* layer)
{
    if (mLayer && mLayer != layer)
        mLayer->forgetComponent(this);
    mLayer = layer;
    if (layer)
    {
        // First measures the edges where they hang now, then moves them to their proper parents,
        // then applies the stored position, which may have been set before there was a layer.
        updateGeometry();
        rehangEdges();
        applyPosition();
    }
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->setLayer(layer);
    // Comes last because the requests need the layer's units, and the children, which have the
    // layer by now, follow the resulting changes.
    if (layer && mPending)
        applyPendingGeometry();
}

void GUIComponent::setAnchor(int32_t anchor)
{
    if (anchor == mAnchor)
        return;
    // Checked here because anchorNode uses the number directly as an array index.
    if (anchor < 0 || anchor >= eAnchorCount)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "GUIComponent '%s': no anchor point %d", mName.c_str(),
                       anchor);
        return;
    }
    mAnchor = anchor;
    if (mParent)
        mParent->anchorNode(anchor)->addChild(mNode);
    // Free edges hang under the parent's anchor, so they must move to the new one along with the
    // node.
    if (mLayer)
        rehangEdges();
}

void GUIComponent::setEdgeFree(int32_t edge, bool free)
{
    if (edge < 0 || edge > eEdgeTop)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "GUIComponent '%s': no edge %d", mName.c_str(), edge);
        return;
    }
    if (free)
        mEdgeFlags |= 1 << edge;
    else
        mEdgeFlags &= ~(1 << edge);
    if (mLayer)
        rehangEdges();
}

// The maximum is applied last, so it wins if the two limits conflict.
math::Vector2<float> GUIComponent::clampSize(const math::Vector2<float>& size) const
{
    return math::Vector2<float>(std::min(std::max(size.x, mMinimumSize.x), mMaximumSize.x),
                                std::min(std::max(size.y, mMinimumSize.y), mMaximumSize.y));
}

// Changes the extent by moving the edge nodes; mSize itself is not assigned here.
void GUIComponent::setSize(const math::Vector2<float>& requested)
{
    const math::Vector2<float> size = clampSize(requested);
    if (size == mSize)
        return;
    // With exactly one edge of a pair free, the whole change goes to one
    // side; otherwise both sides share it.
    const int32_t horizontal = mEdgeFlags & 3;
    const int32_t vertical = mEdgeFlags & 12;
    const float left = horizontal == 1 ? 0.0f : horizontal == 2 ? 1.0f : 0.5f;
    const float bottom = vertical == 4 ? 0.0f : vertical == 8 ? 1.0f : 0.5f;
    std::array<math::Vector3<float>, 4> edges;
    for (size_t i = 0; i < edges.size(); ++i)
        edges[i] = mLayer ? layerPosition(mEdgeNodes[i]) : mEdgeNodes[i]->worldTransform.get().position;
    // The old size comes from the edges rather than from mSize, which lags behind while there is
    // no layer.
    const math::Vector2<float> current = clampSize(
        math::Vector2<float>(edges[eEdgeRight].x - edges[eEdgeLeft].x, edges[eEdgeTop].y - edges[eEdgeBottom].y));
    const float dw = size.x - current.x;
    const float dh = size.y - current.y;
    // Growing from 100 to 120 wide gives dw = 20. A horizontal value of 2 moves the left edge by
    // -20 and the right by 0, 1 moves just the right by 20, and 0 or 3 moves them by -10 and +10.
    mEdgeNodes[eEdgeLeft]->translate(math::Vector3<float>(-left * dw, 0.0f, 0.0f));
    mEdgeNodes[eEdgeRight]->translate(math::Vector3<float>((1.0f - left) * dw, 0.0f, 0.0f));
    mEdgeNodes[eEdgeBottom]->translate(math::Vector3<float>(0.0f, -bottom * dh, 0.0f));
    mEdgeNodes[eEdgeTop]->translate(math::Vector3<float>(0.0f, (1.0f - bottom) * dh, 0.0f));
    // This is what brings mSize up to date. Without a layer the edges alone carry the new size
    // until setLayer measures them.
    if (mLayer)
        updateGeometryRecursive();
}

GUIComponent::PendingGeometry& GUIComponent::pending()
{
    if (!mPending)
        mPending = std::make_unique<PendingGeometry>();
    return *mPending;
}

// Normalised units run from -1 to 1 across the view, so a size of 2 fills it.
void GUIComponent::setNormalisedSize(const math::Vector2<float>& size)
{
    if (mLayer)
        setSize(mLayer->normalisedToLayerUnits(size));
    else
        pending().size = size;
}

void GUIComponent::setPixelSize(int32_t width, int32_t height)
{
    if (mLayer)
        setSize(mLayer->pixelExtentToLayerUnits(
            math::Vector2<float>(static_cast<float>(width), static_cast<float>(height))));
    else
        pending().pixelSize = math::Vector2<int32_t>(width, height);
}

// Pixels count from the view's top-left corner with y downward, whereas layer units have y upward.
void GUIComponent::setPixelPosition(int32_t x, int32_t y)
{
    if (!mLayer)
    {
        pending().pixelPosition = math::Vector2<int32_t>(x, y);
        return;
    }
    const float w = static_cast<float>(mLayer->width());
    const float h = static_cast<float>(mLayer->height());
    // Stays at the middle of the view when it has no area, which avoids dividing by zero.
    math::Vector2<float> n(0.0f, 0.0f);
    // In an 800 x 600 view, pixel (400, 150) gives x = 400 / 800 * 2 - 1 = 0 and y = 450 / 600 * 2
    // - 1 = 0.5.
    if (w != 0.0f && h != 0.0f)
        n = math::Vector2<float>(static_cast<float>(x) / w * 2.0f - 1.0f,
                                 (h - static_cast<float>(y)) / h * 2.0f - 1.0f);
    const math::Vector2<float> layerPoint = mLayer->normalisedToLayerUnits(n);
    math::Vector3<float> p(layerPoint.x, layerPoint.y, 0.0f);
    // The node's position is relative to the parent's anchor it hangs under, so the layer point is
    // converted to that frame first.
    if (mParent)
        p = toNodeFrame(mNode->parent.get(), p);
    setPosition(math::Vector2<float>(p.x, p.y));
}

// The offset counts from the pixel of the parent's node, y downward: with that node at (400, 300),
// (10, -20) means (410, 280). Without a parent it counts from the view's top-left corner.
void GUIComponent::setPixelPositionInParent(int32_t x, int32_t y)
{
    if (!mLayer)
    {
        pending().pixelPositionInParent = math::Vector2<int32_t>(x, y);
        return;
    }
    math::Vector2<int32_t> centre(0, 0);
    if (mParent)
    {
        const math::Vector3<float> p = layerPosition(mParent->mNode);
        centre = mLayer->layerPointToPixel(math::Vector2<float>(p.x, p.y));
    }
    setPixelPosition(x + centre.x, y + centre.y);
}

void GUIComponent::setPosition(const math::Vector2<float>& position)
{
    if (position == mPosition)
        return;
    // Kept even without a layer, where applyPosition does nothing; setLayer applies it later.
    mPosition = position;
    applyPosition();
}

void GUIComponent::setRotation(const math::Quaternion& rotation)
{
    if (rotation == mRotation)
        return;
    mRotation = rotation;
    // Turns the geometry node and the anchors but not mNode, so the edges under it stay unrotated
    // and can still be measured along the axes.
    mGeometryNode->setRotation(rotation);
    for (int32_t i = 0; i < eAnchorCount; ++i)
        if (mAnchorNodes[i])
            placeAnchor(i);
}

GUIPixelRect GUIComponent::pixelRect() const
{
    if (!mLayer || !mLayer->viewport())
        return GUIPixelRect();
    const math::Vector2<float> root = mLayer->root()->mSize;
    if (root.x == 0.0f || root.y == 0.0f)
        return GUIPixelRect();
    const float w = static_cast<float>(mLayer->width());
    const float h = static_cast<float>(mLayer->height());
    // Measured in the view the events come from: the viewport's place in
    // its render target is not added, since event positions are relative to
    // the view, and a component-local position must start at its top-left
    // pixel.
    GUIPixelRect rect;
    // Edge positions count from the root's centre, hence the added half. With an 800-unit root in
    // an 800-pixel view, a left edge at -100 gives (400 - 100) / 800 * 800 = 300. The y line
    // subtracts because pixels run downward.
    rect.x = truncatePixel((root.x * 0.5f + mEdgePositions[eEdgeLeft].x) / root.x * w, w);
    rect.y = truncatePixel((root.y * 0.5f - mEdgePositions[eEdgeTop].y) / root.y * h, h);
    rect.width = truncatePixel(mSize.x / root.x * w, w);
    rect.height = truncatePixel(mSize.y / root.y * h, h);
    return rect;
}

math::Vector2<int32_t> GUIComponent::pixelSize() const
{
    if (!mLayer || mLayer->width() == 0 || mLayer->height() == 0)
        return math::Vector2<int32_t>(0, 0);
    const math::Vector2<float> n = mLayer->layerUnitsToNormalised(mSize);
    const float w = static_cast<float>(mLayer->width());
    const float h = static_cast<float>(mLayer->height());
    // A normalised extent of 2 is the full view, hence the half: 0.5 in an 800-pixel view gives
    // 200.
    return math::Vector2<int32_t>(truncatePixel(n.x * (w * 0.5f), w), truncatePixel(n.y * (h * 0.5f), h));
}

void GUIComponent::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    setFlag(kVisibleFlag, visible);
    visibilityChanged(visible);
}

// Needs the component's own flag and those of its ancestors, so hiding a parent hides the subtree
// without touching the children's flags.
bool GUIComponent::isVisible() const
{
    if (!(mFlags & kVisibleFlag))
        return false;
    return mParent ? mParent->isVisible() : true;
}

void GUIComponent::setEnabled(bool enabled)
{
    setFlag(kEnabledFlag, enabled);
}

bool GUIComponent::isEnabled() const
{
    for (const GUIComponent* c = this; c; c = c->mParent)
        if (!(c->mFlags & kEnabledFlag))
            return false;
    return true;
}

void GUIComponent::setKeyFocusable(bool focusable)
{
    setFlag(kKeyFocusableFlag, focusable);
}

// Without a layer the request is lost; it is not kept as geometry requests are.
void GUIComponent::requestKeyFocus()
{
    if (mLayer)
        mLayer->setKeyFocus(this);
}

void GUIComponent::setFlag(int32_t flag, bool on)
{
    if (on)
        mFlags |= flag;
    else
        mFlags &= ~flag;
}

// Goes under mNode, not the geometry node, so what is attached keeps layer units instead of being
// scaled by the half-size.
void GUIComponent::attachNode(SceneNode* node)
{
    if (node)
        mNode->addChild(node);
}

void GUIComponent::detachNode(SceneNode* node)
{
    if (node)
        mNode->removeChild(node);
}

void GUIComponent::attachObject(MovableObject* object)
{
    if (object)
        mNode->attachObject(object);
}

void GUIComponent::detachObject(MovableObject* object)
{
    if (object)
        mNode->detachObject(object);
}

// Parents update before their children. The size is read again at each step, so children appended
// during the loop are updated in the same pass.
void GUIComponent::updateRecursive(float seconds)
{
    update(seconds);
    // By index: an update may add children.
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->updateRecursive(seconds);
}

void GUIComponent::dump(const std::string& prefix) const
{
    const GUIPixelRect rect = pixelRect();
    const math::Vector3<float> world = mGeometryNode->worldTransform.get().position;
    std::printf("%spixel coords : x=%d y=%d w=%d h=%d\n", prefix.c_str(), rect.x, rect.y, rect.width, rect.height);
    std::printf("%ssize w=%f h=%f\n", prefix.c_str(), static_cast<double>(mSize.x), static_cast<double>(mSize.y));
    std::printf("%sgeometryWorldPos x=%f y=%f z=%f\n", prefix.c_str(), static_cast<double>(world.x),
                static_cast<double>(world.y), static_cast<double>(world.z));
    for (const GUIComponent* child : mChildren)
        child->dump(prefix + "\t");
}

// The position relative to the root component's node, so the origin is the root's centre. Needs a
// layer.
math::Vector3<float> GUIComponent::layerPosition(const SceneNode* node) const
{
    return node->transformRelativeTo(mLayer->root()->mNode).position;
}

// The reverse of layerPosition: expresses a layer point in the node's own frame, ready to be set
// as the position of something hanging under it. Needs a layer.
math::Vector3<float> GUIComponent::toNodeFrame(const SceneNode* node, const math::Vector3<float>& point) const
{
    return node->transformRelativeTo(mLayer->root()->mNode).toMatrix().inverse(0.0f).transformPoint(point);
}

// Creates an anchor on first use and places it at once, since updateGeometry places just those
// that exist. The index must already be in range.
SceneNode* GUIComponent::anchorNode(int32_t anchor)
{
    if (!mAnchorNodes[anchor])
    {
        mAnchorNodes[anchor] = new SceneNode();
        mNode->addChild(mAnchorNodes[anchor]);
        placeAnchor(anchor);
    }
    return mAnchorNodes[anchor];
}

void GUIComponent::placeAnchor(int32_t anchor)
{
    // The anchors hang under the component's node rather than under its
    // scaled geometry node: whatever hangs under an anchor (a child's node,
    // its free edges) must keep layer units, not the parent's half-sizes.
    const math::Vector3<float> offset(kAnchorUnits[anchor][0] * mSize.x * 0.5f,
                                      kAnchorUnits[anchor][1] * mSize.y * 0.5f, 0.0f);
    // The offset is turned with the component. Unrotated, anchor units (1, 1) on a 200 x 100
    // component give (100, 50).
    mAnchorNodes[anchor]->transform.set(
        math::Transform3(mGeometryNode->transform.get().position + mRotation.rotate(offset), mRotation,
                         math::Vector3<float>(1.0f, 1.0f, 1.0f)));
}

void GUIComponent::updateGeometry()
{
    if (!mLayer)
        return;
    // Measured before the node moves below, since edges that hang under it would move along.
    for (size_t i = 0; i < mEdgeNodes.size(); ++i)
        mEdgePositions[i] = layerPosition(mEdgeNodes[i]);
    const math::Vector3<float>& left = mEdgePositions[eEdgeLeft];
    const math::Vector3<float>& right = mEdgePositions[eEdgeRight];
    const math::Vector3<float>& bottom = mEdgePositions[eEdgeBottom];
    const math::Vector3<float>& top = mEdgePositions[eEdgeTop];
    math::Vector3<float> centre((right.x + left.x) * 0.5f, (top.y + bottom.y) * 0.5f, 0.0f);
    if (mParent)
        centre = toNodeFrame(mNode->parent.get(), centre);
    mNode->setPosition(math::Vector3<float>(centre.x, centre.y, kNodeDepth));
    // The one assignment to mSize in these methods: the size is derived from the edges, then held
    // within the limits.
    mSize = clampSize(math::Vector2<float>(right.x - left.x, top.y - bottom.y));
    // Half-sizes, because the unit positions run from -1 to 1: a 200 x 100 component gets the
    // scale (100, 50, 1). The anchors depend on the size too, so they follow.
    const math::Transform3 geometry = mGeometryNode->transform.get();
    mGeometryNode->transform.set(math::Transform3(geometry.position, geometry.rotation,
                                                  math::Vector3<float>(mSize.x * 0.5f, mSize.y * 0.5f, 1.0f)));
    for (int32_t i = 0; i < eAnchorCount; ++i)
        if (mAnchorNodes[i])
            placeAnchor(i);
}

// A component goes before its children, whose nodes and edges hang under its own and are measured
// through them.
void GUIComponent::updateGeometryRecursive()
{
    updateGeometry();
    for (GUIComponent* child : mChildren)
        child->updateGeometryRecursive();
}

void GUIComponent::rehangEdges()
{
    for (int32_t i = 0; i < 4; ++i)
    {
        SceneNode* target = nullptr;
        // A free edge follows the parent's anchor, or the component's own node at the root. A
        // bound edge follows the parent's matching edge, so a child with both sides bound widens
        // with its parent. A bound edge without a parent stays where it is.
        if (isEdgeFree(i))
            target = mParent ? mParent->anchorNode(mAnchor) : mNode;
        else if (mParent)
            target = mParent->mEdgeNodes[i];
        if (target)
            target->addChild(mEdgeNodes[i]);
    }
    if (mLayer)
        updateGeometryRecursive();
}

void GUIComponent::applyPosition()
{
    if (!mLayer)
        return;
    // The edges may hang under the parent and would not follow the node, so their offsets are
    // noted before it moves. If the node goes from x = 10 to 30, a left edge at -40 has the offset
    // -50 and is put at -20, which keeps the size.
    const math::Vector3<float> before = layerPosition(mNode);
    std::array<math::Vector3<float>, 4> offsets;
    for (size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = layerPosition(mEdgeNodes[i]) - before;
    mNode->setPosition(math::Vector3<float>(mPosition.x, mPosition.y, kNodeDepth));
    const math::Vector3<float> after = layerPosition(mNode);
    for (size_t i = 0; i < offsets.size(); ++i)
        mEdgeNodes[i]->setPosition(toNodeFrame(mEdgeNodes[i]->parent.get(), after + offsets[i]));
    updateGeometryRecursive();
}

void GUIComponent::applyPendingGeometry()
{
    // Moved out first, which empties mPending, so a later setLayer does not apply the same
    // requests again.
    const std::unique_ptr<PendingGeometry> requested = std::move(mPending);
    // Testing x is enough to recognise a request, as x and y are stored together.
    if (requested->pixelPositionInParent.x != kUnset)
        setPixelPositionInParent(requested->pixelPositionInParent.x, requested->pixelPositionInParent.y);
    if (requested->pixelPosition.x != kUnset)
        setPixelPosition(requested->pixelPosition.x, requested->pixelPosition.y);
    if (requested->size.x != kLargest)
        setNormalisedSize(requested->size);
    if (requested->pixelSize.x != kUnset)
        setPixelSize(requested->pixelSize.x, requested->pixelSize.y);
}
} // namespace engine3D
