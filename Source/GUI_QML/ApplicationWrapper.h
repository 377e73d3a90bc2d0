#pragma once

#include "Core/Application/ApplicationListener.h"
#include "Core/CameraManagerListener.h"
#include "Core/Settings/SettingsListener.h"
#include "GUI_QML/IApplicationWrapper.h"

#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;
class QThread;
class SingleGuiApplication;

namespace core
{
class Application;
}

namespace platform
{
class PackageManager;
class PlatformSpecificationsQtPlatforms;
} // namespace platform

namespace qml
{
class ApplicationWrapperListener;
class CameraManagerWrapper;
class ContextualMenuInterfaceWrapper;
class LocalizerWrapper;
class OnlineDatabaseWrapper;
class CbxDeclarativeView;
class ResourcesEngineHandler;
class SettingsWrapper;
class SkinManagerWrapper;
class TextureImportWrapper;
class Translator;

// The object that starts the native side of the program: it creates the Qt
// application (one instance per user), the platform services, the core
// application and the main window, loads the user interface, builds the
// engine on the first rendered frame and ends the run. QML sees it as the
// context property "application". One instance per process, reachable
// through getInstance() from its construction to its destruction.
//
// SIGTERM, SIGHUP and the session manager's request to save end the run the
// same orderly way as the user interface does (killApp).
class ApplicationWrapper : public QObject,
                           public core::ApplicationListener,
                           public core::CameraManagerListener,
                           public core::SettingsListener,
                           public IApplicationWrapper
{
    Q_OBJECT
    Q_PROPERTY(int selectedTool READ selectedTool WRITE setSelectedTool NOTIFY selectedToolChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
    Q_PROPERTY(bool isAboutToQuit READ isAboutToQuit NOTIFY isAboutToQuitChanged)

public:
    // Keeps the command line and names the application for Qt.
    ApplicationWrapper(int argc, char** argv);
    ~ApplicationWrapper() override;
    ApplicationWrapper(const ApplicationWrapper&) = delete;
    ApplicationWrapper& operator=(const ApplicationWrapper&) = delete;

    static ApplicationWrapper* getInstance();

    // The whole run: start(), init(), the event loop. Returns the loop's exit
    // code, 0 when another instance runs (it got the argument), 1 when the
    // user interface could not be loaded.
    int run();
    // The environment and the Qt application; false when another instance
    // runs, which has been handed the first argument then.
    bool start();
    // The core application and the main window with the user interface;
    // false (logged) when the main QML file does not load.
    bool init();

    // Ends the run: the application saves its state and quits the event loop.
    Q_INVOKABLE void killApp();

    // Once per frame, from the input item, with the seconds since the last tick.
    void update(float dt) override;

    // The QML items that draw and take input; not owned, in registration order.
    void addListener(ApplicationWrapperListener* listener) override;
    // Removes the first registration of the listener; an unknown one changes nothing.
    void removeListener(ApplicationWrapperListener* listener) override;
    bool hasListener(const ApplicationWrapperListener* listener) const;
    QQuickView* mainView() const override;

    // The current editing tool's state; 0 before the engine has tools.
    int selectedTool() const;
    void setSelectedTool(int tool);
    bool initialized() const;
    bool isAboutToQuit() const;

    core::Application* application() const { return mApplication.get(); }
    CbxDeclarativeView* view() const { return mView.get(); }
    SingleGuiApplication* singleApplication() const { return mSingleApplication.get(); }

    // core::ApplicationListener
    void onRepaintRequested(int) override;
    void onForceRepaintRequested(int) override;
    void onSafeZoneMarginsChanged(core::Application*) override;
    void onIsAboutToQuitChanged(core::Application*, bool) override;
    void onSelectedToolChanged(core::Application*, int tool) override;

signals:
    void selectedToolChanged(int selectedTool);
    void initializedChanged(bool initialized);
    void isAboutToQuitChanged();
    void frameSwappedCountChanged();

private slots:
    void onSceneGraphInitialized();
    void frameSwapped();
    void onBeforeRendering();
    void onXChanged(int x);
    void onYChanged(int y);
    void onWidthChanged(int);
    void onHeightChanged(int);
    void onSizeChanged();
    void onWindowStateChanged(Qt::WindowState state);
    void onApplicationDeviceStateChanged(Qt::ApplicationState state);
    void updateTitle();

private:
    void engineInit();
    void registerQmlTypes();
    void placeWindow();
    void watchTerminationSignals();
    void stopWatchingTerminationSignals();

    QThread* mGuiThread = nullptr;
    bool mEngineInitializing = false;
    bool mEngineInitialized = false;
    int mArgc;
    char** mArgv;

    std::unique_ptr<platform::PackageManager> mPackageManager;
    std::unique_ptr<ResourcesEngineHandler> mResourcesEngineHandler;
    std::unique_ptr<SingleGuiApplication> mSingleApplication;
    std::unique_ptr<platform::PlatformSpecificationsQtPlatforms> mPlatformSpecifications;
    std::unique_ptr<core::Application> mApplication;
    std::unique_ptr<CbxDeclarativeView> mView;
    std::unique_ptr<CameraManagerWrapper> mCameraManagerWrapper;
    std::unique_ptr<ContextualMenuInterfaceWrapper> mContextualMenuInterfaceWrapper;
    std::unique_ptr<OnlineDatabaseWrapper> mOnlineDatabaseWrapper;
    std::unique_ptr<LocalizerWrapper> mLocalizerWrapper;
    std::unique_ptr<Translator> mTranslator;
    std::unique_ptr<SettingsWrapper> mSettingsWrapper;
    std::unique_ptr<SkinManagerWrapper> mSkinManagerWrapper;
    std::unique_ptr<TextureImportWrapper> mTextureImportWrapper;
    QSocketNotifier* mSignalNotifier = nullptr;

    std::vector<ApplicationWrapperListener*> mListeners;
};
} // namespace qml
