#pragma once

#include "GUI_QML/Shell/ApplicationWrapperListener.h"

#include <QElapsedTimer>
#include <QQuickItem>

#include <cstdint>
#include <memory>
#include <vector>

class QEvent;

namespace core
{
struct MaterialInformation;
class ObjectInformation;
} // namespace core

namespace engine3D
{
class GUILayer;
struct GUIDragAndDropData;
} // namespace engine3D

namespace qml
{
// The QML item (type "Scene3DPicking") that lies over the 3D view and takes
// its input: every mouse, hover, key, wheel, tablet, touch and native
// gesture event becomes one call on the engine's GUI layer, with positions
// in device pixels relative to the item, after which the view is marked for
// drawing. QML drag areas drive the catalogue's drag and drop through the
// four drag methods, and the camera's edge-pan margins are its properties.
// It also runs the engine's per-frame update, which the render item calls at
// the start of every frame and the application wrapper can ask for between
// frames. GUI thread only.
//
// A press or a touch the window takes away (a lost grab, a cancelled touch)
// is ended on the layer, so that no gesture, pan or command group it began
// stays open.
class InputItem : public QQuickItem, public ApplicationWrapperListener
{
    Q_OBJECT
    // The camera's edge-pan margins in logical pixels; the camera keeps them
    // in device pixels. A write notifies with the stored device-pixel value,
    // every time. Without a camera they read 0 and a write is dropped.
    Q_PROPERTY(float leftBorderZone READ leftBorderZone WRITE setLeftBorderZone NOTIFY leftBorderZoneChanged)
    Q_PROPERTY(float topBorderZone READ topBorderZone WRITE setTopBorderZone NOTIFY topBorderZoneChanged)
    Q_PROPERTY(float rightBorderZone READ rightBorderZone WRITE setRightBorderZone NOTIFY rightBorderZoneChanged)
    Q_PROPERTY(
        float bottomBorderZone READ bottomBorderZone WRITE setBottomBorderZone NOTIFY bottomBorderZoneChanged)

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

    // Asks for one engine update from the event loop.
    void onTickRequested() override;

    float leftBorderZone() const;
    float topBorderZone() const;
    float rightBorderZone() const;
    float bottomBorderZone() const;
    void setLeftBorderZone(float logical);
    void setTopBorderZone(float logical);
    void setRightBorderZone(float logical);
    void setBottomBorderZone(float logical);

    // A QML drag of the catalogue (dataType "Object", "Material" ...) at the
    // item's logical position. A catalogue object's or material's view as
    // data hands the layer a copy of its record, kept by the item until the
    // next drag call; any other data hands it none.
    Q_INVOKABLE void enterDrag(const QString& dataType, QObject* data, int x, int y);
    Q_INVOKABLE void moveDrag(const QString& dataType, QObject* data, int x, int y);
    Q_INVOKABLE void exitDrag(const QString& dataType, QObject* data, int x, int y);
    Q_INVOKABLE void dropDrag(const QString& dataType, QObject* data, int x, int y);

public slots:
    // Frame time, the application wrapper's update, then the catalogue
    // views' badges.
    void updateEngine();
    // One toolkit event to the layer.
    void processEvent(QEvent* event);

signals:
    void leftBorderZoneChanged(float devicePixels);
    void topBorderZoneChanged(float devicePixels);
    void rightBorderZoneChanged(float devicePixels);
    void bottomBorderZoneChanged(float devicePixels);

protected:
    // Tablet and native gesture events, which have no handler of their own.
    bool event(QEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void mouseUngrabEvent() override;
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
    enum class BorderZone
    {
        Left,
        Top,
        Right,
        Bottom
    };
    enum class PointerStep
    {
        Press,
        Release,
        Move
    };
    enum class DragStep
    {
        Enter,
        Move,
        Exit,
        Drop
    };
    // A touch the layer was told of and not yet told the end of, where it
    // was last.
    struct OpenTouch
    {
        int32_t id;
        int32_t x;
        int32_t y;
    };

    // Hands the event to the layer; false when the event asks no drawing.
    bool dispatch(engine3D::GUILayer& layer, QEvent* event);
    // The mouse route, which tablet events take too.
    static PointerStep pointerStep(int eventType);
    void pointerEvent(engine3D::GUILayer& layer, PointerStep step, const QPoint& position, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    bool dispatchTouch(engine3D::GUILayer& layer, QTouchEvent* event);
    bool dispatchNativeGesture(engine3D::GUILayer& layer, QEvent* event);
    // Ends every open touch, or every held button, on the layer.
    void endOpenTouches(engine3D::GUILayer& layer);
    void endHeldButtons(engine3D::GUILayer& layer);
    float borderZone(BorderZone zone) const;
    void setBorderZone(BorderZone zone, float logical);
    void drag(DragStep step, const QString& dataType, QObject* data, int x, int y);
    // The layer's drag data for the QML data object, pointing into the copies.
    engine3D::GUIDragAndDropData dragData(const QString& dataType, QObject* data);

    // Time between engine updates; invalid until the first.
    QElapsedTimer mFrameTimer;
    // Copies of the dragged catalogue records.
    std::unique_ptr<core::ObjectInformation> mDraggedObject;
    std::unique_ptr<core::MaterialInformation> mDraggedMaterial;
    // A native rotate gesture is under way.
    bool mRotating = false;
    std::vector<OpenTouch> mOpenTouches;
    // The engine's bits of the buttons held, and where the pointer was last.
    int32_t mHeldButtons = 0;
    int32_t mPointerX = 0;
    int32_t mPointerY = 0;
};
} // namespace qml
