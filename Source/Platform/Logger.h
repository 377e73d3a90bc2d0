#pragma once

#include "Utilities/Log.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QFile;
class QMessageLogContext;
class QString;

// The process-wide diagnostic channel. Each call becomes an entry that is
// appended to the day's log file, echoed to the platform's console output and,
// from WARNING on, handed to the platform's two forwarding hooks. The logger
// keeps its folder within a size budget, keeps the log of a run that did not
// end cleanly under a ".crash" name, routes Qt's messages into the same
// entries and is the sink of the layers below the platform (utilities::log).
class Logger
{
public:
    // The local time of day, read for every entry and for the day's name.
    using Clock = std::function<std::tm()>;

    // The logs live in baseFolder + "/Casabloc_" + editionName; an empty base
    // means the user's state folder ($XDG_STATE_HOME, else ~/.local/state).
    explicit Logger(const std::string& editionName, const std::string& baseFolder = std::string(),
                    Clock clock = Clock());
    ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The clean shutdown: logs "LOGGER released", removes the crash lock and
    // stops being the instance. The destructor does it when nobody did.
    void release();

    // The process-wide logger, or null before its creation and after its release.
    static Logger* instance();

    // Formats and writes one entry. A null format does nothing; a null logger
    // sends WARNING and worse to standard error and drops the rest.
    static void log(Logger* logger, int32_t level, const char* file, int32_t line,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));
    void write(int32_t level, const char* file, int32_t line, const std::string& text);

    // The folder of the day files, ending in "/".
    std::string logFolderPath() const;
    // The day file this run appends to (the crash handler appends its report there).
    std::string logFilePath() const;
    bool previousRunCrashed() const;

    // Qt's message types (QtMsgType) become INFO, WARNING or FATAL entries.
    static void qtMessageHandler(int type, const QMessageLogContext& context,
                                 const QString& message);

private:
    void openLogFile();
    void trimLogFolder();
    void checkCrashLock();
    void removeCrashLock();

    std::string loggerFolderPath() const;
    std::string crashLockPath() const;

    int32_t mMinimumLevel = eLogLevelInfo;
    uint32_t mFolderBudget = 8192000;
    bool mPreviousRunCrashed = false;
    std::unique_ptr<QFile> mLogFile;
    std::string mDayName;
    int32_t mRunningNumber = 0;
    std::string mEditionName;
    std::string mBaseFolder;
    Clock mClock;
    bool mReleased = false;
    // Serialises entries: calls may come from threads other than the main one.
    std::mutex mMutex;
};
