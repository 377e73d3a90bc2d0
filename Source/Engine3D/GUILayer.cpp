/*
 * Routes mouse, key, touch and drag input from a view into a tree of GUI components under one
 * root, and scales that tree to the viewport. Positioned events go to the root's first child or to
 * the component that captured the press, touch or drag; keys go to the component with focus.
 * Mouse, key and drag calls dispatch at once, while touches wait in a queue until update. Handlers
 * may destroy components during a dispatch, so forgetComponent has to clear a dying component from
 * the stored targets, owners, held keys and focus.
 */
#include "Engine3D/GUILayer.h"

#include "Engine3D/GUIComponent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUILayerRegistry.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUIWheelEvent.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Viewport.h"
#include "Utilities/Log.h"

#include <cmath>

namespace engine3D
{
namespace
{
using Pixel = math::Vector2<int32_t>;
} // namespace

// The order matters: the root must be focusable before setKeyFocus, which would otherwise refuse
// it, and both root and node must exist before setPickLayer, which can size them at once through
// onViewportSizeChanged.
GUILayer::GUILayer(PickLayer* pickLayer)
{
    mRoot = std::make_unique<GUIComponent>();
    mRoot->setName("ROOT");
    mRoot->setKeyFocusable(true);
    setKeyFocus(mRoot.get());
    mNode = std::make_unique<SceneNode>();
    mRoot->setLayer(this);
    mNode->addChild(mRoot->node());
    GUILayerRegistry::instance().registerLayer(this);
    setPickLayer(pickLayer);
}

GUILayer::~GUILayer()
{
    mPendingTouchEvents.clear();
    // Stops size notifications before the root and node they write to go away.
    setViewport(nullptr);
    GUILayerRegistry::instance().unregisterLayer(this);
    mNode->removeChild(mRoot->node());
    mNode.reset();
    // The tree forgets itself while it dies: with the root gone from the
    // layer, nothing falls back to it.
    std::unique_ptr<GUIComponent> root = std::move(mRoot);
    // Cleared directly because setKeyFocus would still call keyFocusOut on a component about to be
    // destroyed.
    mKeyFocus = nullptr;
    root.reset();
    mTouchPoints.clear();
}

// Null when the root is gone or has no children; input without a captured target then goes
// nowhere.
GUIComponent* GUILayer::firstChild() const
{
    if (!mRoot || mRoot->children().empty())
        return nullptr;
    return mRoot->children().front();
}

// Sends a copy whose position counts from the target's corner: with the rect at (100, 50), a view
// position of (130, 70) arrives as (30, 20). The answer comes from the copy, so the caller's event
// keeps its own accepted state and can be offered to another component.
bool GUILayer::dispatchLocal(GUIComponent* target, const GUILocatedEvent& event)
{
    const GUIPixelRect rect = target->pixelRect();
    const std::unique_ptr<GUILocatedEvent> local =
        event.cloneAt(Pixel(event.position().x - rect.x, event.position().y - rect.y));
    if (!local)
        return false;
    target->processEvent(local.get());
    return local->isAccepted();
}

// Each press chooses the target anew, also while another button is held. Later moves and releases
// follow that target wherever the pointer goes.
void GUILayer::mousePressed(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y)
{
    mMouseTarget = firstChild();
    if (mMouseTarget)
        dispatchLocal(mMouseTarget, GUIMouseEvent(eGUIEventTypeMousePressed, button, buttons, modifiers, Pixel(x, y)));
}

void GUILayer::mouseMoved(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y)
{
    // Without a captured press the first child gets the move, so hovering reaches it too.
    if (GUIComponent* target = mMouseTarget ? mMouseTarget : firstChild())
        dispatchLocal(target, GUIMouseEvent(eGUIEventTypeMouseMoved, button, buttons, modifiers, Pixel(x, y)));
}

// A release with no captured press is dropped. The capture lasts until buttons is 0: with two
// buttons down, letting go of one keeps the target for the other's moves and release.
void GUILayer::mouseReleased(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y)
{
    if (mMouseTarget)
        dispatchLocal(mMouseTarget, GUIMouseEvent(eGUIEventTypeMouseReleased, button, buttons, modifiers, Pixel(x, y)));
    if (buttons == 0)
        mMouseTarget = nullptr;
}

void GUILayer::wheelTurned(int32_t buttons, int32_t modifiers, int32_t x, int32_t y, int32_t orientation, int32_t delta)
{
    // A wheel turn during a press goes to the component that took the press.
    if (GUIComponent* target = mMouseTarget ? mMouseTarget : firstChild())
        dispatchLocal(target,
                      GUIWheelEvent(eGUIEventTypeWheelTurned, buttons, modifiers, orientation, delta, Pixel(x, y)));
}

void GUILayer::gestureRotate(int32_t buttons, int32_t modifiers, int32_t x, int32_t y, int32_t orientation,
                             int32_t value)
{
    if (GUIComponent* target = mMouseTarget ? mMouseTarget : firstChild())
        dispatchLocal(target, GUIGestureRotateEvent(eGUIEventTypeGestureRotate, buttons, modifiers, orientation, value,
                                                    Pixel(x, y)));
}

// The end picks its receiver when it arrives, just as a step does; no rotate target is stored
// between them.
void GUILayer::gestureRotateEnded(int32_t buttons, int32_t modifiers, int32_t x, int32_t y, int32_t orientation,
                                  int32_t value)
{
    if (GUIComponent* target = mMouseTarget ? mMouseTarget : firstChild())
        dispatchLocal(target, GUIGestureRotateEvent(eGUIEventTypeGestureRotateEnded, buttons, modifiers, orientation,
                                                    value, Pixel(x, y)));
}

// Returns whether the focused component accepted the press. The key is recorded as held either
// way, and a repeated press of the same key replaces the recorded holder.
bool GUILayer::keyPressed(int32_t key, int32_t nativeVirtualKey, int32_t modifiers, bool autoRepeat)
{
    if (!mKeyFocus)
        return false;
    GUIKeyEvent event(eGUIEventTypeKeyPressed, modifiers, key, nativeVirtualKey, autoRepeat);
    mKeyFocus->processEvent(&event);
    // The release goes to whoever has the focus once the press is handled.
    if (mKeyFocus)
        mHeldKeys[key] = mKeyFocus;
    return event.isAccepted();
}

// held must be a valid entry of mHeldKeys. It is erased before the handler runs, because the
// handler may destroy components and so change the map, and so that isKeyPressed already answers
// false inside it.
void GUILayer::releaseKey(std::map<int32_t, GUIComponent*>::iterator held, GUIKeyEvent& event)
{
    GUIComponent* holder = held->second;
    mHeldKeys.erase(held);
    if (holder)
        holder->processEvent(&event);
}

// The release goes to the recorded holder even if the focus has moved since the press. A key that
// is not held, for instance one already let go by releaseHeldKeys, gives false.
bool GUILayer::keyReleased(int32_t key, int32_t nativeVirtualKey, int32_t modifiers, bool autoRepeat)
{
    const auto held = mHeldKeys.find(key);
    if (held == mHeldKeys.end())
        return false;
    GUIKeyEvent event(eGUIEventTypeKeyReleased, modifiers, key, nativeVirtualKey, autoRepeat);
    releaseKey(held, event);
    return event.isAccepted();
}

void GUILayer::releaseHeldKeys()
{
    // Iterates over a copy because each release erases from mHeldKeys and its handler may erase
    // more. Just the keys are taken from the copy: the holder is read from the live map, since a
    // copied pointer may belong to a destroyed component.
    const std::map<int32_t, GUIComponent*> keys = mHeldKeys;
    for (const auto& entry : keys)
    {
        // An earlier release may have released or forgotten this one.
        const auto held = mHeldKeys.find(entry.first);
        if (held == mHeldKeys.end())
            continue;
        GUIKeyEvent event(eGUIEventTypeKeyReleased, 0, entry.first, GUIKeyEvent::kSyntheticNativeVirtualKey, false);
        releaseKey(held, event);
    }
}

bool GUILayer::isKeyPressed(int32_t key) const
{
    const auto held = mHeldKeys.find(key);
    return held != mHeldKeys.end() && held->second;
}

// Null hands the focus to the root. A component that cannot take focus is refused and the present
// one keeps it. Asking for the component that already has focus still sends it keyFocusOut and
// then keyFocusIn.
void GUILayer::setKeyFocus(GUIComponent* component)
{
    if (component && !component->isKeyFocusable())
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "WARNING : key focus requested on non-keyfocusable GUIComponent");
        return;
    }
    if (mKeyFocus)
        mKeyFocus->keyFocusOut();
    mKeyFocus = component ? component : mRoot.get();
    if (mKeyFocus)
        mKeyFocus->keyFocusIn();
}

// Merges waiting moves: moves to (10, 10) and (12, 14) before one update leave just the second, at
// the back of the queue. Begins and ends are not merged, so a touch shorter than a frame still
// delivers both.
void GUILayer::queueTouch(int32_t type, int32_t touchId, int32_t x, int32_t y)
{
    auto event = std::make_unique<GUITouchEvent>(type, touchId, 1, Pixel(x, y));
    event->setAccepted(true);
    if (type != eGUIEventTypeTouchBegan)
    {
        // At most one move per touch waits; a touch that ends in the same
        // frame loses its waiting move.
        for (auto queued = mPendingTouchEvents.begin(); queued != mPendingTouchEvents.end(); ++queued)
        {
            if ((*queued)->type() == eGUIEventTypeTouchMoved && (*queued)->touchId() == touchId)
            {
                mPendingTouchEvents.erase(queued);
                break;
            }
        }
    }
    mPendingTouchEvents.push_back(std::move(event));
}

void GUILayer::touchBegan(int32_t touchId, int32_t, int32_t x, int32_t y)
{
    queueTouch(eGUIEventTypeTouchBegan, touchId, x, y);
}

void GUILayer::touchUpdated(int32_t touchId, int32_t, int32_t x, int32_t y)
{
    queueTouch(eGUIEventTypeTouchMoved, touchId, x, y);
}

void GUILayer::touchEnded(int32_t touchId, int32_t, int32_t x, int32_t y)
{
    queueTouch(eGUIEventTypeTouchEnded, touchId, x, y);
}

// A begin makes the first child the owner of the touch until its end; moves and ends follow the
// owner in mTouchOwners. With no owner, because no child existed at the begin or the component has
// been forgotten, the event is not delivered.
void GUILayer::dispatchTouch(const GUITouchEvent& event)
{
    const int32_t id = event.touchId();
    GUIComponent* receiver = nullptr;
    if (event.type() == eGUIEventTypeTouchBegan)
    {
        receiver = firstChild();
    }
    else
    {
        const auto owner = mTouchOwners.find(id);
        receiver = owner == mTouchOwners.end() ? nullptr : owner->second;
    }
    if (receiver)
    {
        const GUIPixelRect rect = receiver->pixelRect();
        GUITouchEvent local(event.type(), id, event.flag(),
                            Pixel(event.position().x - rect.x, event.position().y - rect.y));
        local.setAccepted(event.isAccepted());
        if (event.type() != eGUIEventTypeTouchEnded)
        {
            GUITouchPoint& point = mTouchPoints[id];
            point.id = id;
            // INT_MAX marks a point that has no position yet. A begin fills it in and moves
            // overwrite it; an end leaves the point where the last dispatched move put it, while
            // the event itself carries the release position.
            if (event.type() == eGUIEventTypeTouchMoved || point.position.x == INT_MAX)
                point.position = local.position();
        }
        // The event gets pointers into mTouchPoints for all touches in progress, so a handler can
        // look at several fingers at once. They stay valid during the call because map nodes do
        // not move and the ended touch is erased afterwards.
        GUITouchEvent::TouchPoints points;
        for (auto& entry : mTouchPoints)
            points.emplace(entry.first, &entry.second);
        local.setTouchPoints(points);
        switch (event.type())
        {
        case eGUIEventTypeTouchBegan:
            // Stored before the call, so that forgetComponent can clear it if the handler destroys
            // the receiver.
            mTouchOwners[id] = receiver;
            receiver->touchBegan(&local);
            break;
        case eGUIEventTypeTouchMoved:
            receiver->touchMoved(&local);
            break;
        default:
            receiver->touchEnded(&local);
            break;
        }
    }
    if (event.type() == eGUIEventTypeTouchEnded)
    {
        // Done with or without a receiver, so that a later touch with the same id starts with a
        // fresh point and owner.
        mTouchPoints.erase(id);
        mTouchOwners.erase(id);
    }
}

void GUILayer::dragEntered(const GUIDragAndDropData& data, int32_t x, int32_t y)
{
    // An enter that nobody accepts leaves no target; exits and drops are then ignored until a
    // later enter or move sets one.
    mDragTarget = nullptr;
    GUIDragAndDropEvent event(eGUIEventTypeDragEntered, data, Pixel(x, y));
    event.setAccepted(true);
    // The first child, then its ancestors, until one takes the drag.
    for (GUIComponent* candidate = firstChild(); candidate; candidate = candidate->parent())
    {
        if (dispatchLocal(candidate, event))
        {
            mDragTarget = candidate;
            return;
        }
    }
}

void GUILayer::dragMoved(const GUIDragAndDropData& data, int32_t x, int32_t y)
{
    GUIComponent* first = firstChild();
    if (!first)
        return;
    if (first != mDragTarget)
    {
        // A move without an enter (or after the drag went elsewhere) enters
        // first; these two events keep the view position.
        if (mDragTarget)
        {
            GUIDragAndDropEvent exited(eGUIEventTypeDragExited, data, Pixel(x, y));
            exited.setAccepted(true);
            mDragTarget->processEvent(&exited);
        }
        mDragTarget = first;
        GUIDragAndDropEvent entered(eGUIEventTypeDragEntered, data, Pixel(x, y));
        entered.setAccepted(true);
        first->processEvent(&entered);
    }
    // The enter handler may have removed the component, in which case forgetComponent has nulled
    // the target.
    if (mDragTarget)
    {
        GUIDragAndDropEvent moved(eGUIEventTypeDragMoved, data, Pixel(x, y));
        moved.setAccepted(true);
        dispatchLocal(mDragTarget, moved);
    }
}

void GUILayer::dragExited(const GUIDragAndDropData& data, int32_t x, int32_t y)
{
    if (!mDragTarget)
        return;
    GUIDragAndDropEvent event(eGUIEventTypeDragExited, data, Pixel(x, y));
    event.setAccepted(true);
    GUIComponent* target = mDragTarget;
    // Cleared before the call, so that a target set while the handler runs is not overwritten
    // afterwards.
    mDragTarget = nullptr;
    dispatchLocal(target, event);
}

void GUILayer::dropped(const GUIDragAndDropData& data, int32_t x, int32_t y)
{
    if (!mDragTarget)
        return;
    GUIDragAndDropEvent event(eGUIEventTypeDropped, data, Pixel(x, y));
    event.setAccepted(true);
    dispatchLocal(mDragTarget, event);
}

void GUILayer::attachToSceneNode(SceneNode* node)
{
    mParentNode = node;
    if (node)
        node->addChild(mNode.get());
}

// The viewport is read just when the pick layer changes; a null pick layer detaches the layer from
// its viewport.
void GUILayer::setPickLayer(PickLayer* pickLayer)
{
    if (pickLayer == mPickLayer)
        return;
    mPickLayer = pickLayer;
    setViewport(pickLayer ? pickLayer->getViewport() : nullptr);
}

// Keeps the layer registered with at most one viewport. The present size is applied at once
// instead of waiting for the next resize; null leaves the last layout in place.
void GUILayer::setViewport(Viewport* viewport)
{
    if (viewport == mViewport)
        return;
    if (mViewport)
        mViewport->removeListener(this);
    mViewport = viewport;
    if (mViewport)
    {
        mViewport->addListener(this);
        onViewportSizeChanged(mViewport->getWidth(), mViewport->getHeight());
    }
}

// In both branches the field of view, in radians, spans the width. With 90 degrees, distance is 1:
// a 1600 x 800 viewport gives a root of 4 x 2 at z = -2, and 800 x 1600 gives 2 x 4 at z = -1. A
// zero side is ignored, which avoids dividing by it and keeps the last layout.
void GUILayer::onViewportSizeChanged(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float distance = 1.0f / std::tan(mFieldOfView * 0.5f);
    // The shorter side spans 2 units; the node stands where the field of
    // view covers the longer one.
    if (w > h)
    {
        mNode->setPosition(math::Vector3<float>(0.0f, 0.0f, -(w / h) * distance));
        mRoot->setSize(math::Vector2<float>(2.0f * w / h, 2.0f));
    }
    else
    {
        mNode->setPosition(math::Vector3<float>(0.0f, 0.0f, -distance));
        mRoot->setSize(math::Vector2<float>(2.0f, 2.0f * h / w));
    }
}

// Components update before the queued touches are dispatched, so what a touch changes reaches
// their update in the next call.
void GUILayer::update(float seconds)
{
    mRoot->updateRecursive(seconds);
    // Touches that arrive while the queue is dispatched wait for the next
    // update.
    std::vector<std::unique_ptr<GUITouchEvent>> queued;
    queued.swap(mPendingTouchEvents);
    for (const std::unique_ptr<GUITouchEvent>& event : queued)
        dispatchTouch(*event);
}

// Must run before a component is destroyed. Its touches keep a null owner until they end, so their
// remaining events are dropped, and a later release of a key it held finds no entry.
void GUILayer::forgetComponent(GUIComponent* component)
{
    for (auto& owner : mTouchOwners)
        if (owner.second == component)
            owner.second = nullptr;
    // The other references would dangle once the component is gone.
    if (mMouseTarget == component)
        mMouseTarget = nullptr;
    if (mDragTarget == component)
        mDragTarget = nullptr;
    for (auto held = mHeldKeys.begin(); held != mHeldKeys.end();)
        held = held->second == component ? mHeldKeys.erase(held) : std::next(held);
    if (mKeyFocus == component)
    {
        // Set directly, since setKeyFocus would call keyFocusOut on the component being forgotten.
        // Forgetting the root itself leaves no focus at all.
        mKeyFocus = component == mRoot.get() ? nullptr : mRoot.get();
        if (mKeyFocus)
            mKeyFocus->keyFocusIn();
    }
}

// 0 without a viewport, which the conversions below test for before they divide.
int32_t GUILayer::width() const
{
    return mViewport ? mViewport->getWidth() : 0;
}

int32_t GUILayer::height() const
{
    return mViewport ? mViewport->getHeight() : 0;
}

void GUILayer::setVisible(bool visible)
{
    mRoot->setVisible(visible);
}

// Converts an extent, not a point: the full width becomes 2 and no origin is shifted. In a
// viewport 1600 wide, 400 pixels give 0.5.
math::Vector2<float> GUILayer::normalised(const math::Vector2<float>& pixels) const
{
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    if (w == 0.0f || h == 0.0f)
        return math::Vector2<float>(0.0f, 0.0f);
    return math::Vector2<float>(2.0f * pixels.x / w, 2.0f * pixels.y / h);
}

// Stretches the longer side so that a unit has the same pixel length both ways: at 1600 x 800,
// (0.5, 0.5) becomes (1, 0.5). A square viewport changes nothing.
math::Vector2<float> GUILayer::normalisedToLayerUnits(const math::Vector2<float>& v) const
{
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    if (w == 0.0f || h == 0.0f)
        return v;
    return h < w ? math::Vector2<float>(v.x * w / h, v.y) : math::Vector2<float>(v.x, v.y * h / w);
}

// The inverse of normalisedToLayerUnits; both must pick the longer side by the same test.
math::Vector2<float> GUILayer::layerUnitsToNormalised(const math::Vector2<float>& v) const
{
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    if (w == 0.0f || h == 0.0f)
        return v;
    return h < w ? math::Vector2<float>(v.x * h / w, v.y) : math::Vector2<float>(v.x, v.y * w / h);
}

// At 1600 x 800, 400 x 200 pixels become (0.5, 0.5) and then (1, 0.5), which is 400 pixels to a
// unit in both directions.
math::Vector2<float> GUILayer::pixelExtentToLayerUnits(const math::Vector2<float>& pixels) const
{
    return normalisedToLayerUnits(normalised(pixels));
}

// Layer points count from the centre with y upwards, pixels from the top left with y downwards. At
// 1600 x 800, (1, 0.5) normalises to (0.5, 0.5) and lands on pixel (1200, 200). The casts cut
// fractions towards zero.
math::Vector2<int32_t> GUILayer::layerPointToPixel(const math::Vector2<float>& point) const
{
    const math::Vector2<float> q = layerUnitsToNormalised(point);
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    if (w == 0.0f || h == 0.0f)
        return math::Vector2<int32_t>(static_cast<int32_t>(q.x), static_cast<int32_t>(q.y));
    return math::Vector2<int32_t>(static_cast<int32_t>((q.x + 1.0f) * w * 0.5f),
                                  static_cast<int32_t>(h - (q.y + 1.0f) * h * 0.5f));
}
} // namespace engine3D
