#pragma once

#include <QQuickImageProvider>

namespace core
{
// Serves project thumbnails to QML as pixmaps. The id is the project's
// archive path, UTF-8, in Base64 (see qml::ProjectModel::thumbnailPath); the
// answer is the picture stored in the project's archive, white when the
// archive holds none, and empty (transparent) for a path no project is
// registered under. The QML engine asks on the GUI thread.
class QMLBufferImageProvider : public QQuickImageProvider
{
public:
    QMLBufferImageProvider();
    ~QMLBufferImageProvider() override;

    // Neither size is used: the thumbnail keeps its stored size.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};
} // namespace core
