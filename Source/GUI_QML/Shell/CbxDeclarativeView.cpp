#include "GUI_QML/Shell/CbxDeclarativeView.h"

#include "Core/Application/Application.h"

#include <QFileOpenEvent>

namespace qml
{
namespace
{
CbxDeclarativeView* gMainView = nullptr;
}

CbxDeclarativeView::CbxDeclarativeView() : QtQuick2ApplicationViewer(nullptr)
{
    gMainView = this;
}

CbxDeclarativeView::~CbxDeclarativeView()
{
    if (gMainView == this)
        gMainView = nullptr;
}

CbxDeclarativeView* CbxDeclarativeView::mainView()
{
    return gMainView;
}

void CbxDeclarativeView::setMainQmlFile(const QString& file)
{
    QtQuick2ApplicationViewer::setMainQmlFile(file);
}

bool CbxDeclarativeView::event(QEvent* event)
{
    if (event->type() == QEvent::Close)
    {
        // Refused: the window stays until the user interface ends the run,
        // or for good when the user keeps edits that could not be saved.
        event->ignore();
        core::Application* application = core::Application::instance();
        if (application && application->mayDiscardUnsavedWork())
            application->setIsAboutToQuit(true);
    }
    else if (event->type() == QEvent::FileOpen)
    {
        if (core::Application* application = core::Application::instance())
            application->setStartupProjectPath(static_cast<QFileOpenEvent*>(event)->file().toStdString());
    }
    return QtQuick2ApplicationViewer::event(event);
}
} // namespace qml
