#include "GUI_QML/Shell/SingleGuiApplication.h"

#include "Core/Application/Application.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Shell/HandOverQueue.h"
#include "GUI_QML/Shell/InstancePeer.h"
#include "Platform/LinuxSpecifications.h"
#include "Utilities/Log.h"

#include <QFileInfo>
#include <QRegularExpression>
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
    mHandOvers = new HandOverQueue([this](const QString& message) { handleMessage(message); }, this);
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
    mHandOvers->push(message);
}

void SingleGuiApplication::endHandOvers()
{
    mHandOvers->close();
}

void SingleGuiApplication::handleMessage(const QString& message)
{
    raiseActivationWindow();
    if (deliverToSchemeListener(message))
        return;
    // A later start without a file sends the application's name.
    if (message == applicationName())
        return;
    if (core::Application* application = core::Application::instance())
        application->importCblkProject(message.toStdString(), true);
}

bool SingleGuiApplication::deliverToSchemeListener(const QString& argument)
{
    // An address of one of the program's own schemes (a payment page that
    // returned through the system browser) goes to the scheme's listener,
    // not to the project route.
    const QUrl address(argument);
    if (address.scheme().isEmpty() || !qml::GalleryWebViewCustomSchemeHandler::isSchemeRegistered(address.scheme()))
        return false;
    if (qml::GalleryWebViewCustomSchemeHandler* handler = qml::GalleryWebViewCustomSchemeHandler::instance())
        handler->onCustomSchemeEvent(address);
    return true;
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
    const std::string file = core::Application::startupFileArgument(afterProgram);
    if (file.empty())
        return applicationName();
    return localFilePath(QString::fromStdString(file));
}

QString SingleGuiApplication::localFilePath(const QString& argument)
{
    if (argument.isEmpty())
        return argument;
    // The desktop hands files over as "file:" addresses. Only a scheme
    // followed by "//" makes another address: "House:v2.cblk" is a file name.
    QUrl address(argument);
    static const QRegularExpression schemeWithAuthority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (address.isLocalFile())
    {
        // "localhost" names this machine, as no host does; otherwise it was
        // read as a network share and became the path's first folder.
        if (address.host() == QLatin1String("localhost"))
            address.setHost(QString());
        return QFileInfo(address.toLocalFile()).absoluteFilePath();
    }
    if (schemeWithAuthority.match(argument).hasMatch())
        return argument;
    return QFileInfo(argument).absoluteFilePath();
}
