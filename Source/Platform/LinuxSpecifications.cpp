#include "Platform/LinuxSpecifications.h"

#include "Platform/FileHelper.h"
#include "Platform/Logger.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <cstdlib>

namespace platform
{
namespace
{
LinuxSpecifications* gLinuxSpecifications = nullptr;

const char kProjectMimeType[] = "application/x-cblk";
// The order service's checkout pages return to the program through this
// scheme; a browser outside the program hands such an address to the
// program the desktop entry names, which passes it to the running instance.
const char kPaymentReturnMimeType[] = "x-scheme-handler/fabzat";

std::string withSlashes(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.toStdString();
}

// The data home, created when missing; empty when it cannot be.
QString dataHome()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return QString();
    return data;
}

// One argument of a desktop entry's Exec key: quoted, with the characters
// that keep a meaning inside quotes escaped, and "%" doubled so that no path
// can smuggle in a field code.
std::string desktopEntryArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The desktop file format itself escapes backslashes once more.
    std::string escaped;
    for (const char c : quoted)
    {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Text for one line of a desktop entry or an XML text: no line breaks.
std::string singleLine(std::string text)
{
    for (char& c : text)
    {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}
// Runs the desktop's cache tool on the folder; a missing or failing tool
// leaves the written files for a later run of it and is one warning.
void runDesktopUpdater(const char* tool, const std::string& folder, const char* what)
{
    const QString updater = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (updater.isEmpty() || QProcess::execute(updater, {QString::fromStdString(folder)}) != 0)
    {
        Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__, "Can't update the %s in \"%s\" (%s)",
                    what, folder.c_str(), tool);
    }
}
} // namespace

LinuxSpecifications::LinuxSpecifications()
{
    gLinuxSpecifications = this;
}

LinuxSpecifications::~LinuxSpecifications()
{
    if (gLinuxSpecifications == this)
        gLinuxSpecifications = nullptr;
}

LinuxSpecifications* LinuxSpecifications::instance()
{
    return gLinuxSpecifications;
}

std::string LinuxSpecifications::documentsAppPath() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::string();
    return withSlashes(documents + QLatin1Char('/') + QCoreApplication::applicationName());
}

std::string LinuxSpecifications::localAppDataPath() const
{
    // The data home is created as the system's own folders would be; the
    // organisation and application folders are left to their writers.
    const QString data = dataHome();
    if (data.isEmpty())
        return std::string();
    return withSlashes(data + QLatin1Char('/') + QCoreApplication::organizationName() +
                       QLatin1Char('/') + QCoreApplication::applicationName());
}

std::string LinuxSpecifications::environmentLocale()
{
    std::string locale;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        locale = value;
        break;
    }
    // "zh_TW.UTF-8@radical:en_US" -> "zh_TW"
    const size_t end = locale.find_first_of(":.@");
    if (end != std::string::npos)
        locale.erase(end);
    if (locale == "C" || locale == "POSIX")
        locale.clear();
    return locale;
}

bool LinuxSpecifications::openURL(const std::string& url)
{
    if (QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode)))
        return true;
    Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                "LaunchUriAsync failed on \"%s\"", url.c_str());
    return false;
}

void LinuxSpecifications::revealFiles(const std::string& folder, const std::vector<std::string>& files)
{
    QStringList uris;
    for (const std::string& file : files)
        uris << QUrl::fromLocalFile(QString::fromStdString(file)).toString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!uris.isEmpty() && bus.isConnected())
    {
        QDBusInterface fileManager(QStringLiteral("org.freedesktop.FileManager1"),
                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                   QStringLiteral("org.freedesktop.FileManager1"), bus);
        fileManager.setTimeout(5000);
        const QDBusReply<void> reply =
            fileManager.call(QStringLiteral("ShowItems"), uris, QString());
        if (reply.isValid())
            return;
    }
    openURL(QUrl::fromLocalFile(QString::fromStdString(folder)).toString().toStdString());
}

bool LinuxSpecifications::registerFileAssociation(const std::string& executable)
{
    const QString data = dataHome();
    if (data.isEmpty())
        return false;
    const std::string application = singleLine(QCoreApplication::applicationName().toStdString());
    const std::string base = data.toStdString();

    const std::string mimePath = base + "/mime/packages/x-cblk.xml";
    const std::string mimeInfo = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                             "  <mime-type type=\"") +
                                 kProjectMimeType + "\">\n" +
                                 "    <glob pattern=\"*.cblk\"/>\n"
                                 "  </mime-type>\n"
                                 "</mime-info>\n";
    const std::string entryPath = base + "/applications/" + application + ".desktop";
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" + application + "\n"
                              // %u, unlike %f, also hands over addresses that are no local file.
                              "Exec=" + desktopEntryArgument(singleLine(executable)) + " %u\n"
                              "MimeType=" + kProjectMimeType + ";" + kPaymentReturnMimeType + ";\n";
    if (!FileHelper::writeFile(mimePath, mimeInfo) || !FileHelper::writeFile(entryPath, entry))
        return false;

    // The desktop reads file types and their applications from the compiled
    // caches only.
    runDesktopUpdater("update-mime-database", base + "/mime", "file types");
    runDesktopUpdater("update-desktop-database", base + "/applications", "applications of the file types");
    return true;
}

void LinuxSpecifications::shareFiles(const std::vector<std::string>&, int) {}
} // namespace platform
