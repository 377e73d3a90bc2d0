/*
 * Answers the platform questions of PlatformSpecifications with Qt and hands dialogs, mail links,
 * printing and the showing of saved files to a DesktopSession owned by the object. The compute
 * operations fill base class members such as mUserPath, mLanguage and mDpi, which the base getters
 * then serve. Exports run from a chosen destination through a copy that replaces its target in one
 * step, and end by revealing what was saved. The folder of the last export is kept in
 * mLastExportFolder, where the next one starts. Screen queries cope with a run that has no GUI
 * application.
 */
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include "Platform/DesktopSession.h"
#include "Platform/LinuxSpecifications.h"
#include "Platform/Logger.h"
#include "Platform/QtDesktopSession.h"
#include "Utilities/PathUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

namespace platform
{
namespace
{
// The filter shapes what the dialog offers, while the suffix is what openProjectFileDialog checks
// afterwards, so a change to one needs the same change to the other.
const char kProjectFileFilter[] = "Cblk (*.cblk)";
const char kProjectFileSuffix[] = "cblk";

// The cast yields null both before an application object exists and when it is a plain
// QCoreApplication, so QGuiApplication is asked only when there is one. Callers must handle null.
QScreen* primaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                        : nullptr;
}

// Characters listed in keep stay as they are; with "@" kept, "a b@c" becomes "a%20b@c".
std::string percentEncoded(const std::string& text, const char* keep = "")
{
    return QUrl::toPercentEncoding(QString::fromStdString(text), QByteArray(keep)).toStdString();
}

// Compares canonical paths, so two spellings or a symbolic link to one file count as equal. The
// canonical path of a missing file is empty, and the check for that keeps two missing files from
// matching.
bool sameFile(const std::string& first, const std::string& second)
{
    const QString a = QFileInfo(QString::fromStdString(first)).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(QString::fromStdString(second)).canonicalFilePath();
}

// A failure is only logged; the caller carries on and is not told.
void removeFile(const std::string& path)
{
    if (!QFile::remove(QString::fromStdString(path)))
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__, "Can't remove \"%s\"",
                    path.c_str());
}
} // namespace

// Without a session the Qt one is created, so the other methods use mSession with no null check.
PlatformSpecificationsQtPlatforms::PlatformSpecificationsQtPlatforms(std::unique_ptr<DesktopSession> session)
    : mSession(session ? std::move(session) : std::make_unique<QtDesktopSession>())
{
}

PlatformSpecificationsQtPlatforms::~PlatformSpecificationsQtPlatforms() = default;

void PlatformSpecificationsQtPlatforms::setPlatformCallback(PlatformCallback callback)
{
    setPlatformCallbackFunction(callback);
}

// Nothing is asked of the user here: the request number goes straight back as granted. The
// callback runs before this call returns, so a caller must be ready for the answer by then.
void PlatformSpecificationsQtPlatforms::checkRuntimePermission(int32_t request)
{
    if (PlatformCallback callback = platformCallback())
        callback(request, 1);
}

std::string PlatformSpecificationsQtPlatforms::applicationDirectory()
{
    if (!QCoreApplication::instance())
        return std::string();
    return QCoreApplication::applicationDirPath().toStdString();
}

bool PlatformSpecificationsQtPlatforms::usesImperialUnits()
{
    return QLocale::system().measurementSystem() != QLocale::MetricSystem;
}

// Both sides are 0 when there is no screen, which makes smallestScreenSide 0 as well.
void PlatformSpecificationsQtPlatforms::screenSize(int32_t& width, int32_t& height)
{
    const QScreen* screen = primaryScreen();
    width = screen ? screen->geometry().width() : 0;
    height = screen ? screen->geometry().height() : 0;
}

double PlatformSpecificationsQtPlatforms::devicePixelRatio()
{
    const QScreen* screen = primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

int32_t PlatformSpecificationsQtPlatforms::smallestScreenSide()
{
    int32_t width = 0;
    int32_t height = 0;
    screenSize(width, height);
    return std::min(width, height);
}

std::string PlatformSpecificationsQtPlatforms::deviceName()
{
    return QSysInfo::machineHostName().toStdString();
}

void PlatformSpecificationsQtPlatforms::initAdManager() {}

// Asks the event loop to end and returns, so code after the call still runs.
void PlatformSpecificationsQtPlatforms::killApp()
{
    QCoreApplication::quit();
}

std::string PlatformSpecificationsQtPlatforms::chooseOpenFile(const std::string& folder, const std::string& filter)
{
    return mSession->chooseOpenFile(folder, filter);
}

std::string PlatformSpecificationsQtPlatforms::chooseSaveFile(const std::string& start, const std::string& filter)
{
    return mSession->chooseSaveFile(start, filter);
}

std::string PlatformSpecificationsQtPlatforms::openProjectFileDialog()
{
    const QStringList downloads = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    const std::string folder = downloads.isEmpty() ? std::string() : downloads.first().toStdString();
    const std::string chosen = mSession->chooseOpenFile(folder, kProjectFileFilter);
    if (chosen.empty())
        return std::string();
    const QFileInfo info(QString::fromStdString(chosen));
    // The dialog's filter does not bind the result, so the choice is checked again. The comparison
    // is case-sensitive and looks at the text after the last dot: "a.b.cblk" passes, "a.CBLK" does
    // not.
    if (info.suffix() != QLatin1String(kProjectFileSuffix) || !info.exists())
        return std::string();
    return chosen;
}

bool PlatformSpecificationsQtPlatforms::replaceFileWith(const std::string& source, const std::string& target)
{
    QFile input(QString::fromStdString(source));
    if (!input.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and puts it in the target's place only in commit().
    // Each early return below destroys it uncommitted, which leaves an existing target as it was.
    QSaveFile output(QString::fromStdString(target));
    if (!output.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;)
    {
        const qint64 got = input.read(buffer, sizeof(buffer));
        if (got < 0)
            return false; // the save file is discarded, the target untouched
        if (got == 0)
            break;
        // A short write counts as failure, so a truncated copy is never committed.
        if (output.write(buffer, got) != got)
            return false;
    }
    return output.commit();
}

void PlatformSpecificationsQtPlatforms::saveFilesAs(const std::vector<std::string>& files, bool removeSources)
{
    if (files.empty())
        return;
    const std::string folder =
        mLastExportFolder.empty()
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()
            : mLastExportFolder;

    std::string destination;
    if (files.size() == 1)
    {
        const QFileInfo source(QString::fromStdString(files[0]));
        // For "plan.cblk" the dialog starts at that name in the folder, with the filter "*.cblk".
        destination = mSession->chooseSaveFile(folder + "/" + source.fileName().toStdString(),
                                               "*." + source.suffix().toStdString());
        // The folder is remembered only after a real choice; cancelling keeps the earlier one.
        if (!destination.empty())
            mLastExportFolder = QFileInfo(QString::fromStdString(destination)).dir().path().toStdString();
    }
    else
    {
        destination = mSession->chooseDirectory(folder);
        if (!destination.empty())
            mLastExportFolder = destination;
    }
    if (destination.empty())
    {
        // The sources were prepared for this export only.
        if (removeSources)
        {
            for (const std::string& source : files)
                removeFile(source);
        }
        return;
    }

    std::vector<std::string> saved;
    for (const std::string& source : files)
    {
        // A single file takes the name the user chose, while several keep their own names inside
        // the chosen folder: "/tmp/a.png" saved to "/home/u/out" becomes "/home/u/out/a.png".
        const std::string target =
            files.size() == 1 ? destination : destination + "/" + utilities::fileName(source);
        // This must come before the copy, since with removeSources the file would be replaced by
        // itself and then deleted.
        if (sameFile(source, target))
        {
            saved.push_back(target); // already in place; removing the source would lose it
            continue;
        }
        // A failed copy must lose neither the export nor the file it was to replace.
        if (!replaceFileWith(source, target))
        {
            Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                        "Can't save \"%s\" as \"%s\"", source.c_str(), target.c_str());
            continue;
        }
        saved.push_back(target);
        // The source goes only after its copy is committed; a failed one keeps its source.
        if (removeSources)
            removeFile(source);
    }
    // By now mLastExportFolder is the folder chosen in this call. Files that failed are left out,
    // and nothing is shown if none succeeded.
    if (!saved.empty())
        mSession->revealFiles(mLastExportFolder, saved);
}

std::string PlatformSpecificationsQtPlatforms::mailtoText(const std::string& subject,
                                                          const std::vector<std::string>& recipients,
                                                          const std::string& body)
{
    std::string text = "mailto:";
    for (size_t i = 0; i < recipients.size(); ++i)
    {
        if (i > 0)
            text += ",";
        // Encoding each address separately keeps the joining commas distinct from a comma inside
        // an address, which becomes "%2C".
        text += percentEncoded(recipients[i], "@");
    }
    // Without encoding, a "&", "#" or "?" in the texts would cut them short.
    return text + "?subject=" + percentEncoded(subject) + "&body=" + percentEncoded(body);
}

void PlatformSpecificationsQtPlatforms::sendMail(const std::string& subject,
                                                 const std::vector<std::string>& recipients,
                                                 const std::string& body,
                                                 const std::vector<std::string>&, bool)
{
    // The attachments (the support mail passes the user's logs) cannot go with
    // a mailto: link and stay where they are.
    const std::string text = mailtoText(subject, recipients, body);
    Logger::log(Logger::instance(), eLogLevelDebug, __FILE__, __LINE__, "%s", text.c_str());
    mSession->openUrl(text);
}

void PlatformSpecificationsQtPlatforms::printImage(const std::string& imagePath)
{
    switch (mSession->printImage(imagePath))
    {
    case DesktopSession::ePrintNoPrinter:
        // The popup is modal, so printImage returns only after it is closed.
        messagePopup("No printer found", "No printer found");
        break;
    case DesktopSession::ePrinted:
        Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__, "file print: %s",
                    imagePath.c_str());
        break;
    case DesktopSession::ePrintCancelled:
    case DesktopSession::ePrintFailed:
        break;
    }
}

void PlatformSpecificationsQtPlatforms::computeUserPath()
{
    mUserPath = QDir::homePath().toStdString();
    qDebug("[computeUserPath] path : %s", mUserPath.c_str());
}

void PlatformSpecificationsQtPlatforms::computeUserLanguage()
{
    // The locale name as the environment gives it: "pt_BR", "de", "zh_TW".
    const std::string name = LinuxSpecifications::environmentLocale();
    // These defaults survive only an empty locale name; otherwise both are overwritten below.
    std::string language = "en";
    std::string country = "US";
    if (!name.empty())
    {
        // Two cuts handle both separators: "zh-Hans_CN" becomes "zh-Hans", then "zh". A name
        // without a separator stays whole, because substr accepts npos as the length.
        language = name.substr(0, name.find('_'));
        language = language.substr(0, language.find('-'));
        country = name;
        bool separated = false;
        // Each pass keeps what follows the separator: "pt_BR" gives "BR" at "_", and "-" then
        // finds nothing.
        for (const char separator : {'_', '-'})
        {
            const size_t at = country.find(separator);
            if (at != std::string::npos)
            {
                country = country.substr(at + 1);
                separated = true;
            }
        }
        // A plain language code names no country: the getter falls back.
        if (!separated)
            country.clear();
    }
    if (language == "zh")
    {
        // Tests the full locale name, as the language has already been cut to "zh". So "zh_TW"
        // gives "zh-Hant" and "zh_CN" gives "zh-Hans", and the country found above is replaced in
        // both cases.
        language = (name == "zh_HK" || name == "zh_MO" || name == "zh_TW") ? "zh-Hant" : "zh-Hans";
        country = "CN";
    }
    mLanguage = language;
    mCountry = country;
    qDebug("[computeUserLanguage] language : %s country : %s", mLanguage.c_str(), mCountry.c_str());
}

void PlatformSpecificationsQtPlatforms::computeDpi()
{
    const QScreen* screen = primaryScreen();
    // mDpi keeps its initial 0.0 here, which counts as not yet computed.
    if (!screen)
        return; // asked again once a screen exists
    mDpi = screen->logicalDotsPerInchX();
    qDebug("[computeDpi] dpi : %g", mDpi);
    qDebug("[computeDpi] devicePixelRatio : %g", devicePixelRatio());
}

void PlatformSpecificationsQtPlatforms::computeVersion()
{
    // Both values are macros, so they are fixed when the program is compiled.
    mVersionName = HD_VERSION_NAME;
    mVersionCode = HD_VERSION_CODE;
}

void PlatformSpecificationsQtPlatforms::computeInternalStoragePath()
{
    mInternalStoragePath = linuxSpecifications().localAppDataPath();
    qDebug("[computeInternalStoragePath] path : %s", mInternalStoragePath.c_str());
}
} // namespace platform
