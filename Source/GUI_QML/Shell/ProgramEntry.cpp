#include "GUI_QML/Shell/ProgramEntry.h"

#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace qml
{
namespace
{
// Qt's messages while the application object is made, held back so that a
// start without a display says one line.
struct HeldQtMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldQtMessage> gHeldQtMessages;
// The display the start asked for, named by the line of a start without one.
std::string gDisplayAsked;

// Qt's reason, with the display named when the platform named none: it
// tells "could not connect to display " with an empty name when neither
// DISPLAY nor -display gives one, which left the user nothing to set.
QString reasonNamingTheDisplay(const QString& reason)
{
    static const QLatin1String kDisplay("display");
    const QString trimmed = reason.trimmed();
    if (!trimmed.endsWith(kDisplay))
        return reason;
    if (gDisplayAsked.empty())
        return QStringLiteral("no display is set: DISPLAY is empty and no -display argument is given");
    return trimmed + QLatin1Char(' ') + QString::fromLocal8Bit(gDisplayAsked.c_str());
}

void holdQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg)
    {
        gHeldQtMessages.push_back({type, QByteArray(context.category ? context.category : ""), text});
        return;
    }
    // The platform plugin's own warning names the cause ("could not connect
    // to display :1"); the fatal text only says that no plugin started.
    QString reason = text.section(QLatin1Char('\n'), 0, 0);
    for (const HeldQtMessage& held : gHeldQtMessages)
        if (held.type != QtDebugMsg && held.type != QtInfoMsg && held.category.startsWith("qt.qpa"))
        {
            reason = held.text;
            break;
        }
    std::fprintf(stderr, "Can't start: no display can be opened (%s)\n",
                 reasonNamingTheDisplay(reason).toLocal8Bit().constData());
    std::fflush(stderr);
    // Nothing of the program has started: nothing to save or release, and
    // returning would let Qt abort, which the crash handler reports.
    std::_Exit(kNoDisplayExitStatus);
}
} // namespace

bool openConsoleIfRequested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i] && std::strcmp(argv[i], "-console") == 0)
        {
            consoleOutputEnabled = true;
            return true;
        }
    }
    return false;
}

void writeCrashLog(const std::string& text)
{
    std::ofstream file("crash.log", std::ios::binary | std::ios::trunc);
    if (file)
        file.write(text.c_str(), std::streamsize(std::strlen(text.c_str())));
}

int runProtected(const std::function<int()>& body)
{
    try
    {
        return body();
    }
    catch (const std::exception& exception)
    {
        const std::string report = exception.what();
        if (Logger* logger = Logger::instance())
            Logger::log(logger, eLogLevelError, __FILE__, __LINE__, "%s", report.c_str());
        else
            writeCrashLog(report);
    }
    catch (...)
    {
    }
    return kCrashExitStatus;
}

std::string displayAskedFor(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && argv[i + 1] && (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0))
            return argv[i + 1];
    const char* variable = std::getenv("DISPLAY");
    return variable ? variable : "";
}

void makeApplicationOrEnd(const std::function<void()>& makeApplication, const std::string& displayAsked)
{
    gDisplayAsked = displayAsked;
    gHeldQtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&holdQtMessage);
    makeApplication();
    qInstallMessageHandler(previous);
    std::vector<HeldQtMessage> held;
    held.swap(gHeldQtMessages);
    for (const HeldQtMessage& message : held)
        if (previous)
        {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
            previous(message.type, context, message.text);
        }
}
} // namespace qml
