// The main window's base, the main window's close handling and the window
// decoration item.
#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Shell/QtQuick2ApplicationViewer.h"
#include "GUI_QML/Shell/WindowDecoration.h"
#include "PlatformTestSupport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaProperty>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace viewer_test
{
// One row of the adjustPath table: the two flags say where a probe file is created before the
// call, and expectedForm picks which spelling of the path must come back.
struct AdjustCase
{
    const char* what;
    bool inParent;
    bool beside;
    const char* expectedForm; // "parent", "beside" or "unchanged"
};

// Counts the about-to-quit notifications of the application.
class QuitCounter : public core::ApplicationListener
{
public:
    // Keeps the number of calls apart from the value last passed, so a repeated announcement of
    // the same value still shows up in count.
    void onIsAboutToQuitChanged(core::Application*, bool aboutToQuit) override
    {
        ++count;
        last = aboutToQuit;
    }
    int count = 0;
    bool last = false;
};
} // namespace viewer_test

// Each row creates real files around the running test program, asks for the bare file name and
// compares the answer as text. The first row is the one that shows the order of the search, as
// both places hold the file there.
TEST(QtQuick2ApplicationViewer, AdjustPathPrefersTheParentOfTheProgramFolder)
{
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    const std::vector<viewer_test::AdjustCase> cases = {
        {"in both places", true, true, "parent"},
        {"in the parent only", true, false, "parent"},
        {"beside the program only", false, true, "beside"},
        {"nowhere", false, false, "unchanged"},
    };
    for (const viewer_test::AdjustCase& test : cases)
    {
        // The process id keeps runs at the same time apart, and the flags keep the rows apart:
        // process 4242 gives "adjust_path_probe_4242_parent11" for the first row and
        // "adjust_path_probe_4242_parent10" for the second.
        const std::string name = "adjust_path_probe_" + std::to_string(::getpid()) + "_" + test.expectedForm +
                                 std::to_string(test.inParent) + std::to_string(test.beside);
        if (test.inParent)
            testsupport::writeText(folder + "/../" + name, "x");
        if (test.beside)
            testsupport::writeText(folder + "/" + name, "x");
        const QString adjusted = QtQuick2ApplicationViewer::adjustPath(QString::fromStdString(name));
        // The "/../" stays in the expected text because the strings are compared as they are,
        // without resolving the path.
        const std::string expected = std::string(test.expectedForm) == "parent"   ? folder + "/../" + name
                                     : std::string(test.expectedForm) == "beside" ? folder + "/" + name
                                                                                  : name;
        // EXPECT rather than ASSERT, so that a failing row still reaches the removal of its files
        // below.
        EXPECT_EQ(adjusted.toStdString(), expected) << test.what;
        // Both places are cleared whatever the row created; removing a file that does not exist
        // only returns false.
        std::filesystem::remove(folder + "/../" + name);
        std::filesystem::remove(folder + "/" + name);
    }
    // An absolute path found in neither place is loaded from exactly there.
    EXPECT_EQ(QtQuick2ApplicationViewer::adjustPath(QStringLiteral("/no/such/folder/MainLoader.qml")),
              QStringLiteral("/no/such/folder/MainLoader.qml"));
}

TEST(QtQuick2ApplicationViewer, TheEngineQuittingClosesTheWindowAndTheRootFollowsTheSize)
{
    testsupport::TemporaryFolder folder;
    // The root item sets no size of its own, so the 300 x 200 checked below can only come from the
    // view.
    testsupport::writeText(folder / "Main.qml", "import QtQuick 2.15\nItem { objectName: \"root\" }\n");
    QtQuick2ApplicationViewer viewer;
    viewer.setMainQmlFile(QString::fromStdString(folder / "Main.qml"));
    // Must stop here on failure: without a loaded root item, rootObject() is null and the lines
    // below would dereference it.
    ASSERT_EQ(viewer.status(), QQuickView::Ready);
    EXPECT_EQ(viewer.mainQmlFile().toStdString(), folder / "Main.qml");
    // Spying starts before the resize so that no change is missed. The height is tested before
    // waiting, since wait() only returns true for a signal that arrives after it is called.
    QSignalSpy resized(viewer.rootObject(), SIGNAL(heightChanged()));
    viewer.resize(300, 200);
    viewer.show();
    // The window system delivers the new size as an event.
    if (viewer.rootObject()->height() != 200.0)
    {
        EXPECT_TRUE(resized.wait(10000));
    }
    EXPECT_EQ(viewer.rootObject()->width(), 300.0);
    EXPECT_EQ(viewer.rootObject()->height(), 200.0);
    // No event loop runs between this signal and the check, so the window has to be hidden by the
    // time the emit returns.
    emit viewer.engine()->quit();
    EXPECT_FALSE(viewer.isVisible());
}

// Project thumbnails are served by every view of the program.
TEST(QtQuick2ApplicationViewer, ServesProjectThumbnailsAsBufferImage)
{
    QtQuick2ApplicationViewer viewer;
    // The cast gives null both when no provider has this id and when it is of another kind.
    auto* provider = dynamic_cast<QQuickImageProvider*>(viewer.engine()->imageProvider(QStringLiteral("buffer-image")));
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->imageType(), QQmlImageProviderBase::Pixmap);
    QSize size;
    // The provider is asked directly, with the project path in Base64 as the id. A path that was
    // never registered must still give a pixmap of 355 x 355.
    const QPixmap unregistered = provider->requestPixmap(
        QString::fromLatin1(QByteArray("/nowhere/projects/a.cblk").toBase64()), &size, QSize());
    EXPECT_EQ(unregistered.size(), QSize(355, 355));
}

TEST(CbxDeclarativeView, CloseRequestsAreRefusedAndEachOneAnnouncesTheEnd)
{
    testsupport::TemporaryFolder home;
    // Set before the application is built, so that a lookup of this variable during its whole life
    // leads to the temporary folder.
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    viewer_test::QuitCounter counter;
    auto application = std::make_unique<core::Application>();
    application->addListener(&counter);
    {
        // The inner scope ends the view while the application still exists, so that mainView() can
        // be seen to go back to null.
        qml::CbxDeclarativeView view;
        EXPECT_EQ(qml::CbxDeclarativeView::mainView(), &view);
        view.resize(200, 100);
        view.show();
        for (int request = 1; request <= 2; ++request)
        {
            // The window manager's request and the program's own both arrive as a close event.
            if (request == 1)
            {
                // Sending the event by hand leaves it readable afterwards, so the refusal itself
                // can be checked and not only its effect on the window.
                QCloseEvent close;
                QCoreApplication::sendEvent(&view, &close);
                EXPECT_FALSE(close.isAccepted());
            }
            else
            {
                view.close();
            }
            EXPECT_TRUE(view.isVisible()) << "request " << request;
            // The count goes 1, then 2: the second request is announced again although the flag
            // was already true.
            EXPECT_EQ(counter.count, request);
            EXPECT_TRUE(counter.last);
            EXPECT_TRUE(application->isAboutToQuit());
        }
    }
    EXPECT_EQ(qml::CbxDeclarativeView::mainView(), nullptr);
    // The counter lives on this stack frame, so it is taken off the list before the application
    // ends.
    application->removeListener(&counter);
    application.reset();
    unsetenv("XDG_STATE_HOME");
}

TEST(WindowDecoration, BorderPositionIsAPlainValueWithoutSignal)
{
    // The import in the component's text resolves only once the type is registered.
    qml::WindowDecoration::registerQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import WindowDecoration 1.0\nWindowDecoration {}\n", QUrl());
    // The caller owns what create() returns. Declared after the engine and the component, the
    // object is destroyed before them.
    std::unique_ptr<QObject> created(component.create());
    ASSERT_TRUE(created) << component.errorString().toStdString();
    auto* decoration = qobject_cast<qml::WindowDecoration*>(created.get());
    ASSERT_NE(decoration, nullptr);

    EXPECT_EQ(created->property("borderPosition").toInt(), 8);
    // 31 is 1 + 2 + 4 + 8 + 16: the left, right, middle, back and forward buttons.
    EXPECT_EQ(int(decoration->acceptedMouseButtons()), 31);
    for (const char* name : {"borderPosition", "resizeBorder"})
    {
        const QMetaProperty property =
            decoration->metaObject()->property(decoration->metaObject()->indexOfProperty(name));
        EXPECT_FALSE(property.hasNotifySignal()) << name;
    }
    // setProperty() returns true only for a declared property that took the value; the plain
    // number 2 is then read back through the C++ getter as Left.
    ASSERT_TRUE(created->setProperty("borderPosition", 2));
    EXPECT_EQ(created->property("borderPosition").toInt(), 2);
    EXPECT_EQ(decoration->borderPosition(), qml::WindowDecoration::Left);
    ASSERT_TRUE(created->setProperty("resizeBorder", 6));
    EXPECT_EQ(decoration->resizeBorder(), 6);
}
