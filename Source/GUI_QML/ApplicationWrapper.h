#pragma once

#include "Core/Application/ApplicationListener.h"
#include "Core/CameraManagerListener.h"
#include "Core/Settings/SettingsListener.h"
#include "GUI_QML/IApplicationWrapper.h"
#include "Utilities/Property.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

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
class PrintableObjExporterWrapper;
class ProjectManagerWrapper;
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
    Q_PROPERTY(QString feedbackText READ feedbackText NOTIFY feedbackTextChanged)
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
    // Makes the main view's GL context current on the view; nothing before
    // the view has a context. The texture importer calls it before it makes
    // a texture, so that the texture belongs to the view's context.
    void makeContextCurrent();

    // The current editing tool's state; 0 before the engine has tools.
    int selectedTool() const;
    void setSelectedTool(int tool);
    bool initialized() const;
    bool isAboutToQuit() const;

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

    core::Application* application() const { return mApplication.get(); }
    CbxDeclarativeView* view() const { return mView.get(); }
    SingleGuiApplication* singleApplication() const { return mSingleApplication.get(); }

    // core::ApplicationListener
    void onRepaintRequested(int) override;
    void onForceRepaintRequested(int) override;
    void onSafeZoneMarginsChanged(core::Application*) override;
    void onIsAboutToQuitChanged(core::Application*, bool) override;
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
    void onInMetersChanged(core::Settings*, bool inMeters) override;

signals:
    void selectedToolChanged(int selectedTool);
    void initializedChanged(bool initialized);
    void isAboutToQuitChanged();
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
    // Reads the computed properties in their order; a changed one signals.
    void updateComputedProperties();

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
    std::unique_ptr<ProjectManagerWrapper> mProjectManagerWrapper;
    std::unique_ptr<SettingsWrapper> mSettingsWrapper;
    std::unique_ptr<SkinManagerWrapper> mSkinManagerWrapper;
    std::unique_ptr<TextureImportWrapper> mTextureImportWrapper;
    // Made by the engine set-up; the print preview reads it until the engine goes.
    std::unique_ptr<PrintableObjExporterWrapper> mPrintableObjExporterWrapper;
    QSocketNotifier* mSignalNotifier = nullptr;

    std::vector<ApplicationWrapperListener*> mListeners;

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
