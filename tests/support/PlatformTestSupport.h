#pragma once

#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport
{
namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it afterwards.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "hdtest_XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(mPath, ignored);
    }
    const std::string& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file of the given size that takes no disk space.
inline void makeSparseFile(const std::string& path, uintmax_t size)
{
    writeText(path, "");
    fs::resize_file(path, size);
}

// Makes every write past `limit` bytes fail (as a full disk would) while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit reduced = mPrevious;
        reduced.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &reduced);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mPreviousHandler);
    }

private:
    rlimit mPrevious;
    void (*mPreviousHandler)(int);
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name)
    {
        setenv(name, value.c_str(), 1);
    }
    // Unsets the variable for the scope.
    explicit ScopedEnvironment(const char* name) : mName(name)
    {
        const char* previous = std::getenv(name);
        mHadPrevious = previous != nullptr;
        mPrevious = previous ? previous : "";
        unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (mHadPrevious)
            setenv(mName, mPrevious.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::string mPrevious;
    bool mHadPrevious = false;
};

// Records what the layers log while no logger exists (utilities::log and
// Logger::log with a null logger both end in this sink).
class LogCapture
{
public:
    struct Line
    {
        int32_t level;
        std::string text;
    };
    LogCapture()
    {
        lines().clear();
        utilities::setLogSink(&record);
    }
    ~LogCapture() { utilities::setLogSink(nullptr); }
    static std::vector<Line>& lines()
    {
        static std::vector<Line> sLines;
        return sLines;
    }
    static std::vector<std::string> texts()
    {
        std::vector<std::string> result;
        for (const Line& line : lines())
            result.push_back(line.text);
        return result;
    }
    // Lines at the level whose text holds the fragment.
    static int count(int32_t level, const std::string& fragment)
    {
        int n = 0;
        for (const Line& line : lines())
            n += line.level == level && line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static void record(int32_t level, const char*, int32_t, const std::string& text)
    {
        lines().push_back({level, text});
    }
};

// A platform object for tests: the operations a real platform must supply
// answer from the public members, and the protected compute operations are
// reachable. Nothing here opens a window or asks the desktop session.
class TestPlatform : public platform::PlatformSpecifications
{
public:
    using PlatformSpecifications::computeResourcePath;

    std::string applicationDirectory() override { return appDirectory; }
    bool usesImperialUnits() override { return false; }
    void screenSize(int32_t& width, int32_t& height) override
    {
        width = 1920;
        height = 1080;
    }
    double devicePixelRatio() override { return 1.0; }
    int32_t smallestScreenSide() override { return 1080; }
    std::string openProjectFileDialog() override { return std::string(); }
    // Recorded, nothing shown: what the program hands to the desktop.
    void saveFilesAs(const std::vector<std::string>& files, bool removeSources) override
    {
        savedFiles.push_back({files, removeSources});
    }
    void shareFiles(const std::vector<std::string>& items, int32_t kind) override
    {
        sharedFiles.push_back({items, kind});
    }
    void uploadProjectToCloud(const std::string& projectId, bool testConflict) override
    {
        uploads.push_back({projectId, testConflict});
    }
    void sendMail(const std::string&, const std::vector<std::string>&, const std::string&,
                  const std::vector<std::string>&, bool) override
    {
    }
    void printImage(const std::string&) override {}

    struct SavedFiles
    {
        std::vector<std::string> files;
        bool removeSources;
    };
    struct SharedFiles
    {
        std::vector<std::string> items;
        int32_t kind;
    };
    struct Upload
    {
        std::string projectId;
        bool testConflict;
    };
    std::vector<SavedFiles> savedFiles;
    std::vector<SharedFiles> sharedFiles;
    std::vector<Upload> uploads;

    std::string appDirectory;
    std::string dataDirectory;
    // What the locale look-up finds; empty texts are a failed look-up.
    std::string userLanguage;
    std::string userCountry;
    int languageLookups = 0;
    int dpiLookups = 0;

protected:
    void computeUserPath() override { mUserPath = "/home/tester"; }
    void computeUserLanguage() override
    {
        ++languageLookups;
        mLanguage = userLanguage;
        mCountry = userCountry;
    }
    void computeDpi() override
    {
        ++dpiLookups;
        mDpi = 96.0;
    }
    std::string installedDataDirectory() override { return dataDirectory; }
};

// A platform object that records the console echo, the forwarding hooks and
// the analytics events ("<id>", followed by " timed" for a timed event, and
// their parameters; the event's INFO line is still written).
class RecordingPlatform : public TestPlatform
{
public:
    using PlatformSpecifications::analyticsLogEvent;
    void analyticsLogEvent(const std::string& eventId, const AnalyticsParameters& parameters, bool timed) override
    {
        analytics.push_back(timed ? eventId + " timed" : eventId);
        analyticsParameters.push_back(parameters);
        TestPlatform::analyticsLogEvent(eventId, parameters, timed);
    }
    struct Output
    {
        int32_t level;
        std::string text;
    };
    void consoleOutput(int32_t level, const char* text) override
    {
        console.push_back({level, text});
    }
    void forwardLog(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        std::string text;
        utilities::vformat(format, args, text);
        va_end(args);
        forwarded.push_back(text);
    }
    void forwardTaggedLog(const std::string& tag, int32_t line, const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        std::string text;
        utilities::vformat(format, args, text);
        va_end(args);
        tagged.push_back(tag + "|" + std::to_string(line) + "|" + text);
    }

    std::vector<Output> console;
    std::vector<std::string> forwarded;
    std::vector<std::string> tagged;
    std::vector<std::string> analytics;
    // The parameters of each event in analytics, in the same order.
    std::vector<AnalyticsParameters> analyticsParameters;
};
} // namespace testsupport
