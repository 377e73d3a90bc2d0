#pragma once

#include <QQuickItem>

#include <memory>
#include <string>
#include <vector>

class QMouseEvent;

namespace engine3D
{
class ObjectPreviewScene;
struct ViewportRect;
} // namespace engine3D

namespace qml
{
// The QML item that shows a rotatable 3D preview of one catalogue object. It
// draws nothing through the Qt Quick scene graph: the render item walks
// previewItems after the main 3D view and calls renderPreview, which draws
// the item's own preview scene into the item's rectangle of the window's
// framebuffer, under the QML scene. The scene is registered with the
// application for as long as the item lives, so the rendering settings reach
// it. GUI thread only.
class ObjectPreviewItem : public QQuickItem
{
    Q_OBJECT

public:
    explicit ObjectPreviewItem(QQuickItem* parent = nullptr);
    ~ObjectPreviewItem() override;

    // The QML type "ObjectPreviewItem" 1.0 of the module "ObjectPreviewItem".
    static void registerQmlType();
    // The live items, in creation order.
    static const std::vector<ObjectPreviewItem*>& previewItems();

    // Draws the scene into the item's rectangle; nothing while hidden or when
    // the rectangle starts left of or below the window.
    void renderPreview();
    // The item's rectangle in device pixels of the window, counted from its
    // bottom-left corner; false without a window.
    bool previewRect(engine3D::ViewportRect& rect) const;
    // The same from the window's pixel ratio, the item's top-left x and its
    // bottom edge's y in the scene, the window's height and the item's size
    // (logical pixels). Origin and size both use the window's ratio, so that
    // the rectangle is right on a screen of any ratio.
    static engine3D::ViewportRect rectFor(qreal ratio, qreal sceneX, qreal sceneBottomY, int windowHeight,
                                          qreal width, qreal height);

    // Shows the model at modelPath (relative to the resources), or its
    // "<stem>_preview.mod" companion when the packages hold one; a ceiling
    // object (constraint type 3) is first seen from below.
    void loadModel(const std::string& modelPath, int constraintType);
    // modelPath up to its last "." (all of it without one) + "_preview.mod".
    static std::string previewPathOf(const std::string& modelPath);

    engine3D::ObjectPreviewScene& scene() { return *mScene; }

    // A catalogue object picked in QML: data carries its "modelPath" and
    // "constraintType". Other data types are ignored; a missing or foreign
    // data object is logged and changes nothing.
    Q_INVOKABLE void thumbnailClicked(const QString& dataType, QObject* data);
    // Kept for the user interface; does nothing.
    Q_INVOKABLE void dumpThumbnailFromPreview(bool dumpAll);

public slots:
    void slotVisibleChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    std::unique_ptr<engine3D::ObjectPreviewScene> mScene;
};
} // namespace qml
