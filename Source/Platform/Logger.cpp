#include "Platform/Logger.h"

#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/StringUtils.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>

using platform::FileHelper;
using platform::PlatformSpecifications;

namespace
{
std::atomic<Logger*> gLogger{nullptr};

const char* const kLevelNames[] = {"DEBUG", "TRACE",  "INFO",  "DUMP",
                                   "WARNING", "ASSERT", "ERROR", "FATAL"};

std::string levelName(int32_t level)
{
    if (level >= 0 && level < int32_t(sizeof(kLevelNames) / sizeof(kLevelNames[0])))
        return kLevelNames[level];
    return utilities::format("LEVEL%d", level);
}

std::string formatTime(const std::tm& time, const char* format)
{
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof(buffer), format, &time);
    return std::string(buffer, length);
}

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The per-user state folder of the freedesktop base-directory rules.
std::string defaultBaseFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return state;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
    {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/state";
}

// The layers below the platform log through this sink while a logger exists.
void sinkToLogger(int32_t level, const char* file, int32_t line, const std::string& text)
{
    if (Logger* logger = Logger::instance())
        logger->write(level, file, line, text);
}

void forwardQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Logger::qtMessageHandler(type, context, message);
}
} // namespace

Logger::Logger(const std::string& editionName, const std::string& baseFolder, Clock clock)
    : mEditionName(editionName),
      mBaseFolder(utilities::trimRight(baseFolder.empty() ? defaultBaseFolder() : baseFolder, "/")),
      mClock(clock ? std::move(clock) : Clock(localNow))
{
    // Log calls made while the folder is set up already reach this logger.
    gLogger = this;
    utilities::setLogSink(&sinkToLogger);
    openLogFile();
    qInstallMessageHandler(&forwardQtMessage);
    log(this, eLogLevelInfo, __FILE__, __LINE__, "LOGGER created");
}

Logger::~Logger()
{
    release();
}

void Logger::release()
{
    if (mReleased)
        return;
    log(this, eLogLevelInfo, __FILE__, __LINE__, "LOGGER released");
    qInstallMessageHandler(nullptr);
    removeCrashLock();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        Logger* self = this;
        gLogger.compare_exchange_strong(self, nullptr);
        if (utilities::logSink() == &sinkToLogger)
            utilities::setLogSink(nullptr);
        mLogFile->close();
        mLogFile.reset();
    }
}

Logger* Logger::instance()
{
    return gLogger.load();
}

void Logger::log(Logger* logger, int32_t level, const char* file, int32_t line,
                 const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    if (!logger)
    {
        // No logger (yet or any more): never a crash, warnings still seen.
        utilities::vlog(level, file, line, format, args);
        va_end(args);
        return;
    }
    std::string text;
    utilities::vformat(format, args, text);
    va_end(args);
    logger->write(level, file, line, text);
}

void Logger::write(int32_t level, const char* file, int32_t line, const std::string& text)
{
    // An entry raised while an entry is being written (Qt's warning about the
    // log file, a hook that logs) goes to standard error: feeding it back would
    // never end.
    static thread_local bool sWriting = false;
    if (sWriting)
    {
        if (level >= eLogLevelWarning)
            std::fprintf(stderr, "%s:%d: %s\n", file ? file : "", line, text.c_str());
        return;
    }
    sWriting = true;
    struct Reset
    {
        ~Reset() { sWriting = false; }
    } reset;

    const std::string name = levelName(level);
    // A POSIX source path already starts with the URL's root slash.
    const std::string source = file ? file : "";
    const std::string location =
        utilities::replaceAll((source.rfind('/', 0) == 0 ? "file://" : "file:///") + source, "\\", "/");
    const char* ending = (!text.empty() && text.back() == '\n') ? "" : "\n";

    std::lock_guard<std::mutex> lock(mMutex);
    std::string fileCopy;
    std::string consoleCopy;
    if (level == eLogLevelDump)
    {
        fileCopy = consoleCopy = text + ending;
    }
    else
    {
        consoleCopy = utilities::format("%d - %s - %s:%d: ", mRunningNumber, name.c_str(),
                                        location.c_str(), line) +
                      text + ending;
        fileCopy = formatTime(mClock(), "%Y/%m/%d %H:%M:%S") + " - " + consoleCopy;
    }

    PlatformSpecifications* platform = PlatformSpecifications::instance();
    if (level >= mMinimumLevel)
    {
        if (mLogFile && mLogFile->isOpen())
        {
            mLogFile->write(fileCopy.data(), static_cast<qint64>(fileCopy.size()));
            mLogFile->flush();
        }
        if (platform)
            platform->consoleOutput(level, consoleCopy.c_str());
    }
    mRunningNumber = static_cast<int32_t>(static_cast<uint32_t>(mRunningNumber) + 1u);

    if (level >= eLogLevelWarning && platform)
    {
        platform->forwardLog("%s:%s:%d: %s", name.c_str(), location.c_str(), line, text.c_str());
        platform->forwardTaggedLog(name + ": " + location, line, "%s", text.c_str());
    }
    if (level == eLogLevelFatal)
        std::abort(); // the entry is in the file; the crash lock stays for the next start
}

std::string Logger::logFolderPath() const
{
    return loggerFolderPath() + "/logs/";
}

std::string Logger::logFilePath() const
{
    return logFolderPath() + mDayName + ".txt";
}

bool Logger::previousRunCrashed() const
{
    return mPreviousRunCrashed;
}

void Logger::qtMessageHandler(int type, const QMessageLogContext&, const QString& message)
{
    const QByteArray text = message.toUtf8();
    int32_t level;
    switch (type)
    {
    case QtDebugMsg:
    case QtInfoMsg:
        level = eLogLevelInfo;
        break;
    case QtWarningMsg:
    case QtCriticalMsg:
        level = eLogLevelWarning;
        break;
    case QtFatalMsg:
        log(instance(), eLogLevelFatal, __FILE__, __LINE__, "%s\n", text.constData());
        std::abort();
    default:
        return;
    }
    log(instance(), level, __FILE__, __LINE__, "%s\n", text.constData());
}

void Logger::openLogFile()
{
    mLogFile = std::make_unique<QFile>();
    // The logs name the user's files and folders: nobody else may read them.
    FileHelper::mkPath(logFolderPath());
    chmod(loggerFolderPath().c_str(), 0700);
    chmod(logFolderPath().c_str(), 0700);
    // The lock is checked before the trim, so that the log of a crashed run is
    // kept even when it is the oldest file over the budget.
    checkCrashLock();
    trimLogFolder();
    const std::string path = logFilePath();
    mLogFile->setFileName(QString::fromStdString(path));
    if (!mLogFile->open(QIODevice::WriteOnly | QIODevice::Append))
        log(this, eLogLevelError, __FILE__, __LINE__, "Can't open log file \"%s\"", path.c_str());
}

void Logger::trimLogFolder()
{
    const std::string folder = logFolderPath();
    std::map<std::string, int> dayFiles; // by name, so oldest first
    uint64_t total = 0;
    for (const std::string& name : FileHelper::listDirectory(folder, FileHelper::eListFiles))
    {
        if (!utilities::endsWith(name, ".txt"))
            continue;
        const int size = FileHelper::fileSize(folder + name);
        dayFiles[folder + name] = size;
        total += static_cast<uint64_t>(size > 0 ? size : 0);
    }
    for (const auto& [path, size] : dayFiles)
    {
        if (total < mFolderBudget)
            break;
        if (FileHelper::deleteFile(path))
            total -= static_cast<uint64_t>(size > 0 ? size : 0);
    }
}

void Logger::checkCrashLock()
{
    std::string lockedDay;
    mPreviousRunCrashed = FileHelper::readFile(crashLockPath(), lockedDay);
    // The lock holds a day name; anything with a separator is not one and
    // must not steer a move outside the log folder.
    if (mPreviousRunCrashed && !lockedDay.empty() && lockedDay.find('/') == std::string::npos)
    {
        const std::string dayLog = logFolderPath() + lockedDay + ".txt";
        const std::string crashLog = logFolderPath() + lockedDay + ".crash";
        if (FileHelper::fileExists(dayLog))
        {
            // A second crash on the same day: keep both runs in the one ".crash"
            // file rather than leave this one to the trim.
            std::string content;
            if (!FileHelper::fileExists(crashLog))
                FileHelper::moveFile(dayLog, crashLog);
            else if (FileHelper::readFile(dayLog, content) &&
                     FileHelper::appendToFile(crashLog, content))
                FileHelper::deleteFile(dayLog);
        }
    }
    mDayName = formatTime(mClock(), "%Y-%m-%d");
    if (!FileHelper::writeFile(crashLockPath(), mDayName))
        log(this, eLogLevelError, __FILE__, __LINE__, "Can't write the crash lock \"%s\"",
            crashLockPath().c_str());
}

void Logger::removeCrashLock()
{
    FileHelper::deleteFile(crashLockPath());
    mPreviousRunCrashed = false;
}

std::string Logger::loggerFolderPath() const
{
    return mBaseFolder + "/Casabloc_" + mEditionName;
}

std::string Logger::crashLockPath() const
{
    return loggerFolderPath() + "/.crash_lock";
}
