/*
 * Connects one preview scene to the user interface. A picked catalogue object becomes a model to
 * load, mouse events reach the scene as engine bits, and the item's place in the window becomes
 * the rectangle the scene renders into. The constructor enters the item in a shared list and its
 * scene in the application, and the destructor undoes both. Drawing happens only in renderPreview,
 * so the other handlers just call update to get a new frame.
 */
#include "GUI_QML/Catalogue/ObjectPreviewItem.h"

#include "Core/Application/Application.h"
#include "Core/Entities/Entity.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/ObjectPreviewScene.h"
#include "Engine3D/Scene.h"
#include "GUI_QML/Services/EngineInputBits.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QVariant>
#include <qqml.h>

#include <algorithm>
#include <cmath>

namespace qml
{
namespace
{
// A catalogue object whose constraint type puts it on the ceiling.
constexpr int kCeilingConstraint = 3;

// Built on first use, so it exists whenever the first item registers. Constructor and destructor
// keep it in step with the items alive.
std::vector<ObjectPreviewItem*>& liveItems()
{
    static std::vector<ObjectPreviewItem*> items;
    return items;
}

bool isExcludedPartKind(int kind)
{
    return core::Entity::isBooleanPartKind(kind) || core::Entity::isTopViewPartKind(kind) ||
           core::Entity::isBayTopViewPartKind(kind);
}

// The resource path to open: "/" + path through the locator, with the
// downloaded content allowed; the path itself without a locator.
std::string resolved(const std::string& path)
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? locator->resolvePath("/" + path, true) : path;
}
} // namespace

ObjectPreviewItem::ObjectPreviewItem(QQuickItem* parent)
    : QQuickItem(parent), mScene(std::make_unique<engine3D::ObjectPreviewScene>())
{
    // The first function gives a mesh's part kind from its name, the second says which of those
    // kinds the preview leaves out.
    mScene->setPartKinds(&core::Entity::meshPartKind, &isExcludedPartKind);
    // Without this flag QQuickItem::update has no effect, and the handlers below rely on it to get
    // a new frame.
    setFlag(ItemHasContents);
    // A QQuickItem accepts no mouse button by default, so presses would not reach the handlers
    // below.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton |
                            Qt::ForwardButton);
    setAcceptHoverEvents(false);
    connect(this, &QQuickItem::visibleChanged, this, &ObjectPreviewItem::slotVisibleChanged);
    liveItems().push_back(this);
    // The scene starts with the current settings; without a settings instance it keeps its own
    // defaults.
    if (const core::Settings* settings = core::Settings::instance())
    {
        mScene->setMSAASamples(settings->getNbMSAASamples());
        mScene->setSAOEnabled(settings->getSSAO());
    }
    if (core::Application* application = core::Application::instance())
        application->addScene(mScene.get());
}

ObjectPreviewItem::~ObjectPreviewItem()
{
    // The application was given a plain pointer, so the scene must leave it before mScene is
    // reset. The instance is asked for again because it may be gone by now.
    if (core::Application* application = core::Application::instance())
        application->removeScene(mScene.get());
    std::vector<ObjectPreviewItem*>& items = liveItems();
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
    mScene.reset();
}

void ObjectPreviewItem::registerQmlType()
{
    qmlRegisterType<ObjectPreviewItem>("ObjectPreviewItem", 1, 0, "ObjectPreviewItem");
}

const std::vector<ObjectPreviewItem*>& ObjectPreviewItem::previewItems()
{
    return liveItems();
}

void ObjectPreviewItem::slotVisibleChanged()
{
    // renderPreview tests the visibility itself, so a change shows only once another frame is
    // drawn.
    update();
}

void ObjectPreviewItem::mousePressEvent(QMouseEvent* event)
{
    update();
    // Positions are screen coordinates, so a drag measures the same even if the item moves under
    // the pointer.
    mScene->onMousePress(singleButton(event->button()), buttonBits(event->buttons()),
                         modifierBits(event->modifiers()), event->globalPos().x(), event->globalPos().y());
    // Accepting the press makes the item the mouse grabber, which brings it the moves and the
    // release that follow.
    event->accept();
}

void ObjectPreviewItem::mouseMoveEvent(QMouseEvent* event)
{
    update();
    // Qt reports no single button for a move; what is held shows only in the second argument.
    mScene->onMouseMove(singleButton(event->button()), buttonBits(event->buttons()),
                        modifierBits(event->modifiers()), event->globalPos().x(), event->globalPos().y());
    event->accept();
}

void ObjectPreviewItem::mouseReleaseEvent(QMouseEvent* event)
{
    update();
    // The released button no longer shows among the held ones.
    const int32_t button = singleButton(event->button());
    // If left is released while right stays down, Qt reports right alone as held; adding the
    // released button gives the scene left and right.
    mScene->onMouseRelease(button, buttonBits(event->buttons()) | button,
                           modifierBits(event->modifiers()), event->globalPos().x(), event->globalPos().y());
    event->accept();
}

void ObjectPreviewItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    // The base class must run first: it updates anchors and emits the size signals. The new size
    // is not stored, as previewRect reads it at each draw.
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    update();
}

// Qt counts y downwards from the top, the viewport upwards from the bottom, hence the subtraction.
// With ratio 1.5, x 101, bottom edge 300, window height 720 and size 201 x 100, the result is x
// 152, y 630, width 302 and height 150, fractions rounded up.
engine3D::ViewportRect ObjectPreviewItem::rectFor(qreal ratio, qreal sceneX, qreal sceneBottomY, int windowHeight,
                                                  qreal width, qreal height)
{
    engine3D::ViewportRect rect;
    rect.x = int32_t(std::ceil(ratio * sceneX));
    rect.y = int32_t(std::ceil(ratio * (qreal(windowHeight) - sceneBottomY)));
    rect.width = int32_t(std::ceil(ratio * width));
    rect.height = int32_t(std::ceil(ratio * height));
    return rect;
}

bool ObjectPreviewItem::previewRect(engine3D::ViewportRect& rect) const
{
    const QQuickWindow* view = window();
    if (!view)
        return false;
    rect = rectFor(view->effectiveDevicePixelRatio(), mapToScene(QPointF(0.0, 0.0)).x(),
                   mapToScene(QPointF(0.0, height())).y(), view->height(), width(), height());
    return true;
}

void ObjectPreviewItem::renderPreview()
{
    // isVisible is also false when a parent item is hidden.
    if (!isVisible())
        return;
    engine3D::ViewportRect rect;
    // An item partly past the left or bottom edge is skipped whole, not clipped. The test sees
    // rounded values, so an x of -0.4 becomes 0 and still draws.
    if (!previewRect(rect) || rect.x < 0 || rect.y < 0)
        return;
    mScene->render(rect);
}

std::string ObjectPreviewItem::previewPathOf(const std::string& modelPath)
{
    const size_t dot = modelPath.rfind('.');
    // "objects/chair.glb" gives "objects/chair_preview.mod". Without a dot rfind returns npos, and
    // substr then keeps the whole path.
    return modelPath.substr(0, dot) + "_preview.mod";
}

void ObjectPreviewItem::loadModel(const std::string& modelPath, int constraintType)
{
    update();
    const std::string previewPath = previewPathOf(modelPath);
    // The packages are asked with the resolved path, but the unresolved one is kept, so that the
    // path is resolved just once on its way to loadObject.
    const std::string& shown = platform::existsInPackages(resolved(previewPath)) ? previewPath : modelPath;
    mScene->loadObject(resolved(shown), constraintType == kCeilingConstraint, [](const engine3D::Mesh* mesh) {
        return core::Entity::isBooleanPartKind(core::Entity::meshPartKind(mesh->getName()));
    });
}

void ObjectPreviewItem::thumbnailClicked(const QString& dataType, QObject* data)
{
    if (dataType != QLatin1String("Object"))
        return;
    // The catalogue object's view carries both as properties; anything else
    // (or nothing) would load a wrong model or none.
    const QVariant modelPath = data ? data->property("modelPath") : QVariant();
    // Null data or an unknown property leaves an invalid QVariant, which fails the canConvert
    // tests below.
    const QVariant constraintType = data ? data->property("constraintType") : QVariant();
    if (!modelPath.canConvert<QString>() || !constraintType.canConvert<int>())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[ObjectPreviewItem::thumbnailClicked] %s: no catalogue object to preview",
                       data ? data->metaObject()->className() : "no data");
        return;
    }
    // Loading comes before showing, so the item does not appear with the previous model. If it is
    // already visible, setVisible changes nothing and the update in loadModel brings the new
    // frame.
    loadModel(modelPath.toString().toStdString(), constraintType.toInt());
    setVisible(true);
}

void ObjectPreviewItem::dumpThumbnailFromPreview(bool) {}
} // namespace qml
