// The application wrapper's facade: the core application's state and
// operations and the platform's services as QML sees them, the device
// simulation's window sizes and the full screen.
#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Services/SkinManagerWrapper.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Platform/ResourceLocator.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QStandardPaths>
#include <QTime>
#include <QUrl>

#include <array>
#include <string>

namespace qml
{
namespace
{
// A window size of the device simulation, width by height.
struct SimulatedWindow
{
    int width;
    int height;
    // Set on the platform by onSimulatedDeviceChanged, so that the application takes itself for a
    // phone or a tablet as well as having the window size of one.
    platform::PlatformSpecifications::DeviceType forcedType;
};

// The window of each simulated device, indexed by the simulated device type
// minus one (SimultatedTypeiPhoneSE to SimultatedTypeiPadPortrait).
constexpr std::array<SimulatedWindow, 6> kSimulatedWindows{{
    {568, 320, platform::PlatformSpecifications::DeviceTypePhone},
    {667, 375, platform::PlatformSpecifications::DeviceTypePhone},
    {736, 414, platform::PlatformSpecifications::DeviceTypePhone},
    {812, 375, platform::PlatformSpecifications::DeviceTypePhone},
    {1024, 768, platform::PlatformSpecifications::DeviceTypeTablet},
    {768, 1024, platform::PlatformSpecifications::DeviceTypeTablet},
}};

// The window of the phone and tablet device types; the tablet's upright, and
// lying the other way round.
constexpr int kPhoneWidth = 568;
constexpr int kPhoneHeight = 320;
constexpr int kTabletWidth = 768;
constexpr int kTabletHeight = 1024;

// A parameter list of the user interface (key, value, key, value...) as the
// platform's pairs: an odd last element has no value and is dropped, a key
// given again replaces its value.
platform::PlatformSpecifications::AnalyticsParameters analyticsPairs(const QStringList& list)
{
    platform::PlatformSpecifications::AnalyticsParameters pairs;
    // The test on i + 1 keeps both reads inside the list: with five elements i takes 0 and 2, and
    // at 4 the test 5 < 5 ends the loop. An empty list gives no pairs.
    for (int i = 0; i + 1 < list.size(); i += 2)
        pairs[list[i].toStdString()] = list[i + 1].toStdString();
    return pairs;
}

// The path as a local-file URL, empty for an empty path.
QString localFileUrl(const QString& path)
{
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}

// The path as the user interface gives it to its pictures and files: the
// path part of its absolute form's local-file URL.
QString localFileUrlPath(const std::string& path)
{
    // The path is made absolute before it becomes a URL, as a file URL has no place for a path
    // relative to the working directory.
    return QString::fromStdString(platform::FileHelper::localFileUrlPath(platform::FileHelper::absolutePath(path)));
}
} // namespace

// The test of the pointer comes first and stops the expression, so a wrapper without an
// application answers false. The other yes-or-no getters below follow the same pattern.
bool ApplicationWrapper::isWebViewAvailable() const
{
    return mApplication && mApplication->isWebViewAvailable();
}

bool ApplicationWrapper::appTrackingTransparencyResponded() const
{
    return mApplication && mApplication->appTrackingTransparencyResponded();
}

// The enumeration is handed to QML as a plain int, 0 standing in when there is no platform.
int ApplicationWrapper::deviceType() const
{
    return mPlatformSpecifications ? int(mPlatformSpecifications->deviceType()) : 0;
}

int ApplicationWrapper::inputType() const
{
    return mPlatformSpecifications ? int(mPlatformSpecifications->inputType()) : 0;
}

QString ApplicationWrapper::versionCode() const
{
    return mPlatformSpecifications ? QString::fromStdString(mPlatformSpecifications->versionCode()) : QString();
}

int ApplicationWrapper::frameSwappedCount() const
{
    return mApplication ? mApplication->frameSwappedCount() : 0;
}

QString ApplicationWrapper::productName() const
{
    return QString::fromStdString(core::Application::productName());
}

int ApplicationWrapper::adBannerSize() const
{
    return mApplication ? mApplication->adBannerSize() : 0;
}

QString ApplicationWrapper::lastPickedMaterial() const
{
    return mApplication ? QString::fromStdString(mApplication->lastPickedMaterial()) : QString();
}

// Without an application both indexes are -1, which keeps the answer apart from the valid-looking
// pair (0, 0).
QPoint ApplicationWrapper::lastPickedOverlayColor() const
{
    if (!mApplication)
        return QPoint(-1, -1);
    const std::array<float, 2> indexes = mApplication->lastPickedOverlayColor();
    // The core hands the two indexes over as floats; the casts drop a fraction, so 3.0 and 1.0
    // become the point (3, 1).
    return QPoint(int(indexes[0]), int(indexes[1]));
}

float ApplicationWrapper::exportFor3DPrintProgress() const
{
    return mApplication ? mApplication->exportFor3DPrintProgress() : 0.0f;
}

bool ApplicationWrapper::exportFor3DPrintProgressVisibility() const
{
    return mApplication && mApplication->exportFor3DPrintProgressVisibility();
}

// The number says nothing about the menus. It is the millisecond part of the clock, 0 to 999, and
// serves as a changing value: onHideMenus sends a newly read one with its signal.
int ApplicationWrapper::hideMenus() const
{
    return QTime::currentTime().msec();
}

// The components go to the core on the scale 0 to 255, unlike the 0 to 1 of addFavoriteMaterial.
// The colour is stored and the signal emitted even without an application, and also when the
// colour is the one already set.
void ApplicationWrapper::setOverlayColor(const QColor& color)
{
    mOverlayColor = color;
    if (mApplication)
        mApplication->setOverlayColorValue(float(color.red()), float(color.green()), float(color.blue()));
    emit overlayColorChanged();
}

// Counterpart of setOverlayColor for a colour given by its picture indexes. It leaves
// mOverlayColor as it is and emits no signal.
void ApplicationWrapper::setOverlayColorIndexes(const QVector2D& indexes)
{
    if (mApplication)
        mApplication->setOverlayColorPictures(int(indexes.x()), int(indexes.y()));
}

// Joins version name and version code, as in "2.0:57", so a change of either one makes a new key.
// Reading and marking must both use this key, or the notes marked as seen would be asked about
// under another name.
std::string ApplicationWrapper::whatsNewKey() const
{
    if (!mPlatformSpecifications)
        return std::string();
    return mPlatformSpecifications->versionName() + ":" + mPlatformSpecifications->versionCode();
}

bool ApplicationWrapper::showWhatsNew() const
{
    return mApplication && mApplication->showWhatsNew(whatsNewKey());
}

// Works in one direction: false marks the notes of this version as seen, while true does nothing.
void ApplicationWrapper::setShowWhatsNew(bool show)
{
    if (show || !showWhatsNew())
        return;
    // mApplication needs no test here, because showWhatsNew() is true just when there is an
    // application.
    mApplication->markWhatsNewSeen(whatsNewKey());
    emit showWhatsNewChanged();
}

QStringList ApplicationWrapper::chipsToHide() const
{
    return mApplication ? toStringList(mApplication->chipsToHide()) : QStringList();
}

// The signal goes out without a comparison with the earlier state, so a repeated call makes QML
// read chipsToHide again too.
void ApplicationWrapper::displayChip(const QString& name, bool display)
{
    if (mApplication)
        mApplication->displayChip(name.toStdString(), display);
    emit chipsToHideChanged();
}

void ApplicationWrapper::setPrint3DLocal(bool local)
{
    // An unchanged value ends here, without a signal, which also stops a two-way QML binding from
    // going round.
    if (local == mPrint3DLocal)
        return;
    // Stored before the hand-over, since handPrint3DLocalToExporter reads the member and takes no
    // argument.
    mPrint3DLocal = local;
    handPrint3DLocalToExporter();
    emit print3DLocalChanged();
}

// Does nothing while there is no exporter, or when it is of another class: dynamic_cast gives null
// for both. The value then waits in mPrint3DLocal until activateEditionModePrint3D hands it over.
void ApplicationWrapper::handPrint3DLocalToExporter() const
{
    core::IPrintExporter* exporter = mApplication ? mApplication->printExporter() : nullptr;
    if (auto* printable = dynamic_cast<engine3D::PrintableObjExporter*>(exporter))
        printable->setPrint3DLocal(mPrint3DLocal);
}

// Without a platform this is -1 and not the 0 of the other numbers, so 0 remains usable as a
// scenario.
int ApplicationWrapper::testScenario() const
{
    return mPlatformSpecifications ? mPlatformSpecifications->testScenario() : -1;
}

void ApplicationWrapper::setIsAboutToQuit(bool aboutToQuit)
{
    if (mApplication)
        mApplication->setIsAboutToQuit(aboutToQuit);
}

void ApplicationWrapper::setFeedbackText(const QString& key)
{
    if (!mApplication)
        return;
    const core::Localizer* localizer = core::Localizer::instance();
    // Without a localizer the key itself becomes the message, so that something is still shown.
    const std::string translation = localizer ? localizer->translate(key.toStdString()) : key.toStdString();
    mApplication->setFeedbackText(translation);
    // Off and on again: the message shows again even when its text is the
    // one shown already.
    mApplication->setFeedbackDisplay(false);
    mApplication->setFeedbackDisplay(true);
    // The signal carries the translated text and not the key that came in.
    emit feedbackTextChanged(QString::fromStdString(translation));
}

// Just passes the number to the core. The window size, the forced device type and the skin are
// dealt with in onSimulatedDeviceChanged.
void ApplicationWrapper::simulateDevice(int simulatedDeviceType)
{
    if (mApplication)
        mApplication->simulateDevice(simulatedDeviceType);
}

bool ApplicationWrapper::isFabZatViewAvailable() const
{
    return mApplication && mApplication->isFabZatViewAvailable();
}

bool ApplicationWrapper::isMSAAAvailable() const
{
    return mApplication && mApplication->isMSAAAvailable();
}

bool ApplicationWrapper::isCELShadingAvailable(int level) const
{
    return mApplication && mApplication->isCELShadingAvailable(level);
}

QString ApplicationWrapper::platformName() const
{
    return mPlatformSpecifications ? QString::fromStdString(mPlatformSpecifications->platformName()) : QString();
}

QString ApplicationWrapper::deviceName() const
{
    return mPlatformSpecifications ? QString::fromStdString(mPlatformSpecifications->deviceName()) : QString();
}

// This is the Qt version the code was compiled against, not the one loaded at run time. It is
// packed as major * 65536 + minor * 256 + patch, so two versions compare correctly as plain
// numbers.
int ApplicationWrapper::qtVersion() const
{
    return QT_VERSION;
}

bool ApplicationWrapper::canMoveObjectsInFPSView() const
{
    return mApplication && mApplication->canMoveObjectsInFPSView();
}

QString ApplicationWrapper::getResource(const QString& path) const
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? localFileUrlPath(locator->resolvePath(path.toStdString())) : QString();
}

QString ApplicationWrapper::getTempPath() const
{
    return mPlatformSpecifications ? localFileUrlPath(mPlatformSpecifications->temporaryPath()) : QString();
}

QString ApplicationWrapper::tempLocation() const
{
    return mPlatformSpecifications ? localFileUrl(QString::fromStdString(mPlatformSpecifications->temporaryPath()))
                                   : QString();
}

// writableLocation returns an empty string when it finds no such folder, and localFileUrl keeps
// that empty instead of making a URL of it.
QString ApplicationWrapper::picturesLocation() const
{
    return localFileUrl(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

// Takes the first of the possibly several document folders, and an empty string if the platform
// names none.
QString ApplicationWrapper::userDocumentsLocation() const
{
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : localFileUrl(documents.first());
}

void ApplicationWrapper::initAdManager()
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->initAdManager();
}

void ApplicationWrapper::displayAdBanner(bool show)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->displayAdBanner(show);
}

void ApplicationWrapper::setAdBannerId(const QString& bannerId)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->setAdBannerId(bannerId.toStdString());
}

void ApplicationWrapper::displayAdInterstitial(const QString& interstitialId)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->displayAdInterstitial(interstitialId.toStdString());
}

void ApplicationWrapper::displayAdInspector()
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->displayAdInspector();
}

bool ApplicationWrapper::isAdInterstitialLoaded(const QString& interstitialId) const
{
    return mPlatformSpecifications && mPlatformSpecifications->isAdInterstitialLoaded(interstitialId.toStdString());
}

QString ApplicationWrapper::adMobIdForEvent(int event) const
{
    return mApplication ? QString::fromStdString(mApplication->adMobIdForEvent(event)) : QString();
}

void ApplicationWrapper::analyticsLogEvent(const QString& eventId, bool timed)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->analyticsLogEvent(eventId.toStdString(), timed);
}

// QML gives the parameters as one flat list, which analyticsPairs turns into pairs: {"tool",
// "paint"} is logged as tool = paint.
void ApplicationWrapper::analyticsLogEvent(const QString& eventId, const QStringList& parameters, bool timed)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->analyticsLogEvent(eventId.toStdString(), analyticsPairs(parameters), timed);
}

void ApplicationWrapper::analyticsEndTimedEvent(const QString& eventId)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->analyticsEndTimedEvent(eventId.toStdString());
}

// The parameters follow the same flat key and value form as in analyticsLogEvent.
void ApplicationWrapper::analyticsEndTimedEvent(const QString& eventId, const QStringList& parameters)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->analyticsEndTimedEvent(eventId.toStdString(), analyticsPairs(parameters));
}

// Missing settings count as not the first launch, so first-launch steps do not start on a guess.
bool ApplicationWrapper::isFirstApplicationLaunch() const
{
    const core::Settings* settings = mApplication ? mApplication->settings() : nullptr;
    return settings && settings->isFirstLaunch();
}

void ApplicationWrapper::requestRepaint()
{
    if (mApplication)
        mApplication->requestRepaint();
}

// Hands the print flag over on each entry. A value set before the exporter existed could not reach
// it, and setting the same value again would not help, since setPrint3DLocal returns early on an
// unchanged one.
void ApplicationWrapper::activateEditionModePrint3D()
{
    if (!mApplication)
        return;
    mApplication->activateEditionModePrint3D();
    // The first entry makes the exporter.
    handPrint3DLocalToExporter();
}

// Null without a view, and also while no item has the active focus.
QObject* ApplicationWrapper::getActiveFocusItem() const
{
    return mView ? mView->activeFocusItem() : nullptr;
}

void ApplicationWrapper::checkRuntimePermission(int permission)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->checkRuntimePermission(permission);
}

void ApplicationWrapper::finishActivity()
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->finishActivity();
}

void ApplicationWrapper::firebaseTestLabTakeScreenshot(const QString& name)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->takeTestLabScreenshot(name.toStdString());
}

void ApplicationWrapper::showFullScreenPopup(const QString& text)
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->showFullScreenPopup(text.toStdString());
}

void ApplicationWrapper::hideFullScreenPopup()
{
    if (mPlatformSpecifications)
        mPlatformSpecifications->hideFullScreenPopup();
}

bool ApplicationWrapper::isVideoRecordingAvailable() const
{
    return mApplication && mApplication->isVideoRecordingAvailable();
}

void ApplicationWrapper::startScreenRecording()
{
    if (mApplication)
        mApplication->startScreenRecording();
}

void ApplicationWrapper::stopScreenRecording()
{
    if (mApplication)
        mApplication->stopScreenRecording();
}

QString ApplicationWrapper::getStartupProjectPath() const
{
    return mApplication ? QString::fromStdString(mApplication->startupProjectPath()) : QString();
}

// Goes straight to the project manager and does not depend on mApplication.
void ApplicationWrapper::restoreDefaultProjects()
{
    if (core::ProjectManager* projects = core::ProjectManager::instance())
        projects->restoreDefaultProjects();
}

bool ApplicationWrapper::validateHuaweiDisclaimer()
{
    return mApplication && mApplication->validateHuaweiDisclaimer();
}

bool ApplicationWrapper::isHuaweiDisclaimerValidated() const
{
    return mApplication && mApplication->isHuaweiDisclaimerValidated();
}

void ApplicationWrapper::errorPopup(const QString& title, const QString& message)
{
    // The file and line name this call and not the QML code that asked for the popup, so the title
    // and message have to tell where the error arose.
    if (mPlatformSpecifications)
        mPlatformSpecifications->errorPopup(__FILE__, __LINE__, title.toStdString(), message.toStdString());
}

// Finds its object through getInstance(), which may be null if the answer arrives while no wrapper
// exists.
void ApplicationWrapper::permissionCallback(int32_t permission, int32_t granted)
{
    ApplicationWrapper* wrapper = getInstance();
    // The null test must stay first, as the last test reads a member of the wrapper. Answers about
    // other permissions and an answer equal to the stored one are ignored, so the signal marks a
    // real change.
    if (!wrapper || permission != platform::PlatformSpecifications::PickImageFromCamera ||
        granted == wrapper->mCameraPermissionGranted)
        return;
    wrapper->mCameraPermissionGranted = granted;
    emit wrapper->cameraPermissionGrantedChanged();
}

// Tries three sources in order: the screen the window is on, the screen that holds the window
// position kept in the settings, and the primary screen. Needs a view, which enterFullScreen has
// tested before calling it.
QScreen* ApplicationWrapper::fullScreenScreen() const
{
    if (QScreen* screen = mView->screen())
        return screen;
    // screenAt gives null for a position on no connected screen, for example after a monitor was
    // unplugged; the search then goes on to the primary screen.
    if (const core::Settings* settings = mApplication ? mApplication->settings() : nullptr)
        if (QScreen* screen = QGuiApplication::screenAt(QPoint(settings->getWindowX(), settings->getWindowY())))
            return screen;
    return QGuiApplication::primaryScreen();
}

// Saves the window's geometry, flags and state once, then makes it a frameless window as large as
// its screen. leaveFullScreen gives the three back.
void ApplicationWrapper::enterFullScreen()
{
    if (!mView)
        return;
    // Entered again, the window would keep its full-screen geometry as the
    // one to give back, and leaving would not restore the window any more.
    if (!mInFullScreen)
    {
        // All three are read before the first change below; read later, they would hold
        // full-screen values.
        mSavedGeometry = mView->geometry();
        mSavedWindowFlags = mView->flags();
        mSavedWindowState = mView->windowStates();
        mInFullScreen = true;
        // A maximised window would keep to the desktop's work area.
        mView->setWindowStates(Qt::WindowNoState);
        // setFlags replaces the whole set of flags, which is why the complete old set was saved
        // and not just the frame.
        mView->setFlags(Qt::FramelessWindowHint);
        // geometry() is the whole screen, task bar included, where availableGeometry() would leave
        // that out. Its position is in desktop coordinates: a second screen starting at x = 1920
        // puts the window at x = 1920.
        if (QScreen* screen = fullScreenScreen())
            mView->setGeometry(screen->geometry());
    }
    // Outside the block above, so a repeated entry still shows the window and records the setting,
    // while the saved values stay untouched.
    mView->show();
    if (core::Settings* settings = mApplication ? mApplication->settings() : nullptr)
        settings->setWindowFullscreen(true);
}

// Undoes enterFullScreen. A call without an entry before it leaves the window alone but still
// records in the settings that full screen is off.
void ApplicationWrapper::leaveFullScreen()
{
    if (!mView)
        return;
    // Without an entry there is nothing saved to give back: restoring it
    // would leave a window without frame nor size.
    if (mInFullScreen)
    {
        mInFullScreen = false;
        // The flags come back first, so that the geometry is applied to a window that has its
        // frame again. The state goes last, after the geometry, to leave a window maximised that
        // was so before.
        mView->setFlags(mSavedWindowFlags);
        mView->setGeometry(mSavedGeometry);
        mView->setWindowStates(mSavedWindowState);
        // Not show(): it would make the window normal again.
        mView->setVisible(true);
    }
    if (core::Settings* settings = mApplication ? mApplication->settings() : nullptr)
        settings->setWindowFullscreen(false);
}

void ApplicationWrapper::onApplicationShutdown()
{
    // The list being walked keeps an empty entry: nothing more reaches this
    // object while the application goes.
    if (mApplication)
        mApplication->removeListener(this);
}

void ApplicationWrapper::onAppTrackingTransparencyRespondedChanged(core::Application*, bool responded)
{
    emit appTrackingTransparencyRespondedChanged(responded);
}

// Fits the window to the new device type; types other than phone and tablet keep the present size.
// The title and both signals are updated even without a view, as QML reads the types from the
// platform.
void ApplicationWrapper::onDeviceTypeChanged()
{
    if (mView && mPlatformSpecifications)
    {
        switch (mPlatformSpecifications->deviceType())
        {
        case platform::PlatformSpecifications::DeviceTypePhone:
            mView->resize(kPhoneWidth, kPhoneHeight);
            break;
        case platform::PlatformSpecifications::DeviceTypeTablet:
            // The flag is read and then flipped, so successive changes to a tablet alternate the
            // window between 768 by 1024 and 1024 by 768.
            mView->resize(mTabletUpright ? QSize(kTabletWidth, kTabletHeight) : QSize(kTabletHeight, kTabletWidth));
            mTabletUpright = !mTabletUpright;
            break;
        default:
            break;
        }
    }
    updateTitle();
    emit deviceTypeChanged();
    emit inputTypeChanged();
}

void ApplicationWrapper::onSimulatedDeviceChanged()
{
    // 0 stands for no platform and lies outside the range tested next. Inside that block the
    // platform therefore needs no test of its own.
    const int type = mPlatformSpecifications ? int(mPlatformSpecifications->simulatedDeviceType()) : 0;
    if (type >= 1 && type <= int(kSimulatedWindows.size()))
    {
        // Types count from one and the array from zero: type 3 takes entry 2, a phone window of
        // 736 by 414. The range test above follows the array's size, so a new device is a new
        // entry at the end.
        const SimulatedWindow& window = kSimulatedWindows[size_t(type - 1)];
        if (mView)
            mView->resize(window.width, window.height);
        // Set ahead of the signals below, so that QML reads the forced type when deviceTypeChanged
        // makes it ask again.
        mPlatformSpecifications->setDeviceType(window.forcedType);
    }
    // The skin manager is told the type even when it is out of range, 0 included, in which case
    // window and device type stay as they are.
    if (mSkinManagerWrapper)
        mSkinManagerWrapper->setSimulatedDevice(type);
    updateTitle();
    emit deviceTypeChanged();
    emit inputTypeChanged();
}

void ApplicationWrapper::onAdBannerSizeChanged(core::Application*)
{
    emit adBannerSizeChanged();
}

void ApplicationWrapper::onLastPickedMaterialChanged(core::Application*, std::string id)
{
    emit lastPickedMaterialChanged(QString::fromStdString(id));
}

// The signal carries the pair as a QVector2D with the colour index in x and the contour index in
// y, while the getter lastPickedOverlayColor gives a QPoint.
void ApplicationWrapper::onLastPickedOverlayColorChanged(core::Application*, int colorIndex, int contourIndex)
{
    emit lastPickedOverlayColorChanged(QVector2D(float(colorIndex), float(contourIndex)));
}

// The core decides on full screen and this turns its notice into the window change;
// enterFullScreen and leaveFullScreen each cope with a repeated notice.
void ApplicationWrapper::onFullScreenChanged(core::Application*, bool fullScreen)
{
    if (fullScreen)
        enterFullScreen();
    else
        leaveFullScreen();
}

void ApplicationWrapper::onExportFor3DPrintProgressChanged(float progress)
{
    emit exportFor3DPrintProgressChanged(progress);
}

void ApplicationWrapper::onExportFor3DPrintProgressVisibilityChanged(bool visible)
{
    emit exportFor3DPrintProgressVisibilityChanged(visible);
}

// Calls hideMenus() for a newly read number, so the signal's argument is what a reader of the
// property would get at that moment.
void ApplicationWrapper::onHideMenus()
{
    emit hideMenusChanged(hideMenus());
}

void ApplicationWrapper::onMemoryWarning()
{
    emit memoryWarning();
}

void ApplicationWrapper::onScreenRecordingChanged(bool recording)
{
    // A repeated notice is dropped here, so the signal means that recording has started or
    // stopped.
    if (recording == mIsScreenRecording)
        return;
    // Stored before the signal, so that a slot reading the state finds the new value.
    mIsScreenRecording = recording;
    emit screenRecordingChanged(recording);
}
} // namespace qml
