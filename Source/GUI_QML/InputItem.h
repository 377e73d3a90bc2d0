#pragma once

#include "GUI_QML/ApplicationWrapperListener.h"

#include <QElapsedTimer>
#include <QQuickItem>

#include <cstdint>

class QEvent;

namespace engine3D
{
class GUILayer;
}

namespace qml
{
// The QML item (type "Scene3DPicking") that lies over the 3D view and takes
// its input: every mouse, hover, key and wheel event becomes one call on the
// engine's GUI layer, with positions in device pixels relative to the item,
// after which the view is marked for drawing. It also runs the engine's
// per-frame update, which the render item calls at the start of every frame
// and the application wrapper can ask for between frames. GUI thread only.
class InputItem : public QQuickItem, public ApplicationWrapperListener
{
    Q_OBJECT

public:
    explicit InputItem(QQuickItem* parent = nullptr);
    ~InputItem() override;

    // The live item, or null.
    static InputItem* instance();
    // The QML type "Scene3DPicking" 1.0 of the module "InputItem".
    static void registerQmlType();

    // The layer that gets the input: the engine's, null before the engine
    // exists (events are then dropped).
    static engine3D::GUILayer* guiLayer();
    // The screen's device pixel ratio, from the platform (1 without one).
    static double devicePixelRatio();
    // Engine bits: modifiers 1 Control, 2 Alt, 4 Shift; buttons 1 left,
    // 2 right, 4 middle. A single button other than those three is 0.
    static int32_t modifierBits(Qt::KeyboardModifiers modifiers);
    static int32_t buttonBits(Qt::MouseButtons buttons);
    static int32_t singleButton(Qt::MouseButton button);

    // Asks for one engine update from the event loop.
    void onTickRequested() override;

public slots:
    // Frame time, then the application wrapper's update.
    void updateEngine();
    // One toolkit event to the layer.
    void processEvent(QEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    // Hands the event to the layer; false when the event asks no drawing.
    bool dispatch(engine3D::GUILayer& layer, QEvent* event);

    // Time between engine updates; invalid until the first.
    QElapsedTimer mFrameTimer;
};
} // namespace qml
