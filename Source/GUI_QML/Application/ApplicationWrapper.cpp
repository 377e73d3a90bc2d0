/*
 * Runs the Qt side of the desktop program and carries state both ways between the engine
 * application and QML. run calls start, then init, then the event loop; the engine itself is set
 * up later, in engineInit, because it needs the window's GL context. Calls from QML are passed to
 * the engine application or the day-time manager when they exist, and engine callbacks come back
 * as Qt signals. Some values are held as dirty-tracked properties, which update reads again at
 * each call so that their changes are noticed. The destructor takes everything apart, the QML
 * items early and the Qt application last.
 */
#include "GUI_QML/Application/ApplicationWrapper.h"

#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/Application/IToolManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/SchemaFiles.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "GUI_QML/Catalogue/BrowserStateEnumWrapper.h"
#include "GUI_QML/Catalogue/DragData.h"
#include "GUI_QML/Catalogue/ObjectPreviewItem.h"
#include "GUI_QML/Catalogue/ObjectsDBWrapper.h"
#include "GUI_QML/Catalogue/OnlineDatabaseWrapper.h"
#include "GUI_QML/Catalogue/TextureImportWrapper.h"
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "GUI_QML/Plan/CameraManagerWrapper.h"
#include "GUI_QML/Plan/ContextualMenuInterfaceWrapper.h"
#include "GUI_QML/Plan/CotationWrapper.h"
#include "GUI_QML/Plan/EditionModeStateWrapper.h"
#include "GUI_QML/Plan/ImageSelectionWrapper.h"
#include "GUI_QML/Plan/PerspectiveCameraStateWrapper.h"
#include "GUI_QML/Plan/ToolStateEnumWrapper.h"
#include "GUI_QML/Print/CountryModel.h"
#include "GUI_QML/Print/ExcludedObjectModel.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"
#include "GUI_QML/Print/RoomModel.h"
#include "GUI_QML/Print/RoomSetModel.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Services/AdMobIdWrapper.h"
#include "GUI_QML/Services/DeveloperModuleWrapper.h"
#include "GUI_QML/Services/DeviceTypeWrapper.h"
#include "GUI_QML/Services/FileDialogWrapper.h"
#include "GUI_QML/Services/InputTypeWrapper.h"
#include "GUI_QML/Services/LocalizerSuffixWrapper.h"
#include "GUI_QML/Services/LocalizerWrapper.h"
#include "GUI_QML/Services/PermissionRequestWrapper.h"
#include "GUI_QML/Services/PlatformWrapper.h"
#include "GUI_QML/Services/SettingsWrapper.h"
#include "GUI_QML/Services/SimulatedDeviceTypeWrapper.h"
#include "GUI_QML/Services/SkinManagerWrapper.h"
#include "GUI_QML/Services/Translator.h"
#include "GUI_QML/Shell/ApplicationWrapperListener.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Shell/CloseRequestWatch.h"
#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Shell/ProgramEntry.h"
#include "GUI_QML/Shell/RenderItem.h"
#include "GUI_QML/Shell/SingleGuiApplication.h"
#include "GUI_QML/Shell/WindowDecoration.h"
#include "GUI_QML/Shell/WindowDestroyWatch.h"
#include "Platform/CrashHandler.h"
#include "Platform/DesktopSession.h"
#include "Platform/GPUDriverCheck.h"
#include "Platform/Logger.h"
#include "Platform/PackageManager.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"
#include "Platform/ResourcesEngineHandler.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"
#include "Utilities/ProtobufLogHandler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlContext>
#include <QQmlError>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QThread>
#include <QtQml>
#include <QtWebEngine/qtwebengineglobal.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qml
{
namespace
{
// Set by the constructor and cleared by the destructor, so getInstance gives null outside the
// wrapper's lifetime.
ApplicationWrapper* gInstance = nullptr;

// The write end is used by the signal handler, the read end by the event loop.
int gSignalPipe[2] = {-1, -1};

// Does no more than turn the signal into a byte on the socket pair. The notifier made in
// watchTerminationSignals reads it in the event loop and calls killApp there, where locks and
// memory may be used freely.
void onTerminationSignal(int)
{
    // write can change errno, and the interrupted code may be just about to read it.
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

// The current site's model, or null.
arch::Architecture* currentArchitecture(const core::Application* application)
{
    return application ? application->architecture() : nullptr;
}

core::DayTimeManager* dayTime()
{
    return core::DayTimeManager::instance();
}

// The settings that keep the window's place and size for the next start,
// or null while the window is not in its normal state: a maximised,
// full-screen or minimised window's geometry is not the one to come back to,
// the state itself is kept apart. The program's own full screen is a
// frameless window of the screen's size in the normal state.
core::Settings* normalWindowSettings(core::Application* application, const QWindow* view, bool inFullScreen)
{
    if (!application || !view || inFullScreen || view->windowStates() != Qt::WindowNoState)
        return nullptr;
    return application->settings();
}

int devicePixels(int logical)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fraction is cut off: 333 logical pixels at a ratio of 1.5 are 499.5 and give 499.
    // Without a primary screen the ratio counts as 1.
    return int(logical * (screen ? screen->devicePixelRatio() : 1.0));
}
} // namespace

// Qt's application object refers to argc and argv for as long as it lives, so both are kept as
// members rather than passed on from the stack. The application name is set here because start
// hands it to the single-instance application.
ApplicationWrapper::ApplicationWrapper(int argc, char** argv) : mArgc(argc), mArgv(argv)
{
    gInstance = this;
    IApplicationWrapper::install(this);
    QCoreApplication::setApplicationName(QString::fromStdString(core::Application::productTitle()));
    QCoreApplication::setApplicationVersion(QString());
    QCoreApplication::setOrganizationName(QStringLiteral("Velmor Interactive"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmor-interactive.com"));
    // The callback captures this object, so the destructor clears it before anything else.
    core::DayTimeManager::setSpeedChangedCallback(
        [this](core::DayTimeManager*, int32_t level) { notifyTimeSimulationSpeedChanged(level); });
}

// Takes the program down against the order of dependence: the callbacks into this object, the QML
// items, the open project, the wrappers, the engine, the window and at the end the Qt application.
// Most members can still be null here, because start and init may have stopped halfway, so they
// are checked before use.
ApplicationWrapper::~ApplicationWrapper()
{
    core::DayTimeManager::setSpeedChangedCallback(nullptr);
    FileDialogWrapper::setPicker(nullptr);
    stopWatchingTerminationSignals();
    // The watches go before the window does: its destruction further down would otherwise count as
    // a window lost from outside and call endRunWithoutWindow in the middle of the teardown.
    if (mWindowDestroyWatch && mSingleApplication)
        mSingleApplication->removeNativeEventFilter(mWindowDestroyWatch.get());
    if (mCloseRequestWatch && mSingleApplication)
        mSingleApplication->removeNativeEventFilter(mCloseRequestWatch.get());
    mWindowDestroyWatch.reset();
    mCloseRequestWatch.reset();
    // The QML items leave the listeners and the scenes while the application
    // they use still exists; the engine is then torn down with the window's
    // GL context current, so that its GL objects go with the right context.
    if (mView)
    {
        mView->setSource(QUrl());
        if (QOpenGLContext* context = mView->openglContext())
            context->makeCurrent(mView.get());
    }
    // The open project ends without a save: what the user did is saved as
    // it is done, and nothing is written while the program comes down.
    if (mApplication)
        mApplication->resetProjectState(false);
    // The wrappers go after the QML items that are bound to them and while the application they
    // serve still exists.
    mProjectManagerWrapper.reset();
    mSettingsWrapper.reset();
    mLocalizerWrapper.reset();
    mSkinManagerWrapper.reset();
    mContextualMenuInterfaceWrapper.reset();
    mCameraManagerWrapper.reset();
    mTextureImportWrapper.reset();
    mOnlineDatabaseWrapper.reset();
    // Leaves the application's print-wrapper slot, which the print preview's
    // ruler reads until the engine goes.
    mPrintableObjExporterWrapper.reset();
    // Deleting it also takes it off the Qt application.
    mTranslator.reset();
    if (mApplication)
    {
        // Takes back the registrations made in init and engineInit before shutdown, so that
        // changes made while the engine comes down no longer arrive here.
        if (core::CameraManager* cameraManager = core::CameraManager::instance())
            cameraManager->removeListener(this);
        if (core::Settings* settings = mApplication->settings())
            settings->removeListener(this);
        mApplication->removeListener(this);
        mApplication->shutdown();
        mApplication.reset();
    }
    // The window had to outlast the engine because its GL context was needed there. A QWindow may
    // not outlive the Qt application, so that one is reset last of all.
    mView.reset();
    mPlatformSpecifications.reset();
    mResourcesEngineHandler.reset();
    mPackageManager.reset();
    mSingleApplication.reset();
    if (gInstance == this)
        gInstance = nullptr;
}

ApplicationWrapper* ApplicationWrapper::getInstance()
{
    return gInstance;
}

// Gives the exit code: 0 when another instance is running and has been sent the command line, 1
// when the user interface could not be loaded, otherwise the result of the event loop.
int ApplicationWrapper::run()
{
    if (!start())
        return 0;
    if (!init())
        return 1;
    QApplication::setFont(QFont(QStringLiteral("Arial"), 12));
    return mSingleApplication->exec();
}

// Prepares what must stand before the window and the engine application are made. The environment
// variables, the application attribute and the default surface format come before the Qt
// application object, because Qt reads them when that object or the first window is created.
// Returns false when another instance is running; at that point no engine application exists and
// no signal is watched.
bool ApplicationWrapper::start()
{
    mPackageManager = std::make_unique<platform::PackageManager>();
    mResourcesEngineHandler = std::make_unique<ResourcesEngineHandler>();
    std::setlocale(LC_ALL, "C");
    qputenv("QT_LOGGING_RULES", "qt.qpa.gl=true");
    qputenv("QSG_INFO", "1");
    // These three ask for the basic render loop, which renders on the GUI thread.
    // onBeforeRendering is therefore called directly, with the window's GL context current. With a
    // threaded loop the call would be queued from the render thread to the GUI thread, and
    // engineInit would run without that context.
    qputenv("QML_FORCE_THREADED_RENDERER", "0");
    qputenv("QML_BAD_GUI_RENDER_LOOP", "1");
    qputenv("QSG_RENDER_LOOP", "basic");
    // Qt does not scale by the screen's reported density. A ratio other than 1 can still come from
    // elsewhere, such as QT_SCALE_FACTOR, so devicePixels asks the screen.
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    mGuiThread = QThread::currentThread();
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    // No version: asking for one gets a core context from Mesa, and a core
    // context lacks what the renderer uses.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    QSurfaceFormat::setDefaultFormat(format);
    // The web engine's sandbox refuses to start for root, and the engine
    // then ends the whole program at the first web page: as root the
    // engine runs without it.
    mWebEngineWithoutSandbox = ::getuid() == 0 || ::geteuid() == 0;
    if (mWebEngineWithoutSandbox)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web engine shares the GL contexts it needs with the application's
    // only if it is set up before the application object exists.
    QtWebEngine::initialize();

    makeApplicationOrEnd(
        [this] {
            mSingleApplication =
                std::make_unique<SingleGuiApplication>(QCoreApplication::applicationName(), mArgc, mArgv);
        },
        displayAskedFor(mArgc, mArgv));
    // A second start passes its arguments to the running instance and ends without opening a
    // window.
    if (mSingleApplication->isRunning())
    {
        mSingleApplication->sendMessage(SingleGuiApplication::messageForRunningInstance(QCoreApplication::arguments()),
                                        5000);
        return false;
    }
    if (!mPlatformSpecifications)
        mPlatformSpecifications = std::make_unique<platform::PlatformSpecificationsQtPlatforms>();
    platform::PlatformSpecificationsQtPlatforms::setPlatformCallback(&ApplicationWrapper::permissionCallback);
    watchTerminationSignals();
    return true;
}

// Has to be called before run: start makes the desktop platform object only when none is held yet.
// The wrapper owns the object from here on.
void ApplicationWrapper::usePlatform(std::unique_ptr<platform::PlatformSpecifications> platform)
{
    mPlatformSpecifications = std::move(platform);
}

// Makes the engine application first, then the window, then what QML needs, and loads the QML file
// before the window is shown. Returns false when that file does not load; the QML errors are in
// the log by then and the destructor clears away what was made.
bool ApplicationWrapper::init()
{
    // Connected before the engine application exists; the handler checks for that and drops a
    // state that comes too early.
    connect(mSingleApplication.get(), &QGuiApplication::applicationStateChanged, this,
            &ApplicationWrapper::onApplicationDeviceStateChanged);

    mApplication = std::make_unique<core::Application>();
    mApplication->addListener(this);
    // The logger exists now: a crash report goes to its day file.
    platform::CrashHandler::install();
    if (mWebEngineWithoutSandbox)
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Running as root: the web pages of the gallery and the checkout are shown without the web "
                       "engine's sandbox");

    // A software renderer asked for through the environment is the user's
    // choice: a box would only block every start without a screen.
    if (qEnvironmentVariableIsSet("LIBGL_ALWAYS_SOFTWARE"))
        setGPUWarningPresenter([](const std::string&, const std::string&) {});
    checkGPUDriverVersion();
    mApplication->start();
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "MAIN Current thread = %d\n", int(::syscall(SYS_gettid)));
    core::registerSchemaFiles();
    utilities::installProtobufLogHandler();

    mView = std::make_unique<CbxDeclarativeView>();
    mSingleApplication->setActivationWindow(mView.get(), true);
    connect(mView.get(), &QQuickWindow::sceneGraphInitialized, this, &ApplicationWrapper::onSceneGraphInitialized);
    connect(mView.get(), &QWindow::windowStateChanged, this, &ApplicationWrapper::onWindowStateChanged);
    // Connected before placeWindow, so the move and the resize made there already pass through
    // these handlers and can write to the settings.
    connect(mView.get(), &QWindow::xChanged, this, &ApplicationWrapper::onXChanged);
    connect(mView.get(), &QWindow::yChanged, this, &ApplicationWrapper::onYChanged);
    connect(mView.get(), &QWindow::widthChanged, this, &ApplicationWrapper::onWidthChanged);
    connect(mView.get(), &QWindow::heightChanged, this, &ApplicationWrapper::onHeightChanged);
    // The desktop session is ending: the program ends itself in the same way as on a termination
    // signal.
    connect(mSingleApplication.get(), &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { killApp(); });

    // QML can import a type only once it is registered, so this comes before the main file is
    // loaded.
    registerQmlTypes();
    // The pictures and files QML asks for come from the platform's dialog.
    FileDialogWrapper::setPicker([this](const QUrl& folder, const QStringList& nameFilters, bool forSaving) {
        // Without a folder of its own the dialog starts in the user's pictures.
        const std::string start = (folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                                    : folder.toLocalFile())
                                      .toStdString();
        // Qt's file dialogs separate filters by two semicolons, as in "Images (*.png);;All files
        // (*)".
        const std::string filters = nameFilters.join(QStringLiteral(";;")).toStdString();
        // Only the desktop's platform object has a dialog: with another one
        // nothing is picked.
        auto* desktop = dynamic_cast<platform::PlatformSpecificationsQtPlatforms*>(mPlatformSpecifications.get());
        std::string path;
        if (desktop)
            path = forSaving ? desktop->chooseSaveFile(start, filters) : desktop->chooseOpenFile(start, filters);
        // The path is passed on even when it is empty, so the application also hears that nothing
        // was picked.
        if (mApplication)
            mApplication->onFilePicked(path);
    });
    // Every text of the user interface goes through the localizer.
    mTranslator = std::make_unique<Translator>();
    // Installed before the QML file is loaded, because qsTr looks a text up when its binding is
    // evaluated. A translator installed later would leave the first texts as they stand in the
    // source.
    QCoreApplication::installTranslator(mTranslator.get());
    updateTitle();
    // The application has read the project list: the wrapper's list starts
    // from it and follows every change the manager reports from now on.
    mProjectManagerWrapper = std::make_unique<ProjectManagerWrapper>();
    if (core::ProjectManager* projects = core::ProjectManager::instance())
        projects->setListener(mProjectManagerWrapper.get());
    mLocalizerWrapper = std::make_unique<LocalizerWrapper>();
    // First of two stages: the names that the main file may use while it loads. The rest follow
    // from engineInit.
    publishContextProperties(ContextStage::UserInterfaceLoad);

    // Loaded straight from the resource package: nothing is copied into the
    // user's folders, so a full or read-only home does not stop the program.
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    mView->setMainQmlFile(QString::fromStdString(platform->resourcePath() + "/qml/MainLoader.qml"));
    // Checked before the window is shown, so a failed load leaves no empty window on the screen.
    if (mView->status() != QQuickView::Ready)
    {
        for (const QQmlError& error : mView->errors())
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", error.toString().toUtf8().constData());
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load the user interface \"%s\"",
                       mView->mainQmlFile().toUtf8().constData());
        return false;
    }
    placeWindow();
    // Answers a window that is destroyed from outside, without the usual close: the run then ends
    // through endRunWithoutWindow instead of going on unseen.
    mWindowDestroyWatch = std::make_unique<WindowDestroyWatch>(mView->winId(), [this] { endRunWithoutWindow(); });
    mSingleApplication->installNativeEventFilter(mWindowDestroyWatch.get());
    // Qt drops a close request for a window that is blocked by a modal box. This filter sees the
    // native event first and lets closeOverOpenBoxes deal with the boxes.
    mCloseRequestWatch = std::make_unique<CloseRequestWatch>(mView->winId(), CloseRequestWatch::serverAtoms(),
                                                             [this] { closeOverOpenBoxes(); });
    mSingleApplication->installNativeEventFilter(mCloseRequestWatch.get());
    if (mApplication->isHuaweiDisclaimerValidated())
        platform->initAdManager();
    return true;
}

// The table is built at the first call and kept. registerQmlTypes walks just these rows, so a new
// QML type needs a row here to be known to QML. A row's function may do more than register, as the
// one for the developer tools does.
const std::vector<ApplicationWrapper::QmlTypeRow>& ApplicationWrapper::qmlTypeRows()
{
    static const std::vector<QmlTypeRow> rows = {
        {"ContextualMenuInterface", "ContextualMenuInterface", &ContextualMenuInterfaceWrapper::registerQmlType},
        {"RenderItem", "Scene3D", &RenderItem::registerQmlType},
        {"InputItem", "Scene3DPicking", &InputItem::registerQmlType},
        {"ObjectPreviewItem", "ObjectPreviewItem", &ObjectPreviewItem::registerQmlType},
        // The developer tools ask their texts through a dialog of this layer.
        {"DeveloperModule", "DeveloperModule",
         [] {
             DeveloperModuleWrapper::registerQmlType();
             DeveloperModuleWrapper::installTextDialog();
         }},
        {"ObjectsDB", "ObjectsDB", &ObjectsDBWrapper::registerQmlType},
        {"DragData", "DragData", &DragData::registerQmlType},
        {"WindowDecoration", "WindowDecoration", &WindowDecoration::registerQmlType},
        {"ToolState", "ToolState", &ToolStateEnumWrapper::registerQmlType},
        {"BrowserState", "BrowserState", &BrowserStateEnumWrapper::registerQmlType},
        {"EditionModeState", "EditionModeState", &EditionModeStateWrapper::registerQmlType},
        {"DeviceType", "DeviceType", &DeviceTypeWrapper::registerQmlType},
        {"SimulatedDeviceType", "SimulatedDeviceType", &SimulatedDeviceTypeWrapper::registerQmlType},
        {"InputType", "InputType", &InputTypeWrapper::registerQmlType},
        {"PerspectiveCameraState", "PerspectiveCameraState", &PerspectiveCameraStateWrapper::registerQmlType},
        {"AdMobId", "AdMobId", &AdMobIdWrapper::registerQmlType},
        {"PermissionRequest", "PermissionRequest", &PermissionRequestWrapper::registerQmlType},
        {"ImageSelector", "ImageSelector", &ImageSelectionWrapper::registerQmlType},
        {"CotationEditor", "CotationEditor", &CotationWrapper::registerQmlType},
        {"GalleryWebView", "GalleryWebView", &GalleryWebView::registerQmlType},
        {"PlatformWrapper", "PlatformWrapper", &PlatformWrapper::registerQmlType},
        {"LocSuffix", "LocSuffix", &LocalizerSuffixWrapper::registerQmlType},
        {"CbxFileDialog", "CbxFileDialog", &FileDialogWrapper::registerQmlType},
    };
    return rows;
}

void ApplicationWrapper::registerQmlTypes()
{
    for (const QmlTypeRow& row : qmlTypeRows())
        row.registerType();
}

// Brings the window back as the settings describe it and shows it. The minimum size is set before
// the stored size is applied, so a smaller stored size cannot get below it.
void ApplicationWrapper::placeWindow()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (platform->deviceType() == platform::PlatformSpecifications::DeviceTypePhone)
        mView->setMinimumSize(QSize(426, 240));
    else
        mView->setMinimumSize(QSize(640, 480));
    const core::Settings& settings = *mApplication->settings();
    // A stored 0 leaves the coordinate to the window system. Each axis is decided by itself.
    if (settings.getWindowX() != 0)
        mView->setX(settings.getWindowX());
    if (settings.getWindowY() != 0)
        mView->setY(settings.getWindowY());
    mView->setResizeMode(QQuickView::SizeRootObjectToView);
    // Read before the first resize writes the setting back.
    const int width = settings.getWindowWidth();
    const int height = settings.getWindowHeight();
    const bool maximized = settings.getWindowMaximized();
    const bool fullScreen = settings.getWindowFullscreen();
    // Also done when the window then opens maximised: this is the size it returns to when the user
    // restores it.
    mView->resize(width, height);
    // When both states are stored, full screen wins.
    if (fullScreen)
        enterFullScreen();
    else if (maximized)
        mView->showMaximized();
    else
        mView->show();
}

// The common way out for termination signals, the end of the desktop session and a lost window.
// Before the engine application exists there is nothing to ask, so the event loop is ended
// directly.
void ApplicationWrapper::killApp()
{
    if (mApplication)
        mApplication->killApp();
    else
        QCoreApplication::quit();
}

// An unmodified project is not written, so its file keeps its date.
void ApplicationWrapper::savePendingChange()
{
    if (mApplication && mApplication->isProjectModified())
        mApplication->saveCurrentProject();
}

// Handles a request to close the window while modal boxes may be open. The boxes go first, from
// the topmost down, then a pending change is saved, and then the window receives a close event of
// its own, which Qt would have withheld while a box was blocking it.
void ApplicationWrapper::closeOverOpenBoxes()
{
    if (mSingleApplication)
        mSingleApplication->endHandOvers();
    // A box that refuses to close is hidden: its own event loop ends either way.
    for (int boxes = 0; boxes < 32; ++boxes)
    {
        // Asked again in each round, since closing one box uncovers the one below. The limit of 32
        // rounds ends the loop even if closing a box keeps opening another.
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            break;
        // Rejecting ends a dialog's exec with the result of a cancel, so the code that opened it
        // goes on as if the user had declined. A modal widget that is no dialog can just be
        // closed.
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
        else
            box->close();
        if (box->isVisible())
            box->hide();
    }
    savePendingChange();
    if (mView)
    {
        // sendEvent delivers at once and does not take the event over, so it may live on the
        // stack.
        QCloseEvent close;
        QCoreApplication::sendEvent(mView.get(), &close);
    }
}

// Called when the window was destroyed from outside. It tries to save, and ends the run only if
// nothing would be lost by it. Otherwise the process stays alive without a window and can still be
// ended through killApp, for instance by a termination signal.
void ApplicationWrapper::endRunWithoutWindow()
{
    if (mApplication)
    {
        // No frame comes any more to save the last change.
        savePendingChange();
        // Asked after the attempt to save, so a project that could be written does not hold the
        // process.
        if (!mApplication->mayDiscardUnsavedWork())
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Unsaved work kept: the run goes on without a window until it is ended");
            return;
        }
    }
    killApp();
}

// One step of the program. The engine moves first, so that the thumbnail and the computed
// properties below work from the state this step has reached. Without an engine application
// nothing is done.
void ApplicationWrapper::update(float dt)
{
    if (!mApplication)
        return;
    mApplication->update(dt);
    // The picture renders frames of its own: never inside this one's save.
    const std::string saved = mApplication->takeSavedProjectFile();
    if (!saved.empty())
        awaitFirstThumbnail(saved);
    queueAwaitedThumbnail();
    updateComputedProperties();
}

// Finds out which computed values have changed since the last step, so that their signals reach
// QML although nobody asked for the values.
void ApplicationWrapper::updateComputedProperties()
{
    // The engine, the sun's owner and the site manager come and go without
    // a property telling: when one of them did, every value is read afresh.
    const core::IArchitectureSiteManager* sites = mApplication ? mApplication->architectureSiteManager() : nullptr;
    // The application counts as a source only once it is initialised. The end of the engine set-up
    // therefore shows as a change from null to a pointer and refreshes the values that were 0
    // until then.
    const void* sources[3] = {mApplication && mApplication->isInitialized() ? mApplication.get() : nullptr, dayTime(),
                              sites};
    // Addresses are compared and nothing is read through them, so a source that has since been
    // deleted does no harm here.
    if (!std::equal(std::begin(sources), std::end(sources), std::begin(mBindingSources)))
    {
        std::copy(std::begin(sources), std::end(sources), std::begin(mBindingSources));
        // A property that was never evaluated holds no old value to drop, so it is left out.
        for (utilities::PropertyDirty* property :
             std::initializer_list<utilities::PropertyDirty*>{&mWiresLength, &mIsUpperStoreyLocked, &mDayTimeFactor,
                                                              &mYearTimeFactor, &mIsTimeSimulationRunning,
                                                              &mCompassPlanOrientation, &mDefaultWallThickness,
                                                              &mDefaultWallHeight, &mEditedWallCotationPosition})
            if (!property->isNeverEvaluated())
                property->setDirty();
    }
    // The editor's place follows the camera and the moved walls.
    if (mApplication && mApplication->isEditingWallCotation())
        mEditedWallCotationPosition.setDirty();
    // The results are dropped on purpose: get is called so that a property marked dirty is
    // evaluated now and its change handler can emit the signal.
    mWiresLength.get();
    mIsUpperStoreyLocked.get();
    mDayTimeFactor.get();
    mYearTimeFactor.get();
    mIsTimeSimulationRunning.get();
    mCompassPlanOrientation.get();
    mEditedWallCotationPosition.get();
    mDefaultWallThickness.get();
    mDefaultWallHeight.get();
    if (mSkinManagerWrapper)
        mSkinManagerWrapper->update();
}

// For GL work outside a rendered frame, when another context or none may be current; the texture
// importer is given this function for that. While the window has no context yet, nothing happens
// and nothing is logged.
void ApplicationWrapper::makeContextCurrent()
{
    if (!mView)
        return;
    if (QOpenGLContext* context = mView->openglContext(); context && !context->makeCurrent(mView.get()))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't make the main view's GL context current");
}

// Listeners are not owned, and they are told in the order added. One added twice is told twice,
// and removeListener takes away one entry at a time, the earliest.
void ApplicationWrapper::addListener(ApplicationWrapperListener* listener)
{
    mListeners.push_back(listener);
}

void ApplicationWrapper::removeListener(ApplicationWrapperListener* listener)
{
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

bool ApplicationWrapper::hasListener(const ApplicationWrapperListener* listener) const
{
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

QQuickView* ApplicationWrapper::mainView() const
{
    return mView.get();
}

// Without an engine application or a tool manager the state reads 0.
int ApplicationWrapper::selectedTool() const
{
    const core::IToolManager* tools = mApplication ? mApplication->toolManager() : nullptr;
    return tools ? tools->toolState() : 0;
}

void ApplicationWrapper::setSelectedTool(int tool)
{
    if (mApplication)
        mApplication->setSelectedTool(tool);
}

bool ApplicationWrapper::initialized() const
{
    return mApplication && mApplication->isInitialized();
}

bool ApplicationWrapper::isAboutToQuit() const
{
    return mApplication && mApplication->isAboutToQuit();
}

bool ApplicationWrapper::isUndoable() const
{
    return mApplication && mApplication->isUndoable();
}

bool ApplicationWrapper::isRedoable() const
{
    return mApplication && mApplication->isRedoable();
}

bool ApplicationWrapper::hasCommandGroup() const
{
    return mApplication && mApplication->hasCommandGroup();
}

// The engine's -1 is shown to QML as 0. onEditionModeChanged maps it in the same way, so the
// property and its signal agree; a change to one needs the same change in the other.
int ApplicationWrapper::editionMode() const
{
    const int mode = mApplication ? int(mApplication->getEditionModeState()) : 0;
    return mode == -1 ? 0 : mode;
}

float ApplicationWrapper::defaultWallThickness()
{
    return mDefaultWallThickness.get();
}

// A value outside the limits is moved to the nearer one, not refused. The repaint is requested
// even when there is no model to change.
void ApplicationWrapper::setDefaultWallThickness(float thickness)
{
    if (!mApplication)
        return;
    if (arch::Architecture* model = currentArchitecture(mApplication.get()); model && mApplication->isInitialized())
        model->setDefaultWallThickness(std::clamp(thickness, kWallMinThickness, kWallMaxThickness));
    mApplication->requestRepaint();
}

float ApplicationWrapper::defaultWallHeight()
{
    return mDefaultWallHeight.get();
}

// Works like setDefaultWallThickness, with the limits for heights.
void ApplicationWrapper::setDefaultWallHeight(float height)
{
    if (!mApplication)
        return;
    if (arch::Architecture* model = currentArchitecture(mApplication.get()); model && mApplication->isInitialized())
        model->setDefaultHeight(std::clamp(height, kWallMinHeight, kWallMaxHeight));
    mApplication->requestRepaint();
}

float ApplicationWrapper::compassPlanOrientation()
{
    return mCompassPlanOrientation.get();
}

// This setter and the others for the sun only pass the value to the manager. QML hears of the
// result through the signals, which report what the manager holds and not what was asked for.
void ApplicationWrapper::setCompassPlanOrientation(float degrees)
{
    if (core::DayTimeManager* manager = dayTime())
        manager->setPlanOrientation(degrees);
}

float ApplicationWrapper::compassCameraOrientation() const
{
    return mApplication ? mApplication->compassCameraOrientation() : 0.0f;
}

bool ApplicationWrapper::isTimeSimulationRunning()
{
    return mIsTimeSimulationRunning.get();
}

void ApplicationWrapper::setTimeSimulationRunning(bool running)
{
    if (core::DayTimeManager* manager = dayTime())
        manager->setTimeSimulationRunning(running);
}

// Read straight from the manager, without a computed property: a change of speed is reported
// through the callback set in the constructor.
int ApplicationWrapper::timeSimulationSpeed() const
{
    const core::DayTimeManager* manager = dayTime();
    return manager ? manager->getTimeSimulationSpeed() : 0;
}

void ApplicationWrapper::setTimeSimulationSpeed(int level)
{
    if (core::DayTimeManager* manager = dayTime())
        manager->setTimeSimulationSpeed(level);
}

float ApplicationWrapper::dayTimeFactor()
{
    return mDayTimeFactor.get();
}

void ApplicationWrapper::setDayTimeFactor(float factor)
{
    if (core::DayTimeManager* manager = dayTime())
        manager->setDayTimeFactor(factor, true);
}

float ApplicationWrapper::yearTimeFactor()
{
    return mYearTimeFactor.get();
}

void ApplicationWrapper::setYearTimeFactor(float factor)
{
    if (core::DayTimeManager* manager = dayTime())
        manager->setYearTimeFactor(factor, true);
}

bool ApplicationWrapper::isInVisitorMode() const
{
    return mApplication && mApplication->isInVisitorMode();
}

void ApplicationWrapper::setIsInVisitorMode(bool inVisitorMode)
{
    if (mApplication)
        mApplication->setIsInVisitorMode(inVisitorMode);
}

// Not cached. Its signal is emitted when the zoom of the plan or the unit of length changes, from
// the two handlers further down.
float ApplicationWrapper::pixelsPerUnit() const
{
    core::SceneManager* scenes = core::SceneManager::instance();
    return scenes ? scenes->pixelsPerUnit() : 0.0f;
}

// Gives the value of the last evaluation and starts none, which also lets the method be const.
// updateComputedProperties keeps that value up to date; before its first run the length reads 0.
float ApplicationWrapper::wiresLength() const
{
    return mWiresLength.isNeverEvaluated() ? 0.0f : mWiresLength.cachedValue();
}

int ApplicationWrapper::currentStoreyIndex() const
{
    return mApplication ? mApplication->heldCurrentStoreyIndex() : -1;
}

int ApplicationWrapper::storeyCount() const
{
    return mApplication ? mApplication->heldStoreyCount() : 0;
}

// Like wiresLength, this reads the last evaluation. The property holds 1 or 0 as an int, hence the
// comparison.
bool ApplicationWrapper::isUpperStoreyLocked() const
{
    return !mIsUpperStoreyLocked.isNeverEvaluated() && mIsUpperStoreyLocked.cachedValue() != 0;
}

QString ApplicationWrapper::feedbackText() const
{
    return mApplication ? QString::fromStdString(mApplication->feedbackText()) : QString();
}

bool ApplicationWrapper::feedbackDisplay() const
{
    return mApplication && mApplication->feedbackDisplay();
}

// The position also depends on the camera, whose moves do not mark the property, so each read
// computes it afresh.
QPoint ApplicationWrapper::editedWallCotationPosition()
{
    mEditedWallCotationPosition.setDirty();
    return mEditedWallCotationPosition.get();
}

void ApplicationWrapper::undo()
{
    if (mApplication)
        mApplication->undo();
}

void ApplicationWrapper::redo()
{
    if (mApplication)
        mApplication->redo();
}

void ApplicationWrapper::switchEditionMode()
{
    if (mApplication)
        mApplication->switchEditionMode();
}

bool ApplicationWrapper::changeCurrentStoreyUpper()
{
    return mApplication && mApplication->changeCurrentStoreyUpper();
}

void ApplicationWrapper::changeCurrentStoreyLower()
{
    if (mApplication)
        mApplication->changeCurrentStoreyLower();
}

void ApplicationWrapper::deleteStorey(int index)
{
    if (mApplication)
        mApplication->deleteStorey(index);
}

bool ApplicationWrapper::setEditWallCotationValue(float value)
{
    return mApplication && mApplication->setEditWallCotationValue(value);
}

void ApplicationWrapper::acceptWallCotationEdition()
{
    if (mApplication)
        mApplication->acceptWallCotationEdition();
}

void ApplicationWrapper::cancelWallCotationEdition()
{
    if (mApplication)
        mApplication->cancelWallCotationEdition();
}

void ApplicationWrapper::finishWallCotationEdition()
{
    if (mApplication)
        mApplication->finishWallCotationEdition();
}

// Reached from the day-time manager's callback, which the constructor installs.
void ApplicationWrapper::notifyTimeSimulationSpeedChanged(int speed)
{
    emit timeSimulationSpeedChanged(speed);
}

// The functions ending in Binding compute the values of the dirty-tracked properties. They can run
// before the engine is set up or when no site is open, so each has a value for that case: here a
// length of 0.
float ApplicationWrapper::wiresLengthBinding()
{
    const arch::Architecture* model = currentArchitecture(mApplication.get());
    return model ? model->wiresLength() : 0.0f;
}

int ApplicationWrapper::isUpperStoreyLockedBinding()
{
    // Given as 1 or 0, the int form that isUpperStoreyLocked reads back.
    return mApplication && mApplication->isUpperStoreyLocked() ? 1 : 0;
}

float ApplicationWrapper::dayTimeFactorBinding()
{
    const core::DayTimeManager* manager = dayTime();
    return manager ? manager->getDayTimeFactor() : 0.0f;
}

float ApplicationWrapper::yearTimeFactorBinding()
{
    const core::DayTimeManager* manager = dayTime();
    return manager ? manager->getYearTimeFactor() : 0.0f;
}

bool ApplicationWrapper::isTimeSimulationRunningBinding()
{
    const core::DayTimeManager* manager = dayTime();
    return manager && manager->isTimeSimulationRunning();
}

float ApplicationWrapper::compassPlanOrientationBinding()
{
    const core::DayTimeManager* manager = dayTime();
    return manager ? manager->getPlanOrientation() : 0.0f;
}

float ApplicationWrapper::defaultWallThicknessBinding()
{
    const arch::Architecture* model = currentArchitecture(mApplication.get());
    // Asks for an initialised application, as the setter does. Until then the thickness is 0;
    // updateComputedProperties notices the end of the set-up and has it computed again.
    return model && mApplication->isInitialized() ? model->defaultWallThickness() : 0.0f;
}

float ApplicationWrapper::defaultWallHeightBinding()
{
    const arch::Architecture* model = currentArchitecture(mApplication.get());
    return model && mApplication->isInitialized() ? model->defaultHeight() : 0.0f;
}

QPoint ApplicationWrapper::editedWallCotationPositionBinding()
{
    if (!mApplication)
        return QPoint();
    const math::Vector2<float> position = mApplication->editedWallCotationPosition();
    // The conversion cuts towards zero: (12.9, -3.7) becomes (12, -3).
    return QPoint(int(position.x), int(position.y));
}

void ApplicationWrapper::onWiresLengthChanged()
{
    emit wiresLengthChanged();
}

void ApplicationWrapper::onIsUpperStoreyLockedChanged()
{
    emit isUpperStoreyLockedChanged();
}

// Passes on the cached value, which is the one just computed, so emitting the signal starts no new
// evaluation. The handlers below that send a cached value do the same.
void ApplicationWrapper::onDayTimeFactorChanged()
{
    emit dayTimeFactorChanged(mDayTimeFactor.cachedValue());
}

void ApplicationWrapper::onYearTimeFactorChanged()
{
    emit yearTimeFactorChanged(mYearTimeFactor.cachedValue());
}

void ApplicationWrapper::onIsTimeSimulationRunningChanged()
{
    emit isTimeSimulationRunningChanged(mIsTimeSimulationRunning.cachedValue());
}

void ApplicationWrapper::onCompassPlanOrientationChanged()
{
    emit compassPlanOrientationChanged(mCompassPlanOrientation.cachedValue());
}

void ApplicationWrapper::onDefaultWallThicknessPropertyChanged()
{
    // The signal's own name begins with "on", so a QML handler for it is written with a doubled
    // prefix, onOnDefaultWallThicknessChanged.
    emit onDefaultWallThicknessChanged(mDefaultWallThickness.cachedValue());
}

void ApplicationWrapper::onDefaultWallHeightPropertyChanged()
{
    emit onDefaultWallHeightChanged(mDefaultWallHeight.cachedValue());
}

void ApplicationWrapper::onEditedWallCotationPositionChanged()
{
    emit editedWallCotationPositionChanged();
}

// Passes the engine's request on to the listeners. The list is walked directly here and in the
// other loops of this kind, so a listener may not add or remove listeners while it is being told.
void ApplicationWrapper::onRepaintRequested(int)
{
    for (ApplicationWrapperListener* listener : mListeners)
        listener->onUpdateRequested();
}

void ApplicationWrapper::onForceRepaintRequested(int)
{
    for (ApplicationWrapperListener* listener : mListeners)
        listener->onForceRepaintRequested();
}

void ApplicationWrapper::onProjectLoading()
{
    for (ApplicationWrapperListener* listener : mListeners)
        listener->onProjectLoading();
}

void ApplicationWrapper::onProjectLoaded(bool loaded)
{
    for (ApplicationWrapperListener* listener : mListeners)
        listener->onProjectLoaded(loaded);
}

// A second way into engineInit, next to the first rendering; whichever comes first sets the engine
// up. Once that has happened, engineInit returns at once and what remains is the request for a
// tick.
void ApplicationWrapper::onSafeZoneMarginsChanged(core::Application*)
{
    // The set-up is about to be done here, so the pending call before the next frame is taken off.
    // frameSwapped connects it again.
    if (mView)
        disconnect(mView.get(), &QQuickWindow::beforeRendering, this, &ApplicationWrapper::onBeforeRendering);
    engineInit();
    for (ApplicationWrapperListener* listener : mListeners)
        listener->onTickRequested();
}

void ApplicationWrapper::onIsAboutToQuitChanged(core::Application*, bool aboutToQuit)
{
    // The window closed leaves the project as the projects button does: an
    // edited project's tile would otherwise keep the picture of an earlier
    // leave (or of its first save). An untouched one keeps its file as it
    // is, with or without a picture: rendering one would hold the close for
    // seconds and change the file's date.
    if (aboutToQuit && !(mApplication && mApplication->isProjectUntouched()))
        saveCurrentProjectThumbnail();
    // Sent after the picture is stored, so whoever starts closing on this signal does not get
    // ahead of it.
    emit isAboutToQuitChanged(aboutToQuit);
}

void ApplicationWrapper::onSelectedToolChanged(core::Application*, int tool)
{
    emit selectedToolChanged(tool);
}

void ApplicationWrapper::onEditionModeChanged(core::EEditionModeState state)
{
    // Each entry into the print preview hands the exporter the print3DLocal
    // value again; an exporter that this entry makes gets it once it exists
    // (activateEditionModePrint3D).
    if (state == core::eEditionModeStateTransition2DToPrint3D || state == core::eEditionModeStateTransition3DToPrint3D)
        handPrint3DLocalToExporter();
    emit editionModeChanged(int(state) == -1 ? 0 : int(state));
}

void ApplicationWrapper::onIsUndoableChanged()
{
    // The engine reports a change without the value, so it is asked for here.
    emit isUndoableChanged(isUndoable());
}

void ApplicationWrapper::onIsRedoableChanged()
{
    emit isRedoableChanged(isRedoable());
}

void ApplicationWrapper::onIsInVisitorModeChanged(core::Application*)
{
    emit isInVisitorModeChanged();
}

void ApplicationWrapper::onHasCommandGroupChanged(core::Application*, bool hasCommandGroup)
{
    emit hasCommandGroupChanged(hasCommandGroup);
}

void ApplicationWrapper::onCompassCameraOrientationChanged(core::Application*, float degrees)
{
    emit compassCameraOrientationChanged(degrees);
}

void ApplicationWrapper::onEditWallCotation(core::Application*, float value, float rangeMax, int x, int y,
                                            bool visible)
{
    emit editWallCotation(value, rangeMax, QPoint(x, y), visible);
}

void ApplicationWrapper::onFeedbackTextChanged(core::Application*, std::string text)
{
    emit feedbackTextChanged(QString::fromStdString(text));
}

void ApplicationWrapper::onFeedbackDisplayChanged(core::Application*, bool display)
{
    emit feedbackDisplayChanged(display);
}

void ApplicationWrapper::onCurrentStoreyIndexChanged()
{
    emit currentStoreyIndexChangedQt();
}

void ApplicationWrapper::onStoreyCountChanged()
{
    emit storeyCountChangedQt();
}

void ApplicationWrapper::onOrthoZoomChanged(float)
{
    // The signal carries the scene manager's scale, not the zoom passed in, so it matches what the
    // property returns.
    emit pixelsPerUnitChanged(pixelsPerUnit());
}

void ApplicationWrapper::onInMetersChanged(core::Settings*, bool)
{
    // The scale is counted per unit of length, so switching the unit changes it although the zoom
    // stays as it was.
    emit pixelsPerUnitChanged(pixelsPerUnit());
}

// First link of the chain that leads to the engine. With the scene graph ready, the first swapped
// frame connects onBeforeRendering, and the next frame then sets the engine up. One frame of the
// user interface is thus on the screen before that work begins.
void ApplicationWrapper::onSceneGraphInitialized()
{
    connect(mView.get(), &QQuickWindow::frameSwapped, this, &ApplicationWrapper::frameSwapped);
}

void ApplicationWrapper::frameSwapped()
{
    // Made anew after each swap and taken off again by onBeforeRendering, so connections do not
    // pile up from frame to frame.
    connect(mView.get(), &QQuickWindow::beforeRendering, this, &ApplicationWrapper::onBeforeRendering);
    // After the first frame perhaps nothing else asks for another. This requests the second one,
    // in which the engine is set up, and the count, still 0 here, is raised just below.
    if (mApplication->frameSwappedCount() == 0)
        mView->update();
    mApplication->incrementFrameSwappedCount();
    emit frameSwappedCountChanged();
}

// Qt emits this signal with the window's GL context current, which the engine set-up relies on.
void ApplicationWrapper::onBeforeRendering()
{
    disconnect(mView.get(), &QQuickWindow::beforeRendering, this, &ApplicationWrapper::onBeforeRendering);
    engineInit();
}

// Sets the engine up once, with the GL context current: the engine itself, then this object's
// registrations, then the context properties that depend on the engine, then an empty plan, and at
// the end the signal to QML.
void ApplicationWrapper::engineInit()
{
    // Two flags, because the work can lead back here: the first stops a call made during the
    // set-up, the second stops each later one. This also keeps the listener registrations below
    // from being made twice.
    if (mEngineInitialized || mEngineInitializing)
        return;
    mEngineInitializing = true;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "ApplicationWrapper::engineInit");
    mApplication->applyDevicePerformance();
    // The engine works in device pixels: at a ratio of 2, a window of 1280 x 720 is set up as 2560
    // x 1440.
    mApplication->engineInit(devicePixels(mView->width()), devicePixels(mView->height()));
    onSizeChanged();
    if (core::CameraManager* cameraManager = core::CameraManager::instance())
        cameraManager->addListener(this);
    if (core::Settings* settings = mApplication->settings())
        settings->addListener(this);

    // Comes before initializedChanged, so QML that reacts to that signal finds these names in
    // place.
    publishContextProperties(ContextStage::Engine);

    // The user interface opens the project to start with, or shows the
    // projects; until then an empty plan lies under it.
    if (core::SceneManager* scenes = core::SceneManager::instance())
        if (core::ArchitectureSiteManager* sites = scenes->architectureSiteManager(); sites && !sites->architectureSite())
            sites->createArchitectureSite();

    // Both flags are settled before the signal is emitted, because its handlers run at once and
    // may cause another call of this function.
    mEngineInitializing = false;
    mEngineInitialized = true;
    // The emit returns when the directly connected handlers have finished, so the measured span
    // covers what QML does in answer to it.
    utilities::Profiler::begin("GUI Loading");
    emit initializedChanged(true);
    utilities::Profiler::end("GUI Loading");
}

// Gives QML its global names, in two stages. A context property does not take ownership: the
// wrappers are held by this object's members, and the destructor unloads the QML before it
// releases them.
void ApplicationWrapper::publishContextProperties(ContextStage stage)
{
    QQmlContext* context = mView->rootContext();
    const auto publish = [context](const char* name, const QVariant& value) {
        context->setContextProperty(QString::fromLatin1(name), value);
    };
    const auto publishObject = [context](const char* name, QObject* object) {
        context->setContextProperty(QString::fromLatin1(name), object);
    };
    // This stage runs before the main QML file is loaded and before the engine is set up, so what
    // is made here has to manage without the engine. A name that QML needs while loading belongs
    // here.
    if (stage == ContextStage::UserInterfaceLoad)
    {
        publishObject("application", this);
        mOnlineDatabaseWrapper = std::make_unique<OnlineDatabaseWrapper>();
        publishObject("onlineDatabase", mOnlineDatabaseWrapper.get());
        mSkinManagerWrapper = std::make_unique<SkinManagerWrapper>();
        publishObject("skinManager", mSkinManagerWrapper.get());
        mSettingsWrapper = std::make_unique<SettingsWrapper>();
        publishObject("settings", mSettingsWrapper.get());
        return;
    }
    publishObject("mViewerWidget", mView.get());
    publish("dpi", platform::PlatformSpecifications::instance()->dpi());
    publishObject("localizer", mLocalizerWrapper.get());
    publishObject("projectManager", mProjectManagerWrapper.get());
    publishObject("projectsModel", mProjectManagerWrapper->model());
    // The engine set-up has made the contextual menu and the cameras that
    // these faces follow.
    mContextualMenuInterfaceWrapper = std::make_unique<ContextualMenuInterfaceWrapper>();
    publishObject("contextualMenuInterface", mContextualMenuInterfaceWrapper.get());
    mCameraManagerWrapper = std::make_unique<CameraManagerWrapper>();
    publishObject("cameraManager", mCameraManagerWrapper.get());
    mTextureImportWrapper = std::make_unique<TextureImportWrapper>();
    mTextureImportWrapper->setContextActivator([this] { makeContextCurrent(); });
    publishObject("textureImporter", mTextureImportWrapper.get());
    mPrintableObjExporterWrapper = std::make_unique<PrintableObjExporterWrapper>();
    publishObject("printableObjExporter", mPrintableObjExporterWrapper.get());
    // The four models belong to the exporter wrapper and go with it, so they are valid for as long
    // as that object is.
    publishObject("roomSetsModel", mPrintableObjExporterWrapper->roomSetModel());
    publishObject("roomsListModel", mPrintableObjExporterWrapper->roomModel());
    publishObject("countriesModel", mPrintableObjExporterWrapper->countryModel());
    publishObject("excludedObjectsModel", mPrintableObjExporterWrapper->excludedObjectModel());
    // Set again: bindings made before the engine existed read it anew.
    publishObject("application", this);
}

void ApplicationWrapper::onXChanged(int x)
{
    if (core::Settings* settings = normalWindowSettings(mApplication.get(), mView.get(), mInFullScreen))
        settings->setWindowX(x);
}

void ApplicationWrapper::onYChanged(int y)
{
    if (core::Settings* settings = normalWindowSettings(mApplication.get(), mView.get(), mInFullScreen))
        settings->setWindowY(y);
}

void ApplicationWrapper::onWidthChanged(int)
{
    onSizeChanged();
}

void ApplicationWrapper::onHeightChanged(int)
{
    onSizeChanged();
}

// Takes the window's size to two places. The settings keep logical pixels, because resize takes
// those at the next start, while the engine gets device pixels. The engine is told in every window
// state, the settings only in the normal one.
void ApplicationWrapper::onSizeChanged()
{
    if (!mApplication || !mView)
        return;
    if (core::Settings* settings = normalWindowSettings(mApplication.get(), mView.get(), mInFullScreen))
    {
        settings->setWindowWidth(mView->width());
        settings->setWindowHeight(mView->height());
    }
    mApplication->onSizeChanged(devicePixels(mView->width()), devicePixels(mView->height()));
}

void ApplicationWrapper::onWindowStateChanged(Qt::WindowState state)
{
    // Full screen puts the window in the normal state for a while; the
    // state to come back to is the one it had before.
    if (mInFullScreen)
        return;
    if (core::Settings* settings = mApplication ? mApplication->settings() : nullptr)
        settings->setWindowMaximized((state & Qt::WindowMaximized) != 0);
}

// Translates Qt's states into an ascending scale from 0, suspended, to 3, active. Qt's own numbers
// cannot be passed on as they are, since its active state has the value 4. A state outside the
// four leaves -1 and is not reported.
void ApplicationWrapper::onApplicationDeviceStateChanged(Qt::ApplicationState state)
{
    int deviceState = -1;
    switch (state)
    {
    case Qt::ApplicationSuspended:
        deviceState = 0;
        break;
    case Qt::ApplicationHidden:
        deviceState = 1;
        break;
    case Qt::ApplicationInactive:
        deviceState = 2;
        break;
    case Qt::ApplicationActive:
        deviceState = 3;
        break;
    }
    if (deviceState >= 0 && mApplication)
        mApplication->setApplicationDeviceState(deviceState);
}

void ApplicationWrapper::updateTitle()
{
    if (mView)
        mView->setTitle(QString::fromStdString(core::Application::productTitle()));
}

// Routes SIGTERM and SIGHUP into the event loop, so that the program ends through killApp and not
// in the middle of whatever it was doing. The writing end does not block, because a signal handler
// that waited for room would hang the program.
void ApplicationWrapper::watchTerminationSignals()
{
    // If this fails, no handler is installed, and the two signals keep their default action of
    // ending the process at once. Close-on-exec keeps both ends out of programs started from here.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't watch the termination signals");
        return;
    }
    ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    mSignalNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(mSignalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The byte has to be taken out: the notifier fires for as long as something is left to
        // read.
        [[maybe_unused]] const ssize_t got = ::read(gSignalPipe[0], &byte, 1);
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Termination requested by a signal");
        killApp();
    });
    // Installed last, when both ends and the notifier exist, so that no signal finds the handler
    // without a descriptor to write to.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where the system allows it, so other code
    // need not expect them to fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

// Undoes watchTerminationSignals in reverse. The default actions come back first: a signal
// arriving after the close would otherwise make the handler write to a closed descriptor, or to
// one since given to another file.
void ApplicationWrapper::stopWatchingTerminationSignals()
{
    // No notifier means that nothing was ever watched, or that it has been stopped already, so
    // there is nothing to close.
    if (!mSignalNotifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    // Deleted before its descriptor is closed, so that the event loop does not go on polling a
    // number that is no longer valid.
    delete mSignalNotifier;
    mSignalNotifier = nullptr;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}
} // namespace qml
