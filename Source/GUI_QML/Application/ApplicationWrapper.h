#pragma once

#include "Core/Application/ApplicationListener.h"
#include "Core/Camera/CameraManagerListener.h"
#include "Core/Settings/SettingsListener.h"
#include "GUI_QML/Shell/IApplicationWrapper.h"
#include "Utilities/Property.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector2D>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSize;
class QScreen;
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
class PlatformSpecifications;
} // namespace platform

namespace qml
{
class ApplicationWrapperListener;
class CameraManagerWrapper;
class ContextualMenuInterfaceWrapper;
class LocalizerWrapper;
class OnlineDatabaseWrapper;
class PrintableObjExporterWrapper;
class ProjectManagerWrapper;
class CbxDeclarativeView;
class ResourcesEngineHandler;
class SettingsWrapper;
class SkinManagerWrapper;
class TextureImportWrapper;
class Translator;
class CloseRequestWatch;
class WindowDestroyWatch;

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
    Q_PROPERTY(bool isAboutToQuit READ isAboutToQuit WRITE setIsAboutToQuit NOTIFY isAboutToQuitChanged)
    // The plan editor's face.
    Q_PROPERTY(bool isUndoable READ isUndoable NOTIFY isUndoableChanged)
    Q_PROPERTY(bool isRedoable READ isRedoable NOTIFY isRedoableChanged)
    Q_PROPERTY(float defaultWallThickness READ defaultWallThickness WRITE setDefaultWallThickness NOTIFY
                   onDefaultWallThicknessChanged)
    Q_PROPERTY(float wallMinThickness READ wallMinThickness NOTIFY wallMinThicknessChanged)
    Q_PROPERTY(float wallMaxThickness READ wallMaxThickness NOTIFY wallMaxThicknessChanged)
    Q_PROPERTY(float defaultWallHeight READ defaultWallHeight WRITE setDefaultWallHeight NOTIFY
                   onDefaultWallHeightChanged)
    Q_PROPERTY(float wallMinHeight READ wallMinHeight NOTIFY wallMinHeightChanged)
    Q_PROPERTY(float wallMaxHeight READ wallMaxHeight NOTIFY wallMaxHeightChanged)
    Q_PROPERTY(int editionMode READ editionMode NOTIFY editionModeChanged)
    Q_PROPERTY(float compassPlanOrientation READ compassPlanOrientation WRITE setCompassPlanOrientation NOTIFY
                   compassPlanOrientationChanged)
    Q_PROPERTY(float compassCameraOrientation READ compassCameraOrientation NOTIFY compassCameraOrientationChanged)
    Q_PROPERTY(bool isTimeSimulationRunning READ isTimeSimulationRunning WRITE setTimeSimulationRunning NOTIFY
                   isTimeSimulationRunningChanged)
    Q_PROPERTY(int timeSimulationSpeed READ timeSimulationSpeed WRITE setTimeSimulationSpeed NOTIFY
                   timeSimulationSpeedChanged)
    Q_PROPERTY(float dayTimeFactor READ dayTimeFactor WRITE setDayTimeFactor NOTIFY dayTimeFactorChanged)
    Q_PROPERTY(float yearTimeFactor READ yearTimeFactor WRITE setYearTimeFactor NOTIFY yearTimeFactorChanged)
    Q_PROPERTY(bool isInVisitorMode READ isInVisitorMode WRITE setIsInVisitorMode NOTIFY isInVisitorModeChanged)
    Q_PROPERTY(bool hasCommandGroup READ hasCommandGroup NOTIFY hasCommandGroupChanged)
    Q_PROPERTY(float pixelsPerUnit READ pixelsPerUnit NOTIFY pixelsPerUnitChanged)
    Q_PROPERTY(float wiresLength READ wiresLength NOTIFY wiresLengthChanged)
    Q_PROPERTY(int currentStoreyIndex READ currentStoreyIndex NOTIFY currentStoreyIndexChangedQt)
    Q_PROPERTY(int storeyCount READ storeyCount NOTIFY storeyCountChangedQt)
    Q_PROPERTY(bool isUpperStoreyLocked READ isUpperStoreyLocked NOTIFY isUpperStoreyLockedChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText WRITE setFeedbackText NOTIFY feedbackTextChanged)
    Q_PROPERTY(bool feedbackDisplay READ feedbackDisplay NOTIFY feedbackDisplayChanged)
    Q_PROPERTY(QPoint editedWallCotationPosition READ editedWallCotationPosition NOTIFY
                   editedWallCotationPositionChanged)
    // The catalogue panel's face (ApplicationWrapperCatalogue.cpp).
    Q_PROPERTY(int selectedBrowser READ selectedBrowser WRITE setSelectedBrowser NOTIFY selectedBrowserChanged)
    Q_PROPERTY(QStringList materialHistory READ materialHistory NOTIFY materialHistoryChanged)
    Q_PROPERTY(QStringList objectHistory READ objectHistory NOTIFY objectHistoryChanged)
    Q_PROPERTY(QStringList joineryHistory READ joineryHistory NOTIFY joineryHistoryChanged)
    Q_PROPERTY(bool favoritesMaterials READ favoritesMaterials NOTIFY favoritesMaterialsChanged)
    Q_PROPERTY(QString productTitle READ productTitle NOTIFY productTitleChanged)
    Q_PROPERTY(QString versionName READ versionName NOTIFY versionNameChanged)
    // The screenshots' face (ApplicationWrapperScreenshots.cpp).
    Q_PROPERTY(int maxScreenshots READ maxScreenshots NOTIFY maxScreenshotsChanged)
    Q_PROPERTY(QStringList screenshots READ getScreenshots NOTIFY screenshotsChanged)
    // The application facade (ApplicationWrapperFacade.cpp).
    Q_PROPERTY(bool appTrackingTransparencyResponded READ appTrackingTransparencyResponded NOTIFY
                   appTrackingTransparencyRespondedChanged)
    Q_PROPERTY(int deviceType READ deviceType NOTIFY deviceTypeChanged)
    Q_PROPERTY(int inputType READ inputType NOTIFY inputTypeChanged)
    Q_PROPERTY(QString versionCode READ versionCode NOTIFY versionCodeChanged)
    Q_PROPERTY(QString versionMode READ versionMode NOTIFY versionModeChanged)
    Q_PROPERTY(int frameSwappedCount READ frameSwappedCount NOTIFY frameSwappedCountChanged)
    Q_PROPERTY(QString productName READ productName NOTIFY productNameChanged)
    Q_PROPERTY(int adBannerSize READ adBannerSize NOTIFY adBannerSizeChanged)
    Q_PROPERTY(QString lastPickedMaterial READ lastPickedMaterial NOTIFY lastPickedMaterialChanged)
    Q_PROPERTY(QPoint lastPickedOverlayColor READ lastPickedOverlayColor NOTIFY lastPickedOverlayColorChanged)
    Q_PROPERTY(float exportFor3DPrintProgress READ exportFor3DPrintProgress NOTIFY exportFor3DPrintProgressChanged)
    Q_PROPERTY(bool exportFor3DPrintProgressVisibility READ exportFor3DPrintProgressVisibility NOTIFY
                   exportFor3DPrintProgressVisibilityChanged)
    Q_PROPERTY(int hideMenus READ hideMenus NOTIFY hideMenusChanged)
    Q_PROPERTY(int cameraPermissionGranted READ cameraPermissionGranted NOTIFY cameraPermissionGrantedChanged)
    Q_PROPERTY(QColor overlayColor READ overlayColor WRITE setOverlayColor NOTIFY overlayColorChanged)
    Q_PROPERTY(bool showWhatsNew READ showWhatsNew WRITE setShowWhatsNew NOTIFY showWhatsNewChanged)
    Q_PROPERTY(QStringList chipsToHide READ chipsToHide NOTIFY chipsToHideChanged)
    Q_PROPERTY(bool isScreenRecording READ isScreenRecording NOTIFY screenRecordingChanged)
    Q_PROPERTY(bool print3DLocal READ print3DLocal WRITE setPrint3DLocal NOTIFY print3DLocalChanged)
    Q_PROPERTY(int testScenario READ testScenario NOTIFY testScenarioChanged)

public:
    // Keeps the command line and names the application for Qt.
    ApplicationWrapper(int argc, char** argv);
    ~ApplicationWrapper() override;
    ApplicationWrapper(const ApplicationWrapper&) = delete;
    ApplicationWrapper& operator=(const ApplicationWrapper&) = delete;

    static ApplicationWrapper* getInstance();

    // One QML type of the user interface: the element of the module, both
    // at version 1.0, and the class's registration of it.
    struct QmlTypeRow
    {
        const char* uri;
        const char* element;
        void (*registerType)();
    };
    // Every QML type the program registers, in the order init() registers them.
    static const std::vector<QmlTypeRow>& qmlTypeRows();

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
    // The platform object start() uses instead of making the desktop's own,
    // given before start() (the in-process tests record popups and platform
    // calls with one). The wrapper owns it from then on.
    void usePlatform(std::unique_ptr<platform::PlatformSpecifications> platform);
    // The platform object of the run; null before start().
    platform::PlatformSpecifications* platformSpecifications() const { return mPlatformSpecifications.get(); }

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
    // Makes the main view's GL context current on the view; nothing before
    // the view has a context. The texture importer calls it before it makes
    // a texture, so that the texture belongs to the view's context.
    void makeContextCurrent();

    // The current editing tool's state; 0 before the engine has tools.
    int selectedTool() const;
    void setSelectedTool(int tool);
    bool initialized() const;
    bool isAboutToQuit() const;
    // The user interface ends the run once this is set.
    void setIsAboutToQuit(bool aboutToQuit);

    // The plan editor's face: reads and writes forward to the core
    // application, its day-time manager and its scene manager; before the
    // engine exists they read 0 (false) and writes change nothing.
    bool isUndoable() const;
    bool isRedoable() const;
    bool hasCommandGroup() const;
    // The edition mode; "none yet" (-1) reads as the plan (0).
    int editionMode() const;
    // The current site's defaults for new walls, 0 without a site. A write
    // is clamped to the limits below and stored only on a site of a built
    // engine; it asks for a repaint in every case.
    float defaultWallThickness();
    void setDefaultWallThickness(float thickness);
    float defaultWallHeight();
    void setDefaultWallHeight(float height);
    static constexpr float kWallMinThickness = 0.05f;
    static constexpr float kWallMaxThickness = 1.0f;
    static constexpr float kWallMinHeight = 0.3f;
    static constexpr float kWallMaxHeight = 10.0f;
    float wallMinThickness() const { return kWallMinThickness; }
    float wallMaxThickness() const { return kWallMaxThickness; }
    float wallMinHeight() const { return kWallMinHeight; }
    float wallMaxHeight() const { return kWallMaxHeight; }
    // The sun: plan orientation (degrees), time of day and season (0 to 1),
    // the simulation's run flag and its speed level.
    float compassPlanOrientation();
    void setCompassPlanOrientation(float degrees);
    float compassCameraOrientation() const;
    bool isTimeSimulationRunning();
    void setTimeSimulationRunning(bool running);
    int timeSimulationSpeed() const;
    void setTimeSimulationSpeed(int level);
    float dayTimeFactor();
    void setDayTimeFactor(float factor);
    float yearTimeFactor();
    void setYearTimeFactor(float factor);
    // The 3D walk with the editing tools off.
    bool isInVisitorMode() const;
    void setIsInVisitorMode(bool inVisitorMode);
    // Screen pixels per metre (or foot) of the plan at its zoom.
    float pixelsPerUnit() const;
    // The held value of the wire length, 0 before the first frame.
    float wiresLength() const;
    // The level at the current altitude (-1 when none) and the number of levels.
    int currentStoreyIndex() const;
    int storeyCount() const;
    bool isUpperStoreyLocked() const;
    QString feedbackText() const;
    // Shows the translation of the key as the feedback message, again even
    // when it is the one shown already.
    void setFeedbackText(const QString& key);
    bool feedbackDisplay() const;
    // Where the wall dimension editor goes, in pixels of the main view;
    // brought up to date by the read.
    QPoint editedWallCotationPosition();

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Plan to 3D, 3D or print preview to plan; nothing during a passage.
    Q_INVOKABLE void switchEditionMode();
    Q_INVOKABLE bool changeCurrentStoreyUpper();
    Q_INVOKABLE void changeCurrentStoreyLower();
    Q_INVOKABLE void deleteStorey(int index);
    // The wall dimension edit that editWallCotation announced: a value
    // (true when the walls reach it), then accept, cancel or finish.
    Q_INVOKABLE bool setEditWallCotationValue(float value);
    Q_INVOKABLE void acceptWallCotationEdition();
    Q_INVOKABLE void cancelWallCotationEdition();
    Q_INVOKABLE void finishWallCotationEdition();
    // The day-time manager's report of a new speed level.
    void notifyTimeSimulationSpeedChanged(int speed);

    // The catalogue panel's face (ApplicationWrapperCatalogue.cpp). The
    // browser shown (the tool manager's 3D state), 0 before the engine.
    int selectedBrowser() const;
    void setSelectedBrowser(int browser);
    // The recently used catalogue items, newest first; a material's entry
    // without its picture suffix. The native side never announces a change:
    // QML reads them again when it shows them.
    QStringList materialHistory() const;
    QStringList objectHistory() const;
    QStringList joineryHistory() const;
    // The entry cut at the first ".webp", ".jpg", ".jpeg" or ".png", tried
    // in that order; an entry with none stays whole.
    static QString withoutPictureSuffix(const QString& entry);
    // Always true; its signal tells QML that the favourites changed.
    bool favoritesMaterials() const { return true; }
    // One new material view per favourite, in list order, owned by QML.
    Q_INVOKABLE QList<QObject*> getFavoritesMaterials() const;
    // A favourite is a material id with the overlay colour it was chosen
    // in; QML gives the colour as it has it. Adding one already there, or
    // removing one that is not, changes nothing but still notifies.
    Q_INVOKABLE void addFavoriteMaterial(const QString& id, const QColor& color, const QPoint& indexes);
    Q_INVOKABLE void removeFavoriteMaterial(const QString& id, const QColor& color);
    Q_INVOKABLE bool isFavoriteMaterial(const QString& id, const QColor& color) const;
    // The catalogue drag over the view: cancelled (what it made goes), and
    // whether it carries an object or a material now.
    Q_INVOKABLE void abortDrag();
    Q_INVOKABLE bool isDraggingObject() const;
    Q_INVOKABLE bool isDraggingMaterial() const;
    // Whether a catalogue picture (a local path or a file URL) is there to
    // be shown: a tile without one shows its title alone rather than a
    // picture that fails to load.
    Q_INVOKABLE bool hasPicture(const QString& path) const;
    // The projects screen's members.
    // The registered project to open at start: none (-1) after a crashed
    // run; on a first launch the sample house; else the project whose
    // archive the last run kept (the kept index only when no path was
    // kept). -1 when that project is not registered.
    Q_INVOKABLE int getProjectIndexToLoadAtStart() const;
    // Imports the archive the user picks, or the one given, and opens it;
    // false when there is none (an empty answer or path).
    Q_INVOKABLE bool importCblkProject();
    Q_INVOKABLE bool importCblkProject(const QString& path);
    // Imports and opens the archive the program was started with, when it
    // names an existing file.
    Q_INVOKABLE void importAndOpenStartupProject();
    QString productTitle() const;
    QString versionName() const;

    // Scene exports and project sharing (ApplicationWrapperExports.cpp).
    // The current storey as OBJ with its textures into the Desktop's
    // "Cblk_Exported_OBJ", told in a popup either way.
    Q_INVOKABLE void export3DScene();
    // The export for the VR viewer's desktop tool into the Desktop's
    // "Cblk_Exported_Tamarind_OBJ", and the augmented-reality export.
    Q_INVOKABLE void export3DSceneForTamarind();
    Q_INVOKABLE void export3DSceneForAR();
    // The drawn meshes' JSON dump onto the clipboard ("error" when it fails).
    Q_INVOKABLE void export3DSceneInJsonToClipboard();
    // The VR description of the current project, told in a popup either way.
    Q_INVOKABLE void exportForVR();
    // The written OBJ file's path, or an empty text.
    Q_INVOKABLE QString exportLegoObj();
    Q_INVOKABLE QString exportPrint3dObj(bool exportObjects);
    Q_INVOKABLE bool isARAvailable() const;
    // The current project's thumbnail refreshed, then a copy of its archive
    // handed to the user to place (saveAsCblkProject) or to the platform's
    // sharing; exportCblkAllProjects shares copies of every project.
    Q_INVOKABLE void saveAsCblkProject();
    Q_INVOKABLE void exportCblkProject();
    Q_INVOKABLE void exportCblkAllProjects();
    // Copies of the current project's archive, or of every registered one in
    // the manager's order, in the temporary folder; the copy's path (also of
    // a failed copy, logged), empty without a current project.
    std::string prepareCurrentProjectForExport();
    std::vector<std::string> prepareAllProjectsForExport();

    // Screenshots, print images and support mail
    // (ApplicationWrapperScreenshots.cpp). The screenshots are the current
    // project's pictures "Screenshot_<nn>.jpg", in the folder named after its
    // uuid in the temporary folder's "CblkScreenshots/", numbered from 00
    // without gaps, at most mMaxScreenshots of them.
    int maxScreenshots() const;
    // The list as the last renumbering left it (the first read renumbers):
    // a read renames nothing and shows nothing.
    QStringList getScreenshots();
    // The picture's path for the number; the folder is made when missing.
    Q_INVOKABLE QString generateScreenshotFilePath(int n);
    // One more picture of the view, or of the print view, when the current
    // project has fewer than mMaxScreenshots; nothing without a project.
    Q_INVOKABLE void takeScreenshot();
    Q_INVOKABLE void takePrintImageAsScreenshot();
    // Deletes one picture of the folder (any other path is refused), or the
    // whole folder.
    Q_INVOKABLE void removeScreenshot(const QString& path);
    Q_INVOKABLE void removeScreenshots();
    // The print view into the file (a path or a "file:" URL): a ".pdf"
    // target gets the picture on one A4 page, or printed instead with
    // printIt; the picture made for the page is deleted again, and a
    // picture already there is never used for it. Any other target is the
    // picture itself.
    Q_INVOKABLE void savePrintImage(const QString& fileURL, bool printIt = false);
    // Where a picture goes on a page: at the top-left corner, as large as
    // the page allows with its proportions kept.
    static QRect printImageRect(const QSize& image, const QSize& page);
    // Stores the current project's thumbnail and has QML reload it.
    Q_INVOKABLE void saveCurrentProjectThumbnail();
    // The support mail: the newest crash report of the log folder and, when
    // asked, a copy of the current project attached.
    Q_INVOKABLE void sendMailToSupport(bool joinCurrentProjectToMail);
    // The screenshots handed to the platform's sharing.
    Q_INVOKABLE void sendScreenshotsAndPlanByMail();
    Q_INVOKABLE void steamSendImages() {}

    // The application facade (ApplicationWrapperFacade.cpp): the core
    // application's state and operations, the platform's services.
    // Whether the gallery's web view can be shown (the gallery and publish
    // buttons show only then).
    Q_INVOKABLE bool isWebViewAvailable() const;
    bool appTrackingTransparencyResponded() const;
    // The platform's device type and input type (their enumerations' values).
    int deviceType() const;
    int inputType() const;
    QString versionCode() const;
    // Always empty.
    QString versionMode() const { return QString(); }
    int frameSwappedCount() const;
    QString productName() const;
    int adBannerSize() const;
    // The pipette's last pick while it is the current tool: the material id
    // and the overlay colour's picture indexes; "" and (-1, -1) otherwise.
    QString lastPickedMaterial() const;
    QPoint lastPickedOverlayColor() const;
    float exportFor3DPrintProgress() const;
    bool exportFor3DPrintProgressVisibility() const;
    // The millisecond part of the current time: a value that differs at
    // each announcement, so that QML hides its menus every time.
    int hideMenus() const;
    // The camera permission's answer, -1 until the platform gave one.
    int cameraPermissionGranted() const { return mCameraPermissionGranted; }
    // The overlay colour chosen in the colour picker. A write also makes it,
    // and the picture indexes given apart, the overlay that a material
    // dragged from the catalogue is tinted with.
    QColor overlayColor() const { return mOverlayColor; }
    void setOverlayColor(const QColor& color);
    Q_INVOKABLE void setOverlayColorIndexes(const QVector2D& indexes);
    // Whether the "What's New" of this version is still to be shown; written
    // false once it was, it stays seen for the version. Writing true does
    // nothing.
    bool showWhatsNew() const;
    void setShowWhatsNew(bool show);
    // The names of the chips the user dismissed.
    QStringList chipsToHide() const;
    Q_INVOKABLE void displayChip(const QString& name, bool display);
    bool isScreenRecording() const { return mIsScreenRecording; }
    // Whether the print preview takes the printable models from the
    // program's own folder instead of the content server. Kept here and
    // handed to the print exporter when it exists, and at every entry into
    // the print preview.
    bool print3DLocal() const { return mPrint3DLocal; }
    void setPrint3DLocal(bool local);
    // The platform's automated test scenario, -1 for none.
    int testScenario() const;

    // Device queries and the developer tools' device simulation.
    Q_INVOKABLE bool isDeviceContactsAvailable() const { return false; }
    Q_INVOKABLE void accessDeviceContacts() {}
    Q_INVOKABLE void simulateDevice(int simulatedDeviceType);
    Q_INVOKABLE bool isFabZatViewAvailable() const;
    Q_INVOKABLE bool isMSVC() const { return false; }
    Q_INVOKABLE bool isMSAAAvailable() const;
    Q_INVOKABLE bool isCELShadingAvailable(int level) const;
    Q_INVOKABLE QString platformName() const;
    Q_INVOKABLE QString deviceName() const;
    // The Qt version the program runs with, packed as major * 65536 + minor * 256 + patch.
    Q_INVOKABLE int qtVersion() const;
    Q_INVOKABLE bool isSteamVersion() const { return false; }
    Q_INVOKABLE bool canMoveObjectsInFPSView() const;
    // Folders: a resource's path and the temporary folder as local-file URL
    // paths; the temporary, pictures and documents folders as local-file
    // URLs (empty when the desktop names no such folder).
    Q_INVOKABLE QString getResource(const QString& path) const;
    Q_INVOKABLE QString getTempPath() const;
    Q_INVOKABLE QString tempLocation() const;
    Q_INVOKABLE QString picturesLocation() const;
    Q_INVOKABLE QString userDocumentsLocation() const;
    // Advertising: the platform's, nothing on the desktop.
    Q_INVOKABLE void initAdManager();
    Q_INVOKABLE void displayAdBanner(bool show);
    Q_INVOKABLE void setAdBannerId(const QString& bannerId);
    Q_INVOKABLE void displayAdInterstitial(const QString& interstitialId);
    Q_INVOKABLE void displayAdInspector();
    Q_INVOKABLE bool isAdInterstitialLoaded(const QString& interstitialId) const;
    Q_INVOKABLE QString adMobIdForEvent(int event) const;
    // Analytics events, logged by the platform. A parameter list holds keys
    // and values in turn; an odd last element is dropped, and a key given
    // twice keeps its last value.
    Q_INVOKABLE void analyticsLogEvent(const QString& eventId, bool timed);
    Q_INVOKABLE void analyticsLogEvent(const QString& eventId, const QStringList& parameters, bool timed);
    Q_INVOKABLE void analyticsEndTimedEvent(const QString& eventId);
    Q_INVOKABLE void analyticsEndTimedEvent(const QString& eventId, const QStringList& parameters);
    // Launches and updates: no earlier launch recorded in the settings; the
    // desktop program has no update step, so never just updated.
    Q_INVOKABLE bool isFirstApplicationLaunch() const;
    Q_INVOKABLE bool applicationWasJustUpdated() const { return false; }
    Q_INVOKABLE void requestRepaint();
    Q_INVOKABLE void activateEditionModePrint3D();
    // The item of the main view that has the keyboard, or null.
    Q_INVOKABLE QObject* getActiveFocusItem() const;
    // The answer comes through the platform's permission callback.
    Q_INVOKABLE void checkRuntimePermission(int permission);
    // The platform's screens and popups of other devices: nothing on the desktop.
    Q_INVOKABLE void finishActivity();
    Q_INVOKABLE void firebaseTestLabTakeScreenshot(const QString& name);
    Q_INVOKABLE void showFullScreenPopup(const QString& text);
    Q_INVOKABLE void hideFullScreenPopup();
    // Projects of the older mobile format come from no store on the desktop: nothing.
    Q_INVOKABLE void importV2Projects() {}
    Q_INVOKABLE bool isVideoRecordingAvailable() const;
    Q_INVOKABLE void startScreenRecording();
    Q_INVOKABLE void stopScreenRecording();
    // The project file the program was started with, as given.
    Q_INVOKABLE QString getStartupProjectPath() const;
    // Puts the program's sample projects back into the projects.
    Q_INVOKABLE void restoreDefaultProjects();
    Q_INVOKABLE bool validateHuaweiDisclaimer();
    Q_INVOKABLE bool isHuaweiDisclaimerValidated() const;
    // The platform's error box.
    Q_INVOKABLE void errorPopup(const QString& title, const QString& message);

    // Full screen: the window loses its frame and covers its screen; leaving
    // gives back the frame, place, size and state it had. The window_fullscreen
    // setting follows.
    void enterFullScreen();
    void leaveFullScreen();

    core::Application* application() const { return mApplication.get(); }
    CbxDeclarativeView* view() const { return mView.get(); }
    SingleGuiApplication* singleApplication() const { return mSingleApplication.get(); }

    // core::ApplicationListener
    void onRepaintRequested(int) override;
    void onForceRepaintRequested(int) override;
    void onProjectLoading() override;
    void onProjectLoaded(bool loaded) override;
    void onSafeZoneMarginsChanged(core::Application*) override;
    void onIsAboutToQuitChanged(core::Application*, bool aboutToQuit) override;
    void onSelectedToolChanged(core::Application*, int tool) override;
    void onEditionModeChanged(core::EEditionModeState state) override;
    void onIsUndoableChanged() override;
    void onIsRedoableChanged() override;
    void onIsInVisitorModeChanged(core::Application*) override;
    void onHasCommandGroupChanged(core::Application*, bool hasCommandGroup) override;
    void onCompassCameraOrientationChanged(core::Application*, float degrees) override;
    void onEditWallCotation(core::Application*, float value, float rangeMax, int x, int y, bool visible) override;
    void onFeedbackTextChanged(core::Application*, std::string text) override;
    void onFeedbackDisplayChanged(core::Application*, bool display) override;
    void onCurrentStoreyIndexChanged() override;
    void onStoreyCountChanged() override;
    void onSelectedBrowserChanged(core::Application*, int browser) override;
    // core::CameraManagerListener and core::SettingsListener: the plan's scale.
    void onOrthoZoomChanged(float factor) override;
    // core::ApplicationListener, the facade's (ApplicationWrapperFacade.cpp).
    void onApplicationShutdown() override;
    void onAppTrackingTransparencyRespondedChanged(core::Application*, bool responded) override;
    void onDeviceTypeChanged() override;
    void onSimulatedDeviceChanged() override;
    void onAdBannerSizeChanged(core::Application*) override;
    void onLastPickedMaterialChanged(core::Application*, std::string id) override;
    void onLastPickedOverlayColorChanged(core::Application*, int colorIndex, int contourIndex) override;
    void onFullScreenChanged(core::Application*, bool fullScreen) override;
    void onExportFor3DPrintProgressChanged(float progress) override;
    void onExportFor3DPrintProgressVisibilityChanged(bool visible) override;
    void onHideMenus() override;
    void onMemoryWarning() override;
    void onScreenRecordingChanged(bool recording) override;
    void onInMetersChanged(core::Settings*, bool inMeters) override;

signals:
    void selectedToolChanged(int selectedTool);
    void initializedChanged(bool initialized);
    void isAboutToQuitChanged(bool aboutToQuit);
    void frameSwappedCountChanged();
    void isUndoableChanged(bool isUndoable);
    void isRedoableChanged(bool isRedoable);
    void onDefaultWallThicknessChanged(float thickness);
    void wallMinThicknessChanged(float thickness);
    void wallMaxThicknessChanged(float thickness);
    void onDefaultWallHeightChanged(float height);
    void wallMinHeightChanged(float height);
    void wallMaxHeightChanged(float height);
    void editionModeChanged(int editionMode);
    void compassPlanOrientationChanged(float degrees);
    void compassCameraOrientationChanged(float degrees);
    void isTimeSimulationRunningChanged(bool running);
    void timeSimulationSpeedChanged(int speed);
    void dayTimeFactorChanged(float factor);
    void yearTimeFactorChanged(float factor);
    void isInVisitorModeChanged();
    void hasCommandGroupChanged(bool hasCommandGroup);
    void pixelsPerUnitChanged(float pixelsPerUnit);
    void wiresLengthChanged();
    void currentStoreyIndexChangedQt();
    void storeyCountChangedQt();
    void isUpperStoreyLockedChanged();
    void feedbackTextChanged(QString text);
    void feedbackDisplayChanged(bool display);
    void editedWallCotationPositionChanged();
    // A wall dimension edit starts (visible) or ends; its value, the
    // largest value offered, and the editor's place in view pixels.
    void editWallCotation(float value, float rangeMax, QPoint position, bool visible);
    // The catalogue panel's face.
    void selectedBrowserChanged(int browser);
    void materialHistoryChanged(QStringList history);
    void objectHistoryChanged(QStringList history);
    void joineryHistoryChanged(QStringList history);
    void favoritesMaterialsChanged();
    // Declared for QML's bindings; the values never change.
    void productTitleChanged(int);
    void versionNameChanged();
    // The screenshots' face; the limit never changes.
    void maxScreenshotsChanged();
    void screenshotsChanged();
    // The application facade's.
    void appTrackingTransparencyRespondedChanged(bool responded);
    void deviceTypeChanged();
    void inputTypeChanged();
    // Declared for QML's bindings; the values never change.
    void versionCodeChanged();
    void versionModeChanged();
    void productNameChanged(int);
    void testScenarioChanged();
    void adBannerSizeChanged();
    void lastPickedMaterialChanged(QString id);
    void lastPickedOverlayColorChanged(QVector2D indexes);
    void exportFor3DPrintProgressChanged(float progress);
    void exportFor3DPrintProgressVisibilityChanged(bool visible);
    void hideMenusChanged(int milliseconds);
    void cameraPermissionGrantedChanged();
    void overlayColorChanged();
    void showWhatsNewChanged();
    void chipsToHideChanged();
    void screenRecordingChanged(bool recording);
    void print3DLocalChanged();
    void memoryWarning();
    // Declared for the user interface; the native side never emits them.
    void selectionModelChanged(ContextualMenuInterfaceWrapper* selectionModel);
    void warnBadIntelDriverChanged();
    void hideWallCotation();
    void showCotation2();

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
    // When context properties are published: before the user interface
    // loads, and once the engine is built on the first frames.
    enum class ContextStage
    {
        UserInterfaceLoad,
        Engine
    };

    void engineInit();
    void registerQmlTypes();
    // Sets the root context's properties of the stage, in their order,
    // creating the wrappers published then.
    void publishContextProperties(ContextStage stage);
    void placeWindow();
    // The window destroyed from outside: the open project is saved, then
    // the run ends, unless the user keeps edits that could not be saved.
    void endRunWithoutWindow();
    // A close request that a modal box kept from the window: the hand-overs
    // still waiting are dropped, every open box is closed, and the window
    // gets the close, which ends the run as any close does.
    void closeOverOpenBoxes();
    // The last change, saved when no frame comes any more to save it.
    void savePendingChange();
    void watchTerminationSignals();
    void stopWatchingTerminationSignals();
    // Reads the computed properties in their order; a changed one signals.
    void updateComputedProperties();
    // After a save of the project in `file`: when its archive has no picture
    // yet (a new project), the picture is made, so that its tile shows it
    // even if the plan is never left. It waits for a frame between the
    // user's operations and is taken after that frame; each archive is
    // looked at once per run.
    void awaitFirstThumbnail(const std::string& file);
    void queueAwaitedThumbnail();
    void makeAwaitedThumbnail();
    // Between the user's operations, with no pointer button held.
    bool isUserIdle() const;
    // The screenshots' folder, absolute, ending with "/".
    QString screenshotFolder() const;
    // Renames the folder's pictures to the numbers of their order (by the
    // number in their names, unnumbered ones last) and keeps the list; a
    // picture that cannot be read, written or renamed stays out of it, and
    // is reported in a popup once the caller has returned to the event loop.
    void renumberScreenshots();
    // takeScreenshot (false) and takePrintImageAsScreenshot (true).
    void addScreenshot(bool printImage);
    // The answer to a runtime-permission request, given to the platform at
    // the start: the camera's (2) is kept and announced when it changes,
    // the others are not used.
    static void permissionCallback(int32_t permission, int32_t granted);
    // Gives the print exporter, when there is one, the print3DLocal value.
    void handPrint3DLocalToExporter() const;
    // The "What's New" key of this version: its name, ":" and its code.
    std::string whatsNewKey() const;
    // The screen the full-screen window covers.
    QScreen* fullScreenScreen() const;
    // The core's texts as QML's, in their order.
    static QStringList toStringList(const std::vector<std::string>& entries);

    // The computed properties' bindings and change slots. The wall defaults'
    // slots carry the "Property" infix: their QML signals take the plain names.
    float wiresLengthBinding();
    int isUpperStoreyLockedBinding();
    float dayTimeFactorBinding();
    float yearTimeFactorBinding();
    bool isTimeSimulationRunningBinding();
    float compassPlanOrientationBinding();
    float defaultWallThicknessBinding();
    float defaultWallHeightBinding();
    QPoint editedWallCotationPositionBinding();
    void onWiresLengthChanged();
    void onIsUpperStoreyLockedChanged();
    void onDayTimeFactorChanged();
    void onYearTimeFactorChanged();
    void onIsTimeSimulationRunningChanged();
    void onCompassPlanOrientationChanged();
    void onDefaultWallThicknessPropertyChanged();
    void onDefaultWallHeightPropertyChanged();
    void onEditedWallCotationPositionChanged();

    QThread* mGuiThread = nullptr;
    // The program runs as root: the web engine was started without its
    // sandbox, which is told in the log once the log exists.
    bool mWebEngineWithoutSandbox = false;
    bool mEngineInitializing = false;
    bool mEngineInitialized = false;
    int mArgc;
    char** mArgv;

    std::unique_ptr<platform::PackageManager> mPackageManager;
    std::unique_ptr<ResourcesEngineHandler> mResourcesEngineHandler;
    std::unique_ptr<SingleGuiApplication> mSingleApplication;
    std::unique_ptr<platform::PlatformSpecifications> mPlatformSpecifications;
    std::unique_ptr<core::Application> mApplication;
    std::unique_ptr<CbxDeclarativeView> mView;
    std::unique_ptr<CameraManagerWrapper> mCameraManagerWrapper;
    std::unique_ptr<ContextualMenuInterfaceWrapper> mContextualMenuInterfaceWrapper;
    std::unique_ptr<OnlineDatabaseWrapper> mOnlineDatabaseWrapper;
    std::unique_ptr<LocalizerWrapper> mLocalizerWrapper;
    std::unique_ptr<Translator> mTranslator;
    std::unique_ptr<ProjectManagerWrapper> mProjectManagerWrapper;
    std::unique_ptr<SettingsWrapper> mSettingsWrapper;
    std::unique_ptr<SkinManagerWrapper> mSkinManagerWrapper;
    std::unique_ptr<TextureImportWrapper> mTextureImportWrapper;
    // Made by the engine set-up; the print preview reads it until the engine goes.
    std::unique_ptr<PrintableObjExporterWrapper> mPrintableObjExporterWrapper;
    QSocketNotifier* mSignalNotifier = nullptr;
    std::unique_ptr<WindowDestroyWatch> mWindowDestroyWatch;
    std::unique_ptr<CloseRequestWatch> mCloseRequestWatch;

    std::vector<ApplicationWrapperListener*> mListeners;

    const int mMaxScreenshots = 20;
    QStringList mScreenshots;
    // The folder mScreenshots was listed from; empty before the first list.
    QString mScreenshotsListedIn;
    // The archive whose first picture waits for a frame between operations,
    // or empty; whether its taking is queued.
    std::string mAwaitedThumbnail;
    bool mAwaitedThumbnailQueued = false;
    // The archives whose picture was looked for after a save.
    std::vector<std::string> mThumbnailsLookedFor;
    // The application facade's state.
    int mCameraPermissionGranted = -1;
    bool mPrint3DLocal = false;
    QColor mOverlayColor;
    bool mIsScreenRecording = false;
    // A tablet device type sizes the window upright first, then lying, in turn.
    bool mTabletUpright = true;
    // Full screen, and what leaving it gives back.
    bool mInFullScreen = false;
    QRect mSavedGeometry;
    Qt::WindowFlags mSavedWindowFlags;
    Qt::WindowStates mSavedWindowState;

    // What the bindings read beyond properties: a change of any of these
    // makes every computed property evaluate again.
    const void* mBindingSources[3] = {nullptr, nullptr, nullptr};
    utilities::Property<float, ApplicationWrapper, &ApplicationWrapper::wiresLengthBinding,
                        &ApplicationWrapper::onWiresLengthChanged>
        mWiresLength{this};
    utilities::Property<int, ApplicationWrapper, &ApplicationWrapper::isUpperStoreyLockedBinding,
                        &ApplicationWrapper::onIsUpperStoreyLockedChanged>
        mIsUpperStoreyLocked{this};
    utilities::Property<float, ApplicationWrapper, &ApplicationWrapper::dayTimeFactorBinding,
                        &ApplicationWrapper::onDayTimeFactorChanged>
        mDayTimeFactor{this};
    utilities::Property<float, ApplicationWrapper, &ApplicationWrapper::yearTimeFactorBinding,
                        &ApplicationWrapper::onYearTimeFactorChanged>
        mYearTimeFactor{this};
    utilities::Property<bool, ApplicationWrapper, &ApplicationWrapper::isTimeSimulationRunningBinding,
                        &ApplicationWrapper::onIsTimeSimulationRunningChanged>
        mIsTimeSimulationRunning{this};
    utilities::Property<float, ApplicationWrapper, &ApplicationWrapper::compassPlanOrientationBinding,
                        &ApplicationWrapper::onCompassPlanOrientationChanged>
        mCompassPlanOrientation{this};
    utilities::Property<float, ApplicationWrapper, &ApplicationWrapper::defaultWallThicknessBinding,
                        &ApplicationWrapper::onDefaultWallThicknessPropertyChanged>
        mDefaultWallThickness{this};
    utilities::Property<float, ApplicationWrapper, &ApplicationWrapper::defaultWallHeightBinding,
                        &ApplicationWrapper::onDefaultWallHeightPropertyChanged>
        mDefaultWallHeight{this};
    utilities::Property<QPoint, ApplicationWrapper, &ApplicationWrapper::editedWallCotationPositionBinding,
                        &ApplicationWrapper::onEditedWallCotationPositionChanged>
        mEditedWallCotationPosition{this};
};
} // namespace qml
