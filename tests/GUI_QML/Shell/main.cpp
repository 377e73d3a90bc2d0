// The shell tests run in a widget application on Qt's offscreen platform.
// Started with "--instance-probe" the program is instead a minimal instance
// of the single-instance application, which the single-instance tests start
// several times as separate processes.
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Gallery/GalleryWebViewListener.h"
#include "GUI_QML/Shell/SingleGuiApplication.h"
#include "RunTests.h"

#include <QApplication>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Prints the addresses of the scheme "fabzat" that reach the probe's listener.
class SchemePrinter : public qml::GalleryWebViewListener
{
public:
    void galleryWebViewCustomSchemeEvent(QUrl url) override
    {
        std::printf("scheme event: %s\n", url.toString().toUtf8().constData());
        std::fflush(stdout);
    }
};

// A first instance prints "first" and then every message it receives (and
// what its scheme listener hears); a later one sends its argument and prints
// whether it was acknowledged.
int runInstanceProbe(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Casabloc"));
    SingleGuiApplication application(QStringLiteral("Casabloc"), argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1);
    if (application.isRunning())
    {
        const bool acknowledged =
            application.sendMessage(SingleGuiApplication::messageForRunningInstance(arguments), 5000);
        std::printf("%s\n", acknowledged ? "acknowledged" : "not acknowledged");
        return 0;
    }
    QObject::connect(&application, &SingleGuiApplication::messageReceived, [](const QString& message) {
        std::printf("received: %s\n", message.toUtf8().constData());
        std::fflush(stdout);
    });
    // Messages take the program's route: no window to raise, no application
    // to open a project in, a listener for the payment return's scheme.
    application.setActivationWindow(nullptr, true);
    SchemePrinter printer;
    qml::GalleryWebViewCustomSchemeHandler::registerScheme(QStringLiteral("fabzat"), &printer);
    std::printf("first\n");
    std::fflush(stdout);
    const int code = application.exec();
    qml::GalleryWebViewCustomSchemeHandler::unregisterScheme(QStringLiteral("fabzat"));
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 1 && std::strcmp(argv[1], "--instance-probe") == 0)
        return runInstanceProbe(argc, argv);
    // The windows of these tests draw with Qt Quick's software renderer:
    // the offscreen platform offers no GL.
    setenv("QT_QUICK_BACKEND", "software", 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
