#pragma once

#include "GUI_QML/Shell/ApplicationSceneView.h"
#include "GUI_QML/Shell/ApplicationWrapperListener.h"

#include <QQuickItem>

namespace engine3D
{
struct ViewportRect;
}

namespace qml
{
class ISceneView;

// The QML item (type "Scene3D") that draws the 3D view under the QML user
// interface and paces the engine. Just before the window's scene graph draws
// a frame, paint runs the engine's update, draws the scene again when the
// view was marked dirty, copies the picture into the window in every frame
// (the window is redrawn whole each time), then lets the object previews draw
// themselves. The main viewport follows the item's rectangle in the window.
//
// paint runs on the thread that renders the window, which the program's
// "basic" render loop makes the GUI thread: the engine is touched from one
// thread only.
class RenderItem : public QQuickItem, public ApplicationWrapperListener
{
    Q_OBJECT

public:
    explicit RenderItem(QQuickItem* parent = nullptr);
    ~RenderItem() override;

    // The live item, or null.
    static RenderItem* instance();
    // The QML type "Scene3D" 1.0 of the module "RenderItem".
    static void registerQmlType();

    // The view is drawn again at the next frame.
    void markDirty();
    bool isDirty() const { return mDirty; }
    // The view drawn and placed: the application's unless replaced (not owned;
    // null restores the application's).
    void setSceneView(ISceneView* view);

    // The item's rectangle in device pixels of its window, counted from the
    // window's bottom-left corner.
    engine3D::ViewportRect viewportRect() const;
    // The same from the pixel ratio, the item's top-left x and bottom edge y
    // in the window and the window's height (logical pixels), and its size.
    static engine3D::ViewportRect viewportRectFor(double ratio, double sceneX, double sceneBottomY, int windowHeight,
                                                  double width, double height);

    void onUpdateRequested() override;
    // Once the load has succeeded, the next frame that finds nothing to
    // draw anew after the project's first drawing tells the log that the
    // window shows it whole; a refused load tells nothing.
    void onProjectLoading() override;
    void onProjectLoaded(bool loaded) override;
    // Draws at once when the window's GL context is current; otherwise the
    // view is drawn at the next frame.
    void onForceRepaintRequested() override;

public slots:
    // One frame; connected to the window's beforeRendering.
    void paint();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // Moves and sizes the main viewport to rect; false before it exists.
    bool placeViewport(const engine3D::ViewportRect& rect);

    ApplicationSceneView mApplicationView;
    ISceneView* mView = &mApplicationView;
    bool mDirty = true;
    // The main viewport has not taken the item's place yet: it did not exist
    // at the last geometry change, or the item has joined a window since.
    bool mViewportPending = true;
    // Since a project began loading: none (no load, or a refused one), the
    // load not ended yet (what is drawn meanwhile is not the project), the
    // view not yet drawn anew, or drawn and not yet found with nothing left
    // to draw.
    enum class LoadedDrawing
    {
        eNone,
        eLoading,
        eAwaitingDrawing,
        eDrawn,
    };
    LoadedDrawing mLoadedDrawing = LoadedDrawing::eNone;
};
} // namespace qml
