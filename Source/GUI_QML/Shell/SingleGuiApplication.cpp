#include "GUI_QML/Shell/SingleGuiApplication.h"

#include "Core/Application/Application.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Shell/InstancePeer.h"
#include "Platform/LinuxSpecifications.h"
#include "Utilities/Log.h"

#include <QFileInfo>
#include <QUrl>
#include <QWindow>

#include <memory>

SingleGuiApplication::SingleGuiApplication(const QString& id, int& argc, char** argv) : QApplication(argc, argv)
{
    registerFileAssociation(id);
}

SingleGuiApplication::SingleGuiApplication(int& argc, char** argv, bool gui) : QApplication(argc, argv, gui)
{
    registerFileAssociation(QString());
}

SingleGuiApplication::~SingleGuiApplication() = default;

void SingleGuiApplication::registerFileAssociation(const QString& id)
{
    // Before the platform object exists a passing instance of the Linux
    // layer does the registration; it must not replace one that lives.
    std::unique_ptr<platform::LinuxSpecifications> own;
    platform::LinuxSpecifications* desktop = platform::LinuxSpecifications::instance();
    if (!desktop)
    {
        own = std::make_unique<platform::LinuxSpecifications>();
        desktop = own.get();
    }
    if (!desktop->registerFileAssociation(applicationFilePath().toStdString()))
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Can't register the project file type");
    own.reset();

    mActivationWindow = nullptr;
    mPeer = new InstancePeer(this, id);
    connect(mPeer, &InstancePeer::messageReceived, this, &SingleGuiApplication::messageReceived);
}

bool SingleGuiApplication::isRunning()
{
    return mPeer->isClient();
}

bool SingleGuiApplication::sendMessage(const QString& message, int timeout)
{
    return mPeer->sendMessage(message, timeout);
}

void SingleGuiApplication::setActivationWindow(QWindow* window, bool activateOnMessage)
{
    mActivationWindow = window;
    disconnect(mPeer, &InstancePeer::messageReceived, this, &SingleGuiApplication::receiveMessage);
    if (activateOnMessage)
        connect(mPeer, &InstancePeer::messageReceived, this, &SingleGuiApplication::receiveMessage);
}

void SingleGuiApplication::receiveMessage(const QString& message)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Message from a later start: \"%s\"",
                   message.toUtf8().constData());
    // An address of one of the program's own schemes (a payment page that
    // returned through the system browser) goes to the scheme's listener,
    // not to the project route.
    const QUrl address(message);
    if (!address.scheme().isEmpty() && qml::GalleryWebViewCustomSchemeHandler::isSchemeRegistered(address.scheme()))
    {
        if (qml::GalleryWebViewCustomSchemeHandler* handler = qml::GalleryWebViewCustomSchemeHandler::instance())
            handler->onCustomSchemeEvent(address);
        raiseActivationWindow();
        return;
    }
    raiseActivationWindow();
    // A later start without argument sends the application's name; only a
    // project archive's path is opened, anything else just raised the window.
    if (message == applicationName() || !message.contains(QLatin1String(".cblk")))
        return;
    if (core::Application* application = core::Application::instance())
        application->importCblkProject(QFileInfo(message).filePath().toStdString(), true);
}

void SingleGuiApplication::raiseActivationWindow()
{
    if (!mActivationWindow)
        return;
    mActivationWindow->setWindowStates(mActivationWindow->windowStates() & ~Qt::WindowMinimized);
    mActivationWindow->raise();
    mActivationWindow->requestActivate();
}

QString SingleGuiApplication::messageForRunningInstance(const QStringList& arguments)
{
    std::vector<std::string> afterProgram;
    for (int i = 1; i < arguments.size(); ++i)
        afterProgram.push_back(arguments.at(i).toStdString());
    // Only the file (or address) is handed over, never an option.
    QString argument = QString::fromStdString(core::Application::startupFileArgument(afterProgram));
    if (argument.isEmpty())
        return applicationName();
    // The desktop hands files over as "file:" addresses (its entry passes
    // addresses, for the payment return); the running instance wants paths.
    // Any other address is no path to complete.
    const QUrl address(argument);
    if (address.isLocalFile())
        argument = address.toLocalFile();
    else if (!address.scheme().isEmpty())
        return argument;
    if (argument.contains(QLatin1String(".cblk")))
        return QFileInfo(argument).absoluteFilePath();
    return argument;
}
