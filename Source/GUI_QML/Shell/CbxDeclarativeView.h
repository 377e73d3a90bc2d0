#pragma once

#include "GUI_QML/Shell/QtQuick2ApplicationViewer.h"

namespace qml
{
// The program's only top-level window. Closing it does not close it: the
// close request is refused and the application is told it is about to quit,
// every time, so that the user interface can save and end the run itself.
// A project file the desktop hands over through a file-open event becomes
// the application's start-up project path (X11 sends none: there the file
// comes on the command line).
// The one view is reachable through mainView() from its construction to its
// destruction.
class CbxDeclarativeView : public QtQuick2ApplicationViewer
{
    Q_OBJECT

public:
    CbxDeclarativeView();
    ~CbxDeclarativeView() override;

    static CbxDeclarativeView* mainView();

    void setMainQmlFile(const QString& file) override;

    Q_INVOKABLE bool isMinimized() const { return windowState() == Qt::WindowMinimized; }
    Q_INVOKABLE bool isMaximized() const { return windowState() == Qt::WindowMaximized; }

public slots:
    // Asks the window for a new frame.
    void update() { QQuickWindow::update(); }

signals:
    void mainQmlFileReloaded();

protected:
    bool event(QEvent* event) override;
};
} // namespace qml
