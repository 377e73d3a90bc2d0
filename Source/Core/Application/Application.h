#pragma once

#include "Architecture/ArchitectureListener.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Application/OnlineDatabaseListener.h"
#include "Core/CameraManagerListener.h"
#include "Core/CommandGroupHost.h"
#include "Core/DatabaseManager/DateTimerListener.h"
#include "Core/EEditionModeState.h"
#include "Core/Settings/SettingsListener.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/ListenerList.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Logger;

namespace arch
{
class Architecture;
}

namespace engine3D
{
class PickLayer;
class RenderEngine;
class RenderTarget;
class Scene;
class Viewport;
} // namespace engine3D

namespace platform
{
class ResourceLocator;
}

namespace utilities
{
class Profiler;
class UndoCommandGroup;
} // namespace utilities

namespace core
{
class ApplicationCameraHost;
class ApplicationUserLists;
class CameraManagerHost;
class CatalogueUserLists;
class CommandGroupController;
class DatabaseManager;
class ObjectBooleanManager;
class IArchitectureSiteManager;
class IContextualMenuInterface;
class IPrintExporter;
class IProjectManager;
class ISceneManager;
class ISelectionModel;
class ISelectionTool;
class IToolManager;
class Localizer;
class ObjectInformation;
class OnlineDatabase;
class Settings;
class SkinManager;
class Trophies;

// The application core: the one object that owns the managers of the native
// side, starts them in a fixed order (start, then engineInit on the first
// frame), runs the per-frame update and tears everything down (shutdown). It
// tells the user interface what happened through its listeners. There is one
// instance per process, reachable through instance() from its construction to
// its destruction. Everything runs on the GUI thread.
//
// Managers that other parts of the program own and install later are reached
// through small interfaces in non-owned slots; a null slot is skipped.
class Application : public arch::ArchitectureListener,
                    public CameraManagerListener,
                    public DateTimerListener,
                    public SettingsListener,
                    public OnlineDatabaseListener,
                    public CommandGroupHost
{
public:
    // Receives "+Name" when the application creates a manager, "-Name" when it
    // deletes one, and "push" and "pop" around its render-state brackets.
    using LifecycleTrace = std::function<void(const std::string& entry)>;

    static constexpr const char* kCameraControlArrow = "Arrow";
    static constexpr const char* kCameraControlStick = "Stick";

    // Creates the logger and the undo stack; becomes the instance.
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();
    static void setLifecycleTrace(LifecycleTrace trace);

    // The edition name and the display title.
    static std::string productName() { return "Alder"; }
    static std::string productTitle() { return "Casabloc"; }
    // The start-up project path from the command-line arguments after the
    // program name: each followed by a blank, the last blank removed.
    static std::string joinStartupArguments(const std::vector<std::string>& arguments);

    // The life cycle.
    void start();
    // Once, from the first frame, with a current GL context; the window size
    // in device pixels.
    void engineInit(int width, int height);
    void update(float dt);
    void shutdown();
    void destroyEngine();
    void killApp();
    bool isInitialized() const { return mEngineInitialized; }
    bool isSettingsLoaded() const { return mSettingsLoaded; }
    const std::string& startupProjectPath() const { return mStartupProjectPath; }

    // The GL start-up of the render engine and the graphics class taken from
    // the renderer, before engineInit.
    void applyDevicePerformance();
    bool isMSAAAvailable() const { return true; }
    // Level 0 always; level 1 when the CEL-shading effect runs here.
    bool isCELShadingAvailable(int level) const;

    // Listeners: appended in order (a listener added twice is called twice);
    // removal clears every entry of the listener, also during a notification.
    void addListener(ApplicationListener* listener);
    void removeListener(ApplicationListener* listener);
    bool hasListener(const ApplicationListener* listener) const { return mListeners.contains(listener); }
    // Calls `call(listener)` on every listener in list order.
    template <typename Call>
    void notifyListeners(Call&& call)
    {
        mListeners.notify(std::forward<Call>(call));
    }

    void requestRepaint();
    void forceRepaint();
    // Resizes the render target; nothing before engineInit.
    void onSizeChanged(int width, int height);

    // The render scenes: a change of a rendering setting reaches every one.
    void addScene(engine3D::Scene* scene);
    void removeScene(engine3D::Scene* scene);
    const std::vector<engine3D::Scene*>& scenes() const { return mScenes; }
    void setArchitectureScene(engine3D::Scene* scene) { mArchitectureScene = scene; }
    engine3D::Scene* architectureScene() const { return mArchitectureScene; }

    // Owned managers (null until created).
    Settings* settings() const { return mSettings.get(); }
    Trophies* trophies() const { return mTrophies.get(); }
    Localizer* localizer() const { return mLocalizer.get(); }
    SkinManager* skinManager() const { return mSkinManager.get(); }
    engine3D::RenderEngine* renderEngine() const { return mRenderEngine.get(); }
    platform::ResourceLocator* resourceLocator() const { return mResourceLocator.get(); }
    DatabaseManager* databaseManager() const { return mDatabaseManager.get(); }
    ObjectBooleanManager* objectBooleanManager() const { return mObjectBooleanManager.get(); }
    OnlineDatabase* onlineDatabase() const { return mOnlineDatabase.get(); }
    // The target the main view draws into; setRenderTarget replaces the
    // pointer only (the target made by engineInit stays the application's).
    engine3D::RenderTarget* renderTarget() const { return mRenderTarget; }
    void setRenderTarget(engine3D::RenderTarget* target) { mRenderTarget = target; }
    engine3D::Viewport* viewport() const { return mViewport.get(); }
    engine3D::PickLayer* pickLayer() const { return mPickLayer.get(); }
    // What the camera manager asks of the application.
    CameraManagerHost* cameraManagerHost() const;
    // The user's lists that the catalogue shows.
    CatalogueUserLists* catalogueUserLists() const;
    const std::vector<ObjectInformation*>& favoriteObjects() const { return mFavoriteObjects; }

    // Managers installed by their owners (not owned; null: skipped).
    IProjectManager* projectManager() const { return mProjectManager; }
    void setProjectManager(IProjectManager* manager) { mProjectManager = manager; }
    ISceneManager* sceneManager() const { return mSceneManager; }
    void setSceneManager(ISceneManager* manager) { mSceneManager = manager; }
    // The selection model, not owned; null (nothing selected) until one is installed.
    ISelectionModel* selectionModel() const { return mSelectionModel; }
    void setSelectionModel(ISelectionModel* model) { mSelectionModel = model; }
    IContextualMenuInterface* contextualMenuInterface() const { return mContextualMenuInterface; }
    void setContextualMenuInterface(IContextualMenuInterface* menu) { mContextualMenuInterface = menu; }
    IArchitectureSiteManager* architectureSiteManager() const { return mArchitectureSiteManager; }
    void setArchitectureSiteManager(IArchitectureSiteManager* manager);
    IToolManager* toolManager() const { return mToolManager; }
    void setToolManager(IToolManager* manager) { mToolManager = manager; }
    ISelectionTool* selectionTool() const { return mSelectionTool; }
    void setSelectionTool(ISelectionTool* tool);
    IPrintExporter* printExporter() const { return mPrintExporter; }
    void setPrintExporter(IPrintExporter* exporter) { mPrintExporter = exporter; }

    // The edition mode, read with dependency recording.
    EEditionModeState getEditionModeState() const { return mEditionModeState.get(); }
    void setEditionModeState(EEditionModeState state) { mEditionModeState.set(state); }
    void onEditionModeStateChanged();

    // Edition modes (ApplicationEditionModes.cpp). A request that does not
    // fit the current mode is ignored; force makes a switch run even when the
    // view is already the one asked for.
    // The user interface's view switch: the plan goes to 3D, the 3D view and
    // the print preview go to the plan; nothing during a passage.
    void switchEditionMode();
    void switchTo2D(bool force);
    void switchTo3D(bool force);
    void activateEditionModePrint3D();
    // Ends a wall dimension edit in progress; nothing is edited here yet.
    void finishWallCotationEdition() {}
    // Asks the tool manager for the 3D-view state 0 and then for the state,
    // so that the state is entered again even when it is already current
    // (0 closes the catalogue browser).
    void setSelectedBrowser(int state);

    // The visitor mode: a 3D walk-through with the editing tools off.
    bool isInVisitorMode() const { return mIsInVisitorMode.get(); }
    void setIsInVisitorMode(bool inVisitorMode) { mIsInVisitorMode.set(inVisitorMode); }
    void onIsInVisitorModeChanged();
    // Puts the 2D tool in line with the visitor mode: the inactive tool in
    // visitor mode, the selection tool otherwise.
    void updateToolsForVisitorMode();

    // The print export's progress, set by the exporter; both setters tell the
    // listeners also when the value does not change.
    void setExportFor3DPrintProgress(float progress);
    float exportFor3DPrintProgress() const { return mExportFor3DPrintProgress; }
    void setExportFor3DPrintProgressVisibility(bool visible);
    bool exportFor3DPrintProgressVisibility() const { return mExportFor3DPrintProgressVisibility; }

    // Storeys of the current site (ApplicationStoreys.cpp). Without a current
    // site every operation does nothing and every reader answers 0 (the index
    // -1, the architecture null).
    // The computed values the user interface shows, read with dependency
    // recording: the index of the level at the current altitude (-1 when none
    // is there), the number of levels and the current storey's indoor area.
    int getCurrentStoreyIndex() const { return mCurrentStoreyIndex.get(); }
    int getStoreyCount() const { return mStoreyCount.get(); }
    float getIndoorAreaSize() const { return mIndoorAreaSize.get(); }
    int currentStoreyIndexBinding();
    int storeyCountBinding();
    // Held while the selection tool presses an entity, so that the area does
    // not follow a drag step by step.
    float indoorAreaSizeBinding();
    void onCurrentStoreyIndexChanged();
    void onStoreyCountBindingChanged();
    void onIndoorAreaSizeChanged();
    // The site's own index: 0 when no level is at the current altitude.
    static int currentStoreyIndex();
    static void setCurrentStoreyIndex(int index);
    static float currentStoreyAltitude();
    // 0, with an ERROR line, for an index outside the levels.
    static float storeyAltitude(int index);
    // Always tells the listeners that the user went up, also at the top.
    bool changeCurrentStoreyUpper();
    void changeCurrentStoreyLower();
    // One undo step: the node lists of the level are destroyed.
    void deleteStorey(int index);
    arch::Architecture* architecture() const;
    void notifyStoreyUp();
    // Raised while a printable export runs: room ceilings follow it.
    bool isRoomsWithoutCeilingHidden() const { return mIsExportingObj.get(); }
    void setRoomsWithoutCeilingHidden(bool hidden) { mIsExportingObj.set(hidden); }
    void emptySlot() {}

    // The device state as the platform reported it (-1: none yet).
    int applicationDeviceState() const { return mApplicationDeviceState; }
    bool isProjectModified() const { return mProjectModified; }
    void setProjectModified(bool modified) { mProjectModified = modified; }
    bool isProjectLoading() const { return mProjectLoading; }
    // Saves the open project unless a load is in progress; clears the
    // modified flag when it saved.
    void saveCurrentProject();
    // Builds the catalogue anew.
    void loadDatabase();

    // Command groups, forwarded to the controller.
    utilities::UndoCommandGroup* beginCommandGroup(const char* label, bool nested);
    void endCommandGroup();
    void cancelCommandGroup();
    void clearCurrentCommandGroup();
    bool hasCommandGroup() const;
    bool isUndoable() const;
    bool isRedoable() const;
    void undo();
    void redo();
    CommandGroupController& commandGroupController() const { return *mCommandGroups; }

    // One-slot notifiers.
    void notifyHideMenus();
    void notifySelectedToolChanged(int tool);
    void notifySelectedBrowserChanged(int state);
    void notifyRoomCreated();
    void notifyDoorDropped();
    void notifySofaDropped();
    void notifyObjectMoved();
    void notifyObjectSelected();
    void notifyObjectsRotated();
    void notifyObjectsTranslated();
    void notifyMaterialDropped();
    void notifyBigRoomCreated();
    void notifyRoofDropped();
    // An empty text is stored without telling anyone.
    void setFeedbackText(std::string text);
    const std::string& feedbackText() const { return mFeedbackText; }
    // Told also when the flag does not change.
    void setFeedbackDisplay(bool display);
    bool feedbackDisplay() const { return mFeedbackDisplay; }

    // Observed interfaces.
    void onCameraMoved(const math::Transform3& transform) override;
    // The compass heading in degrees of a camera with that rotation: 0 looking
    // along +Y or straight down, -90 along +X, +90 along -X.
    static float compassOrientation(float w, float x, float y, float z);
    float compassCameraOrientation() const { return mCompassCameraOrientation; }
    void onDateTimerTick(DateTimer* timer, int64_t interval) override;
    void onLightScatteringChanged(Settings* settings, bool enabled) override;
    void onSSAOChanged(Settings* settings, bool enabled) override;
    void onMaxShadowsChanged(Settings* settings, int count) override;
    void onNbMSAASamplesChanged(Settings* settings, int samples) override;
    void onlineDatabaseChanged(bool upToDate) override;

    // What the command-group controller asks of its host.
    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override;
    void markProjectModified() override;
    void notifyIsUndoableChanged() override;
    void notifyIsRedoableChanged() override;
    void notifyHasCommandGroupChanged(bool hasCommandGroup) override;
    void notifyRepaintRequested(int32_t reason) override;

private:
    utilities::ListenerList<ApplicationListener> mListeners;
    utilities::BasicProperty<EEditionModeState, Application, &Application::onEditionModeStateChanged>
        mEditionModeState{this, eEditionModeState2D};
    utilities::BasicProperty<bool, Application, &Application::emptySlot> mIsExportingObj{this, false};
    utilities::BasicProperty<bool, Application, &Application::onIsInVisitorModeChanged> mIsInVisitorMode{this, false};
    utilities::Property<int, Application, &Application::currentStoreyIndexBinding,
                        &Application::onCurrentStoreyIndexChanged>
        mCurrentStoreyIndex{this};
    utilities::Property<int, Application, &Application::storeyCountBinding, &Application::onStoreyCountBindingChanged>
        mStoreyCount{this};
    utilities::Property<float, Application, &Application::indoorAreaSizeBinding, &Application::onIndoorAreaSizeChanged>
        mIndoorAreaSize{this};

    std::unique_ptr<Logger> mLogger;
    std::unique_ptr<CommandGroupController> mCommandGroups;
    std::unique_ptr<ApplicationCameraHost> mCameraHost;
    std::unique_ptr<ApplicationUserLists> mUserLists;

    std::unique_ptr<OnlineDatabase> mOnlineDatabase;
    std::unique_ptr<platform::ResourceLocator> mResourceLocator;
    std::unique_ptr<Localizer> mLocalizer;
    std::unique_ptr<Settings> mSettings;
    std::unique_ptr<Trophies> mTrophies;
    std::unique_ptr<engine3D::RenderEngine> mRenderEngine;
    std::unique_ptr<ObjectBooleanManager> mObjectBooleanManager;
    std::unique_ptr<SkinManager> mSkinManager;
    std::unique_ptr<utilities::Profiler> mProfiler;
    std::unique_ptr<DatabaseManager> mDatabaseManager;

    std::unique_ptr<engine3D::RenderTarget> mOwnedRenderTarget;
    engine3D::RenderTarget* mRenderTarget = nullptr;
    std::unique_ptr<engine3D::Viewport> mViewport;
    std::unique_ptr<engine3D::PickLayer> mPickLayer;

    IProjectManager* mProjectManager = nullptr;
    ISceneManager* mSceneManager = nullptr;
    ISelectionModel* mSelectionModel = nullptr;
    IContextualMenuInterface* mContextualMenuInterface = nullptr;
    IArchitectureSiteManager* mArchitectureSiteManager = nullptr;
    IToolManager* mToolManager = nullptr;
    ISelectionTool* mSelectionTool = nullptr;
    IPrintExporter* mPrintExporter = nullptr;

    engine3D::Scene* mArchitectureScene = nullptr;
    std::vector<engine3D::Scene*> mScenes;
    std::vector<ObjectInformation*> mFavoriteObjects;

    std::string mFeedbackText;
    std::string mStartupProjectPath;
    float mCompassCameraOrientation = 0.0f;
    float mExportFor3DPrintProgress = 0.0f;
    bool mExportFor3DPrintProgressVisibility = false;
    int mApplicationDeviceState = -1;
    bool mFeedbackDisplay = false;
    bool mSettingsLoaded = false;
    bool mProjectLoading = false;
    bool mUpdatePaused = false;
    bool mProjectModified = false;
    bool mEngineInitialized = false;
};
} // namespace core
