#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class InstancePeer;
class QWindow;

// The program's Qt application object. It keeps the program to one running
// instance per user and lets a later start hand its argument to the running
// one, whose window then comes to the front and opens the project file
// handed over. Every start also registers the
// project file type with the desktop.
class SingleGuiApplication : public QApplication
{
    Q_OBJECT

public:
    SingleGuiApplication(const QString& id, int& argc, char** argv);
    SingleGuiApplication(int& argc, char** argv, bool gui);
    ~SingleGuiApplication() override;

    // True when another process of the same id already runs. The first call
    // of the first instance takes the instance lock and starts listening, so
    // it is asked once, early.
    bool isRunning();
    // The window raised when a message arrives; with activateOnMessage false
    // messages no longer raise it.
    void setActivationWindow(QWindow* window, bool activateOnMessage = true);
    QWindow* activationWindow() const { return mActivationWindow; }

    // The message a later start sends: its first argument, a "file:" address
    // as its local path, a project archive named relative to its own folder
    // made absolute (the running instance has another working folder), or
    // the application name without argument. Other addresses go unchanged.
    static QString messageForRunningInstance(const QStringList& arguments);

public slots:
    // Sends to the running instance; true once it acknowledged within the timeout (ms).
    bool sendMessage(const QString& message, int timeout);
    bool sendMessage(const QString& message) { return sendMessage(message, 5000); }
    // Logs the message and un-minimises, raises and activates the window. An
    // address whose scheme has a listener in this process goes to that
    // listener first; otherwise a message naming a project archive (".cblk",
    // as written) is imported into the projects folder and opened.
    void receiveMessage(const QString& message);

signals:
    void messageReceived(const QString& message);

private:
    void registerFileAssociation(const QString& id);
    void raiseActivationWindow();

    InstancePeer* mPeer = nullptr;
    QPointer<QWindow> mActivationWindow;
};
