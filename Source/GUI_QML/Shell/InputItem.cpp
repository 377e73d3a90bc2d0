/*
 * Turns toolkit input on the 3D view into calls on the engine's GUI layer. Input handlers feed
 * processEvent, which drops the event when there is no layer, lets dispatch translate it and marks
 * the render view dirty when dispatch returns true. Open touches and held buttons are remembered
 * on the way, so that a lost grab can end them on the layer. QML drags go straight to the layer
 * and border zones straight to the camera, both scaled by the same device pixel ratio. Separately,
 * updateEngine advances the application first and then refreshes the project and catalogue views.
 */
#include "GUI_QML/Shell/InputItem.h"

#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/GUILayerRegistry.h"
#include "GUI_QML/Catalogue/CategoryProperties.h"
#include "GUI_QML/Shell/IApplicationWrapper.h"
#include "GUI_QML/Catalogue/MaterialProperties.h"
#include "GUI_QML/Catalogue/ObjectProperties.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Services/EngineInputBits.h"
#include "GUI_QML/Shell/RenderItem.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTabletEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <qqml.h>

#include <algorithm>
#include <array>

#include <unistd.h>

#include <cstdlib>

namespace qml
{
namespace
{
// The constructor overwrites this, so the item created last is the one returned; a destructor
// clears it only if it still names that item.
InputItem* sInstance = nullptr;

// Wheel orientations of the engine.
constexpr int32_t kWheelNone = 0;
constexpr int32_t kWheelHorizontal = 1;
// Pinch and rotate gestures are passed with this orientation too.
constexpr int32_t kWheelVertical = 2;

// A position of the item in device pixels, truncated toward zero.
struct DevicePixel
{
    int32_t x;
    int32_t y;
};

// Touch points keep their fractions: the whole product is truncated.
DevicePixel devicePixel(const QPointF& logical)
{
    // At a ratio of 1.5 a logical x of 10.5 becomes 15.75 and is passed as 15; -0.5 becomes 0, not
    // -1.
    const double ratio = InputItem::devicePixelRatio();
    return {int32_t(logical.x() * ratio), int32_t(logical.y() * ratio)};
}

// The engine's single buttons, in the order a held set is let go.
constexpr int32_t kEngineButtons[] = {1, 2, 4};

// The camera's margins in the order of InputItem::BorderZone: left, top,
// right, bottom.
std::array<float, 4> storedBorderZones(const core::CameraManager& camera)
{
    return {camera.getLeftBorderZone(), camera.getTopBorderZone(), camera.getRightBorderZone(),
            camera.getBottomBorderZone()};
}

// Asks the render item for a new picture; while no render item exists the request is simply
// dropped.
void markViewDirty()
{
    if (RenderItem* view = RenderItem::instance())
        view->markDirty();
}
} // namespace

// Both drag records are allocated once here and only overwritten later, so a pointer that dragData
// puts into the drag data stays valid as long as the item lives.
InputItem::InputItem(QQuickItem* parent)
    : QQuickItem(parent), mDraggedObject(std::make_unique<core::ObjectInformation>()),
      mDraggedMaterial(std::make_unique<core::MaterialInformation>())
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Init input item");
    sInstance = this;
    setFlag(ItemHasContents);
    // Qt Quick delivers presses only for the buttons named here. Back and forward are included, so
    // their presses stop at this item even though pointerEvent starts nothing for them.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton |
                            Qt::ForwardButton);
    // Hover is off by default for a QQuickItem; without this the layer would not hear of pointer
    // moves made with no button held.
    setAcceptHoverEvents(true);
    // The item registers only with a wrapper that is already installed; nothing here registers it
    // with one installed later.
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->addListener(this);
}

InputItem::~InputItem()
{
    // The wrapper does not own its listeners, so the entry has to go before the item does. If this
    // wrapper never had the item, the removal changes nothing.
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->removeListener(this);
    if (sInstance == this)
        sInstance = nullptr;
}

InputItem* InputItem::instance()
{
    return sInstance;
}

void InputItem::registerQmlType()
{
    qmlRegisterType<InputItem>("InputItem", 1, 0, "Scene3DPicking");
}

// Looked up again for each event instead of being cached, so the item notices when a layer appears
// or goes away.
engine3D::GUILayer* InputItem::guiLayer()
{
    // The engine makes one layer, for the application's GUI manager.
    const std::vector<engine3D::GUILayer*>& layers = engine3D::GUILayerRegistry::instance().layers();
    return layers.empty() ? nullptr : layers.front();
}

double InputItem::devicePixelRatio()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->devicePixelRatio() : 1.0;
}

void InputItem::onTickRequested()
{
    // The update runs once control is back in the event loop, not inside the caller. With the item
    // as context object it is cancelled if the item is destroyed first. Requests are not merged:
    // two before the loop turns give two updates.
    QTimer::singleShot(0, this, &InputItem::updateEngine);
}

void InputItem::updateEngine()
{
    // The first call starts the timer and restarts it right below, so the first update gets a span
    // of about 0 seconds instead of reading an invalid timer.
    if (!mFrameTimer.isValid())
    {
        mFrameTimer.start();
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Current thread = %d\n", int(gettid()));
    }
    // restart returns whole milliseconds since the previous update and begins the next span in one
    // step: 16 ms become 0.016. Two updates within the same millisecond pass 0, so code that
    // receives the span must cope with that.
    const float seconds = float(mFrameTimer.restart()) / 1000.0f;
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->update(seconds);
    // The open project's values for the user interface, after the frame's
    // changes to the model.
    if (ProjectManagerWrapper* projects = ProjectManagerWrapper::getInstance())
        projects->update();
    // The catalogue views' "new" badges follow the marks of this frame.
    CategoryProperties::updateDirtyInstances();
    ObjectProperties::updateDirtyInstances();
}

void InputItem::processEvent(QEvent* event)
{
    utilities::ProfileScope scope("InputItem::processEvent");
    engine3D::GUILayer* layer = guiLayer();
    if (!event || !layer)
        return;
    // The result of dispatch means only "draw again". Whether Qt regards the event as accepted is
    // settled by the handlers and, for keys, inside dispatch.
    if (dispatch(*layer, event))
        markViewDirty();
}

// A return of true does not mean that the layer used the event: a key press it declined still asks
// for a redraw.
bool InputItem::dispatch(engine3D::GUILayer& layer, QEvent* event)
{
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pointerEvent(layer, pointerStep(event->type()), mouse->pos(), mouse->button(), mouse->buttons(),
                     mouse->modifiers());
        return true;
    }
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    {
        // A pen drives the view as a mouse does.
        const auto* tablet = static_cast<QTabletEvent*>(event);
        pointerEvent(layer, pointerStep(event->type()), tablet->pos(), tablet->button(), tablet->buttons(),
                     tablet->modifiers());
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return dispatchTouch(layer, static_cast<QTouchEvent*>(event));
    case QEvent::NativeGesture:
        return dispatchNativeGesture(layer, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        // Held keys repeat in the toolkit only; the engine sees one press.
        if (key->isAutoRepeat())
            return false;
        const int32_t modifiers = modifierBits(key->modifiers());
        const int32_t native = int32_t(key->nativeVirtualKey());
        const bool used = event->type() == QEvent::KeyPress
                              ? layer.keyPressed(key->key(), native, modifiers, false)
                              : layer.keyReleased(key->key(), native, modifiers, false);
        // The event is accepted only when the layer used the key. Otherwise it keeps the ignored
        // state set by the base handler and Qt offers it to the parent item.
        if (used)
            key->accept();
        return true;
    }
    case QEvent::Wheel:
    {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        int32_t orientation = kWheelNone;
        int32_t delta = 0;
        // One event turns one axis: the larger deflection wins and the other is dropped, with ties
        // going to vertical. Angles (120, 30) give horizontal 120, and (30, 30) give vertical 30.
        // With (0, 0) the layer is still called, with no orientation and a delta of 0.
        if (std::abs(angle.x()) > std::abs(angle.y()))
        {
            orientation = kWheelHorizontal;
            delta = angle.x();
        }
        else if (angle.y() != 0)
        {
            orientation = kWheelVertical;
            delta = angle.y();
        }
        // The position is rounded to whole logical pixels before scaling, unlike touch points:
        // 10.6 at a ratio of 2 gives 22, not 21.
        const DevicePixel at = devicePixel(wheel->position().toPoint());
        layer.wheelTurned(buttonBits(wheel->buttons()), modifierBits(wheel->modifiers()), at.x, at.y, orientation,
                          delta);
        return true;
    }
    case QEvent::HoverMove:
    {
        // The pointer passing over the view changes nothing drawn.
        const auto* hover = static_cast<QHoverEvent*>(event);
        // The remembered pointer position is left alone here, because it serves only to end held
        // buttons and a hover move reports none.
        const DevicePixel at = devicePixel(hover->pos());
        layer.mouseMoved(0, 0, modifierBits(hover->modifiers()), at.x, at.y);
        return false;
    }
    // Double clicks, hover enter and leave, and the Gesture and GestureOverride types end up here:
    // no layer call and no redraw.
    default:
        return false;
    }
}

InputItem::PointerStep InputItem::pointerStep(int eventType)
{
    // dispatch passes only the six mouse and tablet types, so the default stands for the two move
    // types. A new type routed through pointerEvent would count as a move unless it is added here.
    switch (eventType)
    {
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
        return PointerStep::Press;
    case QEvent::MouseButtonRelease:
    case QEvent::TabletRelease:
        return PointerStep::Release;
    default:
        return PointerStep::Move;
    }
}

void InputItem::pointerEvent(engine3D::GUILayer& layer, PointerStep step, const QPoint& position,
                             Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Position and button set are stored before the layer is called, so a grab lost during that
    // call already finds the current state. On a release Qt's set lacks the released button, so
    // after the last one mHeldButtons is 0 and the ungrab that follows has nothing to end.
    const DevicePixel at = devicePixel(position);
    mPointerX = at.x;
    mPointerY = at.y;
    mHeldButtons = buttonBits(buttons);
    switch (step)
    {
    case PointerStep::Press:
        // A press of a button the engine does not know (back, forward) alone
        // starts nothing.
        if (buttonBits(buttons) != 0)
            layer.mousePressed(singleButton(button), buttonBits(buttons), modifierBits(modifiers), at.x, at.y);
        break;
    case PointerStep::Release:
    {
        // Qt no longer counts the released button as held; the engine does.
        const int32_t released = singleButton(button);
        // With bits 1 and 2 held, releasing 1 passes button 1 with the set 3, while mHeldButtons
        // already holds just 2. endHeldButtons builds its sets the same way.
        layer.mouseReleased(released, buttonBits(buttons) | released, modifierBits(modifiers), at.x, at.y);
        break;
    }
    case PointerStep::Move:
        layer.mouseMoved(singleButton(button), buttonBits(buttons), modifierBits(modifiers), at.x, at.y);
        break;
    }
}

bool InputItem::dispatchTouch(engine3D::GUILayer& layer, QTouchEvent* event)
{
    for (const QTouchEvent::TouchPoint& point : event->touchPoints())
    {
        const int32_t id = point.id();
        const DevicePixel at = devicePixel(point.pos());
        // Searched afresh for each point, because the push_back and erase below invalidate
        // iterators into the vector.
        const auto open = std::find_if(mOpenTouches.begin(), mOpenTouches.end(),
                                       [id](const OpenTouch& touch) { return touch.id == id; });
        switch (point.state())
        {
        case Qt::TouchPointPressed:
            layer.touchBegan(id, 1, at.x, at.y);
            // A press for an id that is still listed overwrites its entry, so an id appears at
            // most once and is ended at most once.
            if (open == mOpenTouches.end())
                mOpenTouches.push_back({id, at.x, at.y});
            else
                *open = {id, at.x, at.y};
            break;
        case Qt::TouchPointMoved:
            layer.touchUpdated(id, 1, at.x, at.y);
            // A move for an id that is not listed still reaches the layer but opens no entry; only
            // a press does that.
            if (open != mOpenTouches.end())
                *open = {id, at.x, at.y};
            break;
        case Qt::TouchPointReleased:
            layer.touchEnded(id, 1, at.x, at.y);
            if (open != mOpenTouches.end())
                mOpenTouches.erase(open);
            break;
        // Stationary points change neither the layer nor the list; their entry already holds the
        // last position.
        default:
            break;
        }
    }
    // A cancel names no points as a rule; the touches it takes away end
    // where they were, or the recogniser's gesture would stay open.
    if (event->type() == QEvent::TouchCancel)
        endOpenTouches(layer);
    return true;
}

bool InputItem::dispatchNativeGesture(engine3D::GUILayer& layer, QEvent* event)
{
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    // The item's own position, as for every other event: the screen's would
    // put the zoom's centre off by the window's place.
    const DevicePixel at = devicePixel(gesture->localPos());
    const int32_t modifiers = modifierBits(gesture->modifiers());
    // Doubled first, then truncated toward zero: 0.75 gives 1, -1.5 gives -3, and 0.4 gives 0.
    const int32_t twice = int32_t(gesture->value() * 2.0);
    switch (gesture->gestureType())
    {
    case Qt::EndNativeGesture:
        // The end event closes pinches as well as rotations. A pinch was sent as finished wheel
        // turns and leaves nothing open, so the layer is told of an end only if a rotate step came
        // before.
        if (mRotating)
        {
            layer.gestureRotateEnded(0, modifiers, at.x, at.y, kWheelVertical, twice);
            mRotating = false;
        }
        return true;
    // A value of 0.25 gives a wheel delta of 50 and -0.25 gives -50; values smaller than 0.005 in
    // size truncate to 0.
    case Qt::ZoomNativeGesture:
    case Qt::SmartZoomNativeGesture:
        // A pinch step zooms as a wheel turn of 200 per unit of scale.
        layer.wheelTurned(0, modifiers, at.x, at.y, kWheelVertical, int32_t(gesture->value() * 200.0));
        return true;
    case Qt::RotateNativeGesture:
        // There is no begin call for rotation: the first step opens it, and the flag makes sure
        // that the end event is passed on exactly once.
        mRotating = true;
        layer.gestureRotate(0, modifiers, at.x, at.y, kWheelVertical, twice);
        return true;
    // The begin event lands here too, so it asks for a redraw without a call on the layer.
    default:
        return true;
    }
}

void InputItem::endOpenTouches(engine3D::GUILayer& layer)
{
    // The list is emptied before the layer is called, so if a call leads back into this item no
    // touch is ended twice.
    std::vector<OpenTouch> open;
    open.swap(mOpenTouches);
    for (const OpenTouch& touch : open)
        layer.touchEnded(touch.id, 1, touch.x, touch.y);
}

void InputItem::endHeldButtons(engine3D::GUILayer& layer)
{
    // Let go one button after the other, as Qt's releases would have.
    int32_t held = mHeldButtons;
    // Cleared before the releases for the same reason as the touch list: an ungrab arriving during
    // them finds nothing held.
    mHeldButtons = 0;
    // Each release passes the buttons still down, including the one let go. A held set of 5 gives
    // button 1 with set 5, then button 4 with set 4. No event is at hand to supply modifiers, so
    // they are passed as 0.
    for (const int32_t button : kEngineButtons)
        if (held & button)
        {
            layer.mouseReleased(button, held, 0, mPointerX, mPointerY);
            held &= ~button;
        }
}

bool InputItem::event(QEvent* event)
{
    // Only types without a call to processEvent in a handler below belong in this list. The base
    // class routes mouse, key, wheel, hover and touch events to those handlers, so listing one
    // here would send it to the layer twice.
    switch (event->type())
    {
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
        processEvent(event);
        break;
    default:
        break;
    }
    return QQuickItem::event(event);
}

void InputItem::touchEvent(QTouchEvent* event)
{
    // The base handler ignores the event, so accept has to come after it. If the touch begin
    // stayed ignored, Qt would not send this item the updates and the end of that touch.
    QQuickItem::touchEvent(event);
    event->accept();
    processEvent(event);
}

void InputItem::touchUngrabEvent()
{
    QQuickItem::touchUngrabEvent();
    engine3D::GUILayer* layer = guiLayer();
    // After normal releases the list is already empty, and neither a layer call nor a redraw
    // follows. When the layer is gone there is nothing to notify, so leftover entries are dropped
    // and cannot be ended later on a new layer.
    if (layer && !mOpenTouches.empty())
    {
        endOpenTouches(*layer);
        markViewDirty();
    }
    else if (!layer)
        mOpenTouches.clear();
}

void InputItem::mouseUngrabEvent()
{
    QQuickItem::mouseUngrabEvent();
    // After a release nothing is held and this changes nothing; a grab taken
    // away in the middle of a drag ends the press.
    engine3D::GUILayer* layer = guiLayer();
    // The same pattern as for touches: end on the layer if there is one, otherwise just forget the
    // buttons.
    if (layer && mHeldButtons != 0)
    {
        endHeldButtons(*layer);
        markViewDirty();
    }
    else if (!layer)
        mHeldButtons = 0;
}

float InputItem::leftBorderZone() const
{
    return borderZone(BorderZone::Left);
}

float InputItem::topBorderZone() const
{
    return borderZone(BorderZone::Top);
}

float InputItem::rightBorderZone() const
{
    return borderZone(BorderZone::Right);
}

float InputItem::bottomBorderZone() const
{
    return borderZone(BorderZone::Bottom);
}

void InputItem::setLeftBorderZone(float logical)
{
    setBorderZone(BorderZone::Left, logical);
}

void InputItem::setTopBorderZone(float logical)
{
    setBorderZone(BorderZone::Top, logical);
}

void InputItem::setRightBorderZone(float logical)
{
    setBorderZone(BorderZone::Right, logical);
}

void InputItem::setBottomBorderZone(float logical)
{
    setBorderZone(BorderZone::Bottom, logical);
}

float InputItem::borderZone(BorderZone zone) const
{
    const core::CameraManager* camera = core::CameraManager::instance();
    // A stored margin of 30 at a ratio of 1.5 reads as 20. The array is indexed by the enum value,
    // so BorderZone and storedBorderZones must keep the same order.
    return camera ? float(storedBorderZones(*camera)[size_t(zone)] / devicePixelRatio()) : 0.0f;
}

void InputItem::setBorderZone(BorderZone zone, float logical)
{
    core::CameraManager* camera = core::CameraManager::instance();
    if (!camera)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "InputItem: no camera for the border zones");
        return;
    }
    // The inverse of borderZone: 20 logical pixels at a ratio of 1.5 are stored as 30.
    const float stored = float(logical * devicePixelRatio());
    // The camera takes all four margins in one call, so the other three are read back and written
    // again unchanged.
    std::array<float, 4> zones = storedBorderZones(*camera);
    zones[size_t(zone)] = stored;
    // The camera expects left, right, top, bottom, which is not the order of the array; passing
    // the elements in sequence would swap top and right.
    camera->setBorderZones(zones[size_t(BorderZone::Left)], zones[size_t(BorderZone::Right)],
                           zones[size_t(BorderZone::Top)], zones[size_t(BorderZone::Bottom)]);
    // The signal goes out after the camera has been given the value, so a handler that reads the
    // property back does not see the state before the write.
    switch (zone)
    {
    case BorderZone::Left:
        emit leftBorderZoneChanged(stored);
        break;
    case BorderZone::Top:
        emit topBorderZoneChanged(stored);
        break;
    case BorderZone::Right:
        emit rightBorderZoneChanged(stored);
        break;
    case BorderZone::Bottom:
        emit bottomBorderZoneChanged(stored);
        break;
    }
}

void InputItem::enterDrag(const QString& dataType, QObject* data, int x, int y)
{
    drag(DragStep::Enter, dataType, data, x, y);
}

void InputItem::moveDrag(const QString& dataType, QObject* data, int x, int y)
{
    drag(DragStep::Move, dataType, data, x, y);
}

void InputItem::exitDrag(const QString& dataType, QObject* data, int x, int y)
{
    drag(DragStep::Exit, dataType, data, x, y);
}

void InputItem::dropDrag(const QString& dataType, QObject* data, int x, int y)
{
    drag(DragStep::Drop, dataType, data, x, y);
}

engine3D::GUIDragAndDropData InputItem::dragData(const QString& dataType, QObject* data)
{
    engine3D::GUIDragAndDropData made;
    made.dataType = dataType.toStdString();
    // The branch follows the class of the QML object, not dataType, which is passed on unchecked.
    // Copying the record means the layer's pointer does not depend on the QML object staying
    // alive, but the next drag call with the same kind of object overwrites what it points to.
    if (const auto* object = qobject_cast<ObjectProperties*>(data))
    {
        *mDraggedObject = object->record();
        made.data = mDraggedObject.get();
    }
    else if (const auto* material = qobject_cast<MaterialProperties*>(data))
    {
        *mDraggedMaterial = material->record();
        made.data = mDraggedMaterial.get();
    }
    return made;
}

void InputItem::drag(DragStep step, const QString& dataType, QObject* data, int x, int y)
{
    engine3D::GUILayer* layer = guiLayer();
    // Returning before dragData leaves the copied records as they were when no layer can receive
    // them.
    if (!layer)
        return;
    const engine3D::GUIDragAndDropData made = dragData(dataType, data);
    const double ratio = devicePixelRatio();
    // Truncated like the event positions, so drags and pointer events agree on the pixel: 7 at a
    // ratio of 1.5 gives 10.
    const int32_t atX = int32_t(x * ratio);
    const int32_t atY = int32_t(y * ratio);
    switch (step)
    {
    case DragStep::Enter:
        layer->dragEntered(made, atX, atY);
        break;
    case DragStep::Move:
        layer->dragMoved(made, atX, atY);
        break;
    case DragStep::Exit:
        layer->dragExited(made, atX, atY);
        break;
    case DragStep::Drop:
        layer->dropped(made, atX, atY);
        break;
    }
}

void InputItem::keyPressEvent(QKeyEvent* event)
{
    // The base handler ignores the key, so it must run first; called afterwards it would undo the
    // accept that dispatch gives a key the layer used.
    QQuickItem::keyPressEvent(event);
    processEvent(event);
}

void InputItem::keyReleaseEvent(QKeyEvent* event)
{
    QQuickItem::keyReleaseEvent(event);
    processEvent(event);
}

void InputItem::focusOutEvent(QFocusEvent*)
{
    markViewDirty();
    // Keys released while another item has the focus never reach the view.
    if (engine3D::GUILayer* layer = guiLayer())
        layer->releaseHeldKeys();
}

void InputItem::mousePressEvent(QMouseEvent* event)
{
    // The base handler ignores the press, so it has to come before the accept.
    QQuickItem::mousePressEvent(event);
    // Accepted, the press makes the item the mouse grabber of the drag.
    event->accept();
    processEvent(event);
}

void InputItem::mouseMoveEvent(QMouseEvent* event)
{
    QQuickItem::mouseMoveEvent(event);
    processEvent(event);
}

void InputItem::mouseReleaseEvent(QMouseEvent* event)
{
    QQuickItem::mouseReleaseEvent(event);
    // This brings mHeldButtons up to date before Qt takes the grab away after the last release, so
    // mouseUngrabEvent does not release the button a second time.
    processEvent(event);
}

void InputItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    QQuickItem::mouseDoubleClickEvent(event);
    // dispatch has no case for the double-click type, so this call reaches the layer with nothing;
    // the presses and releases around it arrive through their own handlers.
    processEvent(event);
}

void InputItem::wheelEvent(QWheelEvent* event)
{
    // The base handler ignores the wheel event and nothing afterwards accepts it, so Qt may offer
    // it to items underneath as well.
    QQuickItem::wheelEvent(event);
    processEvent(event);
}

void InputItem::hoverEnterEvent(QHoverEvent* event)
{
    QQuickItem::hoverEnterEvent(event);
    // Entering makes no layer call; the layer learns the pointer's position from the first hover
    // move.
    processEvent(event);
}

void InputItem::hoverMoveEvent(QHoverEvent* event)
{
    QQuickItem::hoverMoveEvent(event);
    processEvent(event);
}

void InputItem::hoverLeaveEvent(QHoverEvent* event)
{
    QQuickItem::hoverLeaveEvent(event);
    // Leaving makes no layer call either, so the last hover move remains the latest position the
    // layer was given by hovering.
    processEvent(event);
}
} // namespace qml
