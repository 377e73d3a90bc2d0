#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class HandOverQueue;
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

    // The message a later start sends: its first file argument as an
    // absolute local path (a "file:" address decoded, a name relative to its
    // own folder completed: the running instance has another working
    // folder), or the application name without one. Addresses of other
    // schemes ("scheme://...") go unchanged.
    static QString messageForRunningInstance(const QStringList& arguments);
    // The local path of a file argument: a "file:" address decoded (its
    // host empty or "localhost": this machine), any other name made
    // absolute against the working folder (whatever it holds, a colon too).
    // An address of another scheme ("scheme://...") is returned as it is;
    // an empty argument gives an empty path.
    static QString localFilePath(const QString& argument);
    // Hands an address of a scheme that has a listener in this process (the
    // payment page's return) to that listener: true. Anything else is left
    // alone: false.
    static bool deliverToSchemeListener(const QString& argument);
    // Drops the messages still waiting and any later one: the run ends.
    void endHandOvers();

public slots:
    // Sends to the running instance; true once it acknowledged within the timeout (ms).
    bool sendMessage(const QString& message, int timeout);
    bool sendMessage(const QString& message) { return sendMessage(message, 5000); }
    // Logs the message; then, in its turn (one message at a time, none
    // while a modal box is open), un-minimises, raises and activates the
    // window. An address whose scheme has a listener in this process goes to
    // that listener; the application name only raises the window; any other
    // message names a file, which is imported into the projects folder and
    // opened, or refused with the one popup that says why.
    void receiveMessage(const QString& message);

signals:
    void messageReceived(const QString& message);

private:
    void registerFileAssociation(const QString& id);
    void raiseActivationWindow();
    void handleMessage(const QString& message);

    InstancePeer* mPeer = nullptr;
    HandOverQueue* mHandOvers = nullptr;
    QPointer<QWindow> mActivationWindow;
};
