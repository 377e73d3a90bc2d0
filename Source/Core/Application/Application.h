#pragma once

#include "Architecture/ArchitectureListener.h"
#include "Architecture/Id.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Application/OnlineDatabaseListener.h"
#include "Core/Application/VRExportData.h"
#include "Core/Camera/CameraManagerListener.h"
#include "Core/CommandGroupHost.h"
#include "Core/DatabaseManager/DateTimerListener.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/EEditionModeState.h"
#include "Core/Settings/SettingsListener.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Platform/FileHelper.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/ListenerList.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Logger;
class SketchFabUploader;

namespace arch
{
class Architecture;
class Storey;
} // namespace arch

namespace engine3D
{
class IPickScene;
class PrintableObjExporter;
class PickLayer;
class RenderEngine;
class RenderTarget;
class Scene;
class Viewport;
class Renderable;
struct AreaPickResult;
struct ViewportRect;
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
class ApplicationRoomCreationContext;
class ApplicationUserLists;
class CameraManagerHost;
class CatalogueUserLists;
class CommandGroupController;
class ContextualMenuInterface;
class DatabaseManager;
class DayTimeManager;
class DeveloperModule;
class Entity;
class ObjectBooleanManager;
class IArchitectureSiteManager;
class IContextualMenuInterface;
class IPrintExporter;
class IPrintableObjExporterWrapper;
class IProjectManager;
class ISceneManager;
class ISelectionModel;
class ISelectionTool;
class IThumbnailManager;
class ThumbnailManager;
class IToolManager;
class Localizer;
class ObjectCotationEntity;
class SceneManager;
class ToolManager;
class GUIManager;
class MergeSolver;
class ObjectInformation;
class OnlineDatabase;
class Project;
class ProjectManager;
class Settings;
class SkinManager;
class Trophies;
class WallCotationEntity;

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
    // deletes one, "push" and "pop" around its render-state brackets, and
    // "<name" when it reads a state file, ">name" when it writes one.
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
    // The first file argument of the arguments after the program name, options
    // ("-console", "--console" and any other) told apart wherever they stand;
    // empty when there is none. A WARNING names each further file, left out.
    static std::string startupFileArgument(const std::vector<std::string>& arguments);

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
    // The project file the desktop handed over (a file-open event); nothing
    // is opened here, the user interface asks for the path later.
    void setStartupProjectPath(const std::string& path) { mStartupProjectPath = path; }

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
    // The sun's owner, installed by the scene manager once the scene exists.
    DayTimeManager* dayTimeManager() const { return mDayTimeManager; }
    void setDayTimeManager(DayTimeManager* manager) { mDayTimeManager = manager; }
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
    // The exporter the first print-mode entry made, while it sits in the
    // exporter slot; null before that entry and while another exporter is
    // installed there.
    engine3D::PrintableObjExporter* printableObjExporter() const;
    // The capture manager; while none is installed no capture runs.
    IThumbnailManager* thumbnailManager() const { return mThumbnailManager; }
    // The developer tools' module, from the engine set-up to its tear-down.
    DeveloperModule* developerModule() const { return mDeveloperModule.get(); }
    void setThumbnailManager(IThumbnailManager* manager) { mThumbnailManager = manager; }
    // A screenshot of the view into the image file at the path, by the
    // installed capture manager; true when written.
    bool takeScreenshot(const std::string& path);
    // The plan image of the current storey, as printed, into the image file.
    void takePrintImageAsScreenshot(const std::string& path);
    // The print preview's interface wrapper (not owned); while none is
    // installed the preview shows no scale.
    IPrintableObjExporterWrapper* printableObjExporterWrapper() const { return mPrintableObjExporterWrapper; }
    void setPrintableObjExporterWrapper(IPrintableObjExporterWrapper* wrapper)
    {
        mPrintableObjExporterWrapper = wrapper;
    }

    // The edition mode, read with dependency recording.
    EEditionModeState getEditionModeState() const { return mEditionModeState.get(); }
    void setEditionModeState(EEditionModeState state) { mEditionModeState.set(state); }
    // The mode a picture is drawn in, and the way back: the scene, the camera
    // and the entities follow it as ever, but the tools, the listeners and
    // the project's saved view are not told, so that a tool, a drag or a
    // focused field of the user's is as it was once the mode is put back.
    void setEditionModeStateForCapture(EEditionModeState state);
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
    // Ends a wall dimension edit in progress: keeps a good result, reverts
    // one whose last value was invalid; nothing while no edit runs.
    void finishWallCotationEdition();
    // The wall dimension line being edited, with its length before the
    // edit, the largest value offered, the label's world position and the
    // shown flag; all zero while no line is edited.
    struct EditedWallCotation
    {
        WallCotationEntity* entity = nullptr;
        float length = 0.0f;
        float maximum = 0.0f;
        math::Vector3<float> position{0.0f, 0.0f, 0.0f};
        bool shown = false;
    };
    // Starts (or, with a null entity, ends) the edit of a wall dimension
    // line; the application also remembers what it is given
    // (ApplicationWallCotations.cpp).
    void editWallCotation(WallCotationEntity* entity, float length, float maximum,
                          const math::Vector3<float>& position, bool shown);
    const EditedWallCotation& editedWallCotation() const { return mEditedWallCotation; }
    // The object dimension line whose value editor is shown, with its value,
    // the largest value offered, the label's world position and the shown
    // flag; all zero while none is shown.
    struct ShownCotation
    {
        ObjectCotationEntity* entity = nullptr;
        float value = 0.0f;
        float maximum = 0.0f;
        math::Vector3<float> position{0.0f, 0.0f, 0.0f};
        bool shown = false;
    };
    // Shows (or, with a null entity, forgets) the value editor of an object
    // dimension line: the application remembers what it is given, with the
    // label's position in screen pixels, and tells the listeners.
    void showCotation(ObjectCotationEntity* entity, float value, float maximum, const math::Vector3<float>& position,
                      bool shown);
    const ShownCotation& shownCotation() const { return mShownCotation; }

    // Wall dimension editing (ApplicationWallCotations.cpp). An edit moves
    // the chains of walls behind the two measured faces so that the measured
    // distance changes by the difference between a typed value and the value
    // shown at the start; the whole edit is one undo step.
    // A new value; true when the model is valid and the distance exact.
    // False, with nothing changed, while no edit runs.
    bool setEditWallCotationValue(float value);
    // Keeps the moves of the last value.
    void acceptWallCotationEdition();
    // Reverts every move of the edit.
    void cancelWallCotationEdition();
    // Where the value editor goes, in device-independent pixels of the main
    // view; (0, 0) while no edit runs.
    math::Vector2<float> editedWallCotationPosition() const;
    // The distance between the two reference control points; 0 when either
    // is missing.
    float editedWallCotationDistance() const;
    bool isEditingWallCotation() const;
    // The control points moving with each measured face while editing.
    const std::vector<arch::Id>& editedCotationFirstControlPoints() const
    {
        return mEditedCotationFirstControlPoints.value();
    }
    const std::vector<arch::Id>& editedCotationSecondControlPoints() const
    {
        return mEditedCotationSecondControlPoints.value();
    }
    // Forgets the shown object dimension line and tells the listeners.
    void hideCotation();
    // Hands the value to the shown object dimension line; nothing when none
    // is shown.
    void setShownCotationValue(float value);
    // The shown line's label in device-independent pixels, its value, the
    // editor's range and the shown flag.
    math::Vector2<float> shownCotationPosition() const { return mShownCotationPosition; }
    float shownCotationValue() const { return mShownCotation.value; }
    float shownCotationRangeMax() const { return mShownCotation.maximum; }
    bool shownCotationVisible() const { return mShownCotation.shown; }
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
    // The values as the last frame left them, without evaluating anything
    // (-1 and 0 before the first frame): the user interface reads these, so
    // that its own read never sends the change it is reacting to.
    int heldCurrentStoreyIndex() const
    {
        return mCurrentStoreyIndex.isNeverEvaluated() ? -1 : mCurrentStoreyIndex.cachedValue();
    }
    int heldStoreyCount() const { return mStoreyCount.isNeverEvaluated() ? 0 : mStoreyCount.cachedValue(); }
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
    // Every level above may be edited: no edition here locks them.
    bool isUpperStoreyLocked() const { return false; }
    arch::Architecture* architecture() const;
    void notifyStoreyUp();
    // Raised while a printable export runs: room ceilings follow it.
    bool isRoomsWithoutCeilingHidden() const { return mIsExportingObj.get(); }
    void setRoomsWithoutCeilingHidden(bool hidden) { mIsExportingObj.set(hidden); }
    void emptySlot() {}

    // Scene exports of the current storey (ApplicationExports.cpp). Each
    // writes an OBJ file with its MTL file through its own scene exporter;
    // an exporter failure shows the error popup "Project was not exported".
    // The augmented-reality export into the temporary folder's
    // "Cblk_Exported_For_AR/": "export.obj", "export.mtl" rewritten by
    // convertExportForAR, the PNG textures and "transparency.txt".
    void export3DSceneForAR();
    // Rewrites the folder's "export.mtl" for the augmented-reality viewer:
    // every colour or ambient map becomes "textures/<name>.png", converted
    // once from the catalogue's WebP picture, and each material whose
    // dissolve line starts with "d 0" gets a "name;value" line in
    // "transparency.txt".
    // The folder ends with "/". Problems are logged and the rest goes on.
    void convertExportForAR(const std::string& folder);
    // The export for the VR viewer's desktop tool into the folder (ending
    // with "/"): "export.obj" with the scene description beside it and the
    // textures copied; a popup tells where it went.
    void export3DSceneForTamarind(const std::string& folder);
    // The OBJ for the brick building program, without catalogue objects,
    // and the printable OBJ (catalogue objects when asked, never the plants),
    // both without the rooms whose ceiling is hidden, in the temporary
    // folder's "Cblk_exportObj". The written path, or an empty text.
    std::string exportLegoObj();
    std::string exportPrint3dObj(bool exportObjects);
    // Starts the upload of the current project to the model-hosting service;
    // the outcome reaches the callback given to setSketchfabCallback.
    void uploadToSketchfab();
    void setSketchfabCallback(const std::function<void(const std::string& uid, const std::string& uri)>& callback);
    // The model uploader, from the engine set-up to its tear-down.
    SketchFabUploader* sketchfabUploader() const { return mSketchfabUploader.get(); }

    // The VR export (ApplicationVRExport.cpp). The checks of the current
    // project against the VR viewer's limits, after saving it: one record
    // per failed check in a fixed order, then always "OBJECTS_TO_SKIP" with
    // the objects the viewer will not receive. A single record means the
    // project can be exported.
    std::vector<VRExportData> exportVRDatas();
    // Writes the VR scene description of a project that passes the checks
    // and stores it in the project archive as "exportVR.xml" (an earlier one
    // is removed first). True only when the description is in the archive.
    // When the checks refuse the project, the refusal (when given) receives
    // the limits it failed, in words, for the user.
    bool exportForVR(std::string* refusal = nullptr);

    // Device state, window and feature queries (ApplicationDeviceState.cpp).
    // The device state as the platform reported it (-1: none yet): 0
    // suspended, 1 hidden, 2 inactive, 3 active. A new state tells the
    // listeners (previous, new); another value is refused with an ERROR line.
    void setApplicationDeviceState(int state);
    int applicationDeviceState() const { return mApplicationDeviceState; }
    // The shell changes the window and keeps the setting; the listeners are told.
    void setFullScreen(bool fullScreen);
    // The window_fullscreen setting; false before the settings exist.
    bool isFullScreen() const;
    // Both tell the listeners also when the value does not change.
    void setIsAboutToQuit(bool aboutToQuit);
    bool isAboutToQuit() const { return mIsAboutToQuit; }
    void setAppTrackingTransparencyResponded();
    bool appTrackingTransparencyResponded() const { return mAppTrackingTransparencyResponded; }
    // Tells the listeners when the size changes.
    void notifyAdBannerSizeChanged(int size);
    int adBannerSize() const { return mAdBannerSize; }
    // There is no advertising here.
    std::string adMobIdForEvent(int /*event*/) const { return std::string(); }
    // Developer tools: the next device type, a simulated device.
    void switchDeviceType();
    void simulateDevice(int simulatedDeviceType);
    // Screen recording is the platform's (nothing on the desktop).
    void startScreenRecording();
    void stopScreenRecording();
    bool isVideoRecordingAvailable() const;
    void setScreenRecording(bool recording);
    void notifyMemoryWarning();
    void notifySafeZoneMarginsChanged();
    void notifyDayTimeChanged(float seconds);
    // Turns the plan against north when the change exceeds a thousandth of
    // a degree; repaints and tells the listeners then. Nothing without a
    // day-time manager.
    void setCompassPlanOrientation(float degrees);
    int frameSwappedCount() const { return mFrameSwappedCount; }
    void incrementFrameSwappedCount() { ++mFrameSwappedCount; }
    bool isWebViewAvailable() const { return true; }
    bool isFabZatViewAvailable() const { return false; }
    bool canMoveObjectsInFPSView() const { return true; }

    // Small interface state (ApplicationInterfaceState.cpp).
    // The chips the user dismissed, kept with the favourite materials: false
    // adds a name not in the list yet, true removes it; the list is saved
    // when it changed.
    void displayChip(const std::string& name, bool display);
    const std::vector<std::string>& chipsToHide() const { return mChipsToHide; }
    // Asks the tool manager for the 2D tool; it reports the change.
    void setSelectedTool(int tool);
    // Logs the path and sends it to the listeners.
    void onFilePicked(const std::string& path);
    // On the screen, with its dots per inch and pixel ratio.
    static float centimetersToPixels(float centimeters);
    // The pipette's colour (0 to 255 each) while it is the current tool; (-1, -1, -1) otherwise.
    std::array<float, 3> lastPickedOverlayColorValue() const;
    // The position of the catalogue object among the favourite objects, or -1.
    int isFavoriteObject(const std::string& id) const;
    // Pauses or resumes the listeners' frame update; answers whether it is paused now.
    bool switchPause();
    bool isProjectModified() const { return mProjectModified; }
    void setProjectModified(bool modified) { mProjectModified = modified; }
    // True while edits of the current project are held in memory only
    // because its last save failed.
    bool hasUnsavedWork() const { return mUnsavedWork; }
    // The archive of the current project when a save of it went through
    // since the last call, else empty: what follows a save (its picture)
    // is done after the frame, not inside the save.
    std::string takeSavedProjectFile();
    // No operation of the user's is under way: the view rests in the plan or
    // the 3D view, no passage or camera move runs and no undo step is being
    // built (a drawing, a drag of the plan). Work that switches the view for
    // a moment (a picture) waits for this.
    bool isBetweenOperations() const;
    // Before the current project or the program is closed: true when no
    // edit would be lost, after one more save when the last one failed;
    // otherwise the user is asked whether to close all the same.
    bool mayDiscardUnsavedWork();
    bool isProjectLoading() const { return mProjectLoading; }
    // Saves the open project unless a load is in progress; clears the
    // modified flag when it saved.
    void saveCurrentProject();
    // Something of the open project is not in its archive yet: an edit, the
    // edits of a failed save, or a view moved since the project held it.
    bool hasChangesToSave() const;
    // The open project was not written since it was opened and nothing of it
    // waits to be: its archive is as it was found.
    bool isProjectUntouched() const { return !mProjectWrittenSinceLoad && !hasChangesToSave(); }
    // Builds the catalogue anew, then reads the favourite objects again (they
    // point into the catalogue's records).
    void loadDatabase();

    // Projects (ApplicationProjects.cpp). A load empties the scene, turns the
    // view to the project's camera mode, brings the archive's pictures to the
    // current layout, builds the scene from "project.proto" and cleans the
    // archive of what the project no longer uses; true when the scene shows
    // the project. A failed load leaves the scene empty and saving disabled
    // until a later load succeeds. `viewShown`: the editor shows the view of
    // a project until this one replaces it, and the camera passes from that
    // view into the project's; without one (at start-up, from the projects)
    // the camera starts where that passage ends, and the view takes input
    // from its first frame.
    bool loadProject(Project* project, bool viewShown = false);
    // Empties the scene and the undo history. What points into the site
    // about to be deleted (a wall dimension edit, a shown object dimension
    // line, open command groups) is ended first. With `save` the open
    // project is saved before when it has changes to save, unless the device
    // is suspended or a load is under way; the end of the program resets
    // without a save, so that nothing is written while the program is torn
    // down.
    void resetProjectState(bool save);
    // Writes the new-project template "empty_project.cblk" beside the
    // projects folder from a new empty site; false when the file could not
    // be written (true without a project manager: nothing to write).
    bool createEmptyProject();
    // Hands the current project's uuid to the platform; nothing without one.
    void passCurrentProjectToPlatform();
    // Renders and stores the current project's thumbnail; nothing without one.
    void exportCblkProject();
    // Imports the project file at the path (or "file://" URL) into the
    // projects folder, its name followed by the imported suffix when asked,
    // and opens it when asked. An empty path does nothing; before the engine
    // set-up the path is only logged. Every attempt made counts the import
    // trophy, a failed one too.
    void importProject(const std::string& path, bool withSuffix, bool open);
    // importProject, opening the imported project.
    void importCblkProject(const std::string& path, bool withSuffix);
    // Imports and opens the project file once the engine and the catalogue
    // exist; until then keeps the path as the start-up project path, in
    // place of an earlier one.
    void importStartupProject(const std::string& path);

    // The project archive's pictures and materials
    // (ApplicationProjectImages.cpp). Pictures of the older layouts become
    // WebP entries in "Textures" and "Plans"; loose WebP entries move there.
    void convertProjectImages(Project* project);
    // Removes the loaded model's node lists of fewer than two nodes, and the
    // archive's materials, textures and plan picture no longer used.
    void cleanProject(Project* project);

    // State files of the backup folder (ApplicationStateFiles.cpp). A missing
    // file leaves its list empty and logs nothing; a file that does not parse
    // is kept beside it as its path + ".bad" before anything can replace it.
    // Every save replaces the whole file or leaves it as it was, and answers
    // whether it wrote.
    // The favourite materials and the chips to hide, "/application.data" (an
    // older copy in the internal storage is taken over once).
    void loadApplicationData();
    bool saveApplicationData();
    // The favourite objects, "/favorites-objets.data"; ids the catalogue does
    // not know are dropped.
    void loadFavoriteObjects();
    bool saveFavoriteObjects();
    // The version keys whose "What's New" popup was seen, "/whatsnew.dat".
    void loadWhatsNewData();
    bool saveWhatsNewData();
    const std::vector<std::string>& whatsNewSeenVersions() const { return mWhatsNewSeenVersions; }
    // Keys compare byte for byte, whole.
    bool showWhatsNew(const std::string& version) const;
    // Appends and saves a key not seen yet; nothing otherwise.
    void markWhatsNewSeen(const std::string& version);
    // Writes "/huaweiDisclaimer.dat"; the file is never read back.
    bool validateHuaweiDisclaimer();
    bool isHuaweiDisclaimerValidated() const { return true; }

    // Imported textures (ApplicationImportedTextures.cpp), in the folders of
    // the installed project paths: the pictures in the imported-textures
    // folder, their materials in the user's materials folder. A picture's id
    // is its file name up to the first ".".
    // Turns a picture (a path or a "file:" URL) into a 512 x 512 WebP texture
    // cut from its centre, turned by the orientation in degrees, and its
    // material; counts the import trophies. False, with nothing written and
    // no trophy counted, when the picture cannot be read or saved or its
    // file name gives no id.
    bool importTexture(const std::string& path, float orientation);
    // One record per picture of the folder, in listing order (orders 0, 1, ...).
    std::vector<MaterialInformation> importedMaterials() const;
    // Deletes the pictures and the material of the id and every favourite
    // showing one of those pictures.
    void deleteImportedTexture(const std::string& id);

    // Favourites (ApplicationFavourites.cpp). A favourite material is an id
    // with an overlay colour; colours are given on 0 to 1 to add and remove,
    // and on 0 to 255 to look up, where each component is compared as an
    // integer (truncated). A colour outside those ranges (or not a number) is
    // never added and finds nothing. The overlay colour indexes are not
    // compared.
    const std::vector<MaterialInformation>& favoriteMaterials() const { return mFavoriteMaterials; }
    void addFavoriteMaterial(const std::string& id, float red, float green, float blue, float colorIndex,
                             float contourIndex);
    // The position of the first matching favourite, or -1.
    int isFavoriteMaterial(const std::string& id, float red, float green, float blue) const;
    void removeFavoriteMaterial(const std::string& id, float red, float green, float blue);
    // Catalogue objects only; the newest first. Both save the list when it changed.
    void addFavoriteObject(const std::string& id);
    void removeFavoriteObject(const std::string& id);
    // The pipette's last pick while it is the current tool; "" and (-1, -1)
    // otherwise.
    std::string lastPickedMaterial() const;
    std::array<float, 2> lastPickedOverlayColor() const;
    // The pipette's reports, passed to every listener unchanged. The last
    // overlay colour and pictures reported are the current overlay, which
    // tints a material dragged as an overlay material.
    void setLastPickedMaterial(const std::string& id);
    void setLastPickedOverlayColor(int colorIndex, int contourIndex);
    void setLastPickedOverlayColorValue(float red, float green, float blue);
    // Red, green and blue (0 to 255; -1 for none), and the colour and
    // contrast picture indices (-1 for none).
    const std::array<float, 3>& overlayColorValue() const { return mOverlayColorValue; }
    const std::array<int, 2>& overlayColorPictures() const { return mOverlayColorPictures; }
    // The overlay the user chose in the colour picker, stored without telling
    // the listeners (they are told of the pipette's picks only).
    void setOverlayColorValue(float red, float green, float blue) { mOverlayColorValue = {{red, green, blue}}; }
    void setOverlayColorPictures(int colorIndex, int contourIndex)
    {
        mOverlayColorPictures = {{colorIndex, contourIndex}};
    }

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
    // Hands a contact card to every listener, each getting its own copy. The
    // desktop has no contact book, so nothing calls it here.
    void notifyDeviceContactsReceived(const std::map<std::string, std::string>& contacts);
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

    // Picking in the main scene. The scene manager installs its scene's
    // picks; without them every pick finds nothing.
    using PickFilter = std::function<bool(engine3D::Renderable*)>;
    using AreaPickResults = std::vector<std::unique_ptr<engine3D::AreaPickResult>>;
    void setPickScene(engine3D::IPickScene* scene) { mPickScene = scene; }
    engine3D::IPickScene* pickScene() const { return mPickScene; }
    // The renderable under the pixel that accept takes (null when none); on
    // a hit, hitPoint (when not null) receives the world point.
    engine3D::Renderable* pickObject(int x, int y, const engine3D::ViewportRect& viewport, const PickFilter& accept,
                                     math::Vector3<float>* hitPoint);
    // Area pick around the pixel that leaves out every renderable of the
    // listed entities and those that skip answers true for, and appends one
    // result per entity hit (renderables of no sub-entity under null).
    void pickEntities(int x, int y, const engine3D::ViewportRect& viewport, const std::vector<Entity*>& leftOut,
                      PickFilter skip, AreaPickResults& results);
    // Area pick around the pixel over the whole scene that appends one
    // result per sub-entity hit (renderables of no sub-entity under null).
    void pickFiltered(int x, int y, const engine3D::ViewportRect& viewport, AreaPickResults& results);

    // Device-independent pixels (y down) of a world point in the main view,
    // read with a dependency on the camera; (0, 0) without a camera or a
    // render target.
    math::Vector2<float> projectToScreen(const math::Vector3<float>& point) const;

private:
    engine3D::IPickScene* mPickScene = nullptr;
    // The current site's current storey, or null.
    arch::Storey* editedCotationStorey() const;
    // Ends the wall dimension edit and tells the listeners.
    void endWallCotationEdition(float value, float rangeMax, bool visible);
    // Takes back every move made since the edit started.
    void revertWallCotationMoves();
    // One solver frame moving the first and second control points by their offsets.
    void moveWallCotationSides(const math::Vector2<float>& firstOffset, const math::Vector2<float>& secondOffset);
    // Whether the model is invalid or the distance misses the expected one.
    bool checkWallCotationEdition(const char* name, float expected) const;
    // Ends what points into the current site before it is deleted: the wall
    // dimension edit, the shown object dimension line and every open command
    // group, whose pointers the application and the architecture then drop.
    void endSiteReferences();
    // The archive halves of convertProjectImages and cleanProject, on the
    // project archive's entries read whole (ApplicationProjectImages.cpp):
    // true when an entry changed. The load edits its one reading of the
    // archive with both and writes the archive once.
    bool convertProjectImageEntries(std::vector<platform::FileHelper::ArchiveEntry>& entries,
                                    const std::string& archive) const;
    bool dropUnusedProjectEntries(std::vector<platform::FileHelper::ArchiveEntry>& entries) const;
    // Deletes the current site's node lists of fewer than two nodes, with
    // their nodes and the control points no other node uses, without undo
    // commands.
    void removeDegenerateNodeLists();
    // Reads the archive whole once, lets edit change its entries and, when
    // edit says it changed them, writes them with writeEditedArchive.
    static void rewriteArchive(const std::string& archive,
                               const std::function<bool(std::vector<platform::FileHelper::ArchiveEntry>&)>& edit);
    // Writes the entries as the whole archive, each deflated but the stored
    // mimetype; nothing when `unread` entries of the archive did not read
    // whole, as the rewrite would lose them.
    static void writeEditedArchive(const std::string& archive,
                                   std::vector<platform::FileHelper::ArchiveEntry>& entries, size_t unread);
    // Reads the project's archive whole once and loads its scene with the
    // archive's entries served from memory; then writes the archive once,
    // and only when the pictures' conversion or the cleaning changed it.
    bool loadProjectArchive(Project* project);
    // The brick-model and printable exports into the temporary folder's
    // "Cblk_exportObj" + fileName: the export flag is raised (to
    // exportingFlag) while the file is written; the printable export takes
    // catalogue objects when the flag is raised.
    std::string exportObjFile(const std::string& fileName, bool exportingFlag, bool printable);
    // The printable-model exporter made by the first entry into the print
    // mode while no exporter is installed; it sits in the exporter slot.
    void createPrintExporter();
    // Waits for the exporter's thread, then deletes the exporter and its
    // order client; nothing when the application made none.
    void destroyPrintExporter();
    // Hands the entry to the life-cycle trace, when one is set.
    static void traceEntry(const std::string& entry);
    // The state file's path in the backup folder, traced as read ('<') or
    // written ('>'); empty, with an ERROR line, without a platform object.
    static std::string stateFilePath(const char* name, char access);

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
    // Installed for the automatic room creation while the application lives.
    std::unique_ptr<ApplicationRoomCreationContext> mRoomCreationContext;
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
    std::unique_ptr<DeveloperModule> mDeveloperModule;

    std::unique_ptr<engine3D::RenderTarget> mOwnedRenderTarget;
    engine3D::RenderTarget* mRenderTarget = nullptr;
    std::unique_ptr<engine3D::Viewport> mViewport;
    std::unique_ptr<engine3D::PickLayer> mPickLayer;
    // Made by the engine set-up once the pick layer exists; installs itself
    // in the scene-manager slot.
    std::unique_ptr<SceneManager> mOwnedSceneManager;
    // Made by the engine set-up after the developer module; installs itself
    // and its selection tool and model in their slots.
    std::unique_ptr<ToolManager> mOwnedToolManager;
    // Made by the engine set-up after the tool manager, whose selection it
    // reads; installs itself in the contextual-menu slot.
    std::unique_ptr<ContextualMenuInterface> mOwnedContextualMenu;
    // Made by the engine set-up after the tool manager: the GUI layer of the
    // pick layer, which receives the view's input.
    std::unique_ptr<GUIManager> mGUIManager;
    // Made by the engine set-up after the GUI manager; sits in the capture
    // manager's slot while it lives.
    std::unique_ptr<ThumbnailManager> mOwnedThumbnailManager;
    // Made by the engine set-up after the contextual menu.
    std::unique_ptr<SketchFabUploader> mSketchfabUploader;

    // Made by the first print-mode entry without an installed exporter.
    std::unique_ptr<engine3D::PrintableObjExporter> mOwnedPrintExporter;
    // Made by start; sits in the project-manager slot while it lives.
    std::unique_ptr<ProjectManager> mOwnedProjectManager;
    IProjectManager* mProjectManager = nullptr;
    ISceneManager* mSceneManager = nullptr;
    DayTimeManager* mDayTimeManager = nullptr;
    ISelectionModel* mSelectionModel = nullptr;
    IContextualMenuInterface* mContextualMenuInterface = nullptr;
    IArchitectureSiteManager* mArchitectureSiteManager = nullptr;
    IToolManager* mToolManager = nullptr;
    ISelectionTool* mSelectionTool = nullptr;
    IPrintExporter* mPrintExporter = nullptr;
    IThumbnailManager* mThumbnailManager = nullptr;
    IPrintableObjExporterWrapper* mPrintableObjExporterWrapper = nullptr;
    EditedWallCotation mEditedWallCotation;
    ShownCotation mShownCotation;
    math::Vector2<float> mShownCotationPosition{0.0f, 0.0f};
    // The wall dimension edit.
    utilities::BasicProperty<std::vector<arch::Id>, Application, &Application::emptySlot>
        mEditedCotationFirstControlPoints{this};
    utilities::BasicProperty<std::vector<arch::Id>, Application, &Application::emptySlot>
        mEditedCotationSecondControlPoints{this};
    std::vector<arch::Id> mEditedCotationFirstNodeLists;
    std::vector<arch::Id> mEditedCotationSecondNodeLists;
    float mEditedCotationOriginalDimension = 0.0f;
    math::Vector2<float> mEditedCotationDirection{0.0f, 0.0f};
    math::Vector2<float> mEditedCotationLabelOffset{0.0f, 0.0f};
    bool mEditedCotationInvalid = false;
    // The group the edit opened (nested in a group that was already open),
    // null when it opened none: ending or cancelling the edit touches that
    // group only, never a caller's.
    utilities::UndoCommandGroup* mEditedCotationGroup = nullptr;
    // The solver's edition and the storey's validity frame are running.
    bool mEditedCotationFramesOpen = false;
    // The solver of the dimension edits, held by pointer so that the files
    // including this header need not see it.
    std::unique_ptr<MergeSolver> mMergeSolver;

    engine3D::Scene* mArchitectureScene = nullptr;
    std::vector<engine3D::Scene*> mScenes;
    std::vector<ObjectInformation*> mFavoriteObjects;
    std::vector<MaterialInformation> mFavoriteMaterials;
    std::vector<std::string> mWhatsNewSeenVersions;
    std::vector<std::string> mChipsToHide;
    std::array<float, 3> mOverlayColorValue{{-1.0f, -1.0f, -1.0f}};
    std::array<int, 2> mOverlayColorPictures{{-1, -1}};

    std::string mFeedbackText;
    std::string mStartupProjectPath;
    float mCompassCameraOrientation = 0.0f;
    float mExportFor3DPrintProgress = 0.0f;
    bool mExportFor3DPrintProgressVisibility = false;
    int mApplicationDeviceState = -1;
    int mAdBannerSize = 0;
    int mFrameSwappedCount = 0;
    bool mIsAboutToQuit = false;
    bool mAppTrackingTransparencyResponded = true;
    bool mFeedbackDisplay = false;
    bool mSettingsLoaded = false;
    bool mProjectLoading = false;
    bool mUpdatePaused = false;
    bool mProjectModified = false;
    // The last save of the current project failed: its edits are held in
    // memory only.
    bool mUnsavedWork = false;
    // A save of the current project went through since it was opened.
    bool mProjectWrittenSinceLoad = false;
    // The archive the last save went to, until it is taken.
    std::string mSavedProjectFile;
    // The edition mode is being changed for a picture
    // (setEditionModeStateForCapture).
    bool mEditionModeForCapture = false;
    // An imported project is being opened: a failure is told once, by the
    // import.
    bool mImportOpening = false;
    bool mEngineInitialized = false;
};
} // namespace core
