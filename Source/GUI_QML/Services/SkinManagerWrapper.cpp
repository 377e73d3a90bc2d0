/*
 * Serves QML with skin files, the pixel factor and the safe-zone margins by asking the skin
 * manager, the resource locator and the platform at each call. File lookups share one helper that
 * asks the skin manager and then tests the file system; resolvePath and resolveURL differ in the
 * form of the answer. A margin change takes two steps: the dirty slots tell the application at
 * once, while QML keeps reading the cached value until update() evaluates the property and its
 * change slot emits the signal.
 */
#include "GUI_QML/Services/SkinManagerWrapper.h"

#include "Core/Application/Application.h"
#include "Core/SkinManager/SkinManager.h"
#include "GUI_QML/Services/CoreObjectCheck.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Platform/ResourceLocator.h"

#include <QUrl>

#include <string>

namespace qml
{
namespace
{
// The operation names the calling method for the check. The result can be null, so callers test it
// before use.
core::SkinManager* currentSkinManager(const char* operation)
{
    return checkedCoreObject(core::SkinManager::instance(), operation, "skin manager");
}

// The platform's margin, read with dependency tracking; 0 without a platform.
float platformMargin(float (platform::PlatformSpecifications::*margin)() const)
{
    const platform::PlatformSpecifications* current = platform::PlatformSpecifications::instance();
    return current ? (current->*margin)() : 0.0f;
}

// The file the skin holds for the path ("" when none), and whether it exists
// as it is in the file system (a downloaded file or an absolute path).
struct SkinFile
{
    std::string path;
    bool existsAsIs = false;
};

// The path stays empty both without a skin manager and when the skin has no such file, so callers
// treat the two cases alike.
SkinFile lookUpSkinFile(const QString& path, const char* operation)
{
    SkinFile file;
    if (core::SkinManager* manager = currentSkinManager(operation))
        file.path = manager->resolvePath(path.toStdString(), true);
    // The empty path is ruled out first, so existsAsIs implies a non-empty path and callers may
    // test it alone.
    file.existsAsIs = !file.path.empty() && platform::FileHelper::fileExists(file.path);
    return file;
}

// The skin file below the resource root.
std::string belowResourceRoot(const std::string& path)
{
    // Without a locator the path comes back as it was, still relative if it was relative.
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? locator->resolvePath(path, true) : path;
}

QString fileUrl(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString();
}

// Shared by the four dirty slots. It says only that some margin may have changed, not which one;
// without an application nothing happens.
void notifySafeZones()
{
    if (core::Application* application = core::Application::instance())
        application->notifySafeZoneMarginsChanged();
}
} // namespace

SkinManagerWrapper::SkinManagerWrapper() : QObject(nullptr) {}

SkinManagerWrapper::~SkinManagerWrapper() = default;

float SkinManagerWrapper::devicePixelRatio() const
{
    const core::SkinManager* manager = currentSkinManager("SkinManagerWrapper::devicePixelRatio");
    return manager ? float(manager->pointsToPixels) : 0.0f;
}

float SkinManagerWrapper::leftSafeZoneMargin() const
{
    return mLeftSafeZoneMargin.cachedValue();
}

float SkinManagerWrapper::rightSafeZoneMargin() const
{
    return mRightSafeZoneMargin.cachedValue();
}

float SkinManagerWrapper::cornerLeftSafeZoneMargin() const
{
    return mCornerLeftSafeZoneMargin.cachedValue();
}

float SkinManagerWrapper::cornerRightSafeZoneMargin() const
{
    return mCornerRightSafeZoneMargin.cachedValue();
}

QString SkinManagerWrapper::resolvePath(const QString& path, const QString&)
{
    // The order of the tests matters: a file that exists as it is must be returned before the
    // resource root is applied, or an absolute path would be looked up below that root. A path the
    // skin knows but the file system does not find goes to the locator.
    const SkinFile file = lookUpSkinFile(path, "SkinManagerWrapper::resolvePath");
    if (file.existsAsIs)
        return QString::fromStdString(file.path);
    if (!file.path.empty())
        return QString::fromStdString(belowResourceRoot(file.path));
    // Reached without a skin manager too, so QML gets its own input back rather than an empty
    // string.
    return path;
}

QString SkinManagerWrapper::resolveURL(const QString& path, const QString&)
{
    // Project thumbnails come from the view's image provider.
    if (path.contains(QStringLiteral("image://buffer-image/")))
        return path;
    // Same three cases as resolvePath, but an unknown path is returned without the "file:" scheme,
    // so a caller can't count on the result being a URL.
    const SkinFile file = lookUpSkinFile(path, "SkinManagerWrapper::resolveURL");
    if (file.existsAsIs)
        return fileUrl(file.path);
    if (file.path.empty())
        return path;
    return fileUrl(belowResourceRoot(file.path));
}

QColor SkinManagerWrapper::getMaterialColor(const QString&, const QString&) const
{
    return QColor::fromRgbF(1.0, 1.0, 1.0, 1.0);
}

bool SkinManagerWrapper::getMaterialRepeat(const QString&, const QString&) const
{
    return false;
}

bool SkinManagerWrapper::isRetina() const
{
    const core::SkinManager* manager = currentSkinManager("SkinManagerWrapper::isRetina");
    // Without a skin manager the answer is false, as for a plain screen.
    return manager && manager->isRetina();
}

QString SkinManagerWrapper::toRetinaPath(const QString& path) const
{
    // The conversion is a static function of the skin manager, so it works on the text alone and
    // needs no instance; isRetinaPath is the same.
    return QString::fromStdString(core::SkinManager::toRetinaPath(path.toStdString()));
}

bool SkinManagerWrapper::isRetinaPath(const QString& path) const
{
    return core::SkinManager::isRetinaPath(path.toStdString());
}

void SkinManagerWrapper::forceSafeZones(float left, float right, float cornerLeft, float cornerRight)
{
    // Without a platform the request is dropped. The values are not stored here: they reach the
    // margins only through the bindings, which read the platform.
    if (platform::PlatformSpecifications* current = checkedCoreObject(
            platform::PlatformSpecifications::instance(), "SkinManagerWrapper::forceSafeZones", "platform"))
        current->forceSafeZones(left, right, cornerLeft, cornerRight);
}

void SkinManagerWrapper::update()
{
    // The results are dropped on purpose: get() is called for its evaluation, which refreshes the
    // cached value the getters return. The margins are handled one after another, so a handler of
    // the left margin's signal can still read the previous right margin.
    mLeftSafeZoneMargin.get();
    mRightSafeZoneMargin.get();
    mCornerLeftSafeZoneMargin.get();
    mCornerRightSafeZoneMargin.get();
}

void SkinManagerWrapper::setSimulatedDevice(int type)
{
    // The cast checks no range, so the type has to be one of the platform's enumerators; the
    // assertions in SimulatedDeviceTypeWrapper.cpp keep QML's numbers equal to them.
    if (core::SkinManager* manager = currentSkinManager("SkinManagerWrapper::setSimulatedDevice"))
        manager->setSimulatedDevice(static_cast<platform::SimulatedDeviceType>(type));
    // Emitted without comparing the old and new factor, and also when there is no skin manager.
    emit devicePixelRatioChanged();
}

// The four bindings are what the margin properties evaluate. They go to the platform and not to
// the getters above, which would only return the cached value.
float SkinManagerWrapper::leftSafeZoneMarginBinding()
{
    return platformMargin(&platform::PlatformSpecifications::leftSafeZoneMargin);
}

float SkinManagerWrapper::rightSafeZoneMarginBinding()
{
    return platformMargin(&platform::PlatformSpecifications::rightSafeZoneMargin);
}

float SkinManagerWrapper::cornerLeftSafeZoneMarginBinding()
{
    return platformMargin(&platform::PlatformSpecifications::cornerLeftSafeZoneMargin);
}

float SkinManagerWrapper::cornerRightSafeZoneMarginBinding()
{
    return platformMargin(&platform::PlatformSpecifications::cornerRightSafeZoneMargin);
}

// The change slots turn a property's new value into the Qt signal that makes QML read the getter
// again.
void SkinManagerWrapper::onLeftSafeZoneMarginChanged()
{
    emit leftSafeZoneMarginChanged();
}

void SkinManagerWrapper::onRightSafeZoneMarginChanged()
{
    emit rightSafeZoneMarginChanged();
}

void SkinManagerWrapper::onCornerLeftSafeZoneMarginChanged()
{
    emit cornerLeftSafeZoneMarginChanged();
}

void SkinManagerWrapper::onCornerRightSafeZoneMarginChanged()
{
    emit cornerRightSafeZoneMarginChanged();
}

// No QML signal here: the cached value is still the old one, so QML would read it again unchanged.
void SkinManagerWrapper::onLeftSafeZoneMarginDirtyChanged()
{
    notifySafeZones();
}

void SkinManagerWrapper::onRightSafeZoneMarginDirtyChanged()
{
    notifySafeZones();
}

void SkinManagerWrapper::onCornerLeftSafeZoneMarginDirtyChanged()
{
    notifySafeZones();
}

void SkinManagerWrapper::onCornerRightSafeZoneMarginDirtyChanged()
{
    notifySafeZones();
}
} // namespace qml
