#pragma once

#include <QQuickView>
#include <QString>

// The base of the program's main window: a Qt Quick view whose root QML
// object follows the window's size, that closes when the QML engine asks to
// quit, that serves project thumbnails under "image://buffer-image/", and
// that loads its main QML file from a path first looked for beside the
// program.
class QtQuick2ApplicationViewer : public QQuickView
{
    Q_OBJECT

public:
    explicit QtQuick2ApplicationViewer(QWindow* parent = nullptr);
    ~QtQuick2ApplicationViewer() override;

    // Keeps the adjusted path and makes that local file the view's source,
    // which loads it.
    virtual void setMainQmlFile(const QString& file);
    const QString& mainQmlFile() const { return mMainQmlFile; }
    void addImportPath(const QString& path);

    // The path in the parent of the program's folder when something exists
    // there, else beside the program when something exists there, else the
    // path unchanged (so an absolute path found in neither place is kept).
    static QString adjustPath(const QString& path);

private:
    QString mMainQmlFile;
};
