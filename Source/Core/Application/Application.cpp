/*
 * Builds, connects and tears down the services of the program and passes their events on to
 * registered listeners. The constructor brings up logging and undo, start() the services that need
 * no render target, engineInit() the rendering side, the tools and the catalogue, and update()
 * then runs once per frame. shutdown() takes most of it down again and the destructor releases
 * what is left. Many services have an owning slot and a separate plain pointer that others read,
 * so teardown clears the pointer before it deletes the owned object. Edits only raise a flag,
 * which the next frame turns into a save.
 */
#include "Core/Application/Application.h"

#include "Core/Application/ApplicationCameraHost.h"
#include "Core/Application/ApplicationRoomCreationContext.h"
#include "Core/Application/ApplicationUserLists.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/IProject.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/OnlineDatabase.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Lighting/LightManager.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Entities/ObjectBooleanManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Projects/ThumbnailManager.h"
#include "Core/Scene/ContextualMenuInterface.h"
#include "Core/Localizer/Localizer.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Settings/Settings.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Tools/GUIManager.h"
#include "Core/Tools/MergeSolver.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Scene.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/Viewport.h"
#include "Math/Transform3.h"
#include "Platform/Logger.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Profiler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSslSocket>
#include <QSysInfo>

#include <algorithm>
#include <cmath>

namespace core
{
namespace
{
// Set by the constructor and cleared by the destructor of the same object; it owns nothing.
Application* gApplication = nullptr;

// A function-local static is built on first use, so the trace can be installed before an
// application exists and stays in place from one application to the next.
Application::LifecycleTrace& lifecycleTrace()
{
    static Application::LifecycleTrace sTrace;
    return sTrace;
}

void trace(const std::string& entry)
{
    if (lifecycleTrace())
        lifecycleTrace()(entry);
}

// The trace entry follows construction, so objects created inside the constructor are listed
// first. The slot still holds its old value while the constructor runs. A filled slot loses its
// old object only after the new one is built, and without a "-" entry; call destroy first where
// the two must not coexist.
template <typename T, typename... Args>
T& create(std::unique_ptr<T>& slot, const char* name, Args&&... args)
{
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    trace(std::string("+") + name);
    return *slot;
}

// Deletes what the slot holds; an empty slot is skipped.
template <typename T>
void destroy(std::unique_ptr<T>& slot, const char* name)
{
    if (!slot)
        return;
    // Traced before the deletion, so whatever the destructor itself traces comes after this entry.
    // The slot already reads as empty while that destructor runs.
    trace(std::string("-") + name);
    slot.reset();
}

void pushRenderState()
{
    trace("push");
    engine3D::RenderDriver::push();
}

void popRenderState()
{
    trace("pop");
    engine3D::RenderDriver::pop();
}

// The catalogue the current site's model asks for object attachment rules.
void setSiteCatalogue(const IArchitectureSiteManager* sites, arch::Catalogue* catalogue)
{
    // Without a manager or a site this does nothing, so callers need not check for either. A null
    // catalogue detaches the model.
    if (ArchitectureSite* site = sites ? sites->architectureSite() : nullptr)
        site->architecture()->setCatalogue(catalogue);
}

// The result may be null, and callers have to cope with that; each failed request is logged.
platform::PlatformSpecifications* platformObject()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Application: no platform object");
    return platform;
}
} // namespace

Application::Application() : mMergeSolver(std::make_unique<MergeSolver>())
{
    // Published before the members below are made, so their constructors can already find the
    // application, though only partly built.
    gApplication = this;
    create(mLogger, "Logger", productName());
    Logger* log = mLogger.get();
    platform::PlatformSpecifications* platform = platformObject();
    // Reads a text through a pointer to member and gives an empty string when there is no platform
    // object, so the log lines below need no check of their own.
    const auto text = [platform](std::string (platform::PlatformSpecifications::*read)()) {
        return platform ? (platform->*read)() : std::string();
    };
    const std::string backupPath = platform ? platform->backupPath() : std::string();
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Version %s-%s",
                text(&platform::PlatformSpecifications::versionName).c_str(),
                text(&platform::PlatformSpecifications::versionCode).c_str());
    // The platform name is the desktop family's name the skin scripts know,
    // whatever the system: the system is told beside it.
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Platform : desktop build (skin name \"%s\") on %s",
                text(&platform::PlatformSpecifications::platformName).c_str(),
                QSysInfo::prettyProductName().toStdString().c_str());
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Resource path : \"%s\"",
                text(&platform::PlatformSpecifications::resourcePath).c_str());
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "User path : \"%s\"",
                text(&platform::PlatformSpecifications::userPath).c_str());
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Backup path : \"%s\"", backupPath.c_str());
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Temp path : \"%s\"",
                platform ? platform->temporaryPath().c_str() : "");
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "SSL build version : %s",
                QSslSocket::sslLibraryBuildVersionString().toStdString().c_str());
    // The version above is the one Qt was built with; this one is the library found at run time,
    // which may differ or be absent.
    if (QSslSocket::supportsSsl())
        Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Found SSL lib version %d",
                    static_cast<int>(QSslSocket::sslLibraryVersionNumber()));
    else
        Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "SSL lib not found");
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Working dir = '%s'",
                QDir::currentPath().toStdString().c_str());
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Qt Version = %s", qVersion());
    Logger::log(log, eLogLevelInfo, __FILE__, __LINE__, "Platform type : %s",
                text(&platform::PlatformSpecifications::deviceTypeName).c_str());

    mCameraHost = std::make_unique<ApplicationCameraHost>(*this);
    mUserLists = std::make_unique<ApplicationUserLists>(*this);
    create(mCommandGroups, "UndoStack", this);
    mRoomCreationContext = std::make_unique<ApplicationRoomCreationContext>(*this);
    // The context is held outside this object as a plain pointer, which the destructor has to take
    // back.
    AutoRoomCreation::setContext(mRoomCreationContext.get());
}

// Works both after shutdown() and without it: destroy skips slots that are already empty.
Application::~Application()
{
    // Another application may have installed its own context since; that one is left alone.
    if (AutoRoomCreation::context() == mRoomCreationContext.get())
        AutoRoomCreation::setContext(nullptr);
    mRoomCreationContext.reset();
    // Left by an application never shut down.
    destroyPrintExporter();
    destroy(mCommandGroups, "UndoStack");
    // Left to the end of the process by the engine's teardown; released here,
    // while the logger still records what their destructors report. The pick
    // layer leaves the viewport's listeners, so it goes before the viewport.
    destroy(mTrophies, "Trophies");
    // Left by an application never shut down: the layer listens to the
    // viewport, so it goes before it.
    if (mGUIManager)
        removeListener(mGUIManager.get());
    destroy(mGUIManager, "GUIManager");
    destroy(mPickLayer, "PickLayer");
    destroy(mViewport, "Viewport");
    // The plain pointer goes before the object it refers to.
    mRenderTarget = nullptr;
    destroy(mOwnedRenderTarget, "RenderTarget");
    if (mLogger)
        mLogger->release();
    destroy(mLogger, "Logger");
    // A newer application may have taken the global pointer over, and must keep it.
    if (gApplication == this)
        gApplication = nullptr;
}

Application* Application::instance()
{
    return gApplication;
}

void Application::setLifecycleTrace(LifecycleTrace trace)
{
    // An empty function turns tracing off, since trace() tests for one before it calls.
    lifecycleTrace() = std::move(trace);
}

void Application::createPrintExporter()
{
    setPrintExporter(&create(mOwnedPrintExporter, "PrintableObjExporter"));
}

engine3D::PrintableObjExporter* Application::printableObjExporter() const
{
    // Null when another exporter has been installed through setPrintExporter, even though the
    // owned one still exists.
    return mOwnedPrintExporter && mPrintExporter == mOwnedPrintExporter.get() ? mOwnedPrintExporter.get() : nullptr;
}

void Application::destroyPrintExporter()
{
    if (!mOwnedPrintExporter)
        return;
    // Detached first, so that no new export is started through the application while the running
    // one is waited for.
    if (mPrintExporter == mOwnedPrintExporter.get())
        setPrintExporter(nullptr);
    // A price export or an order archive may still be running: a thread
    // object deleted under its run ends the process.
    mOwnedPrintExporter->wait();
    // The client is owned here, not by the exporter. Its pointer has to be read while the exporter
    // lives, and it is deleted only after the exporter that uses it.
    FabZatWrapper* client = mOwnedPrintExporter->fabZatWrapper();
    destroy(mOwnedPrintExporter, "PrintableObjExporter");
    delete client;
}

void Application::traceEntry(const std::string& entry)
{
    trace(entry);
}

// Puts a path that was split at its spaces together again: "My" and "House" become "My House". One
// trailing space is removed, the one the loop added, so a space belonging to the last argument
// survives.
std::string Application::joinStartupArguments(const std::vector<std::string>& arguments)
{
    std::string path;
    for (const std::string& argument : arguments)
        path.append(argument).append(" ");
    if (!path.empty() && path.back() == ' ')
        path.pop_back();
    return path;
}

std::string Application::startupFileArgument(const std::vector<std::string>& arguments)
{
    QCommandLineParser parser;
    // Without this mode "-console" would be read as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringLiteral("console")));
    // The parser takes the first entry for the program's name and skips it. The arguments come
    // without one, so a placeholder stands in front; otherwise the file itself would be skipped.
    QStringList commandLine{QStringLiteral("program")};
    for (const std::string& argument : arguments)
        commandLine << QString::fromStdString(argument);
    // Options the program does not know are passed over, not refused: only
    // the file matters here.
    parser.parse(commandLine);
    const QStringList files = parser.positionalArguments();
    // A start opens one file: the others are named, not dropped unsaid.
    for (int i = 1; i < files.size(); ++i)
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Start-up file \"%s\" left out: a start opens only \"%s\"",
                       files.at(i).toUtf8().constData(), files.first().toUtf8().constData());
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

// Must run before engineInit, which needs the settings made here to load the catalogue. The order
// below matters as well: later services read the language, the resource paths and the settings.
void Application::start()
{
    platform::PlatformSpecifications* platform = platformObject();
    const std::string language = platform ? platform->language() : std::string();

    // The online feature is absent: isAvailable never answers true, and
    // nothing further of the updater is started.
    create(mOnlineDatabase, "OnlineDatabase");
    create(mResourceLocator, "ResourceLocator");
    // The source looks at mSettings when it is asked, not now: the settings are created further
    // down, and until then lengths count as metric.
    create(mLocalizer, "Localizer").setMetricSource([this] { return !mSettings || mSettings->getInMeters(); });
    engine3D::ShadowMapPool::instance().setMaxShadowMaps(engine3D::ShadowMapPool::kShadowMapLimit);

    // These functions read the members at the time of the call, so they keep working when a tool
    // or a service is installed, replaced or removed later.
    SettingsServices services;
    // The multi-selection pair reaches whichever selection tool is installed.
    services.isMultiSelectionActive = [this] { return mSelectionTool && mSelectionTool->isMultiSelectionActive(); };
    services.setMultiSelection = [this](bool active) {
        if (mSelectionTool)
            mSelectionTool->setMultiSelection(active);
    };
    services.isApplicationInitialized = [this] { return isInitialized(); };
    services.isMSAAAvailable = [this] { return isMSAAAvailable(); };
    services.isCELShadingAvailable = [this](int level) { return isCELShadingAvailable(level); };
    services.requestRepaint = [this] { requestRepaint(); };
    Settings& settings = create(mSettings, "Settings", std::move(services));
    // Registered before the file is read, so that every value the file sets
    // reaches the slots below.
    settings.addListener(this);
    // Defaults go in before the file is read, so a value the file contains overrides them and one
    // it lacks keeps the default.
    settings.setCameraControl(kCameraControlArrow);
    settings.setSkin("AlderThemeMilli");
    settings.setInMeters(!(platform && platform->usesImperialUnits()));
    settings.setRoomNameDisplayed(false);
    settings.setWallCotationsDisplayed(true);
    settings.setSnap(true);
    mSettingsLoaded = settings.loadFile((platform ? platform->backupPath() : std::string()) + "/settings.proto");

    create(mTrophies, "Trophies", [this] { return isInitialized(); }).load(language);
    mLocalizer->load(mResourceLocator->resolvePath(std::string(), true), language);
    create(mRenderEngine, "RenderEngine");
    create(mObjectBooleanManager, "ObjectBooleanManager");
    // The registry keeps a plain pointer; destroyEngine withdraws it before the manager is
    // deleted.
    engine3D::IModelBooleanRegistry::install(mObjectBooleanManager.get());
    // Installed before the projects are loaded, so code that runs during the loading finds the
    // manager through the application.
    setProjectManager(&create(mOwnedProjectManager, "ProjectManager"));
    mOwnedProjectManager->loadProjects();
    // The catalogue's size texts are measured on the models' meshes.
    ObjectInformation::setLocatedDimensionsFunction(
        [](const ObjectInformation& object) { return ObjectEntity::computeLocatedDimensions(object.id); });
    // The skin script reads the product name while the manager is built.
    SkinManager::setProductNameSource([] { return productName(); });
    create(mSkinManager, "SkinManager");
    loadApplicationData();
}

// Needs start() to have run. What is connected here by listener or plain pointer is disconnected
// again in destroyEngine, so a new connection needs its counterpart there.
void Application::engineInit(int width, int height)
{
    create(mOwnedRenderTarget, "RenderTarget");
    mRenderTarget = mOwnedRenderTarget.get();
    mRenderTarget->setSize(width, height);
    create(mViewport, "Viewport");
    mRenderTarget->addViewport(mViewport.get());
    mViewport->setFollowRenderTargetSize(true);
    create(mPickLayer, "PickLayer", mViewport.get());

    // Paired with popRenderState further down. An early return between the two would leave the
    // render state stack unbalanced.
    pushRenderState();
    // Without the render engine's shadows option the pool keeps no map.
    engine3D::ShadowMapPool::instance().createShadowMaps();
    create(mProfiler, "Profiler");
    // The frame loop's sections run in every entity's update: they record
    // only once the developer tools ask for periodic reports.
    mProfiler->setRecording(false);
    create(mOwnedSceneManager, "SceneManager");
    create(mDeveloperModule, "DeveloperModule");
    ToolManager& tools = create(mOwnedToolManager, "ToolManager", &ToolManager::createTools);
    setToolManager(&tools);
    // The tools hear of every entity that joins or leaves the current storey.
    if (mArchitectureSiteManager)
        mArchitectureSiteManager->addSiteListener(&tools);
    // So do the lights, which lend shadow maps to the objects' lights.
    if (LightManager* lights = LightManager::instance(); lights && mArchitectureSiteManager)
        mArchitectureSiteManager->addSiteListener(lights);
    // The selection model is part of the tool, so both pointers are set together and have to be
    // withdrawn together.
    if (SelectionTool* selection = tools.selectionTool())
    {
        setSelectionTool(selection);
        setSelectionModel(&selection->selectionModel());
    }
    setContextualMenuInterface(&create(mOwnedContextualMenu, "ContextualMenuInterface"));
    create(mSketchfabUploader, "SketchFabUploader");
    GUIManager& gui = create(mGUIManager, "GUIManager");
    setThumbnailManager(&create(mOwnedThumbnailManager, "ThumbnailManager"));
    gui.createLayer(mPickLayer.get());
    addListener(&gui);
    // The layer's node stands in front of the camera and moves with it; the
    // layer goes before the camera manager, whose node deletes its children.
    if (CameraManager* cameraManager = CameraManager::instance(); cameraManager && gui.layer())
        gui.layer()->attachToSceneNode(cameraManager->cameraNode());

    // The links run both ways: the viewport reports to the camera manager and draws through its
    // camera, and the manager reports camera moves to onCameraMoved.
    if (CameraManager* cameraManager = CameraManager::instance())
    {
        mViewport->addListener(cameraManager);
        cameraManager->addListener(this);
        mViewport->setCamera(cameraManager->currentCamera());
    }
    popRenderState();

    // With an online database available, loading is left to onlineDatabaseChanged.
    if (!mOnlineDatabase || !mOnlineDatabase->isAvailable())
        loadDatabase();
    // New projects are copies of the template.
    if (ProjectManager* projects = ProjectManager::instance())
        projects->createEmptyProjectTemplate();
    loadWhatsNewData();

    std::vector<std::string> arguments;
    const QStringList commandLine = QCoreApplication::arguments();
    // Starts at 1 to leave out the program's name, because startupFileArgument supplies its own
    // placeholder.
    for (int i = 1; i < commandLine.size(); ++i)
        arguments.push_back(commandLine[i].toStdString());
    mStartupProjectPath = startupFileArgument(arguments);

    // Set last, so nothing that runs during the set-up takes the engine for ready.
    mEngineInitialized = true;
}

void Application::update(float dt)
{
    // Reading brings each value up to date, so that a change since the last
    // frame reaches the listeners now.
    mCurrentStoreyIndex.get();
    mStoreyCount.get();
    mIndoorAreaSize.get();
    mIsExportingObj.get();

    // However many edits a frame brings, they lead to one save at the next update. In device state
    // 0 the flag simply waits.
    if (mProjectModified && mApplicationDeviceState != 0)
        saveCurrentProject();

    utilities::Profiler::begin("Application::update");
    // A pause stops the listeners and the scene, but not the save above or the contextual menu
    // below.
    if (!mUpdatePaused)
    {
        // The mode is read again for each listener: a listener may change it.
        mListeners.notify([this, dt](ApplicationListener& listener) { listener.onUpdate(getEditionModeState(), dt); });
        if (mSceneManager)
            mSceneManager->updateApplicationEditionModeState(getEditionModeState(), dt, 0);
    }
    if (mContextualMenuInterface)
        mContextualMenuInterface->update();
    utilities::Profiler::end("Application::update");
}

// The settings are saved first because destroyEngine deletes them. Listeners are told last, when
// most services are gone, so onApplicationShutdown must not reach for them.
void Application::shutdown()
{
    if (mSettings)
        mSettings->save();
    mEngineInitialized = false;
    pushRenderState();
    destroyEngine();
    popRenderState();
    mListeners.notify([](ApplicationListener& listener) { listener.onApplicationShutdown(); });
}

// The rule for the order is that a user goes before what it uses. A plain pointer is reset only
// while it refers to the owned object, so a service installed from outside stays in place. Move a
// line only after checking who still holds a pointer to the object.
void Application::destroyEngine()
{
    // The exporter holds the current project and reaches the application's
    // managers while it runs.
    destroyPrintExporter();
    destroy(mResourceLocator, "ResourceLocator");
    destroy(mLocalizer, "Localizer");
    // The favourite objects point into the catalogue's records.
    mFavoriteObjects.clear();
    destroy(mDatabaseManager, "DatabaseManager");
    // The site's model must not keep asking the deleted catalogue.
    setSiteCatalogue(mArchitectureSiteManager, nullptr);
    destroy(mOnlineDatabase, "OnlineDatabase");
    if (mProjectManager == mOwnedProjectManager.get())
        setProjectManager(nullptr);
    destroy(mOwnedProjectManager, "ProjectManager");
    if (CameraManager* cameraManager = CameraManager::instance())
    {
        // A camera manager that outlives this application must not report moves to it.
        cameraManager->removeListener(this);
        // The viewport outlives the camera manager: a later resize must reach
        // neither the deleted listener nor the camera it owned.
        if (mViewport)
        {
            mViewport->removeListener(cameraManager);
            if (mViewport->getCamera() == cameraManager->currentCamera())
                mViewport->setCamera(nullptr);
        }
    }
    if (mSettings)
        mSettings->removeListener(this);
    // Taken off the list before the deletion, or the next notification would call a deleted
    // object.
    if (mGUIManager)
        removeListener(mGUIManager.get());
    // The layer routes input to the tools and the camera: it goes first.
    destroy(mGUIManager, "GUIManager");
    // The menu reads the selection tool's model: it goes before the tools.
    // It leaves the contextual-menu slot itself.
    destroy(mOwnedContextualMenu, "ContextualMenuInterface");
    destroy(mSketchfabUploader, "SketchFabUploader");
    if (mOwnedToolManager)
    {
        if (mArchitectureSiteManager)
            mArchitectureSiteManager->removeSiteListener(mOwnedToolManager.get());
        // The tool belongs to the tool manager, so it has to be fetched and compared before the
        // manager is deleted.
        const SelectionTool* selection = mOwnedToolManager->selectionTool();
        if (mToolManager == mOwnedToolManager.get())
            setToolManager(nullptr);
        if (selection && mSelectionTool == selection)
            setSelectionTool(nullptr);
        if (selection && mSelectionModel == &selection->selectionModel())
            setSelectionModel(nullptr);
    }
    destroy(mOwnedToolManager, "ToolManager");
    if (mThumbnailManager == mOwnedThumbnailManager.get())
        setThumbnailManager(nullptr);
    destroy(mOwnedThumbnailManager, "ThumbnailManager");
    destroy(mDeveloperModule, "DeveloperModule");
    // The scene side goes while the settings, the catalogue's models and
    // the render engine it uses still exist; its lights leave the site first.
    if (LightManager* lights = LightManager::instance(); lights && mArchitectureSiteManager)
        mArchitectureSiteManager->removeSiteListener(lights);
    destroy(mOwnedSceneManager, "SceneManager");
    destroy(mSkinManager, "SkinManager");
    destroy(mProfiler, "Profiler");
    // A registry that someone else installed in the meantime is kept.
    if (engine3D::IModelBooleanRegistry::installed() == mObjectBooleanManager.get())
        engine3D::IModelBooleanRegistry::install(nullptr);
    // A site that outlives the application would ask the deleted manager for
    // its models' cut volumes.
    if (ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr)
        site->architecture()->setCutVolumeSource(nullptr);
    destroy(mObjectBooleanManager, "ObjectBooleanManager");
    destroy(mRenderEngine, "RenderEngine");
    // Settings go last because other services hold on to them: the catalogue, for one, was built
    // with a reference to them.
    destroy(mSettings, "Settings");
}

void Application::killApp()
{
    // No frame follows to save the last edit, and a camera move is no edit:
    // the project is saved here so that the next start shows it as left.
    if (hasChangesToSave())
        saveCurrentProject();
    saveWhatsNewData();
    if (platform::PlatformSpecifications* platform = platformObject())
        platform->killApp();
}

// To be called after start(), which creates the render engine and the settings. The renderer's
// name is stored before the graphics class is computed, so the class can take it into account.
void Application::applyDevicePerformance()
{
    if (mRenderEngine)
        mRenderEngine->init();
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__, "applyDevicePerformance before start: no render engine");
    if (!mSettings)
        return;
    mSettings->setRendererString(engine3D::RenderDriver::getRendererName());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "DevicePerformanceType = %s",
                   Settings::devicePerformanceTypeName(mSettings->computeGraphicsClass()));
}

// Level 0 means no effect and needs no support, level 1 depends on the graphics side, and other
// levels do not exist.
bool Application::isCELShadingAvailable(int level) const
{
    if (level == 0)
        return true;
    if (level != 1)
        return false;
    if (const engine3D::PostEffectCELShading* effect = mDayTimeManager ? mDayTimeManager->celShading() : nullptr)
        return effect->isSupported();
    // With no effect in use yet, a temporary one is made just to answer the question.
    return engine3D::PostEffectCELShading().isSupported();
}

void Application::addListener(ApplicationListener* listener)
{
    mListeners.add(listener);
}

void Application::removeListener(ApplicationListener* listener)
{
    mListeners.remove(listener);
}

// Also false when there is no thumbnail manager, that is before engineInit or after the teardown.
bool Application::takeScreenshot(const std::string& path)
{
    return mThumbnailManager && mThumbnailManager->takeScreenshot(path);
}

void Application::takePrintImageAsScreenshot(const std::string& path)
{
    if (mThumbnailManager)
        mThumbnailManager->saveViewImage(path);
}

void Application::requestRepaint()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onRepaintRequested(0); });
}

void Application::forceRepaint()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onForceRepaintRequested(0); });
}

void Application::onSizeChanged(int width, int height)
{
    // Before engineInit there is no target and the size is dropped; engineInit receives its own.
    if (mRenderTarget)
        mRenderTarget->setSize(width, height);
}

// The scene is not owned, and the settings slots below walk this list, so it must be taken off
// with removeScene before it is deleted. Duplicates are not filtered: a scene added twice has to
// be removed twice.
void Application::addScene(engine3D::Scene* scene)
{
    mScenes.push_back(scene);
    if (!mSettings)
        return;
    // The new scene starts with the current settings; the earlier ones get
    // them again.
    onLightScatteringChanged(mSettings.get(), mSettings->getLightScattering());
    onSSAOChanged(mSettings.get(), mSettings->getSSAO());
    onNbMSAASamplesChanged(mSettings.get(), mSettings->getNbMSAASamples());
    onMaxShadowsChanged(mSettings.get(), mSettings->getMaxShadows());
}

void Application::removeScene(engine3D::Scene* scene)
{
    // Removes one entry at most; an unknown scene is ignored.
    const auto found = std::find(mScenes.begin(), mScenes.end(), scene);
    if (found != mScenes.end())
        mScenes.erase(found);
}

// Only the pointer is exchanged. The tools and the lights are registered with whichever manager is
// set when engineInit runs, so set it before that.
void Application::setArchitectureSiteManager(IArchitectureSiteManager* manager)
{
    mArchitectureSiteManager = manager;
    // The storey values read through the manager: the next read asks the new one.
    mCurrentStoreyIndex.setDirty();
    mStoreyCount.setDirty();
    mIndoorAreaSize.setDirty();
}

void Application::setSelectionTool(ISelectionTool* tool)
{
    mSelectionTool = tool;
    // The indoor area depends on the installed tool as well, so the stored value is stale now.
    mIndoorAreaSize.setDirty();
}

CameraManagerHost* Application::cameraManagerHost() const
{
    return mCameraHost.get();
}

CatalogueUserLists* Application::catalogueUserLists() const
{
    return mUserLists.get();
}

// Two flags work together: mProjectModified means there are edits no save has been tried for,
// mUnsavedWork that the last attempt failed. A first failure shows the message, a second one after
// another edit stays silent, and after a success the next failure is shown again.
void Application::saveCurrentProject()
{
    // Leaving here during loading keeps mProjectModified set, so the save takes place once loading
    // has ended.
    const IProject* project = mProjectManager ? mProjectManager->getCurrentProject() : nullptr;
    if (!project || mProjectLoading)
        return;
    // A failed save is not tried again at every frame: the edits stay in
    // memory and the next change tries again. The user hears of it once,
    // until a save goes through.
    mProjectModified = false;
    if (mProjectManager->saveCurrentProject(false))
    {
        mUnsavedWork = false;
        mProjectWrittenSinceLoad = true;
        // Kept for takeSavedProjectFile, which hands it out once.
        mSavedProjectFile = project->getFilePath();
        return;
    }
    if (mUnsavedWork)
        return;
    mUnsavedWork = true;
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
    {
        const auto translated = [this](const char* key) {
            // Without a localizer the key itself is shown, so the message still appears.
            return mLocalizer ? mLocalizer->translate(key) : std::string(key);
        };
        platform->errorPopup(__FILE__, __LINE__, translated("TEXT_ERROR"),
                             "\"" + project->getName() + "\": " + translated("SAVING_PROJECT_ERROR") + " (" +
                                 project->getLastSaveError() + ")");
    }
}

bool Application::hasChangesToSave() const
{
    const CameraManager* cameras = CameraManager::instance();
    // A moved camera counts here although it does not set mProjectModified; update() therefore
    // does not save for it, but killApp does.
    return mProjectModified || mUnsavedWork || (cameras && cameras->hasUnsavedView());
}

std::string Application::takeSavedProjectFile()
{
    std::string file;
    // The swap empties the member, so a second call returns an empty string until another save has
    // gone through.
    file.swap(mSavedProjectFile);
    return file;
}

// True only in the plain 2D or 3D mode, with the camera at rest and no command group open, so that
// nothing is left half done.
bool Application::isBetweenOperations() const
{
    const EEditionModeState state = mEditionModeState.value();
    if (state != eEditionModeState2D && state != eEditionModeState3D)
        return false;
    const CameraManager* cameras = CameraManager::instance();
    if (cameras && (cameras->isTransiting() || cameras->isMoving()))
        return false;
    return !hasCommandGroup();
}

// True means the caller may go on and drop the project. With a failed save pending, one more
// attempt is made first, and only if that fails too is the user asked.
bool Application::mayDiscardUnsavedWork()
{
    const IProject* project = mProjectManager ? mProjectManager->getCurrentProject() : nullptr;
    if (!mUnsavedWork || !project)
        return true;
    // Cleared before the attempt, as in saveCurrentProject, so a failure does not bring a new
    // attempt at the next frame.
    mProjectModified = false;
    if (mProjectManager->saveCurrentProject(false))
    {
        mUnsavedWork = false;
        mProjectWrittenSinceLoad = true;
        return true;
    }
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const auto translated = [this](const char* key) {
        return mLocalizer ? mLocalizer->translate(key) : std::string(key);
    };
    // A yes leaves the edits unsaved on purpose: the saves made on the way
    // out fail without telling again.
    return platform && platform->questionPopup(translated("TEXT_ERROR"), "\"" + project->getName() + "\": " +
                                                                            translated("UNSAVED_WORK_QUESTION"));
}

// May be called again to replace the catalogue. The favourites and the site's model both point
// into it, so both are connected anew once the new one is filled.
void Application::loadDatabase()
{
    if (!mSettings)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Application::loadDatabase: no settings to keep the new-item marks, no catalogue");
        return;
    }
    // The favourite objects point into the old catalogue's records: none may
    // outlive them.
    mFavoriteObjects.clear();
    // Deleted explicitly, because create alone would build the new catalogue while the old one
    // still exists.
    destroy(mDatabaseManager, "DatabaseManager");
    DatabaseManager& catalogue = create(mDatabaseManager, "DatabaseManager", *mSettings, mUserLists.get());
    platform::PlatformSpecifications* platform = platformObject();
    const std::string folder = mResourceLocator ? mResourceLocator->resolvePath("/Database", true) : std::string();
    catalogue.init(folder, platform ? platform->language() : std::string());
    setSiteCatalogue(mArchitectureSiteManager, &catalogue);
    // Comes after init, since the favourites refer to records that init loads.
    loadFavoriteObjects();
}

utilities::UndoCommandGroup* Application::beginCommandGroup(const char* label, bool nested)
{
    // No null test here or in the other undo calls: the controller exists from the constructor
    // until the destructor.
    return mCommandGroups->beginCommandGroup(label, nested);
}

void Application::endCommandGroup()
{
    mCommandGroups->endCommandGroup();
}

void Application::cancelCommandGroup()
{
    mCommandGroups->cancelCommandGroup();
}

void Application::clearCurrentCommandGroup()
{
    mCommandGroups->clearCurrentCommandGroup();
}

bool Application::hasCommandGroup() const
{
    return mCommandGroups->hasCommandGroup();
}

bool Application::isUndoable() const
{
    return mCommandGroups->isUndoable();
}

bool Application::isRedoable() const
{
    return mCommandGroups->isRedoable();
}

void Application::undo()
{
    mCommandGroups->undo();
}

void Application::redo()
{
    mCommandGroups->redo();
}

void Application::notifyHideMenus()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onHideMenus(); });
}

void Application::notifySelectedToolChanged(int tool)
{
    mListeners.notify([this, tool](ApplicationListener& listener) { listener.onSelectedToolChanged(this, tool); });
}

void Application::notifySelectedBrowserChanged(int state)
{
    mListeners.notify([this, state](ApplicationListener& listener) { listener.onSelectedBrowserChanged(this, state); });
}

void Application::notifyRoomCreated()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onRoomCreated(); });
}

void Application::notifyDoorDropped()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onDoorDropped(); });
}

void Application::notifySofaDropped()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onSofaDropped(); });
}

void Application::notifyObjectMoved()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onObjectMoved(); });
}

void Application::notifyObjectSelected()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onObjectSelected(); });
}

void Application::notifyObjectsRotated()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onObjectsRotated(); });
}

void Application::notifyObjectsTranslated()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onObjectsTranslated(); });
}

void Application::notifyMaterialDropped()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onMaterialDropped(); });
}

void Application::notifyBigRoomCreated()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onBigRoomCreated(); });
}

void Application::notifyRoofDropped()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onRoofDropped(); });
}

void Application::notifyDeviceContactsReceived(const std::map<std::string, std::string>& contacts)
{
    mListeners.notify([&contacts](ApplicationListener& listener) { listener.onDeviceContactsReceived(contacts); });
}

void Application::setFeedbackText(std::string text)
{
    mFeedbackText = std::move(text);
    // An empty text is stored but not announced; listeners learn through setFeedbackDisplay
    // whether to show the text.
    if (mFeedbackText.empty())
        return;
    mListeners.notify([this](ApplicationListener& listener) { listener.onFeedbackTextChanged(this, mFeedbackText); });
}

void Application::setFeedbackDisplay(bool display)
{
    mFeedbackDisplay = display;
    mListeners.notify([this, display](ApplicationListener& listener) { listener.onFeedbackDisplayChanged(this, display); });
}

// Gives the heading in degrees, from -180 to 180: 0 when looking along +y, negative when turned
// towards +x. With w = 0.7071 and y = -0.7071 the view direction is (1, 0), the dot product 0 and
// the angle 90, and the sign test turns it into -90.
float Application::compassOrientation(float w, float x, float y, float z)
{
    constexpr float kEpsilon = 1.1920929e-7f;
    // The x and y components of the camera's -Z axis: where it looks.
    float fx = -2.0f * (x * z + w * y);
    float fy = 2.0f * (w * x - y * z);
    const auto normalise = [kEpsilon](float& a, float& b) {
        const float length = std::sqrt(a * a + b * b);
        if (length > kEpsilon)
        {
            a /= length;
            b /= length;
        }
        else
        {
            a = 0.0f;
            b = 0.0f;
        }
    };
    normalise(fx, fy);
    // After normalising, the length is either 1 or 0, so this catches only the zeroed case: a view
    // straight up or down has no heading and reports 0.
    if (std::fabs(fx) <= 0.001f && std::fabs(fy) <= 0.001f)
        return 0.0f;
    normalise(fx, fy);
    const float nx = 0.0f;
    const float ny = 1.0f;
    const float d = nx * fx + ny * fy;
    // Rounding can push the product slightly beyond 1 or -1, where acos returns NaN, so both ends
    // are answered directly.
    float angle = d >= 0.99999988f ? 0.0f : d <= -0.99999988f ? 3.1415927f : std::acos(d);
    // acos does not tell left from right; the sign of the cross product does.
    if (nx * fy - ny * fx < 0.0f)
        angle = -angle;
    return angle * 57.29578f;
}

void Application::onCameraMoved(const math::Transform3& transform)
{
    if (!mArchitectureSiteManager || !mArchitectureSiteManager->architectureSite())
        return;
    const math::Quaternion& r = transform.rotation;
    mCompassCameraOrientation = compassOrientation(r.w, r.x, r.y, r.z);
    // A local copy gives each listener the same value, even if one of them moves the camera and
    // changes the member meanwhile.
    const float orientation = mCompassCameraOrientation;
    mListeners.notify([this, orientation](ApplicationListener& listener) {
        listener.onCompassCameraOrientationChanged(this, orientation);
    });
}

// A tick refreshes only the thumbnail of the current project; the project itself is saved through
// update().
void Application::onDateTimerTick(DateTimer*, int64_t)
{
    if (!mProjectManager)
        return;
    if (IProject* project = mProjectManager->getCurrentProject())
        project->saveThumbnail();
}

// The settings argument is unused in this slot and the similar ones below, which addScene also
// calls directly to bring a new scene up to date. Null entries in the list are skipped.
void Application::onLightScatteringChanged(Settings*, bool enabled)
{
    for (engine3D::Scene* scene : mScenes)
        if (scene)
            scene->setLightScatteringEnabled(enabled);
}

void Application::onSSAOChanged(Settings*, bool enabled)
{
    for (engine3D::Scene* scene : mScenes)
        if (scene)
            scene->setSAOEnabled(enabled);
}

void Application::onMaxShadowsChanged(Settings*, int count)
{
    // A negative count becomes 0 before the cast, which would otherwise turn -1 into 4294967295.
    // The pool is shared, so this setting does not go through the scenes.
    engine3D::ShadowMapPool::instance().setShadowMapCount(static_cast<uint32_t>(std::max(count, 0)));
}

void Application::onNbMSAASamplesChanged(Settings*, int samples)
{
    for (engine3D::Scene* scene : mScenes)
        if (scene)
            scene->setMSAASamples(samples);
}

void Application::onlineDatabaseChanged(bool upToDate)
{
    // An up-to-date answer keeps the catalogue; otherwise it is rebuilt from the files.
    if (!upToDate)
        loadDatabase();
}

void Application::setArchitectureCommandGroup(utilities::UndoCommandGroup* group)
{
    if (mArchitectureSiteManager)
        mArchitectureSiteManager->setArchitectureCommandGroup(group);
}

// Changes count only while both a project and a site exist; otherwise there is nothing a save
// could write. The next update() acts on the flag.
void Application::markProjectModified()
{
    if (mProjectManager && mProjectManager->getCurrentProject() && mArchitectureSiteManager &&
        mArchitectureSiteManager->architectureSite())
        mProjectModified = true;
}

void Application::notifyIsUndoableChanged()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onIsUndoableChanged(); });
}

void Application::notifyIsRedoableChanged()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onIsRedoableChanged(); });
}

void Application::notifyHasCommandGroupChanged(bool hasCommandGroup)
{
    mListeners.notify([this, hasCommandGroup](ApplicationListener& listener) {
        listener.onHasCommandGroupChanged(this, hasCommandGroup);
    });
}

// The argument is dropped: listeners receive 0 through requestRepaint, as for any other repaint.
void Application::notifyRepaintRequested(int32_t)
{
    requestRepaint();
}
} // namespace core
