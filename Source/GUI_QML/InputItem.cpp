/*
 * Turns Qt events over the 3D view into calls on the engine's GUI layer and drives the engine's
 * updates. Apart from focus loss, the event handlers run the QQuickItem handler first and then
 * processEvent, which looks up the layer, lets dispatch translate the event by its type and marks
 * the render item dirty when dispatch returns true. Updates take another path: a tick request goes
 * through the event loop to updateEngine, which measures the elapsed time and updates the
 * application, then the open project. The instance pointer and the frame timer are the state that
 * lasts between calls.
 */
#include "GUI_QML/InputItem.h"

#include "Engine3D/GUILayer.h"
#include "Engine3D/GUILayerRegistry.h"
#include "GUI_QML/IApplicationWrapper.h"
#include "GUI_QML/ProjectManagerWrapper.h"
#include "GUI_QML/RenderItem.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <qqml.h>

#include <unistd.h>

#include <cstdlib>

namespace qml
{
namespace
{
// The item constructed last. The destructor clears it only if it still points to the item being
// destroyed, so a newer item stays reachable when an older one goes.
InputItem* sInstance = nullptr;

// Wheel orientations of the engine.
constexpr int32_t kWheelNone = 0;
constexpr int32_t kWheelHorizontal = 1;
constexpr int32_t kWheelVertical = 2;

// A position of the item in device pixels, truncated toward zero.
struct DevicePixel
{
    int32_t x;
    int32_t y;
};

// At ratio 1.5 the logical point (101, 33) becomes (151, 49): the products 151.5 and 49.5 lose
// their fraction.
DevicePixel devicePixel(const QPoint& logical)
{
    const double ratio = InputItem::devicePixelRatio();
    return {int32_t(logical.x() * ratio), int32_t(logical.y() * ratio)};
}

void markViewDirty()
{
    if (RenderItem* view = RenderItem::instance())
        view->markDirty();
}
} // namespace

InputItem::InputItem(QQuickItem* parent) : QQuickItem(parent)
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Init input item");
    sInstance = this;
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton |
                            Qt::ForwardButton);
    setAcceptHoverEvents(true);
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->addListener(this);
}

InputItem::~InputItem()
{
    // The wrapper has this item as a listener; left registered, a later tick would call a
    // destroyed object.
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

int32_t InputItem::modifierBits(Qt::KeyboardModifiers modifiers)
{
    // Control with Shift gives 1 | 4 = 5. Other modifiers, such as Meta, are dropped.
    return (modifiers & Qt::ControlModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0) |
           (modifiers & Qt::ShiftModifier ? 4 : 0);
}

int32_t InputItem::buttonBits(Qt::MouseButtons buttons)
{
    // Qt's left, right and middle bits are the engine's.
    return int32_t(buttons) & 7;
}

int32_t InputItem::singleButton(Qt::MouseButton button)
{
    switch (button)
    {
    case Qt::LeftButton:
    case Qt::RightButton:
    case Qt::MiddleButton:
        return int32_t(button);
    default:
        return 0;
    }
}

void InputItem::onTickRequested()
{
    // A zero timeout postpones the update until control is back in the event loop, so it does not
    // run inside the requester's call. With this item as the context object, Qt drops the pending
    // call if the item is destroyed first. Requests are not merged: two of them queue two updates.
    QTimer::singleShot(0, this, &InputItem::updateEngine);
}

void InputItem::updateEngine()
{
    if (!mFrameTimer.isValid())
    {
        // Started here, the timer reads about 0 ms at the restart below, so the first update gets
        // a step near zero.
        mFrameTimer.start();
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Current thread = %d\n", int(gettid()));
    }
    // restart() returns the milliseconds since the last update and begins the next interval; 16 ms
    // becomes 0.016 s.
    const float seconds = float(mFrameTimer.restart()) / 1000.0f;
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->update(seconds);
    // The open project's values for the user interface, after the frame's
    // changes to the model.
    if (ProjectManagerWrapper* projects = ProjectManagerWrapper::getInstance())
        projects->update();
}

void InputItem::processEvent(QEvent* event)
{
    utilities::ProfileScope scope("InputItem::processEvent");
    engine3D::GUILayer* layer = guiLayer();
    if (!event || !layer)
        return;
    if (dispatch(*layer, event))
        markViewDirty();
}

bool InputItem::dispatch(engine3D::GUILayer& layer, QEvent* event)
{
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const DevicePixel at = devicePixel(mouse->pos());
        // A press of a button the engine does not know (back, forward) alone
        // starts nothing.
        if (buttonBits(mouse->buttons()) != 0)
            layer.mousePressed(singleButton(mouse->button()), buttonBits(mouse->buttons()),
                               modifierBits(mouse->modifiers()), at.x, at.y);
        // Also true when the layer was not called, so a lone back button still marks the view.
        // Back pressed with left held passes the test above as 1, with 0 as the button pressed.
        return true;
    }
    case QEvent::MouseButtonRelease:
    {
        // Qt no longer counts the released button as held; the engine does.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const DevicePixel at = devicePixel(mouse->pos());
        const int32_t button = singleButton(mouse->button());
        // Releasing left while right stays held: Qt reports 2, the OR adds 1, and the layer gets
        // 3. A released back button adds 0.
        layer.mouseReleased(button, buttonBits(mouse->buttons()) | button, modifierBits(mouse->modifiers()), at.x,
                            at.y);
        return true;
    }
    case QEvent::MouseMove:
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const DevicePixel at = devicePixel(mouse->pos());
        layer.mouseMoved(singleButton(mouse->button()), buttonBits(mouse->buttons()),
                         modifierBits(mouse->modifiers()), at.x, at.y);
        return true;
    }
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
        // Key events come from the handlers already ignored by the base class; accepting just the
        // used ones lets Qt offer the rest to the parent items.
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
        // The larger axis wins and a tie goes to vertical: (-40, 15) is horizontal -40, (30, 30)
        // is vertical 30. With both zero the layer is still called, with kWheelNone and delta 0.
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
        const DevicePixel at = devicePixel(wheel->position().toPoint());
        layer.wheelTurned(buttonBits(wheel->buttons()), modifierBits(wheel->modifiers()), at.x, at.y, orientation,
                          delta);
        return true;
    }
    case QEvent::HoverMove:
    {
        // The pointer passing over the view changes nothing drawn.
        const auto* hover = static_cast<QHoverEvent*>(event);
        const DevicePixel at = devicePixel(hover->pos());
        layer.mouseMoved(0, 0, modifierBits(hover->modifiers()), at.x, at.y);
        return false;
    }
    default:
        return false;
    }
}

void InputItem::keyPressEvent(QKeyEvent* event)
{
    // The base handler ignores the event, so it has to come first; run after processEvent, it
    // would undo the accept() that dispatch gives a used key.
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
    // QQuickItem's own handler ignores the press, so accept() must follow it; the other way round
    // the item would not become the grabber.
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
    processEvent(event);
}

void InputItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    QQuickItem::mouseDoubleClickEvent(event);
    processEvent(event);
}

void InputItem::wheelEvent(QWheelEvent* event)
{
    QQuickItem::wheelEvent(event);
    processEvent(event);
}

void InputItem::hoverEnterEvent(QHoverEvent* event)
{
    // HoverEnter has no case in dispatch, so entering the view neither calls the layer nor marks
    // the view dirty; the position arrives with the first HoverMove.
    QQuickItem::hoverEnterEvent(event);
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
    processEvent(event);
}
} // namespace qml
