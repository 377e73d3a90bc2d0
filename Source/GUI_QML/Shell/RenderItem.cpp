#include "GUI_QML/Shell/RenderItem.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Scene.h"
#include "Engine3D/Viewport.h"
#include "GUI_QML/Shell/IApplicationWrapper.h"
#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Catalogue/ObjectPreviewItem.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <QOpenGLContext>
#include <QQmlContext>
#include <QQuickView>
#include <QQuickWindow>
#include <qqml.h>

#include <cmath>

namespace qml
{
namespace
{
RenderItem* gRenderItemInstance = nullptr;

const std::string kPaintLabel = "RenderItem::paint";
const std::string kForceRepaintLabel = "RenderItem::forceRepaint";

QQuickView* mainView()
{
    const IApplicationWrapper* wrapper = IApplicationWrapper::instance();
    return wrapper ? wrapper->mainView() : nullptr;
}

void updateEngine()
{
    if (InputItem* input = InputItem::instance())
        input->updateEngine();
}
} // namespace

RenderItem::RenderItem(QQuickItem* parent) : QQuickItem(parent)
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Init render item");
    gRenderItemInstance = this;
    setFlag(ItemHasContents);
    if (QQuickView* view = mainView())
        view->rootContext()->setContextProperty("fpsAsString", QStringLiteral("0"));
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->addListener(this);
}

RenderItem::~RenderItem()
{
    if (IApplicationWrapper* wrapper = IApplicationWrapper::instance())
        wrapper->removeListener(this);
    if (gRenderItemInstance == this)
        gRenderItemInstance = nullptr;
}

RenderItem* RenderItem::instance()
{
    return gRenderItemInstance;
}

void RenderItem::registerQmlType()
{
    qmlRegisterType<RenderItem>("RenderItem", 1, 0, "Scene3D");
}

void RenderItem::markDirty()
{
    mDirty = true;
    update();
}

void RenderItem::setSceneView(ISceneView* view)
{
    mView = view ? view : &mApplicationView;
    mViewportPending = true;
    markDirty();
}

engine3D::ViewportRect RenderItem::viewportRectFor(double ratio, double sceneX, double sceneBottomY,
                                                   int windowHeight, double width, double height)
{
    engine3D::ViewportRect rect;
    rect.x = int32_t(std::ceil(sceneX * ratio));
    // OpenGL counts rows from the bottom.
    rect.y = int32_t((windowHeight - int32_t(std::ceil(sceneBottomY))) * ratio);
    rect.width = int32_t(std::ceil(width * ratio));
    rect.height = int32_t(std::ceil(height * ratio));
    return rect;
}

engine3D::ViewportRect RenderItem::viewportRect() const
{
    int windowHeight = 0;
    if (const QQuickWindow* shown = window())
        windowHeight = shown->height();
    else if (const QQuickView* view = mainView())
        windowHeight = view->height();
    return viewportRectFor(InputItem::devicePixelRatio(), mapToScene(QPointF(0.0, 0.0)).x(),
                           mapToScene(QPointF(0.0, height())).y(), windowHeight, width(), height());
}

bool RenderItem::placeViewport(const engine3D::ViewportRect& rect)
{
    engine3D::Viewport* viewport = mView->viewport();
    if (!viewport)
        return false;
    viewport->setFollowRenderTargetSize(false);
    viewport->setPosition(rect.x, rect.y);
    viewport->setRequestedSize(rect.width, rect.height);
    return true;
}

void RenderItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || !data.window)
        return;
    // Direct, so that the frame is drawn before the scene graph's, on the
    // thread that renders; the scene graph must not clear the picture away.
    disconnect(data.window, &QQuickWindow::beforeRendering, this, &RenderItem::paint);
    connect(data.window, &QQuickWindow::beforeRendering, this, &RenderItem::paint, Qt::DirectConnection);
    data.window->setClearBeforeRendering(false);
    // Rows count from the bottom of this window: a place taken before the
    // item joined it is measured again at the next frame.
    mViewportPending = true;
}

void RenderItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    mViewportPending = !placeViewport(viewportRect());
    markDirty();
}

void RenderItem::paint()
{
    {
        engine3D::RenderDriver::DebugGroupScope group(kPaintLabel);
        updateEngine();
        const engine3D::ViewportRect rect = viewportRect();
        // The engine makes its viewport on the first frame, after the item
        // took its place.
        if (mViewportPending)
            mViewportPending = !placeViewport(rect);
        bool drew = false;
        if (isVisible() && mView->hasScene())
        {
            if (mDirty)
            {
                mView->render(rect);
                mDirty = false;
                if (mLoadedDrawing == LoadedDrawing::eAwaitingDrawing)
                    mLoadedDrawing = LoadedDrawing::eDrawn;
            }
            else if (mLoadedDrawing == LoadedDrawing::eDrawn)
            {
                // The first drawings of a project may ask for more (its
                // furniture shows in its own colours a drawing later): the
                // picture is whole once a frame finds nothing left to draw.
                mLoadedDrawing = LoadedDrawing::eNone;
                utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Opened project drawn");
            }
            mView->blit(rect);
            drew = true;
        }
        const std::vector<ObjectPreviewItem*>& previews = ObjectPreviewItem::previewItems();
        for (size_t i = 0; i < previews.size(); ++i)
            previews[i]->renderPreview();
        // The scene graph draws next and expects its own GL state back.
        QQuickWindow* shown = window();
        if (shown && (drew || !previews.empty()) && QOpenGLContext::currentContext())
            shown->resetOpenGLState();
    }
    if (utilities::Profiler* profiler = utilities::Profiler::instance())
        profiler->flushIfDue();
}

void RenderItem::onUpdateRequested()
{
    markDirty();
}

void RenderItem::onProjectLoading()
{
    mLoadedDrawing = LoadedDrawing::eLoading;
}

void RenderItem::onProjectLoaded(bool loaded)
{
    if (mLoadedDrawing != LoadedDrawing::eLoading)
        return;
    // A refused load leaves the view emptied: no project was opened.
    mLoadedDrawing = loaded ? LoadedDrawing::eAwaitingDrawing : LoadedDrawing::eNone;
    // A frame drawn during the load may have taken the drawing it asked
    // for: the opened project is drawn anew, whole.
    if (loaded)
        markDirty();
}

void RenderItem::onForceRepaintRequested()
{
    // Outside a frame no context may be current; drawing then would reach no
    // surface, so the picture waits for the next frame.
    if (!QOpenGLContext::currentContext())
    {
        markDirty();
        return;
    }
    engine3D::RenderDriver::DebugGroupScope group(kForceRepaintLabel);
    updateEngine();
    const engine3D::ViewportRect rect = viewportRect();
    if (mView->hasScene())
    {
        mView->render(rect);
        mView->blit(rect);
    }
}
} // namespace qml
