/*
 * Prepares the QML engine at construction, then passes the main file and each import folder
 * through adjustPath. Import paths belong before setMainQmlFile, whose setSource starts loading
 * and resolves imports.
 */
#include "GUI_QML/Shell/QtQuick2ApplicationViewer.h"

#include "GUI_QML/Projects/QMLBufferImageProvider.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlEngine>
#include <QUrl>

QtQuick2ApplicationViewer::QtQuick2ApplicationViewer(QWindow* parent) : QQuickView(parent)
{
    // QML's Qt.quit() only emits this signal; closing the window still lets a close handler
    // refuse.
    connect(engine(), &QQmlEngine::quit, this, &QWindow::close);
    setResizeMode(QQuickView::SizeRootObjectToView);
    // Project thumbnails, "image://buffer-image/<Base64 of the archive
    // path>"; the engine owns the provider.
    engine()->addImageProvider(QStringLiteral("buffer-image"), new core::QMLBufferImageProvider);
}

QtQuick2ApplicationViewer::~QtQuick2ApplicationViewer() = default;

void QtQuick2ApplicationViewer::setMainQmlFile(const QString& file)
{
    mMainQmlFile = adjustPath(file);
    setSource(QUrl::fromLocalFile(mMainQmlFile));
}

void QtQuick2ApplicationViewer::addImportPath(const QString& path)
{
    engine()->addImportPath(adjustPath(path));
}

QString QtQuick2ApplicationViewer::adjustPath(const QString& path)
{
    const QString folder = QCoreApplication::applicationDirPath();
    // With the program in /opt/app/bin, "qml/main.qml" is tried as /opt/app/bin/../qml/main.qml,
    // then /opt/app/bin/qml/main.qml. Both values go into one arg call, so a "%2" inside the
    // folder name is not substituted.
    for (const QString& candidate : {QStringLiteral("%1/../%2").arg(folder, path), QStringLiteral("%1/%2").arg(folder, path)})
    {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return path;
}
